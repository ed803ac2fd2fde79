#include "ClipRun.h"

#include "Colorize.h"
#include "engine/WorkerPool.h"
#include "engine/clip/ClipColorizer.h"
#include "imageio/ClipDocument.h"
#include "imageio/ClipFiles.h"
#include "imageio/ImageFiles.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <new>
#include <set>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
constexpr int kExitFileError = 1;
using Clock = std::chrono::steady_clock;

std::atomic<bool> g_stop{false};
volatile std::sig_atomic_t g_signal = 0;

// The run stops once the frames being written are whole (a frame's time at most); a later signal
// changes nothing, so that no half-written temporary file is ever left behind.
extern "C" void OnStopSignal(int signal)
{
    if (g_signal == 0)
        g_signal = signal;
    g_stop.store(true);
}

void CatchStopSignals()
{
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
    {
        struct sigaction action = {};
        action.sa_handler = OnStopSignal;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, nullptr);
    }
}

int Fail(const std::string& message)
{
    std::fprintf(stderr, "mirel-colorize: %s\n", message.c_str());
    return kExitFileError;
}

std::string RangeText(int first, int last)
{
    return first == last ? std::to_string(first)
                         : std::to_string(first) + "-" + std::to_string(last);
}

// An output frame's file name: its number with at least six digits, as ffmpeg's %06d writes.
std::string FrameFileName(int number)
{
    char name[32];
    std::snprintf(name, sizeof name, "%06d.png", number);
    return name;
}

// The grey frames of the clip, converted as a photo's grey image is.
class CGreyFrames : public CClipSource
{
public:
    explicit CGreyFrames(CClipReader& reader) : m_reader(reader) {}
    int FrameCount() const override { return m_reader.FrameCount(); }
    cv::Size FrameSize() const override { return m_reader.FrameSize(); }
    bool ReadGrey(int index, cv::Mat& grey, std::string& reason) override
    {
        cv::Mat colour;
        if (!m_reader.Read(index, &colour, &reason))
        {
            reason = Named("INPUT", m_path) + ": " + reason;
            return false;
        }
        cv::cvtColor(colour, grey, cv::COLOR_BGR2GRAY);
        return true;
    }
    std::string m_path;

private:
    CClipReader& m_reader;
};

// The keyframe masks of a folder (the workbench's clip document), each read and checked against
// the clip.
bool ReadKeyframes(const std::string& folder, const CClipReader& clip,
                   std::vector<ClipKeyframe>& keyframes, std::map<int, std::string>& files,
                   std::string& error)
{
    std::map<long long, std::string> byNumber;
    if (!ListKeyframeFiles(folder, "KEYFRAMES", byNumber, error))
        return false;
    if (byNumber.empty())
    {
        error = Named("KEYFRAMES", folder) +
                " holds no keyframe mask (masks are named by frame number, as 000120.png)";
        return false;
    }
    std::vector<KeyframeMask> masks;
    if (!ReadKeyframeMasks(byNumber, {clip.NumberOf(0), clip.FrameCount(), clip.FrameSize()},
                           "KEYFRAME", masks, error))
        return false;
    for (KeyframeMask& mask : masks)
    {
        files.emplace(mask.index, mask.path);
        keyframes.push_back({mask.index, std::move(mask.mask)});
    }
    return true;
}

// What the user sees of a running clip on stderr: a bar redrawn in place on a terminal, else
// a plain line at every tenth of the frames.
class CClipProgress
{
public:
    CClipProgress(int total, bool terminal) : m_total(total), m_terminal(terminal) {}

    double Elapsed() const { return std::chrono::duration<double>(Clock::now() - m_start).count(); }

