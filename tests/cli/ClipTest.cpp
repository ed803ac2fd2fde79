// mirel-colorize --clip run as a program on small synthetic clips made here: a textured
// background and a bright square moving across it.

#include "ToolRunner.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{
const std::string kTool = MIREL_COLORIZE_EXE;

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

std::string FrameName(int number)
{
    char name[32];
    std::snprintf(name, sizeof name, "%06d.png", number);
    return name;
}

std::string FileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The square's left edge on a frame (numbered from 1).
int SquareX(int number)
{
    return 10 + 3 * (number - 1);
}
constexpr int kSquareY = 40;
constexpr int kSquareSide = 16;

// A background of smoothed noise in earthy colours, the same on every frame, with a bright
// square whose place moves 3 pixels a frame to the right.
cv::Mat MakeFrame(cv::Size size, int number)
{
    static cv::Mat background;
    if (background.size() != size)
    {
        background.create(size, CV_8UC3);
        cv::RNG rng(4242);
        rng.fill(background, cv::RNG::NORMAL, cv::Scalar(60, 90, 110), cv::Scalar::all(45));
        cv::GaussianBlur(background, background, {0, 0}, 1.5);
    }
    cv::Mat frame = background.clone();
    cv::rectangle(frame, {SquareX(number), kSquareY, kSquareSide, kSquareSide},
                  cv::Scalar(225, 225, 225), cv::FILLED);
    return frame;
}

// Scribbles for a frame: red across the square, blue strokes on the background above, below and
// ahead of it.
cv::Mat MakeScribbles(cv::Size size, int number)
{
    cv::Mat mask = cv::Mat::zeros(size, CV_8UC3);
    const int x = SquareX(number);
    cv::line(mask, {x + 3, kSquareY + 8}, {x + kSquareSide - 4, kSquareY + 8},
             cv::Scalar(40, 40, 230), 3);
    const cv::Scalar blue(220, 90, 40);
    cv::line(mask, {4, 10}, {size.width - 5, 12}, blue, 3);
    cv::line(mask, {4, size.height - 10}, {size.width - 5, size.height - 12}, blue, 3);
    cv::line(mask, {x + kSquareSide + 12, kSquareY + 4}, {x + kSquareSide + 12, kSquareY + 12},
             blue, 3);
    return mask;
}

class Cli_Clip : public testing::Test
{
protected:
    static constexpr int kFrames = 24;
    const cv::Size m_size{128, 96};

    // The clip as frames/f0001.png ..., keyframes/NNNNNN.png for the given frame numbers.
    void MakeClip(int frames, const std::vector<int>& keyframes, cv::Size size)
    {
        fs::create_directories(m_dir.Path() / "frames");
        fs::create_directories(m_dir.Path() / "keys");
        for (int n = 1; n <= frames; ++n)
        {
            char name[32];
            std::snprintf(name, sizeof name, "frames/f%04d.png", n);
            cv::imwrite(m_dir / name, MakeFrame(size, n));
        }
        for (int n : keyframes)
            cv::imwrite(m_dir / ("keys/" + FrameName(n)), MakeScribbles(size, n));
    }
    void MakeClip() { MakeClip(kFrames, {1}, m_size); }

    ToolRun Run(const std::vector<std::string>& args, const ToolConditions& conditions = {})
    {
        ToolConditions in = conditions;
        in.workingDirectory = m_dir.Path();
        return RunTool(kTool, args, m_dir.Path(), in);
    }

    std::set<std::string> FilesIn(const std::string& folder) const
    {
        std::set<std::string> names;
        for (const fs::directory_entry& e : fs::directory_iterator(m_dir.Path() / folder))
            names.insert(e.path().filename().string());
        return names;
    }

    CScratchFolder m_dir{"clip"};
};

// Every misuse of the clip options gets one line naming the option and exit status 2.
struct OptionCase
{
    const char* name;
    std::vector<std::string> args;
    const char* message;
};

class Cli_ClipOptions : public testing::TestWithParam<OptionCase>
{
};

