// Full (scale 1) and fast (scale 4) solves of photographs upscaled to 1, 4 and 12 megapixels with
// about 1% of the pixels scribbled in short strokes, and the literal reference solver on the
// 1 megapixel full solve for the speed-up.

#include "LiteralBlendSolver.h"
#include "engine/BlendSolver.h"

#include <benchmark/benchmark.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>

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

void SetCounters(benchmark::State& state, const Case& c, std::size_t workingBytes, int scale)
{
    const cv::Mat& grey = c.grey;
    const double pixels = static_cast<double>(grey.total());
    const double workingPixels =
        static_cast<double>(grey.cols / scale) * static_cast<double>(grey.rows / scale);
    state.counters["MP/s"] =
        benchmark::Counter(pixels * 1e-6 * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["scribbled%"] = c.scribbledPercent;
    if (workingBytes)
        state.counters["bytes/px"] = static_cast<double>(workingBytes) / workingPixels;
}

void BM_BlendSolver(benchmark::State& state)
{
    const int megapixels = static_cast<int>(state.range(0));
    const int scale = static_cast<int>(state.range(1));
    const Case& c = CaseFor(megapixels);
    cv::Mat result(c.grey.size(), CV_8UC3);
    CBlendSolver solver; // kept across runs, as the workbench keeps it
    solver.SetThreadCount(static_cast<int>(state.range(2)));
    solver.Run(result, c.grey, c.mask, scale, {0, 0, 0, 0}); // allocates the buffers
    for (auto _ : state)
        benchmark::DoNotOptimize(solver.Run(result, c.grey, c.mask, scale, {0, 0, 0, 0}));
    SetCounters(state, c, solver.GetWorkingMemoryBytes(), scale);
}

double SecondsForOneRun(CChromaSolver& solver, const Case& c, cv::Mat& result)
{
    const auto start = std::chrono::steady_clock::now();
    solver.Run(result, c.grey, c.mask, 1, {0, 0, 0, 0});
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The reference solver on the 1 MP full solve. Its "speedup" counter is the best time of the
// reference over the best time of the fast solver, the two run alternately in this process so
// that both see the same machine.
void BM_LiteralSolver(benchmark::State& state)
{
    const Case& c = CaseFor(1);
    cv::Mat result(c.grey.size(), CV_8UC3);
    CLiteralBlendSolver literal;
    for (auto _ : state)
        benchmark::DoNotOptimize(literal.Run(result, c.grey, c.mask, 1, {0, 0, 0, 0}));
    SetCounters(state, c, 0, 1);

    CBlendSolver fast;
    fast.SetThreadCount(1);
    double bestLiteral = SecondsForOneRun(literal, c, result);
    double bestFast = SecondsForOneRun(fast, c, result);
    for (int round = 0; round < 2; ++round)
    {
        bestFast = std::min(bestFast, SecondsForOneRun(fast, c, result));
        bestLiteral = std::min(bestLiteral, SecondsForOneRun(literal, c, result));
        bestFast = std::min(bestFast, SecondsForOneRun(fast, c, result));
    }
    state.counters["speedup"] = bestLiteral / bestFast;
}
} // namespace

BENCHMARK(BM_BlendSolver)
    ->ArgNames({"MP", "scale", "threads"})
    ->ArgsProduct({{1, 4, 12}, {1, 4}, {1, 2, 4, 8, 15}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LiteralSolver)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
