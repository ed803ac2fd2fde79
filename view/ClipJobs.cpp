#include "view/ClipJobs.h"

#include <chrono>
#include <filesystem>

#include "engine/clip/ClipFramePreview.h"
#include "imageio/ClipDocument.h"
#include "imageio/ClipFiles.h"
#include "imageio/ImageFiles.h"
#include "view/SolveJob.h"

namespace fs = std::filesystem;

namespace
{
// Starts run on a thread of its own. When the system starts no thread for it, or none for the
// clip colouriser's or the writers' threads inside it, failed gets the reason instead of the
// process ending (what run wrote goes as its stack unwinds).
template <typename Run, typename Failed> std::thread StartGuarded(Run run, Failed failed)
{
    try
    {
        return std::thread(
            [run, failed]
            {
                try
                {
                    run();
                }
                catch (const std::system_error& e)
                {
                    failed(NoThreadsText(e));
                }
            });
    }
    catch (const std::system_error& e)
    {
        failed(NoThreadsText(e));
        return {};
    }
}
} // namespace

CClipPreviewJob::CClipPreviewJob(std::shared_ptr<CClipFrameSource> frames,
                                 std::vector<ClipKeyframe> keyframes, int index, bool quality,
                                 bool fastOnly, QObject* parent)
    : QObject(parent), m_frames(std::move(frames)), m_keyframes(std::move(keyframes)),
      m_nIndex(index), m_bQuality(quality), m_bFastOnly(fastOnly)
{
}

CClipPreviewJob::~CClipPreviewJob()
{
    Cancel();
    Wait();
}

void CClipPreviewJob::Start()
{
    if (!m_thread.joinable())
        m_thread = StartGuarded([this] { Run(); },
                                [this](const QString& why) {
                                    Announce({CClipColorizer::kFailed, why});
                                });
}

void CClipPreviewJob::Wait()
{
    if (m_thread.joinable())
        m_thread.join();
}

cv::Mat CClipPreviewJob::Colours() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_colours.clone();
}

void CClipPreviewJob::Run()
{
    Announce(RunForms());
}

void CClipPreviewJob::Announce(const std::pair<int, QString>& end)
{
    m_bFinished.store(true);
    emit Finished(end.first, end.second);
}

std::pair<int, QString> CClipPreviewJob::RunForms()
{
    CClipGreyFrames source(*m_frames);
    const ClipPreviewSettings settings{0, m_bQuality, &m_cancel};
    std::string reason;
    for (const bool full : {false, true})
    {
        if (full && m_bFastOnly)
            break;
        cv::Mat colours;
        const int outcome =
            full ? PreviewFrame(source, m_keyframes, m_nIndex, settings, colours, reason)
                 : PreviewFrameFast(source, m_keyframes, m_nIndex, settings, colours, reason);
        if (outcome == CClipColorizer::kDone && m_cancel.load())
            return {CClipColorizer::kCancelled, QString()};
        if (outcome != CClipColorizer::kDone)
            return {outcome, QString::fromStdString(reason)};
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_colours = colours;
        }
        emit Ready(m_nIndex, full);
    }
    return {CClipColorizer::kDone, QString()};
}

CClipRunJob::CClipRunJob(ClipRunOrder order, QObject* parent)
    : QObject(parent), m_order(std::move(order))
{
}

CClipRunJob::~CClipRunJob()
{
    Cancel();
    Wait();
}

void CClipRunJob::Start()
{
    if (!m_thread.joinable())
        m_thread = StartGuarded([this] { Run(); }, [this](const QString& why)
                                { emit Finished(CClipColorizer::kFailed, why, 0); });
}

void CClipRunJob::Wait()
{
    if (m_thread.joinable())
        m_thread.join();
}

void CClipRunJob::Run()
{
    CClipFrameSource frames(4);
    std::string reason;
    if (!frames.Open(m_order.clip, &reason))
    {
        emit Finished(CClipColorizer::kFailed, QString::fromStdString(reason), 0);
        return;
    }
    const bool video = IsVideoName(m_order.output);
    CClipVideoWriter writer;
    if (video)
    {
        const double fps = frames.FramesPerSecond() > 0.0 ? frames.FramesPerSecond() : 25.0;
        if (!writer.Open(m_order.output, frames.FrameSize(), fps, m_order.replace, &reason))
        {
            emit Finished(CClipColorizer::kFailed,
                          QString::fromStdString("The video '" + m_order.output +
                                                 "' cannot be written: " + reason),
                          0);
            return;
        }
    }
    else
    {
        std::error_code ec;
        fs::create_directories(m_order.output, ec);
        if (!fs::is_directory(m_order.output, ec))
        {
            emit Finished(
                CClipColorizer::kFailed,
                QString::fromStdString("The folder '" + m_order.output + "' cannot be made"), 0);
            return;
        }
    }
    CClipGreyFrames source(frames);
    CClipColorizer colorizer;
    colorizer.SetQuality(m_order.quality);
    colorizer.SetCancelFlag(&m_cancel);
    const auto start = std::chrono::steady_clock::now();
    const int total = m_order.last - m_order.first + 1;
    int written = 0;
    colorizer.SetProgressCallback(
        [&](int done, int)
        {
            const double elapsed =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            const double fps = elapsed > 0.0 ? done / elapsed : 0.0;
            emit Progress(done, total, fps, fps > 0.0 ? (total - done) / fps : 0.0);
        });
    int outcome = colorizer.Run(
        source, m_order.keyframes, m_order.first, m_order.last,
        [&](const ClipFrame& frame, std::string& why)
        {
            if (video)
            {
                if (!writer.Write(*frame.colour, &why))
                {
                    why = "The video '" + m_order.output + "' stopped at frame " +
                          std::to_string(frames.NumberOf(frame.index)) + ": " + why;
                    return false;
                }
            }
            else
            {
                const std::string path =
                    (fs::path(m_order.output) / KeyframeFileName(frames.NumberOf(frame.index)))
                        .string();
                if (!WriteImageFile(path, *frame.colour, &why))
                {
                    why = "The frame '" + path + "' cannot be written: " + why;
                    return false;
                }
            }
            ++written;
            emit FrameWritten(frame.index);
            return true;
        });
    std::string message = outcome == CClipColorizer::kFailed ? colorizer.Report().error : "";
    // A video keeps the frames finished before a cancel or a failure.
    if (video && written > 0 && !writer.Finish(&reason) && outcome != CClipColorizer::kFailed)
    {
        outcome = CClipColorizer::kFailed;
        message = "The video '" + m_order.output + "' cannot be finished: " + reason;
    }
    emit Finished(outcome, QString::fromStdString(message), written);
}
