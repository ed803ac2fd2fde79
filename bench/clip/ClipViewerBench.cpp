// A clip in the workbench: opening a long 1080p video, stepping through it and jumping in it
// through the frame cache (the grey frame the canvas shows), the memory that holds, and a
// frame's live preview in its fast and full forms. The 4000-frame video is made once (some
// minutes) and kept in the build folder.

#include "engine/clip/ClipFramePreview.h"
#include "imageio/ClipFrameSource.h"

#include <benchmark/benchmark.h>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>

namespace
{
constexpr int kLongFrames = 4000;
const cv::Size k1080p(1920, 1080);

// Frame i of the made clip: a wide textured picture seen through a window that travels over it,
// with a few bright blocks moving the other way, so that the encoder has motion to code.
cv::Mat MadeFrame(const cv::Mat& picture, int index)
{
    const int room = picture.cols - k1080p.width;
    const int travel = (3 * index) % (2 * room);
    const int x = travel < room ? travel : 2 * room - travel;
    cv::Mat frame = picture(cv::Rect(x, 0, k1080p.width, k1080p.height)).clone();
    for (int b = 0; b < 4; ++b)
        cv::rectangle(frame, {(1800 - 5 * index + 400 * b) % 1800, 200 + 200 * b, 120, 120},
                      cv::Scalar(40 + 50 * b, 220, 255 - 40 * b), cv::FILLED);
    return frame;
}

const std::string& LongClip()
{
    static const std::string path = []
    {
        std::string file = std::string(MIREL_BENCH_OUTPUT) + "/long-1080p.avi";
        const std::string done = file + ".done";
        if (std::filesystem::exists(done))
            return file;
        cv::Mat picture(k1080p.height, 2600, CV_8UC3);
        cv::RNG rng(7);
        rng.fill(picture, cv::RNG::NORMAL, cv::Scalar(110, 120, 130), cv::Scalar(50, 40, 45));
        cv::GaussianBlur(picture, picture, {0, 0}, 3.0);
        std::filesystem::create_directories(MIREL_BENCH_OUTPUT);
        cv::VideoWriter writer(file, cv::CAP_FFMPEG, cv::VideoWriter::fourcc('X', 'V', 'I', 'D'),
                               25.0, k1080p);
        for (int i = 0; i < kLongFrames; ++i)
            writer.write(MadeFrame(picture, i));
        writer.release();
        std::ofstream(done) << "made\n";
        return file;
    }();
    return path;
}

double ResidentMegabytes()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1e6;
}

// Opening the long clip and showing its first frame; heldMB: what the open source holds.
void BM_ClipOpen(benchmark::State& state)
{
    const std::string& clip = LongClip();
    double held = 0.0;
    for (auto _ : state)
    {
        const double before = ResidentMegabytes();
        CClipFrameSource source;
        std::string reason;
        cv::Mat grey;
        if (!source.Open(clip, &reason) || !source.ReadGrey(0, &grey, &reason))
            state.SkipWithError(reason.c_str());
        held = ResidentMegabytes() - before;
        if (source.FrameCount() != kLongFrames)
            state.SkipWithError("the clip's frames are not all counted");
    }
    state.counters["heldMB"] = held;
}

// Showing another frame: range(0) 0 the next frame, 1 the one before (past the cache: each a
// seek), 2 a frame anywhere, 3 a frame seen a moment ago (in the cache). heldMB: the source
// with its cache full, on top of the process at the start.
void BM_ClipStep(benchmark::State& state)
{
    const std::string& clip = LongClip();
    const double before = ResidentMegabytes();
    CClipFrameSource source;
    std::string reason;
    if (!source.Open(clip, &reason))
        state.SkipWithError(reason.c_str());
    std::mt19937 random(3);
    std::uniform_int_distribution<int> anywhere(0, kLongFrames - 1);
    int index = state.range(0) == 1 ? kLongFrames - 1 : 2000;
    cv::Mat grey;
    source.ReadGrey(index, &grey, &reason);
    for (auto _ : state)
    {
        switch (state.range(0))
        {
        case 0:
            index = (index + 1) % kLongFrames;
            break;
        case 1:
            index = index == 0 ? kLongFrames - 1 : index - 1;
            // Stepping back beyond what the cache holds.
            if (index % 64 == 0)
                index -= 40;
            break;
        case 2:
            index = anywhere(random);
            break;
        default:
            index = 2000 + (index + 7) % 20;
        }
        if (!source.ReadGrey(index, &grey, &reason))
            state.SkipWithError(reason.c_str());
    }
    state.counters["heldMB"] = ResidentMegabytes() - before;
}

class CGreyOfSource : public CClipSource
{
public:
    explicit CGreyOfSource(CClipFrameSource& source) : m_source(source) {}
    int FrameCount() const override { return m_source.FrameCount(); }
    cv::Size FrameSize() const override { return m_source.FrameSize(); }
    bool ReadGrey(int index, cv::Mat& grey, std::string& reason) override
    {
        return m_source.ReadGrey(index, &grey, &reason);
    }

private:
    CClipFrameSource& m_source;
};

// A frame's live preview on 8 threads, keyframes at frames 1000 and 1030 of the long clip:
// range(0) 0 the fast form of frame 1010, 1 its full form (the clip run's own colours).
void BM_ClipPreview(benchmark::State& state)
{
    const std::string& clip = LongClip();
    CClipFrameSource frames;
    std::string reason;
    if (!frames.Open(clip, &reason))
        state.SkipWithError(reason.c_str());
    CGreyOfSource source(frames);
    std::vector<ClipKeyframe> keys;
    for (const int at : {1000, 1030})
    {
        cv::Mat colour;
        frames.Read(at, &colour, &reason);
        ClipKeyframe key{at, cv::Mat::zeros(k1080p, CV_8UC3)};
        for (int s = 0; s < 60; ++s)
        {
            const cv::Point from(60 + 31 * s % 1800, 40 + 17 * s % 1000);
            cv::line(key.mask, from, from + cv::Point(50, 10), colour.at<cv::Vec3b>(from), 3);
        }
        keys.push_back(std::move(key));
    }
    const ClipPreviewSettings settings{8, false, nullptr};
    cv::Mat preview;
    for (auto _ : state)
    {
        const int outcome = state.range(0) == 0
                                ? PreviewFrameFast(source, keys, 1010, settings, preview, reason)
                                : PreviewFrame(source, keys, 1010, settings, preview, reason);
        if (outcome != CClipColorizer::kDone)
            state.SkipWithError(reason.c_str());
    }
}
} // namespace

BENCHMARK(BM_ClipOpen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ClipStep)->ArgName("kind")->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClipPreview)
    ->ArgName("full")
    ->DenseRange(0, 1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

BENCHMARK_MAIN();
