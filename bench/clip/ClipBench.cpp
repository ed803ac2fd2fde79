// The speed and memory of clip runs: whole runs from frames in memory (flow, carrying, solves
// and the filter; no files), at 768 x 576 and 1920 x 1080, exact and quality forms, on 8 threads
// and on all cores; the parts of one frame's work on one thread (a pair's flows, an exact
// solve, a filter pass); and the memory a run holds on a long clip whose one keyframe is far
// from most of its frames.
//
// The frames are the shared campus clip's (../shared/data/clips/vtest.avi beside the repository,
// or in the folder MIREL_CLIP_DATA names), enlarged for 1080p, with keyframes every 30 frames
// scribbled from their true colours.

#include "engine/BlendSolver.h"
#include "engine/clip/CarriedScribbles.h"
#include "engine/clip/ChromaAlongFlow.h"
#include "engine/clip/ClipColorizer.h"
#include "engine/clip/FrameFlow.h"
#include "imageio/ClipFiles.h"

#include "ClipCases.h"

#include <benchmark/benchmark.h>
#include <opencv2/imgproc.hpp>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sys/resource.h>
#include <vector>

namespace
{
constexpr int kFrames = 60;
constexpr int kKeyEvery = 30;

struct Clip
{
    std::vector<cv::Mat> grey;
    std::vector<ClipKeyframe> keyframes;
};

// The first kFrames frames of the campus clip at this size, with their keyframes.
const Clip& ClipOfSize(int width, int height)
{
    static std::map<std::pair<int, int>, Clip> clips;
    const auto found = clips.find({width, height});
    if (found != clips.end())
        return found->second;
    CClipReader reader;
    std::string reason;
    const char* folder = std::getenv("MIREL_CLIP_DATA");
    const std::string path = std::string(folder ? folder : MIREL_CLIP_DATA) + "/vtest.avi";
    if (!reader.Open(path, &reason))
    {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), reason.c_str());
        std::exit(1);
    }
    Clip clip;
    for (int i = 0; i < kFrames && i < reader.FrameCount(); ++i)
    {
        cv::Mat frame;
        reader.Read(i, &frame, &reason);
        cv::Mat sized;
        cv::resize(frame, sized, cv::Size(width, height), 0, 0, cv::INTER_LINEAR);
        cv::Mat grey;
        cv::cvtColor(sized, grey, cv::COLOR_BGR2GRAY);
        if (i % kKeyEvery == 0)
            clip.keyframes.push_back({i, clipcases::DrawScribbles(sized, 1000u * i + 17u)});
        clip.grey.push_back(grey);
    }
    return clips.emplace(std::make_pair(width, height), std::move(clip)).first->second;
}

class CMemoryFrames : public CClipSource
{
public:
    explicit CMemoryFrames(const std::vector<cv::Mat>& frames) : m_frames(frames) {}
    int FrameCount() const override { return static_cast<int>(m_frames.size()); }
    cv::Size FrameSize() const override { return m_frames.front().size(); }
    bool ReadGrey(int index, cv::Mat& grey, std::string&) override
    {
        grey = m_frames[static_cast<std::size_t>(index)];
        return true;
    }

private:
    const std::vector<cv::Mat>& m_frames;
};

// Frames made on the fly, so that a long clip costs no memory of its own: a window that slides
// over an enlarged campus frame, 2 pixels a frame, turning back at the edges.
class CSlidingFrames : public CClipSource
{
public:
    CSlidingFrames(const cv::Mat& picture, cv::Size size, int count)
        : m_picture(picture), m_size(size), m_count(count)
    {
    }
    int FrameCount() const override { return m_count; }
    cv::Size FrameSize() const override { return m_size; }
    bool ReadGrey(int index, cv::Mat& grey, std::string&) override
    {
        const int room = m_picture.cols - m_size.width;
        const int travel = (2 * index) % (2 * room);
        const int x = travel < room ? travel : 2 * room - travel;
        grey = m_picture(cv::Rect(x, 0, m_size.width, m_size.height)).clone();
        return true;
    }

private:
    cv::Mat m_picture;
    cv::Size m_size;
    int m_count;
};

