// The time and memory the quality form adds to a run. Its image steps (the grey image's
// fingerprint, smoothing it, estimating the grain, fitting the filter, composing) on a 12
// megapixel photograph, for the full run (scale 1) and the fast run (scale 4), at 1 and 8 threads
// and on all cores, on a pool as the solver's; the blend solve itself is made once, outside the
// timing, and so are the confidence blend and the global step, which need the solve's candidates.
// Whole runs of both forms on 8 threads, which take every step, are timed beside them: the 12 MP
// full and fast runs and the 1 MP full run; the quality form's both on one grey image again and
// again (as a live preview runs after every stroke: its smoothing and grain are kept) and on a
// grey image that changes every run, with the working memory of each form in bytes per pixel;
// and the fingerprint alone.

#include "engine/BandRunner.h"
#include "engine/BlendSolver.h"
#include "engine/ChromaRefiner.h"
#include "engine/QualityFilters.h"
#include "engine/QualitySolver.h"
#include "engine/WorkerPool.h"

#include <benchmark/benchmark.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>

namespace
{
struct Case
{
    cv::Mat grey;
    cv::Mat mask;
};

cv::Size SizeFor(int megapixels)
{
    if (megapixels == 1)
        return {1155, 866};
    return megapixels == 4 ? cv::Size(2310, 1732) : cv::Size(4000, 3000);
}

// The coffee photograph upscaled, grain of deviation 10 added to its grey image, and strokes
// about 24 pixels long and 3 wide in its own colours over about 1% of the pixels.
const Case& CaseFor(int megapixels)
{
    static std::map<int, Case> cases;
    const auto found = cases.find(megapixels);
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
    cv::Mat clean;
    cv::cvtColor(colour, clean, cv::COLOR_BGR2GRAY);
    cv::Mat grain(clean.size(), CV_16SC1);
    cv::randn(grain, 0, 10);
    clean.convertTo(c.grey, CV_16SC1);
    c.grey += grain;
    c.grey.convertTo(c.grey, CV_8UC1);
    c.mask = cv::Mat::zeros(colour.size(), CV_8UC3);
    std::mt19937 random(7);
    const long strokes = static_cast<long>(colour.total() / 7000);
    for (long i = 0; i < strokes; ++i)
    {
        const cv::Point a(static_cast<int>(random() % colour.cols),
                          static_cast<int>(random() % colour.rows));
        const double angle = (random() % 360) * CV_PI / 180;
        const cv::Point b(a.x + static_cast<int>(24 * std::cos(angle)),
                          a.y + static_cast<int>(24 * std::sin(angle)));
        const cv::Vec3b bgr = colour.at<cv::Vec3b>(a);
        cv::line(c.mask, a, b, cv::Scalar(bgr[0], bgr[1], bgr[2]) + cv::Scalar::all(1), 3);
    }
    return cases.emplace(megapixels, std::move(c)).first->second;
}

int ThreadsArg(const benchmark::State& state)
{
    return static_cast<int>(state.range(1));
}

// The steps that the quality form adds, exactly as CQualitySolver::Run takes them on a grey image
// it has not seen before (fingerprint, smoothing, grain estimate, fit, composition).
void BM_QualitySteps(benchmark::State& state)
{
    const int scale = static_cast<int>(state.range(0));
    const int threads = ThreadsArg(state);
    const Case& c = CaseFor(12);
    const cv::Rect whole(0, 0, c.grey.cols, c.grey.rows);
    // The solver's pool: all threads, the caller's among them.
    const std::unique_ptr<CWorkerPool> pool =
        threads > 1 ? std::make_unique<CWorkerPool>(threads) : nullptr;
    CBandRunner loops(pool.get());
    cv::Mat smooth;
    quality::SmoothGrey(c.grey, whole, smooth, loops);
    CBlendSolver solver;
    solver.SolveChroma(smooth, c.mask, scale, {0, 0, 0, 0});
    const SolveRegion working = solver.GetWorkingRegion();
    const cv::Rect written(0, 0, working.width * scale, working.height * scale);
    cv::Mat result(c.grey.size(), CV_8UC3);
    CChromaRefiner refiner;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(quality::Fingerprint(c.grey, whole, loops));
        quality::SmoothGrey(c.grey, whole, smooth, loops);
        const double grain = quality::EstimateGrain(c.grey(written), loops);
        const cv::Mat guide = smooth(written);
        refiner.Fit(guide, solver.GetPlaneCb(), solver.GetPlaneCr(), scale,
                    CChromaRefiner::RadiusFor(c.grey.size()), loops);
        cv::Mat dest = result(written);
        refiner.Compose(dest, c.grey(written), c.mask(written), guide, {0, 0},
                        CQualitySolver::kLumShiftPerGrain * grain, loops);
        benchmark::DoNotOptimize(dest.data);
    }
    const double pixels = static_cast<double>(c.grey.total());
    state.counters["MP/s"] =
        benchmark::Counter(pixels * 1e-6 * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["filter bytes/px"] =
        static_cast<double>(smooth.total() + refiner.GetMemoryBytes()) / pixels;
}

// The fingerprint alone, by which a kept solver knows a grey image again.
void BM_Fingerprint(benchmark::State& state)
{
    const int threads = static_cast<int>(state.range(0));
    const Case& c = CaseFor(12);
    const std::unique_ptr<CWorkerPool> pool =
        threads > 1 ? std::make_unique<CWorkerPool>(threads) : nullptr;
    CBandRunner loops(pool.get());
    for (auto _ : state)
        benchmark::DoNotOptimize(
            quality::Fingerprint(c.grey, cv::Rect(0, 0, c.grey.cols, c.grey.rows), loops));
    state.counters["MP/s"] =
        benchmark::Counter(static_cast<double>(c.grey.total()) * 1e-6 * state.iterations(),
                           benchmark::Counter::kIsRate);
}

// A whole run of either form (form 0 exact, 1 quality) on a kept solver, on the same grey image
// every run (same 1) or on one whose pixels change every run (same 0: one pixel flips between
// two values, so nothing kept fits).
void BM_Run(benchmark::State& state)
{
    const int megapixels = static_cast<int>(state.range(0));
    const int scale = static_cast<int>(state.range(1));
    const bool quality = state.range(2) != 0;
    const bool sameGrey = state.range(3) != 0;
    const Case& c = CaseFor(megapixels);
    cv::Mat grey = c.grey.clone();
    cv::Mat result(c.grey.size(), CV_8UC3);
    CBlendSolver exact;
    CQualitySolver refined;
    exact.SetThreadCount(8);
    refined.SetThreadCount(8);
    CChromaSolver& solver = quality ? static_cast<CChromaSolver&>(refined) : exact;
    solver.Run(result, grey, c.mask, scale, {0, 0, 0, 0});
    for (auto _ : state)
    {
        if (!sameGrey)
            grey.at<unsigned char>(0, 0) ^= 1;
        benchmark::DoNotOptimize(solver.Run(result, grey, c.mask, scale, {0, 0, 0, 0}));
    }
    const double pixels = static_cast<double>(c.grey.total());
    state.counters["MP/s"] =
        benchmark::Counter(pixels * 1e-6 * state.iterations(), benchmark::Counter::kIsRate);
    const CBlendSolver& used = quality ? static_cast<const CBlendSolver&>(refined) : exact;
    const std::size_t filters = quality ? refined.GetRefineMemoryBytes() : 0;
    state.counters["filter bytes/px"] = static_cast<double>(filters) / pixels;
    state.counters["bytes/px in all"] =
        static_cast<double>(used.GetWorkingMemoryBytes() + filters) / pixels;
}
} // namespace

BENCHMARK(BM_QualitySteps)
    ->ArgNames({"scale", "threads"})
    ->ArgsProduct({{1, 4},
                   {1, 8, static_cast<long>(std::max(1u, std::thread::hardware_concurrency()))}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Fingerprint)
    ->ArgNames({"threads"})
    ->Arg(1)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Run)
    ->ArgNames({"MP", "scale", "quality", "same"})
    ->Args({12, 1, 0, 1})
    ->Args({12, 1, 1, 0})
    ->Args({12, 4, 0, 1})
    ->Args({12, 4, 1, 0})
    ->Args({12, 4, 1, 1})
    ->Args({1, 1, 0, 1})
    ->Args({1, 1, 1, 0})
    ->Args({1, 1, 1, 1})
    ->Args({4, 1, 0, 1})
    ->Args({4, 1, 1, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