TEST_P(Cli_ClipOptions, IsRefusedWithItsReason)
{
    CScratchFolder dir("options");
    const ToolRun run = RunTool(kTool, GetParam().args, dir.Path());
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_TRUE(Contains(run.err, GetParam().message)) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Misuse, Cli_ClipOptions,
    testing::Values(
        OptionCase{"NoKeyframes", {"--clip", "in.mkv", "out"}, "--clip needs --keyframes FOLDER"},
        OptionCase{"NoOutput", {"--clip", "in.mkv", "--keyframes", "k"}, "missing OUTPUT"},
        OptionCase{"TwoOutputs",
                   {"--clip", "in.mkv", "--keyframes", "k", "a", "b"},
                   "unexpected argument 'b' after OUTPUT"},
        OptionCase{"Scale",
                   {"--clip", "in.mkv", "--keyframes", "k", "out", "--scale", "4"},
                   "option '--scale' does not apply to --clip"},
        OptionCase{"Batch",
                   {"--clip", "in.mkv", "--keyframes", "k", "--batch", "list.txt"},
                   "option '--batch' does not apply to --clip"},
        OptionCase{"FramesWithoutClip",
                   {"a.png", "b.png", "c.png", "--frames", "1-5"},
                   "option '--frames' applies only to --clip INPUT"},
        OptionCase{"KeyframesWithoutClip",
                   {"a.png", "b.png", "c.png", "--keyframes", "k"},
                   "option '--keyframes' applies only to --clip INPUT"},
        OptionCase{"ForceWithoutClip",
                   {"a.png", "b.png", "c.png", "--force"},
                   "option '--force' applies only to --clip INPUT"},
        OptionCase{"FramesBackwards",
                   {"--clip", "in.mkv", "--keyframes", "k", "out", "--frames", "9-3"},
                   "--frames '9-3' is not A-B"},
        OptionCase{"FramesOneNumber",
                   {"--clip", "in.mkv", "--keyframes", "k", "out", "--frames", "12"},
                   "--frames '12' is not A-B"},
        OptionCase{"FramesOpenEnd",
                   {"--clip", "in.mkv", "--keyframes", "k", "out", "--frames", "4-"},
                   "--frames '4-' is not A-B"},
        OptionCase{"ClipTwice",
                   {"--clip", "a.mkv", "--clip", "b.mkv", "--keyframes", "k", "out"},
                   "option '--clip' is given twice"},
        OptionCase{"EmptyKeyframes",
                   {"--clip", "in.mkv", "--keyframes=", "out"},
                   "--keyframes needs a folder of keyframe masks"},
        OptionCase{"ForceValue",
                   {"--clip", "in.mkv", "--keyframes", "k", "out", "--force=yes"},
                   "option '--force' takes no value"}),
    [](const testing::TestParamInfo<OptionCase>& paramInfo)
    { return std::string(paramInfo.param.name); });

