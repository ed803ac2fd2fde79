// mirel-colorize run as a process, as a user runs it, timed from its start to its end: its
// start-up (--version, a 64 x 64 run), full and fast runs of 12 MP photos with PNG files in and
// out (the solve's own time beside the whole), a batch of twenty 2 MP photos (how busy it keeps
// the cores) and a batch of 1080p video frames (frames a second). The files are made once, in
// a folder under the system's temporary folder, from the sample photographs.
//
//   mirel_cli_bench [--tool=PATH] [--baseline=PATH] [benchmark options]
//
// --tool runs that mirel-colorize instead of this build's; --baseline adds every case again for
// another build's, named .../build:baseline, so that both are measured in one run.

#include <benchmark/benchmark.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace
{
struct ProcessRun
{
    double seconds = 0;    // wall time from the spawn to the exit
    double cpuSeconds = 0; // user and system time of the process and its threads
    std::string stderrText;
    int status = -1;
};

// Runs the program with its arguments, stdout to /dev/null, stderr into a file that is read
// back (the solve's time of --time).
ProcessRun Run(const std::vector<std::string>& arguments, const fs::path& errorFile)
{
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ProcessRun run;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
    {
        posix_spawn_file_actions_destroy(&actions);
        return run;
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    posix_spawn_file_actions_destroy(&actions);
    run.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     1e-6 * static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
    run.status = status;
    std::ifstream in(errorFile);
    run.stderrText.assign(std::istreambuf_iterator<char>(in), {});
    return run;
}

fs::path Folder()
{
    static const fs::path folder = []
    {
        std::string pattern = (fs::temp_directory_path() / "mirel-cli-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
        {
            std::perror("mkdtemp");
            std::exit(1);
        }
        return fs::path(pattern);
    }();
    return folder;
}

cv::Mat Photo(const char* name)
{
    cv::Mat photo = cv::imread(std::string(MIREL_PHOTOS) + "/" + name, cv::IMREAD_COLOR);
    if (photo.empty())
    {
        std::fprintf(stderr, "cannot read %s/%s\n", MIREL_PHOTOS, name);
        std::exit(1);
    }
    return photo;
}

// A grey photograph of the size (written as a one-channel PNG, as a grey scan is) and a mask
// with strokes about 24 pixels long and 3 wide in the photograph's colours over about 1% of it.
struct Pair
{
    std::string grey;
    std::string mask;
};

Pair MakePair(const std::string& name, const cv::Mat& photo, cv::Size size, unsigned seed)
{
    cv::Mat colour;
    cv::resize(photo, colour, size, 0, 0, cv::INTER_LINEAR);
    cv::Mat grey;
    cv::cvtColor(colour, grey, cv::COLOR_BGR2GRAY);
    cv::Mat mask = cv::Mat::zeros(colour.size(), CV_8UC3);
    std::mt19937 random(seed);
    const int strokes =
        std::max(1, static_cast<int>(0.01 * static_cast<double>(colour.total()) / 70));
    for (int i = 0; i < strokes; ++i)
    {
        const cv::Point a(static_cast<int>(random() % colour.cols),
                          static_cast<int>(random() % colour.rows));
        const double angle = (random() % 360) * CV_PI / 180;
        const cv::Point b(a.x + static_cast<int>(24 * std::cos(angle)),
                          a.y + static_cast<int>(24 * std::sin(angle)));
        const cv::Vec3b bgr = colour.at<cv::Vec3b>(a);
        cv::line(mask, a, b, cv::Scalar(bgr[0], bgr[1], bgr[2]) + cv::Scalar::all(1), 3);
    }
    Pair pair{(Folder() / (name + "-grey.png")).string(),
              (Folder() / (name + "-mask.png")).string()};
    cv::imwrite(pair.grey, grey);
    cv::imwrite(pair.mask, mask);
    return pair;
}

const Pair& PairFor(const std::string& name, cv::Size size)
{
    static std::map<std::string, Pair> pairs;
    auto found = pairs.find(name);
    if (found == pairs.end())
        found = pairs.emplace(name, MakePair(name, Photo("coffee.png"), size, 7)).first;
    return found->second;
}

// A list of `count` lines over photos of the size cut from the four sample photographs at
// shifting places, each with its own output.
std::string ListFor(const std::string& name, int count, cv::Size size)
{
    static std::map<std::string, std::string> lists;
    auto found = lists.find(name);
    if (found != lists.end())
        return found->second;
    const char* photos[] = {"coffee.png", "astronaut.png", "chelsea.png", "rocket.jpg"};
    const fs::path list = Folder() / (name + ".txt");
    std::ofstream out(list);
    fs::create_directories(Folder() / (name + "-out"));
    for (int i = 0; i < count; ++i)
    {
        // Consecutive frames of a clip differ a little: a photograph panned a pixel a frame.
        cv::Mat photo = Photo(photos[i % 4]);
        const int shift = i / 4;
        cv::Mat panned = photo(cv::Rect(shift % 16, 0, photo.cols - 16, photo.rows)).clone();
        const Pair pair =
            MakePair(name + "-" + std::to_string(i), panned, size, static_cast<unsigned>(i + 1));
        out << pair.grey << '\t' << pair.mask << '\t'
            << (Folder() / (name + "-out") / (std::to_string(i) + ".png")).string() << '\n';
    }
    return lists.emplace(name, list.string()).first->second;
}

// The solve's milliseconds from --time's "N ms" line, or a negative number.
double SolveMilliseconds(const std::string& text)
{
    const std::size_t ms = text.rfind(" ms");
    if (ms == std::string::npos)
        return -1;
    std::size_t start = text.rfind('\n', ms);
    start = start == std::string::npos ? 0 : start + 1;
    return std::atof(text.substr(start, ms - start).c_str());
}

bool Failed(benchmark::State& state, const ProcessRun& run)
{
    if (WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0)
        return false;
    state.SkipWithError(("the tool failed: " + run.stderrText).c_str());
    return true;
}

// The fastest run of the case: on a machine that other work shares, the one least disturbed.
struct Best
{
    double seconds = 1e300;
    double solveMilliseconds = 0;
    double busy = 0;

    void Take(const ProcessRun& run, double solve = 0, double share = 0)
    {
        if (run.seconds >= seconds)
            return;
        seconds = run.seconds;
        solveMilliseconds = solve;
        busy = share;
    }
};

void BM_Version(benchmark::State& state, const std::string& tool)
{
    Best best;
    for (auto _ : state)
    {
        const ProcessRun run = Run({tool, "--version"}, Folder() / "stderr.txt");
        if (Failed(state, run))
            return;
        state.SetIterationTime(run.seconds);
        best.Take(run);
    }
    state.counters["best ms"] = best.seconds * 1e3;
}

// One photo: IMAGE, MASK and OUT as PNG files.
void BM_Photo(benchmark::State& state, const std::string& tool, const std::string& name,
              cv::Size size, int scale, int threads)
{
    const Pair& pair = PairFor(name, size);
    const std::string out = (Folder() / (name + "-result.png")).string();
    double solve = 0;
    double cpu = 0;
    Best best;
    for (auto _ : state)
    {
        const ProcessRun run =
            Run({tool, pair.grey, pair.mask, out, "--scale", std::to_string(scale), "--threads",
                 std::to_string(threads), "--time"},
                Folder() / "stderr.txt");
        if (Failed(state, run))
            return;
        state.SetIterationTime(run.seconds);
        const double solveMilliseconds = SolveMilliseconds(run.stderrText);
        solve += solveMilliseconds;
        cpu += run.cpuSeconds;
        best.Take(run, solveMilliseconds);
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["solve ms"] = solve / iterations;
    state.counters["cpu s"] = cpu / iterations;
    // The fastest run, and how much of it was not its solve.
    state.counters["best ms"] = best.seconds * 1e3;
    state.counters["best above solve ms"] = best.seconds * 1e3 - best.solveMilliseconds;
}

// A batch list on `threads` threads: its photos a second, and the share of the cores' time
// that the process kept busy.
void BM_Batch(benchmark::State& state, const std::string& tool, const std::string& name, int count,
              cv::Size size, int scale, int threads)
{
    const std::string list = ListFor(name, count, size);
    double busy = 0;
    double seconds = 0;
    Best best;
    for (auto _ : state)
    {
        const ProcessRun run = Run({tool, "--batch", list, "--scale", std::to_string(scale),
                                    "--threads", std::to_string(threads)},
                                   Folder() / "stderr.txt");
        if (Failed(state, run))
            return;
        state.SetIterationTime(run.seconds);
        const double share = run.cpuSeconds / (run.seconds * threads);
        busy += share;
        seconds += run.seconds;
        best.Take(run, 0, share);
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["cpu use %"] = 100.0 * busy / iterations;
    state.counters["photos/s"] = count * iterations / seconds;
    state.counters["best photos/s"] = count / best.seconds;
    state.counters["best cpu use %"] = 100.0 * best.busy;
}

struct Build
{
    std::string tool;
    std::string name;
};

// Every case for every build, the builds of one case one after the other.
void RegisterAll(const std::vector<Build>& builds)
{
    const auto each = [&](const std::string& base, auto&& registerOne)
    {
        for (const Build& build : builds)
            registerOne((base + "/build:" + build.name).c_str(), build.tool)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
    };
    each("BM_Version", [](const char* name, const std::string& tool)
         { return benchmark::RegisterBenchmark(name, BM_Version, tool)->Iterations(20); });
    each("BM_Photo/64x64/scale:1/threads:0",
         [](const char* name, const std::string& tool)
         {
             return benchmark::RegisterBenchmark(name, BM_Photo, tool, "tiny", cv::Size(64, 64), 1,
                                                 0)
                 ->Iterations(20);
         });
    for (int scale : {4, 1})
        each("BM_Photo/MP:12/scale:" + std::to_string(scale) + "/threads:8",
             [scale](const char* name, const std::string& tool)
             {
                 return benchmark::RegisterBenchmark(name, BM_Photo, tool, "12mp",
                                                     cv::Size(4000, 3000), scale, 8)
                     ->Iterations(3);
             });
    each("BM_Batch/photos:20/MP:2/scale:1/threads:15",
         [](const char* name, const std::string& tool)
         {
             return benchmark::RegisterBenchmark(name, BM_Batch, tool, "batch2mp", 20,
                                                 cv::Size(1732, 1155), 1, 15)
                 ->Iterations(2);
         });
    each("BM_Batch/frames:120/1080p/scale:4/threads:8",
         [](const char* name, const std::string& tool)
         {
             return benchmark::RegisterBenchmark(name, BM_Batch, tool, "frames1080p", 120,
                                                 cv::Size(1920, 1080), 4, 8)
                 ->Iterations(3);
         });
}

// Takes --tool= and --baseline= out of the arguments.
std::string TakeOption(int& argc, char** argv, const std::string& option, std::string value)
{
    int kept = 1;
    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];
        if (argument.rfind(option, 0) == 0)
            value = argument.substr(option.size());
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    return value;
}
} // namespace

int main(int argc, char** argv)
{
    const std::string tool = TakeOption(argc, argv, "--tool=", MIREL_COLORIZE_TOOL);
    const std::string baseline = TakeOption(argc, argv, "--baseline=", "");
    std::vector<Build> builds = {{tool, "this"}};
    if (!baseline.empty())
        builds.push_back({baseline, "baseline"});
    RegisterAll(builds);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(Folder(), ec);
    return 0;
}
