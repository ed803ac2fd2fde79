#pragma once
// A clip's work off the user-interface thread, as CSolveJob does a photo's: a frame's live
// preview (the fast form, then the clip run's own colours), and the whole clip, or a range of
// it, coloured and written out as frames or a video. Each job lives on the thread that made it;
// its signals reach that thread queued and die with it.

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <QObject>
#include <QString>

#include <opencv2/core.hpp>

#include "engine/clip/ClipColorizer.h"
#include "imageio/ClipFrameSource.h"

// The grey frames of a frame source, as the clip colouriser reads them.
class CClipGreyFrames : public CClipSource
{
public:
    explicit CClipGreyFrames(CClipFrameSource& frames) : m_frames(frames) {}
    int FrameCount() const override { return m_frames.FrameCount(); }
    cv::Size FrameSize() const override { return m_frames.FrameSize(); }
    bool ReadGrey(int index, cv::Mat& grey, std::string& reason) override
    {
        return m_frames.ReadGrey(index, &grey, &reason);
    }

private:
    CClipFrameSource& m_frames;
};

class CClipPreviewJob : public QObject
{
    Q_OBJECT
public:
    // frames: shared with the view, which steps through them meanwhile. keyframes: copies.
    // fastOnly: while the user scrubs, the full form would only be cancelled.
    CClipPreviewJob(std::shared_ptr<CClipFrameSource> frames, std::vector<ClipKeyframe> keyframes,
                    int index, bool quality, bool fastOnly, QObject* parent = nullptr);
    ~CClipPreviewJob() override; // cancels and waits
    CClipPreviewJob(const CClipPreviewJob&) = delete;
    CClipPreviewJob& operator=(const CClipPreviewJob&) = delete;

    void Start();
    void Cancel() { m_cancel.store(true); }
    void Wait();
    // The run has ended (Finished is on its way).
    bool IsFinished() const { return m_bFinished.load(); }
    int Index() const { return m_nIndex; }
    // After Ready: the frame's colours (BGR) in the form it announced. Read on the job's thread
    // only until the next form is announced, so the receiver takes a copy.
    cv::Mat Colours() const;

signals:
    // A form is ready: full false for the fast one.
    void Ready(int index, bool full);
    // The end: CClipColorizer::kDone, kFailed (message says why) or kCancelled.
    void Finished(int outcome, const QString& message);

private:
    void Run();
    // The forms in turn; the outcome and its message.
    std::pair<int, QString> RunForms();
    void Announce(const std::pair<int, QString>& end);

    std::shared_ptr<CClipFrameSource> m_frames;
    std::vector<ClipKeyframe> m_keyframes;
    int m_nIndex;
    bool m_bQuality;
    bool m_bFastOnly;
    mutable std::mutex m_mutex;
    cv::Mat m_colours;
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_bFinished{false};
    std::thread m_thread;
};

struct ClipRunOrder
{
    std::string clip;     // opened anew by the job: its reading never moves the view's
    std::string output;   // a folder of frames (000001.png ...) or a video (IsVideoName)
    bool replace = false; // an existing video is replaced (the user was asked)
    std::vector<ClipKeyframe> keyframes;
    int first = 0; // frame indices, inclusive
    int last = 0;
    bool quality = false;
};

class CClipRunJob : public QObject
{
    Q_OBJECT
public:
    explicit CClipRunJob(ClipRunOrder order, QObject* parent = nullptr);
    ~CClipRunJob() override; // cancels and waits; a video stops with the frames it has
    CClipRunJob(const CClipRunJob&) = delete;
    CClipRunJob& operator=(const CClipRunJob&) = delete;

    void Start();
    void Cancel() { m_cancel.store(true); }
    void Wait();
    const ClipRunOrder& Order() const { return m_order; }

signals:
    // After each frame written: frames done of total, frames a second and seconds left.
    void Progress(int done, int total, double fps, double secondsLeft);
    // A frame's result is in the output (index in the clip).
    void FrameWritten(int index);
    // The end: CClipColorizer::kDone, kFailed (message names the file and frame) or kCancelled
    // (what was finished stays written); frames written.
    void Finished(int outcome, const QString& message, int written);

private:
    void Run();

    ClipRunOrder m_order;
    std::atomic<bool> m_cancel{false};
    std::thread m_thread;
};