// The colour of a scribble on the moving square arrives with the square: twenty frames on, its
// new place is red and the place it left takes the background's blue.
TEST_F(Cli_Clip, ColourFollowsTheMovingSquare)
{
    MakeClip();
    const ToolRun run = Run({"--clip", "frames/f%04d.png", "--keyframes", "keys", "out"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(Contains(run.err, "24 frames written to OUTPUT 'out'")) << run.err;

    const int number = 20;
    const cv::Mat frame = cv::imread(m_dir / ("out/" + FrameName(number)), cv::IMREAD_COLOR);
    ASSERT_FALSE(frame.empty());
    const cv::Rect inside(SquareX(number) + 3, kSquareY + 3, kSquareSide - 6, kSquareSide - 6);
    const cv::Rect left(SquareX(1) + 3, kSquareY + 3, kSquareSide - 6, kSquareSide - 6);
    const cv::Scalar square = cv::mean(frame(inside));
    const cv::Scalar behind = cv::mean(frame(left));
    EXPECT_GT(square[2], square[0] + 40) << "the square's colour (BGR) " << square;
    EXPECT_GT(behind[0], behind[2] + 20) << "the place the square left (BGR) " << behind;
    // The frame keeps its grey levels, but where the exact solve clips a colour to the RGB cube.
    cv::Mat grey;
    cv::Mat resultGrey;
    cv::cvtColor(MakeFrame(m_size, number), grey, cv::COLOR_BGR2GRAY);
    cv::cvtColor(frame, resultGrey, cv::COLOR_BGR2GRAY);
    EXPECT_LE(cv::norm(grey, resultGrey, cv::NORM_L1) / static_cast<double>(grey.total()), 2.0);
}

// A lossless video in gives the frames of the same clip as image files, and a video out holds
// them pixel for pixel.
TEST_F(Cli_Clip, LosslessVideoInAndOut)
{
    MakeClip();
    {
        cv::VideoWriter writer(m_dir / "clip.mkv", cv::CAP_FFMPEG,
                               cv::VideoWriter::fourcc('F', 'F', 'V', '1'), 25.0, m_size);
        ASSERT_TRUE(writer.isOpened());
        for (int n = 1; n <= kFrames; ++n)
            writer.write(MakeFrame(m_size, n));
    }
    ASSERT_EQ(Run({"--clip", "frames", "--keyframes", "keys", "from-files"}).exitCode, 0);
    const ToolRun video = Run({"--clip", "clip.mkv", "--keyframes", "keys", "out.mkv"});
    ASSERT_EQ(video.exitCode, 0) << video.err;

    cv::VideoCapture written(m_dir / "out.mkv", cv::CAP_FFMPEG);
    ASSERT_TRUE(written.isOpened());
    cv::Mat frame;
    int n = 0;
    while (written.read(frame))
    {
        ++n;
        const cv::Mat expected = cv::imread(m_dir / ("from-files/" + FrameName(n)));
        ASSERT_EQ(cv::norm(frame, expected, cv::NORM_INF), 0.0) << "frame " << n;
    }
    EXPECT_EQ(n, kFrames);
    // No temporary file is left beside the video.
    EXPECT_EQ(FilesIn("."),
              (std::set<std::string>{"clip.mkv", "frames", "from-files", "keys", "out.mkv"}));
}

// Each bad input gets one line with the file and the reason, exit status 1, and replaces nothing.
struct InputCase
{
    const char* name;
    // Spoils the clip made by MakeClip (24 frames of 128 x 96 in frames/, keyframe 1 in keys/).
    std::function<void(const fs::path& dir)> spoil;
    std::vector<std::string> args;
    const char* message;
};

class Cli_ClipInputs : public testing::TestWithParam<InputCase>
{
};

TEST_P(Cli_ClipInputs, IsRefusedWithItsReason)
{
    CScratchFolder dir("inputs");
    fs::create_directories(dir.Path() / "frames");
    fs::create_directories(dir.Path() / "keys");
    const cv::Size size(128, 96);
    for (int n = 1; n <= 24; ++n)
    {
        char name[32];
        std::snprintf(name, sizeof name, "frames/f%04d.png", n);
        cv::imwrite(dir / name, MakeFrame(size, n));
    }
    cv::imwrite(dir / "keys/000001.png", MakeScribbles(size, 1));
    GetParam().spoil(dir.Path());
    ToolConditions conditions;
    conditions.workingDirectory = dir.Path();
    const ToolRun run = RunTool(kTool, GetParam().args, dir.Path(), conditions);
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_TRUE(Contains(run.err, GetParam().message)) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
}

const std::vector<std::string> kFramesToOut = {"--clip", "frames", "--keyframes", "keys", "out"};

INSTANTIATE_TEST_SUITE_P(
    Bad, Cli_ClipInputs,
    testing::Values(
        InputCase{"UnreadableVideo",
                  [](const fs::path& d) { std::ofstream(d / "clip.avi") << "not a video"; },
                  {"--clip", "clip.avi", "--keyframes", "keys", "out"},
                  "INPUT 'clip.avi': cannot be read as a video"},
        InputCase{"MissingInput",
                  [](const fs::path&) {},
                  {"--clip", "none.mkv", "--keyframes", "keys", "out"},
                  "INPUT 'none.mkv': no such file"},
        InputCase{"FramesOfAnotherSize",
                  [](const fs::path& d) {
                      cv::imwrite(d / "frames/f0007.png", cv::Mat(80, 100, CV_8UC3, cv::Scalar(9)));
                  },
                  kFramesToOut,
                  "INPUT 'frames': frame 'frames/f0007.png' is 100x80 but the clip's frames are "
                  "128x96; no frame is written"},
        InputCase{"GapInTheNumbers", [](const fs::path& d) { fs::remove(d / "frames/f0005.png"); },
                  kFramesToOut,
                  "INPUT 'frames': has a gap in its frame numbers: frame 5 is missing"},
        InputCase{"TwoKindsOfFrames",
                  [](const fs::path& d) {
                      cv::imwrite(d / "frames/g0001.png", MakeFrame({128, 96}, 1));
                  },
                  kFramesToOut, "holds frames of two kinds"},
        InputCase{
            "KeyframeOfAnotherSize",
            [](const fs::path& d) {
                cv::imwrite(d / "keys/000001.png", cv::Mat(40, 40, CV_8UC3, cv::Scalar(0, 0, 200)));
            },
            kFramesToOut, "KEYFRAME 'keys/000001.png' is 40x40 but the clip's frames are 128x96"},
        InputCase{"KeyframeForAMissingFrame",
                  [](const fs::path& d) {
                      cv::imwrite(d / "keys/99.bmp", MakeScribbles({128, 96}, 1));
                  },
                  kFramesToOut,
                  "KEYFRAME 'keys/99.bmp' is named for frame 99, but the clip has frames 1-24"},
        InputCase{"KeyframeNotNamedByANumber",
                  [](const fs::path& d) { std::ofstream(d / "keys/notes.txt") << "x"; },
                  kFramesToOut, "KEYFRAMES 'keys': 'notes.txt' is not named by a frame number"},
        InputCase{"TwoMasksForOneFrame",
                  [](const fs::path& d) {
                      cv::imwrite(d / "keys/1.bmp", MakeScribbles({128, 96}, 1));
                  },
                  kFramesToOut, "holds two masks for frame 1"},
        InputCase{"NoKeyframe", [](const fs::path& d) { fs::remove(d / "keys/000001.png"); },
                  kFramesToOut, "KEYFRAMES 'keys' holds no keyframe mask"},
        InputCase{"FramesPastTheClip",
                  [](const fs::path&) {},
                  {"--clip", "frames", "--keyframes", "keys", "out", "--frames", "20-30"},
                  "--frames 20-30 reaches past the clip, whose frames are 1-24"},
        InputCase{"OutputFolderHoldsFrames",
                  [](const fs::path& d)
                  {
                      fs::create_directories(d / "out");
                      std::ofstream(d / "out/000003.png") << "earlier";
                  },
                  kFramesToOut,
                  "OUTPUT 'out' already holds frames 3 of 1-24; nothing is replaced without "
                  "--force"},
        InputCase{"OutputVideoExists",
                  [](const fs::path& d) { std::ofstream(d / "out.mkv") << "earlier"; },
                  {"--clip", "frames", "--keyframes", "keys", "out.mkv"},
                  "OUTPUT 'out.mkv' already exists; nothing is replaced without --force"},
        InputCase{"OutputIsAFile", [](const fs::path& d) { std::ofstream(d / "out") << "earlier"; },
                  kFramesToOut, "OUTPUT 'out' is a file"}),
    [](const testing::TestParamInfo<InputCase>& paramInfo)
    { return std::string(paramInfo.param.name); });

// The refused outputs above are left as they were.
TEST_F(Cli_Clip, RefusedOutputsStayAsTheyWere)
{
    MakeClip();
    fs::create_directories(m_dir.Path() / "out");
    std::ofstream(m_dir / "out/000003.png") << "earlier";
    std::ofstream(m_dir / "out.mkv") << "earlier";
    EXPECT_EQ(Run({"--clip", "frames", "--keyframes", "keys", "out"}).exitCode, 1);
    EXPECT_EQ(Run({"--clip", "frames", "--keyframes", "keys", "out.mkv"}).exitCode, 1);
    EXPECT_EQ(FileBytes(m_dir.Path() / "out/000003.png"), "earlier");
    EXPECT_EQ(FileBytes(m_dir.Path() / "out.mkv"), "earlier");
    EXPECT_EQ(FilesIn("out"), std::set<std::string>{"000003.png"});

    // --force replaces them.
    ASSERT_EQ(Run({"--clip", "frames", "--keyframes", "keys", "out", "--force"}).exitCode, 0);
    ASSERT_EQ(Run({"--clip", "frames", "--keyframes", "keys", "out.mkv", "--force"}).exitCode, 0);
    EXPECT_EQ(FilesIn("out").size(), static_cast<std::size_t>(kFrames));
    EXPECT_NE(FileBytes(m_dir.Path() / "out.mkv"), "earlier");
}

// A disk that fills up in the middle of the clip (here the process's file size limit) stops
// the run with the frames before kept whole, and says where to continue: in a video, and among
// frame files, whose first ten are flat (small files) and the rest noise (too large).
TEST_F(Cli_Clip, FullDiskStopsWithTheFramesBeforeKept)
{
    MakeClip();
    ToolConditions capped;
    capped.fileSizeLimit = off_t{5} * 128 * 96 * 3;
    const ToolRun video = Run({"--clip", "frames", "--keyframes", "keys", "out.avi"}, capped);
    EXPECT_EQ(video.exitCode, 1) << video.err;
    EXPECT_TRUE(Contains(video.err, "OUTPUT 'out.avi': frame 5: File too large; frames 1-4 are "
                                    "written; continue with --frames 5-24 into another video file"))
        << video.err;
    cv::VideoCapture written(m_dir / "out.avi", cv::CAP_FFMPEG);
    cv::Mat frame;
    int frames = 0;
    while (written.read(frame))
        ++frames;
    EXPECT_EQ(frames, 4);

    for (int n = 1; n <= 10; ++n)
    {
        char name[32];
        std::snprintf(name, sizeof name, "frames/f%04d.png", n);
        cv::imwrite(m_dir / name, cv::Mat(m_size, CV_8UC3, cv::Scalar(70, 90, 110)));
    }
    capped.fileSizeLimit = off_t{8} * 1024;
    const ToolRun files = Run({"--clip", "frames", "--keyframes", "keys", "out"}, capped);
    EXPECT_EQ(files.exitCode, 1) << files.err;
    EXPECT_TRUE(Contains(files.err, "File too large; frames 1-10 are written; continue with "
                                    "--frames 11-24"))
        << files.err;
    std::set<std::string> expected;
    for (int n = 1; n <= 10; ++n)
        expected.insert(FrameName(n));
    EXPECT_EQ(FilesIn("out"), expected);
}

// Ctrl+C stops the run with every finished frame whole and none partial, names the frames to
// continue with, and that continuation gives the frames of an uninterrupted run, byte for byte.
TEST_F(Cli_Clip, InterruptedRunContinuesWhereItStopped)
{
    const int frames = 60;
    const cv::Size size(320, 240);
    MakeClip(frames, {1, 31}, size);
    ASSERT_EQ(Run({"--clip", "frames", "--keyframes", "keys", "whole", "--threads", "2"}).exitCode,
              0);

    const fs::path err = m_dir.Path() / "interrupted.txt";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        if (chdir(m_dir.Path().c_str()) != 0 || !std::freopen(err.c_str(), "w", stderr))
            _exit(127);
        execl(kTool.c_str(), kTool.c_str(), "--clip", "frames", "--keyframes", "keys", "out",
              "--threads", "1", static_cast<char*>(nullptr));
        _exit(127);
    }
    // The signal comes once a few frames are out.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline &&
           !(fs::exists(m_dir.Path() / "out") &&
             !fs::exists(m_dir.Path() / "out" / FrameName(frames)) &&
             fs::exists(m_dir.Path() / "out" / FrameName(3))))
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    kill(child, SIGINT);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    const std::string message = FileBytes(err);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << message;

    // Exactly the frames 1 .. k, no partial or hidden file.
    const std::set<std::string> kept = FilesIn("out");
    const int k = static_cast<int>(kept.size());
    ASSERT_GT(k, 0);
    ASSERT_LT(k, frames) << "the run ended before the signal came";
    for (int n = 1; n <= k; ++n)
        EXPECT_TRUE(kept.count(FrameName(n))) << FrameName(n);
    const std::string next = std::to_string(k + 1) + "-" + std::to_string(frames);
    EXPECT_TRUE(Contains(message, "mirel-colorize: interrupted: frames 1-" + std::to_string(k) +
                                      " are written; continue with --frames " + next))
        << message;

    // A rerun of the whole clip is refused and says where to continue.
    const ToolRun again = Run({"--clip", "frames", "--keyframes", "keys", "out"});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(Contains(again.err, "to continue an interrupted run: --frames " + next))
        << again.err;

    const ToolRun rest =
        Run({"--clip", "frames", "--keyframes", "keys", "out", "--frames", next, "--threads", "3"});
    ASSERT_EQ(rest.exitCode, 0) << rest.err;
    for (int n = 1; n <= frames; ++n)
        ASSERT_EQ(FileBytes(m_dir.Path() / "out" / FrameName(n)),
                  FileBytes(m_dir.Path() / "whole" / FrameName(n)))
            << "frame " << n;
}