    void Show(int done)
    {
        const double elapsed = Elapsed();
        const double fps = elapsed > 0.0 ? done / elapsed : 0.0;
        const double left = fps > 0.0 ? (m_total - done) / fps : 0.0;
        if (m_terminal)
        {
            constexpr int kWidth = 30;
            const int filled = static_cast<int>(static_cast<long long>(kWidth) * done / m_total);
            char text[160];
            std::snprintf(text, sizeof text, "] %d/%d frames, %.1f fps, %s elapsed", done, m_total,
                          fps, Clock(elapsed).c_str());
            std::string bar = "\r[" + std::string(static_cast<std::size_t>(filled), '#') +
                              std::string(static_cast<std::size_t>(kWidth - filled), '-') + text;
            if (done > 0 && done < m_total)
                bar += ", about " + Clock(left) + " left";
            std::fprintf(stderr, "%s\033[K", bar.c_str());
            std::fflush(stderr);
            m_shown = true;
            return;
        }
        const int tenth = static_cast<int>(10LL * done / m_total);
        if (tenth == m_lastTenth)
            return;
        m_lastTenth = tenth;
        std::fprintf(stderr, "mirel-colorize: %d of %d frames written, %.1f fps", done, m_total,
                     fps);
        if (done < m_total)
            std::fprintf(stderr, ", about %.0f s left", left);
        std::fprintf(stderr, "\n");
    }

    void Clear()
    {
        if (!m_shown)
            return;
        std::fprintf(stderr, "\r\033[K");
        std::fflush(stderr);
        m_shown = false;
    }

private:
    static std::string Clock(double seconds)
    {
        const long long s = static_cast<long long>(seconds + 0.5);
        char text[32];
        std::snprintf(text, sizeof text, "%lld:%02lld", s / 60, s % 60);
        return text;
    }

    int m_total;
    bool m_terminal;
    Clock::time_point m_start = Clock::now();
    bool m_shown = false;
    int m_lastTenth = 0;
};

// Writes finished frames behind the run, in their order of arrival: image files on a few
// threads at once, a video on one. A frame counts as written once its file is whole; after a
// failure no further frame starts, and Finish removes the frames that other threads finished
// after the failed one, so that what is written is always the clip's frames up to one.
class CFrameWriters
{
public:
    using Write = std::function<bool(int index, const cv::Mat& frame, std::string& reason)>;

    CFrameWriters(int threads, Write write) : m_write(std::move(write))
    {
        try
        {
            for (int i = 0; i < threads; ++i)
                m_threads.emplace_back([this] { Loop(); });
        }
        catch (const std::system_error&)
        {
            // The system starts no more threads: the writers there are take every frame.
            if (m_threads.empty())
                throw;
        }
    }
    ~CFrameWriters() { Finish(); }

    // Waits while too many frames are queued (memory stays bounded). False after a failure.
    bool Add(int index, const cv::Mat& frame)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_room.wait(lock, [this] { return m_queue.size() < 2 * m_threads.size() || m_failed; });
        if (m_failed)
            return false;
        m_queue.emplace_back(index, frame.clone());
        m_ready.notify_one();
        return true;
    }

    // Ends the threads once every queued frame is done (or dropped after a failure).
    void Finish()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
        }
        m_ready.notify_all();
        for (std::thread& t : m_threads)
            t.join();
        m_threads.clear();
    }

    bool Failed() const { return m_failed; }
    int FailedIndex() const { return m_failedIndex; }
    const std::string& Reason() const { return m_reason; }
    // Frames written whole, by index.
    const std::set<int>& Written() const { return m_written; }

private:
    void Loop()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;)
        {
            m_ready.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            if (m_failed)
            {
                m_queue.clear();
                m_room.notify_all();
            }
            if (m_queue.empty())
            {
                if (m_stopping)
                    return;
                continue;
            }
            auto [index, frame] = std::move(m_queue.front());
            m_queue.pop_front();
            m_room.notify_all();
            lock.unlock();
            std::string reason;
            const bool ok = m_write(index, frame, reason);
            lock.lock();
            if (ok)
                m_written.insert(index);
            else if (!m_failed || index < m_failedIndex)
            {
                m_failed = true;
                m_failedIndex = index;
                m_reason = reason;
            }
            m_room.notify_all();
        }
    }

    Write m_write;
    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::condition_variable m_room;
    std::deque<std::pair<int, cv::Mat>> m_queue;
    bool m_stopping = false;
    bool m_failed = false;
    int m_failedIndex = 0;
    std::string m_reason;
    std::set<int> m_written;
};