double PeakResidentMegabytes()
{
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// Arguments: width, height, quality (0 or 1), threads (0: all cores).
void BM_ClipRun(benchmark::State& state)
{
    cv::setNumThreads(1); // as the batch tool runs: the run's threads are its own
    const Clip& clip =
        ClipOfSize(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    CMemoryFrames source(clip.grey);
    CClipColorizer colorizer;
    colorizer.SetQuality(state.range(2) != 0);
    colorizer.SetThreadCount(static_cast<int>(state.range(3)));
    for (auto _ : state)
    {
        const int outcome = colorizer.Run(source, clip.keyframes, 0, source.FrameCount() - 1,
                                          [](const ClipFrame&, std::string&) { return true; });
        if (outcome != CClipColorizer::kDone)
            state.SkipWithError(colorizer.Report().error.c_str());
    }
    state.counters["fps"] = benchmark::Counter(
        static_cast<double>(source.FrameCount()) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["heldMB"] = colorizer.Report().peakBytes / 1e6;
    state.counters["heldFrames"] = colorizer.Report().peakFrames;
}

// One frame's parts on one thread: 0 the pair's two flows, 1 an exact solve from the carried
// scribbles' density (the keyframe's own), 2 one pass of the filter with two neighbours.
void BM_ClipPart(benchmark::State& state)
{
    cv::setNumThreads(1);
    const Clip& clip =
        ClipOfSize(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const int step = FlowStepFor(clip.grey[0].size());
    const cv::Mat first = ReduceForFlow(clip.grey[0], step);
    const cv::Mat second = ReduceForFlow(clip.grey[1], step);
    CFlowEstimator estimator;
    const FramePairFlow flow = estimator.Estimate(first, second, step);
    CBlendSolver solver;
    solver.SetThreadCount(1);
    cv::Mat result(clip.grey[0].size(), CV_8UC3, cv::Scalar::all(0));
    solver.Run(result, clip.grey[0], clip.keyframes[0].mask, 1, {0, 0, 0, 0});
    cv::Mat filtered;
    for (auto _ : state)
    {
        switch (state.range(2))
        {
        case 0:
            benchmark::DoNotOptimize(estimator.Estimate(first, second, step));
            break;
        case 1:
            solver.Run(result, clip.grey[0], clip.keyframes[0].mask, 1, {0, 0, 0, 0});
            break;
        default:
            FilterChromaAlongFlow(result, clip.grey[0],
                                  {{&result, &clip.grey[1], &flow.forward, &flow.backward},
                                   {&result, &clip.grey[1], &flow.forward, &flow.backward}},
                                  step, cv::Mat(), filtered);
        }
    }
}

// A 1080p clip of 600 frames with one keyframe near its end: the frames before it wait in the
// window for its points, the most a run ever holds. heldMB counts the frames, flows, points and
// results; residentMB is the whole process at its peak (the solvers of every thread with it).
void BM_ClipMemory(benchmark::State& state)
{
    cv::setNumThreads(1);
    const Clip& clip = ClipOfSize(1920, 1080);
    cv::Mat picture;
    cv::resize(clip.grey[0], picture, cv::Size(2400, 1080), 0, 0, cv::INTER_LINEAR);
    CSlidingFrames source(picture, {1920, 1080}, 600);
    std::vector<ClipKeyframe> keys = {{590, clip.keyframes[0].mask}};
    CClipColorizer colorizer;
    colorizer.SetThreadCount(8);
    for (auto _ : state)
        colorizer.Run(source, keys, 0, source.FrameCount() - 1,
                      [](const ClipFrame&, std::string&) { return true; });
    state.counters["heldMB"] = colorizer.Report().peakBytes / 1e6;
    state.counters["heldFrames"] = colorizer.Report().peakFrames;
    state.counters["residentMB"] = PeakResidentMegabytes();
}
} // namespace

BENCHMARK(BM_ClipRun)
    ->ArgNames({"w", "h", "quality", "threads"})
    ->Args({768, 576, 0, 8})
    ->Args({768, 576, 1, 8})
    ->Args({1920, 1080, 0, 8})
    ->Args({1920, 1080, 1, 8})
    ->Args({768, 576, 0, 0})
    ->Args({1920, 1080, 0, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);
BENCHMARK(BM_ClipPart)
    ->ArgNames({"w", "h", "part"})
    ->ArgsProduct({{768}, {576}, {0, 1, 2}})
    ->Args({1920, 1080, 0})
    ->Args({1920, 1080, 1})
    ->Args({1920, 1080, 2})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClipMemory)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

BENCHMARK_MAIN();