// docs/clips.md's form for a clip spread over machines: GNU parallel runs parts of it, cut
// anywhere (here within a stretch between keyframes too); the frames are a whole run's.
TEST_F(Cli_Clip, GnuParallelPartsGiveTheWholeRunsFrames)
{
    if (std::system("command -v parallel >/dev/null 2>&1") != 0)
    {
        const char* ci = std::getenv("CI");
        if (ci && std::string(ci) == "true")
            FAIL() << "GNU parallel is missing; scripts/packages.txt installs it";
        GTEST_SKIP() << "GNU parallel is not installed (scripts/install-deps.sh installs it)";
    }
    const int frames = 36;
    MakeClip(frames, {1, 13, 30}, m_size);
    ASSERT_EQ(Run({"--clip", "frames", "--keyframes", "keys", "whole"}).exitCode, 0);
    const std::string script = "cd '" + m_dir.Path().string() +
                               "' && parallel --will-cite -S : " + "--workdir . --jobs 3 '" +
                               kTool +
                               "' --clip frames --keyframes keys parts --frames {} "
                               "::: 1-7 8-20 21-36";
    const ToolRun run = RunTool("/bin/sh", {"-c", script}, m_dir.Path());
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(FilesIn("parts").size(), static_cast<std::size_t>(frames));
    for (int n = 1; n <= frames; ++n)
        ASSERT_EQ(FileBytes(m_dir.Path() / "parts" / FrameName(n)),
                  FileBytes(m_dir.Path() / "whole" / FrameName(n)))
            << "frame " << n;
}

// A shot without a keyframe is said in the summary and written grey.
TEST_F(Cli_Clip, SummaryNamesCutsAndFramesNoKeyframeReaches)
{
    MakeClip();
    // From frame 13 on, another scene: a cut after frame 12.
    for (int n = 13; n <= kFrames; ++n)
    {
        char name[32];
        std::snprintf(name, sizeof name, "frames/f%04d.png", n);
        cv::Mat other = MakeFrame(m_size, n);
        cv::flip(other, other, -1);
        cv::bitwise_not(other, other);
        cv::imwrite(m_dir / name, other);
    }
    const ToolRun run = Run({"--clip", "frames/f%04d.png", "--keyframes", "keys", "out"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(Contains(run.err, "scene cuts after frames 12\n")) << run.err;
    EXPECT_TRUE(Contains(run.err, "no keyframe reaches frames 13-24")) << run.err;
    const cv::Mat late = cv::imread(m_dir / ("out/" + FrameName(20)));
    cv::Mat channels[3];
    cv::split(late, channels);
    EXPECT_EQ(cv::norm(channels[0], channels[2], cv::NORM_INF), 0.0) << "frame 20 is not grey";
}
} // namespace
