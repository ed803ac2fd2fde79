#pragma once

#include <opencv2/core.hpp>

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// Where a clip's frames come from: a video file or numbered image files (imageio reads both), or
// frames in memory. Frames are indexed from 0 in the clip's order. The colouriser reads them
// from the thread that called Run, mostly in order and each about once.
class CClipSource
{
public:
    virtual ~CClipSource() = default;
    virtual int FrameCount() const = 0;
    virtual cv::Size FrameSize() const = 0;
    // Frame index as grey (CV_8UC1, FrameSize()); false with a one-line reason, which names
    // the frame, when it cannot be read.
    virtual bool ReadGrey(int index, cv::Mat& grey, std::string& reason) = 0;
};

// A keyframe's scribbles: a colour mask of the frame's size (CV_8UC3, BGR, scribble colours on
// black), as for a photo.
struct ClipKeyframe
{
    int index = 0;
    cv::Mat mask;
};

// A finished frame, as the colouriser hands it over.
struct ClipFrame
{
    int index = 0;
    const cv::Mat* colour = nullptr; // CV_8UC3, BGR: the result
    // False when no keyframe reaches the frame (its shot has none, or the nearest is too far
    // before it): the result is the grey frame.
    bool reached = false;
};

// What a run found and did.
struct ClipRunReport
{
    int framesDone = 0; // frames handed to the sink
    std::string error;  // why a failed run failed
    // Scene cuts met between the frames read: a cut after frame i is i.
    std::vector<int> cuts;
    // Runs of finished frames that no keyframe reaches, [start, end) of indices.
    std::vector<cv::Range> unreached;
    // The most frames and bytes held at once (grey frames, flows, carried points, results).
    int peakFrames = 0;
    std::size_t peakBytes = 0;
};

// Colourises a clip from the scribbles of a few of its frames.
//
// Every keyframe's scribbled pixels are carried from frame to frame along dense optical flow, to
// the next keyframe forwards and to the previous one backwards (at most kReach frames back), and
// are dropped where the flow cannot be trusted (CCarriedScribbles); where the picture still
// looks as it did on the keyframe, its scribbles also hold where they were painted (so that a
// wall keeps its colour after a passer-by took its carried points). A frame takes the points of
// both neighbouring keyframes, a share of each by its place between them: all of the nearer
// one's, of the farther one's fewer the farther it is, so that colour fades in from a keyframe
// as the frames come nearer it and never jumps. Its own spatial solve (the exact one or the
// quality form, on the frame's own grey levels) fills in the rest; a keyframe is solved from its
// own scribbles. A light filter along the flow to the neighbouring frames
// (FilterChromaAlongFlow) then takes out what flicker the solves leave. Colour is never carried
// across a scene cut (a pair of frames whose difference motion does not explain).
//
// Every frame's result depends only on the frames and keyframes around it, never on where a run
// starts or ends or on the thread count: a part of a clip run on its own (another machine) gives
// the frames of a whole run, bit for bit. Memory stays bounded by the frames between the oldest
// frame not yet finished and kReach (plus a few per thread) frames after it, never the clip.
class CClipColorizer
{
public:
    static constexpr int kDone = 1;
    static constexpr int kFailed = 0;
    static constexpr int kCancelled = 2;
    // How far back, in frames, a keyframe's scribbles are carried; forwards they go on to the next
    // keyframe or cut.
    static constexpr int kReach = 100;
    // Passes of the filter along the flow; each reaches one frame further.
    static constexpr int kFilterPasses = 2;
    // The residual (FramePairFlow::residual, grey levels) from which a pair is a scene cut.
    static constexpr double kCutResidual = 15.0;

    // Gets each finished frame, in order, on the calling thread. Returns false with a reason to
    // stop the run (which then fails with that reason).
    using Sink = std::function<bool(const ClipFrame& frame, std::string& reason)>;

    // Threads for the run: 0 (the default) for every core this process may run on. They do the
    // frames' work; the calling thread reads the frames and hands the work out beside them.
    void SetThreadCount(int threads) { m_nThreads = threads < 0 ? 0 : threads; }
    // The quality form for every frame's solve instead of the exact one.
    void SetQuality(bool quality) { m_bQuality = quality; }
    // Polled throughout; once true the run stops soon, hands over no further frame and returns
    // kCancelled. The flag must outlive the run.
    void SetCancelFlag(const std::atomic<bool>* cancel) { m_pCancel = cancel; }
    // Called on the calling thread after each frame handed over: frames done, frames asked for.
    void SetProgressCallback(std::function<void(int done, int total)> onProgress)
    {
        m_onProgress = std::move(onProgress);
    }

    // Colourises frames first .. last (indices, inclusive) of the source from the keyframes
    // (sorted by index, each index once, masks of the frames' size), reading the frames around
    // them that it needs. Returns kDone, kFailed (Report().error says why; frames handed over
    // stay so) or kCancelled.
    //
    // OpenCV's own threads (cv::setNumThreads) are the caller's to set, and no frame depends on
    // them. The run's threads each do one frame's work, so OpenCV's parallel loops inside them
    // (the flow) only compete with them: a caller that runs clips on many threads does best with
    // OpenCV on one, as the batch tool sets it.
    int Run(CClipSource& source, const std::vector<ClipKeyframe>& keyframes, int first, int last,
            const Sink& sink);

    const ClipRunReport& Report() const { return m_report; }

    // The shares of the previous and the next keyframe's points that frame takes (each in
    // [0, 1]), for keyframes at previous and next (-1 where there is none on that side).
    static void SharesAt(int frame, int previous, int next, double& previousShare,
                         double& nextShare);

private:
    int m_nThreads = 0;
    bool m_bQuality = false;
    const std::atomic<bool>* m_pCancel = nullptr;
    std::function<void(int, int)> m_onProgress;
    ClipRunReport m_report;
};