std::string ListRanges(const std::vector<std::pair<int, int>>& ranges)
{
    std::string text;
    for (std::size_t i = 0; i < ranges.size(); ++i)
    {
        if (i > 0)
            text += i + 1 == ranges.size() ? " and " : ", ";
        text += RangeText(ranges[i].first, ranges[i].second);
    }
    return text;
}
// Runs the clip; a thread or memory the system refuses comes out as the exception.
int RunClipOrThrow(const BatchOptions& options)
{
    CatchStopSignals();
    const std::string input = Named("INPUT", options.clipInput);
    const std::string output = Named("OUTPUT", options.outPath);

    CClipReader reader;
    std::string reason;
    if (!reader.Open(options.clipInput, &reason))
        return Fail(input + ": " + reason);
    const int count = reader.FrameCount();
    const int firstNumber = reader.NumberOf(0);
    const int lastNumber = reader.NumberOf(count - 1);
    std::vector<ClipKeyframe> keyframes;
    std::map<int, std::string> keyFiles;
    std::string error;
    if (!ReadKeyframes(options.keyframesPath, reader, keyframes, keyFiles, error))
        return Fail(error);

    int first = 0;
    int last = count - 1;
    if (options.hasFrames)
    {
        first = reader.IndexOf(options.framesFirst);
        last = reader.IndexOf(options.framesLast);
        if (first < 0 || last < 0)
            return Fail("--frames " + RangeText(options.framesFirst, options.framesLast) +
                        " reaches past the clip, whose frames are " +
                        RangeText(firstNumber, lastNumber));
    }

    // The output: a video file, or a folder of frames, made if missing.
    const bool video = IsVideoName(options.outPath);
    std::error_code ec;
    CClipVideoWriter videoWriter;
    fs::path folder;
    if (video)
    {
        if (fs::exists(fs::symlink_status(options.outPath, ec)) && !options.force)
            return Fail(output + " already exists; nothing is replaced without --force");
    }
    else
    {
        folder = options.outPath;
        const fs::file_status status = fs::status(folder, ec);
        if (fs::exists(status) && !fs::is_directory(status))
            return Fail(output + " is a file: give a folder for the frames, or a name ending in "
                                 ".mkv, .avi, .mov or .nut for a video");
        if (!fs::exists(status) && !fs::create_directory(folder, ec))
            return Fail(output + ": cannot make the folder: " + ec.message());
        // Frames of this range that the folder holds already.
        std::vector<std::pair<int, int>> present;
        int firstMissing = -1;
        for (int index = first; index <= last; ++index)
        {
            const int number = reader.NumberOf(index);
            if (fs::exists(fs::symlink_status(folder / FrameFileName(number), ec)))
            {
                if (!present.empty() && present.back().second == number - 1)
                    present.back().second = number;
                else
                    present.emplace_back(number, number);
            }
            else if (firstMissing < 0)
                firstMissing = number;
        }
        if (!present.empty() && !options.force)
        {
            std::string message = output + " already holds frames " + ListRanges(present) + " of " +
                                  RangeText(reader.NumberOf(first), reader.NumberOf(last)) +
                                  "; nothing is replaced without --force";
            if (present.size() == 1 && present.front().first == reader.NumberOf(first) &&
                firstMissing >= 0)
                message += "; to continue an interrupted run: --frames " +
                           RangeText(firstMissing, reader.NumberOf(last));
            return Fail(message);
        }
        if (!CheckOutputPath((folder / FrameFileName(reader.NumberOf(first))).string(), &reason))
            return Fail(output + ": " + reason);
    }

    const int threads = options.threads > 0 ? options.threads : CWorkerPool::CoreCount();
    // Frames are written beside the run: PNG on a few threads, a video in order on one.
    auto writeFrame = [&](int index, const cv::Mat& frame, std::string& why)
    {
        if (video)
        {
            if (videoWriter.Write(frame, &why))
                return true;
            why = output + ": frame " + std::to_string(reader.NumberOf(index)) + ": " + why;
            return false;
        }
        const std::string path = (folder / FrameFileName(reader.NumberOf(index))).string();
        if (WriteImageFile(path, frame, &why))
            return true;
        why = Named("OUT", path) + ": " + why;
        return false;
    };
    if (video)
    {
        const double fps = reader.IsVideo() ? reader.FramesPerSecond() : 25.0;
        if (!videoWriter.Open(options.outPath, reader.FrameSize(), fps, options.force, &reason))
            return Fail(output + ": " + reason);
    }
    CFrameWriters writers(video ? 1 : std::clamp(threads / 4, 1, 4), writeFrame);

    CGreyFrames source(reader);
    source.m_path = options.clipInput;
    CClipColorizer colorizer;
    colorizer.SetThreadCount(options.threads);
    colorizer.SetQuality(options.quality);
    colorizer.SetCancelFlag(&g_stop);
    const int total = last - first + 1;
    CClipProgress progress(total, isatty(STDERR_FILENO) == 1);
    progress.Show(0);
    const auto start = Clock::now();
    const int outcome = colorizer.Run(source, keyframes, first, last,
                                      [&](const ClipFrame& frame, std::string& why)
                                      {
                                          if (!writers.Add(frame.index, *frame.colour))
                                          {
                                              why = writers.Reason();
                                              return false;
                                          }
                                          progress.Show(static_cast<int>(writers.Written().size()));
                                          return true;
                                      });
    writers.Finish();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    progress.Clear();

    // The frames written in a row from the first; any written past a failed one go again.
    int written = 0;
    while (written < total && writers.Written().count(first + written))
        ++written;
    if (!video)
        for (int index : writers.Written())
            if (index >= first + written)
                fs::remove(folder / FrameFileName(reader.NumberOf(index)), ec);
    bool videoFinished = true;
    if (video && written > 0)
        videoFinished = videoWriter.Finish(&reason);
    const std::string writtenText =
        written == 0
            ? "no frame is written"
            : "frames " + RangeText(reader.NumberOf(first), reader.NumberOf(first + written - 1)) +
                  " are written";
    auto continuation = [&]
    {
        const std::string rest = RangeText(reader.NumberOf(first + written), reader.NumberOf(last));
        return video ? "; continue with --frames " + rest +
                           " into another video file and join "
                           "them with ffmpeg's concat demuxer"
                     : "; continue with --frames " + rest;
    };
    if (video && !videoFinished)
        return Fail(output + ": " + reason);

    if (writers.Failed() || outcome == CClipColorizer::kFailed)
    {
        const std::string why = writers.Failed() ? writers.Reason() : colorizer.Report().error;
        return Fail(why + "; " + writtenText + (written < total ? continuation() : ""));
    }
    if (outcome == CClipColorizer::kCancelled || g_signal != 0)
    {
        std::fprintf(stderr, "mirel-colorize: interrupted: %s%s\n", writtenText.c_str(),
                     written < total ? continuation().c_str() : "");
        const int signal = g_signal != 0 ? static_cast<int>(g_signal) : SIGINT;
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return 128 + signal;
    }

    const ClipRunReport& report = colorizer.Report();
    std::fprintf(stderr, "mirel-colorize: %d frames written to %s, %.1f s, %.1f fps\n", written,
                 output.c_str(), seconds, written / std::max(seconds, 1e-9));
    if (!report.cuts.empty())
    {
        std::string cuts;
        for (int cut : report.cuts)
            cuts += (cuts.empty() ? "" : ", ") + std::to_string(reader.NumberOf(cut));
        std::fprintf(stderr, "mirel-colorize: scene cuts after frames %s\n", cuts.c_str());
    }
    if (!report.unreached.empty())
    {
        std::vector<std::pair<int, int>> ranges;
        for (const cv::Range& r : report.unreached)
            ranges.emplace_back(reader.NumberOf(r.start), reader.NumberOf(r.end - 1));
        std::fprintf(stderr,
                     "mirel-colorize: no keyframe reaches frames %s (a shot without a keyframe, or "
                     "more than %d frames before its first one): they are written grey; scribble a "
                     "keyframe there\n",
                     ListRanges(ranges).c_str(), CClipColorizer::kReach);
    }
    if (options.printTime)
        std::fprintf(stderr, "%lld ms\n", static_cast<long long>(seconds * 1000.0 + 0.5));
    return 0;
}
} // namespace

int RunClip(const BatchOptions& options)
{
    const std::string what = "the clip " + Named("INPUT", options.clipInput);
    try
    {
        return RunClipOrThrow(options);
    }
    catch (const std::bad_alloc&)
    {
        return Fail("not enough memory to colourise " + what);
    }
    catch (const std::system_error& e)
    {
        // A thread the system would not start; the writers and the video file are undone as
        // the stack unwinds.
        return Fail("not enough resources to colourise " + what +
                    ": the system starts no more threads (" + e.code().message() + ")");
    }
}
