// Full (scale 1) and fast (scale 4) solves of photographs upscaled to 1, 4, 12 and 24
// megapixels with about 1% of the pixels scribbled in short strokes, on 1 thread to all cores;
// how soon a cancelled 24 megapixel solve stops; and the literal reference solver on the
// 1 megapixel full solve for the speed-up of the serial solver.

#include "LiteralBlendSolver.h"
#include "engine/BlendSolver.h"
#include "engine/WorkerPool.h"

#include <benchmark/benchmark.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <thread>

#include <sys/resource.h>

namespace
{
struct Case
{
    cv::Mat grey;
    cv::Mat mask;
    double scribbledPercent;
};

cv::Size SizeFor(int megapixels)
{
    switch (megapixels)
    {
    case 1:
        return {1155, 866};
    case 4:
        return {2309, 1732};
    case 24:
        return {6000, 4000};
    default:
        return {4000, 3000};
    }
}

// A photograph upscaled to the size; strokes about 24 pixels long and 3 wide in the photograph's
// own colours until about 1% of the pixels are scribbled.
const Case& CaseFor(int megapixels)
{
    static std::map<int, Case> cases;
    auto found = cases.find(megapixels);
    if (found != cases.end())
        return found->second;

    const cv::Mat photo = cv::imread(std::string(MIREL_PHOTOS) + "/coffee.png", cv::IMREAD_COLOR);
    if (photo.empty())
    {
        std::fprintf(stderr, "cannot read %s/coffee.png\n", MIREL_PHOTOS);
        std::exit(1);
    }
    Case c;
    cv::Mat colour;
    cv::resize(photo, colour, SizeFor(megapixels), 0, 0, cv::INTER_LINEAR);
    cv::cvtColor(colour, c.grey, cv::COLOR_BGR2GRAY);
    c.mask = cv::Mat::zeros(colour.size(), CV_8UC3);
    std::mt19937 random(7);
    const double target = 0.01 * static_cast<double>(colour.total());
    cv::Mat covered(colour.size(), CV_8UC1, cv::Scalar(0));
    double scribbled = 0;
    while (scribbled < target)
    {
        // Strokes cover about 70 pixels each; add them in batches that stop near the target.
        const int batch = std::max(1, static_cast<int>((target - scribbled) / 140));
        for (int i = 0; i < batch; ++i)
        {
            const cv::Point a(random() % colour.cols, random() % colour.rows);
            const double angle = (random() % 360) * CV_PI / 180;
            const cv::Point b(a.x + static_cast<int>(24 * std::cos(angle)),
                              a.y + static_cast<int>(24 * std::sin(angle)));
            const cv::Vec3b bgr = colour.at<cv::Vec3b>(a);
            cv::line(c.mask, a, b, cv::Scalar(bgr[0], bgr[1], bgr[2]) + cv::Scalar::all(1), 3);
            cv::line(covered, a, b, 255, 3);
        }
        scribbled = cv::countNonZero(covered);
    }
    c.scribbledPercent = 100.0 * scribbled / static_cast<double>(colour.total());
    return cases.emplace(megapixels, std::move(c)).first->second;
}

// The user and system time of every thread of this process so far.
double ProcessCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           1e-6 * static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

// The solver as the workbench keeps it, on its case, after one run that allocates the buffers.
void BM_Solve(benchmark::State& state, int megapixels, int scale, int threads)
{
    const Case& c = CaseFor(megapixels);
    cv::Mat result(c.grey.size(), CV_8UC3);
    CBlendSolver solver;
    solver.SetThreadCount(threads);
    solver.Run(result, c.grey, c.mask, scale, {0, 0, 0, 0});
    double seconds = 0;
    double cpuSeconds = 0;
    for (auto _ : state)
    {
        const double cpuStart = ProcessCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(solver.Run(result, c.grey, c.mask, scale, {0, 0, 0, 0}));
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpuSeconds += ProcessCpuSeconds() - cpuStart;
    }
    const double pixels = static_cast<double>(c.grey.total());
    const double workingPixels =
        static_cast<double>(c.grey.cols / scale) * static_cast<double>(c.grey.rows / scale);
    const CBlendSolver::PropagationCounts counts = solver.GetLastPropagationCounts();
    state.counters["MP/s"] =
        benchmark::Counter(pixels * 1e-6 * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["bytes/px"] =
        static_cast<double>(solver.GetWorkingMemoryBytes()) / workingPixels;
    state.counters["passes"] = static_cast<double>(counts.passes);
    state.counters["visits/px"] = static_cast<double>(counts.visits) / workingPixels;
    // The whole run's wall time over its visits: at 1 thread the cost of one visit.
    state.counters["ns/visit"] = seconds * 1e9 / static_cast<double>(state.iterations()) /
                                 static_cast<double>(counts.visits);
    state.counters["scribbled%"] = c.scribbledPercent;
    // The CPU time of all the run's threads over its visits: what threads cost beside the serial
    // run's ns/visit.
    state.counters["cpu ns/visit"] = cpuSeconds * 1e9 / static_cast<double>(state.iterations()) /
                                     static_cast<double>(counts.visits);
}

// Time from setting the cancel flag, a little into the propagation, to Run's return.
void BM_CancelLatency(benchmark::State& state, int threads)
{
    const Case& c = CaseFor(24);
    cv::Mat result(c.grey.size(), CV_8UC3);
    CBlendSolver solver;
    solver.SetThreadCount(threads);
    std::atomic<bool> cancel{false};
    solver.SetCancelFlag(&cancel);
    solver.Run(result, c.grey, c.mask, 1, {0, 0, 0, 0});
    double worst = 0;
    for (auto _ : state)
    {
        cancel.store(false);
        std::atomic<bool> propagating{false};
        solver.SetReports({[&](const std::string&) { propagating.store(true); }, {}});
        std::chrono::steady_clock::time_point setAt;
        std::thread canceller(
            [&]
            {
                while (!propagating.load())
                    std::this_thread::yield();
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                setAt = std::chrono::steady_clock::now();
                cancel.store(true);
            });
        const SolveOutcome outcome = solver.Run(result, c.grey, c.mask, 1, {0, 0, 0, 0});
        const auto returned = std::chrono::steady_clock::now();
        canceller.join();
        if (outcome != SolveOutcome::Cancelled)
        {
            state.SkipWithError("the run ended before the cancel");
            return;
        }
        const double latency = std::chrono::duration<double>(returned - setAt).count();
        worst = std::max(worst, latency);
        state.SetIterationTime(latency);
    }
    state.counters["worst ms"] = worst * 1e3;
}

double SecondsForOneRun(CChromaSolver& solver, const Case& c, cv::Mat& result)
{
    const auto start = std::chrono::steady_clock::now();
    solver.Run(result, c.grey, c.mask, 1, {0, 0, 0, 0});
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The reference solver on the 1 MP full solve. Its "speedup" counter is the best time of the
// reference over the best time of the serial solver, the two run alternately in this process so
// that both see the same machine.
void BM_LiteralSolver(benchmark::State& state)
{
    const Case& c = CaseFor(1);
    cv::Mat result(c.grey.size(), CV_8UC3);
    CLiteralBlendSolver literal;
    for (auto _ : state)
        benchmark::DoNotOptimize(literal.Run(result, c.grey, c.mask, 1, {0, 0, 0, 0}));
    state.counters["MP/s"] =
        benchmark::Counter(static_cast<double>(c.grey.total()) * 1e-6 * state.iterations(),
                           benchmark::Counter::kIsRate);

    CBlendSolver serial;
    serial.SetThreadCount(1);
    double bestLiteral = SecondsForOneRun(literal, c, result);
    double bestSerial = SecondsForOneRun(serial, c, result);
    for (int round = 0; round < 2; ++round)
    {
        bestSerial = std::min(bestSerial, SecondsForOneRun(serial, c, result));
        bestLiteral = std::min(bestLiteral, SecondsForOneRun(literal, c, result));
        bestSerial = std::min(bestSerial, SecondsForOneRun(serial, c, result));
    }
    state.counters["speedup"] = bestLiteral / bestSerial;
}

void RegisterAll()
{
    const int cores = CWorkerPool::CoreCount();
    std::vector<int> threadCounts = {1, 2, 4, 8};
    if (cores != 1 && cores != 2 && cores != 4 && cores != 8)
        threadCounts.push_back(cores);
    for (int megapixels : {1, 4, 12, 24})
        for (int scale : {1, 4})
            for (int threads : threadCounts)
            {
                const std::string name = "BM_Solve/MP:" + std::to_string(megapixels) +
                                         "/scale:" + std::to_string(scale) +
                                         "/threads:" + std::to_string(threads);
                benchmark::RegisterBenchmark(name.c_str(), BM_Solve, megapixels, scale, threads)
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime();
            }
    for (int threads : {1, cores})
        benchmark::RegisterBenchmark(
            ("BM_CancelLatency/MP:24/threads:" + std::to_string(threads)).c_str(), BM_CancelLatency,
            threads)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(3);
    benchmark::RegisterBenchmark("BM_LiteralSolver/MP:1", BM_LiteralSolver)
        ->Unit(benchmark::kMillisecond);
}
} // namespace

int main(int argc, char** argv)
{
    RegisterAll();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
