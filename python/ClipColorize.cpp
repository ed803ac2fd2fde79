#include "ClipColorize.h"

#include "ModuleHelpers.h"
#include "engine/clip/ClipColorizer.h"

#include <opencv2/imgproc.hpp>

#include <pybind11/stl.h>

#include <array>
#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace mirel_python
{
namespace
{
// The batch tool's bound on --threads: more could not all be started anyway, and a clip run's
// helpers are started all at once.
constexpr int kMostThreads = 1024;
// Results waiting for the caller to take them; the run waits while there are this many, so that
// a slow consumer holds the memory of a few frames, not of the clip.
constexpr std::size_t kQueuedResults = 4;
// How often a caller waiting for a frame lets Ctrl+C through.
constexpr std::chrono::milliseconds kSignalPoll{100};

std::string RangeText(int first, int last)
{
    return first == last ? std::to_string(first)
                         : std::to_string(first) + "-" + std::to_string(last);
}

std::string SizeText(cv::Size size)
{
    return std::to_string(size.width) + "x" + std::to_string(size.height);
}

// A frame of the iterable as grey (converted as the batch tool converts a colour frame), in
// memory of its own: the run keeps frames long after the iterable has moved on.
cv::Mat GreyOf(const py::handle& item, const std::string& name)
{
    const py::array array = py::array::ensure(item);
    if (!array)
    {
        PyErr_Clear();
        throw py::type_error(name + " is not an array but " +
                             std::string(py::str(py::type::handle_of(item).attr("__name__"))));
    }
    const int channels =
        ImageChannels(array, name, {1, 3, 4}, "H x W, or H x W x 1, 3 (RGB) or 4 (RGBA)");
    py::object hold;
    const cv::Mat pixels = PixelsOf(array, channels, hold);
    cv::Mat grey;
    if (channels == 1)
        pixels.copyTo(grey);
    else
        cv::cvtColor(pixels, grey, channels == 3 ? cv::COLOR_RGB2GRAY : cv::COLOR_RGBA2GRAY);
    return grey;
}

// The frames iterable, read on the run's thread with the interpreter held. The colouriser reads
// frames in order, each once; those before the first it asks for are skipped.
class CIterableFrames : public CClipSource
{
public:
    CIterableFrames(py::iterator frames, int count, int start, cv::Mat first)
        : m_frames(std::move(frames)), m_count(count), m_start(start), m_size(first.size()),
          m_first(std::move(first))
    {
    }

    int FrameCount() const override { return m_count; }
    cv::Size FrameSize() const override { return m_size; }

    bool ReadGrey(int index, cv::Mat& grey, std::string& reason) override
    {
        if (index == 0)
        {
            grey = std::move(m_first);
            return true;
        }
        py::gil_scoped_acquire interpreter;
        try
        {
            py::object item;
            while (m_read <= index)
            {
                item = py::reinterpret_steal<py::object>(PyIter_Next(m_frames.ptr()));
                if (!item)
                {
                    if (PyErr_Occurred())
                        throw py::error_already_set();
                    RaiseValueError("frames ended after " + std::to_string(m_read) +
                                    " frames, but the clip has " + std::to_string(m_count));
                }
                ++m_read;
            }
            grey = GreyOf(item, "frame " + std::to_string(m_start + index));
            if (grey.size() != m_size)
                RaiseValueError("frame " + std::to_string(m_start + index) + " is " +
                                SizeText(grey.size()) + " but frame " + std::to_string(m_start) +
                                " is " + SizeText(m_size));
        }
        catch (...)
        {
            m_raised = std::current_exception();
            reason = "the frames could not be read";
            return false;
        }
        return true;
    }

    // What reading raised, to be raised again on the caller's thread (with the interpreter held).
    std::exception_ptr TakeRaised() { return std::exchange(m_raised, nullptr); }

private:
    py::iterator m_frames;
    int m_count;
    int m_start;
    cv::Size m_size;
    cv::Mat m_first;
    int m_read = 1; // frames taken from the iterable
    std::exception_ptr m_raised;
};

// The settings of a run, checked.
struct ClipSettings
{
    int start = 0;
    int first = 0;
    int last = 0;
    bool quality = false;
    int threads = 0;
    py::object progress;
};

// What colorize_clip returns: an iterator over the results, run by the engine's clip colouriser
// on a thread of its own, started by the first next(). The results come through a short queue.
class CClipRun
{
public:
    CClipRun(std::unique_ptr<CIterableFrames> frames, std::vector<ClipKeyframe> keyframes,
             ClipSettings settings)
        : m_frames(std::move(frames)), m_keyframes(std::move(keyframes)),
          m_settings(std::move(settings))
    {
        m_colorizer.SetQuality(m_settings.quality);
        m_colorizer.SetThreadCount(m_settings.threads);
        m_colorizer.SetCancelFlag(&m_cancel);
    }

    CClipRun(const CClipRun&) = delete;
    CClipRun& operator=(const CClipRun&) = delete;

    // Stop's join throws only for a thread that is not joinable, which the test excludes.
    ~CClipRun() // NOLINT(bugprone-exception-escape)
    {
        if (m_thread.joinable())
            Stop();
    }

    py::array_t<std::uint8_t> Next()
    {
        if (m_ended)
            throw py::stop_iteration();
        if (!m_thread.joinable())
            Start();
        cv::Mat frame;
        for (;;)
        {
            bool finished = false;
            {
                py::gil_scoped_release others;
                std::unique_lock<std::mutex> lock(m_mutex);
                m_ready.wait_for(lock, kSignalPoll,
                                 [this] { return !m_results.empty() || m_finished; });
                if (!m_results.empty())
                {
                    frame = std::move(m_results.front());
                    m_results.pop_front();
                    m_room.notify_all();
                }
                finished = m_finished;
            }
            if (!frame.empty())
                break;
            if (finished)
                End();
            if (PyErr_CheckSignals() != 0)
            {
                py::error_already_set interrupted;
                Stop();
                throw interrupted;
            }
        }
        ++m_yielded;
        if (!m_settings.progress.is_none())
        {
            const int total = m_settings.last - m_settings.first + 1;
            try
            {
                const py::object answer =
                    m_settings.progress(static_cast<double>(m_yielded) / total);
                const int truth = answer.is_none() ? 1 : PyObject_IsTrue(answer.ptr());
                if (truth < 0)
                    throw py::error_already_set();
                if (truth == 0)
                {
                    Stop();
                    RaiseError(g_cancelledError, "the clip's colourisation was cancelled");
                }
            }
            catch (py::error_already_set&)
            {
                if (m_thread.joinable())
                    Stop();
                throw;
            }
        }
        return Wrap(std::move(frame));
    }

    // Stops the run; results not yet taken are dropped.
    void Close()
    {
        if (m_thread.joinable())
            Stop();
        m_ended = true;
    }

    py::object Cuts() const { return m_cuts; }
    py::object Unreached() const { return m_unreached; }

private:
    void Start()
    {
        try
        {
            m_thread = std::thread([this] { RunOnThread(); });
        }
        catch (const std::system_error& e)
        {
            m_ended = true;
            RaiseError(PyExc_MemoryError,
                       "not enough resources to colourise the clip: the system starts no more "
                       "threads (" +
                           e.code().message() + ")");
        }
    }

    void RunOnThread()
    {
        int outcome = CClipColorizer::kFailed;
        std::string error;
        bool outOfMemory = false;
        try
        {
            outcome = m_colorizer.Run(*m_frames, m_keyframes, m_settings.first, m_settings.last,
                                      [this](const ClipFrame& frame, std::string&)
                                      { return Hand(frame); });
            error = m_colorizer.Report().error;
            outOfMemory = error.rfind("not enough memory", 0) == 0;
        }
        catch (const std::system_error& e)
        {
            error = "not enough resources to colourise the clip: the system starts no more "
                    "threads (" +
                    e.code().message() + ")";
            outOfMemory = true;
        }
        catch (const std::bad_alloc&)
        {
            error = "not enough memory for the clip's frames";
            outOfMemory = true;
        }
        catch (const std::exception& e)
        {
            error = std::string("cannot colourise the clip: ") + e.what();
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        m_outcome = outcome;
        m_error = error;
        m_outOfMemory = outOfMemory;
        m_finished = true;
        m_ready.notify_all();
    }

    // The colouriser's sink, on the run's thread: the result in RGB, queued for the caller.
    bool Hand(const ClipFrame& frame)
    {
        cv::Mat rgb;
        cv::cvtColor(*frame.colour, rgb, cv::COLOR_BGR2RGB);
        std::unique_lock<std::mutex> lock(m_mutex);
        m_room.wait(lock, [this] { return m_results.size() < kQueuedResults || m_cancel.load(); });
        // Once cancelled the colouriser sees the flag and stops.
        if (!m_cancel.load())
        {
            m_results.push_back(std::move(rgb));
            m_ready.notify_all();
        }
        return true;
    }

    // Cancels the run and waits for its thread, letting go of the interpreter, which reading the
    // frames may be waiting for.
    void Stop()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_cancel.store(true);
            m_results.clear();
        }
        m_room.notify_all();
        {
            py::gil_scoped_release others;
            m_thread.join();
        }
        m_ended = true;
        (void)m_frames->TakeRaised();
    }

    // After the last result: the report, or the run's failure raised.
    [[noreturn]] void End()
    {
        {
            py::gil_scoped_release others;
            m_thread.join();
        }
        m_ended = true;
        if (const std::exception_ptr raised = m_frames->TakeRaised())
            std::rethrow_exception(raised);
        if (m_outcome == CClipColorizer::kCancelled)
            RaiseError(g_cancelledError, "the clip's colourisation was cancelled");
        if (m_outcome != CClipColorizer::kDone)
            RaiseError(m_outOfMemory ? PyExc_MemoryError : PyExc_ValueError, m_error);
        const ClipRunReport& report = m_colorizer.Report();
        py::list cuts;
        for (int cut : report.cuts)
            cuts.append(m_settings.start + cut);
        py::list unreached;
        for (const cv::Range& range : report.unreached)
            unreached.append(
                py::make_tuple(m_settings.start + range.start, m_settings.start + range.end - 1));
        m_cuts = cuts;
        m_unreached = unreached;
        throw py::stop_iteration();
    }

    // A result as an H x W x 3 array over its own memory, which the array then keeps.
    static py::array_t<std::uint8_t> Wrap(cv::Mat frame)
    {
        auto* owned = new cv::Mat(std::move(frame));
        const py::capsule keep(owned, [](void* mat) { delete static_cast<cv::Mat*>(mat); });
        return py::array_t<std::uint8_t>(
            {owned->rows, owned->cols, 3},
            {static_cast<py::ssize_t>(owned->step[0]), py::ssize_t(3), py::ssize_t(1)}, owned->data,
            keep);
    }

    std::unique_ptr<CIterableFrames> m_frames;
    std::vector<ClipKeyframe> m_keyframes;
    ClipSettings m_settings;
    CClipColorizer m_colorizer;
    std::atomic<bool> m_cancel{false};
    std::thread m_thread;
    bool m_ended = false; // no further result: StopIteration from here on
    int m_yielded = 0;
    py::object m_cuts = py::none();
    py::object m_unreached = py::none();

    std::mutex m_mutex; // guards what follows
    std::condition_variable m_ready;
    std::condition_variable m_room;
    std::deque<cv::Mat> m_results;
    bool m_finished = false;
    int m_outcome = CClipColorizer::kFailed;
    std::string m_error;
    bool m_outOfMemory = false;
};

// The number of frames: frame_count, or the iterable's len().
int FrameCountOf(const py::object& frames, const std::optional<long long>& frameCount)
{
    long long count = 0;
    if (frameCount)
        count = *frameCount;
    else
    {
        const Py_ssize_t length = PyObject_Length(frames.ptr());
        if (length < 0)
        {
            PyErr_Clear();
            throw py::type_error("frames has no len(): give frame_count, the number of frames "
                                 "it yields");
        }
        count = length;
    }
    if (count < 1 || count > INT_MAX / 2)
        RaiseValueError(frameCount ? "frame_count " + std::to_string(count) +
                                         " is not a whole number of 1 or more"
                                   : std::string("frames holds no frame"));
    return static_cast<int>(count);
}

std::unique_ptr<CClipRun> ColorizeClip(const py::object& frames, const py::object& keyframes,
                                       bool quality, int threads,
                                       std::optional<std::array<int, 2>> frameRange, int start,
                                       std::optional<long long> frameCount,
                                       const py::object& progress)
{
    if (threads < 0)
        RaiseValueError("threads " + std::to_string(threads) +
                        " is not a whole number of 0 or more (0 for every core)");
    if (threads > kMostThreads)
        RaiseValueError("threads " + std::to_string(threads) + " is more than " +
                        std::to_string(kMostThreads) + ", the most threads a run may use");
    if (!progress.is_none() && !PyCallable_Check(progress.ptr()))
        throw py::type_error("progress must be callable or None");
    if (!PyMapping_Check(keyframes.ptr()) || !py::hasattr(keyframes, "items"))
        throw py::type_error("keyframes must map frame numbers to scribbles, as {0: mask}");
    if (frameRange && (*frameRange)[0] > (*frameRange)[1])
        RaiseValueError("frame_range (" + std::to_string((*frameRange)[0]) + ", " +
                        std::to_string((*frameRange)[1]) +
                        ") is not (first, last): two frame numbers, the first no larger than "
                        "the second");
    const int count = FrameCountOf(frames, frameCount);
    if (static_cast<long long>(start) + count - 1 > INT_MAX)
        RaiseValueError("start " + std::to_string(start) + " leaves no room for the numbers of " +
                        std::to_string(count) + " frames");
    const int lastNumber = start + count - 1;

    py::iterator iterator = py::iter(frames);
    const py::object firstItem = py::reinterpret_steal<py::object>(PyIter_Next(iterator.ptr()));
    if (!firstItem)
    {
        if (PyErr_Occurred())
            throw py::error_already_set();
        RaiseValueError("frames holds no frame");
    }
    cv::Mat first = GreyOf(firstItem, "frame " + std::to_string(start));
    const cv::Size size = first.size();

    std::map<int, ClipKeyframe> byIndex;
    for (const py::handle pair : keyframes.attr("items")())
    {
        const py::tuple entry = py::reinterpret_borrow<py::tuple>(pair);
        const py::handle key = entry[0];
        if (PyBool_Check(key.ptr()) || !PyIndex_Check(key.ptr()))
            throw py::type_error("keyframes must map frame numbers to scribbles, not " +
                                 std::string(py::repr(key)) + " to them");
        const py::int_ whole(py::reinterpret_borrow<py::object>(key));
        int overflow = 0;
        const long long number = PyLong_AsLongLongAndOverflow(whole.ptr(), &overflow);
        const std::string numberText = py::str(static_cast<py::handle>(whole));
        const std::string name = "keyframes[" + numberText + "]";
        if (overflow != 0 || number < start || number > lastNumber)
            RaiseValueError(name + " is for frame " + numberText + ", but the clip has frames " +
                            RangeText(start, lastNumber));
        const py::array mask = py::array::ensure(entry[1]);
        if (!mask)
        {
            PyErr_Clear();
            throw py::type_error(name + " is not an array");
        }
        const int channels =
            ImageChannels(mask, name, {3, 4}, "H x W x 3 (RGB) or H x W x 4 (RGBA)");
        py::object hold;
        const cv::Mat pixels = PixelsOf(mask, channels, hold);
        if (pixels.size() != size)
            RaiseValueError(name + " is " + SizeText(pixels.size()) +
                            " but the clip's frames are " + SizeText(size));
        ClipKeyframe keyframe;
        keyframe.index = static_cast<int>(number - start);
        cv::cvtColor(pixels, keyframe.mask, channels == 3 ? cv::COLOR_RGB2BGR : cv::COLOR_RGBA2BGR);
        byIndex[keyframe.index] = std::move(keyframe);
    }
    if (byIndex.empty())
        RaiseValueError("keyframes holds no scribbles: give at least one keyframe, as {0: mask}");
    std::vector<ClipKeyframe> sorted;
    sorted.reserve(byIndex.size());
    for (auto& [index, keyframe] : byIndex)
        sorted.push_back(std::move(keyframe));

    ClipSettings settings;
    settings.start = start;
    settings.first = 0;
    settings.last = count - 1;
    if (frameRange)
    {
        const auto [from, to] = *frameRange;
        if (from < start || to > lastNumber)
            RaiseValueError("frame_range (" + std::to_string(from) + ", " + std::to_string(to) +
                            ") reaches past the clip, whose frames are " +
                            RangeText(start, lastNumber));
        settings.first = from - start;
        settings.last = to - start;
    }
    settings.quality = quality;
    settings.threads = threads;
    settings.progress = progress;
    return std::make_unique<CClipRun>(
        std::make_unique<CIterableFrames>(std::move(iterator), count, start, std::move(first)),
        std::move(sorted), std::move(settings));
}
} // namespace

void AddClipColorize(py::module_& module)
{
    py::class_<CClipRun>(module, "ClipRun",
                         R"doc(The results of colorize_clip, one frame after another.

Iterating it runs the clip; close() stops the run. Once the last frame has come, cuts and
unreached tell what the batch tool's summary tells.)doc")
        .def("__iter__", [](py::object self) { return self; })
        .def("__next__", &CClipRun::Next)
        .def("close", &CClipRun::Close, "close()\n\nStop the run; no further frame comes.")
        .def_property_readonly(
            "cuts", &CClipRun::Cuts,
            "The frame numbers after which a scene cut was found, once the last frame has come "
            "(None before).")
        .def_property_readonly(
            "unreached", &CClipRun::Unreached,
            "The frames that no keyframe reaches (given grey), as (first, last) numbers, once the "
            "last frame has come (None before).");

    module.def(
        "colorize_clip", &ColorizeClip, py::arg("frames"), py::arg("keyframes"),
        py::arg("quality") = false, py::arg("threads") = 0, py::arg("frame_range") = py::none(),
        py::arg("start") = 0, py::arg("frame_count") = py::none(), py::arg("progress") = py::none(),
        R"doc(colorize_clip(frames, keyframes, quality=False, threads=0, frame_range=None, start=0, frame_count=None, progress=None)

Colourise a grey clip from the scribbles of a few of its frames, as mirel-colorize --clip does:
each keyframe's colours are carried along the motion to the frames around it.

frames: the clip's frames, an iterable of uint8 arrays of one size: H x W (grey levels) or
    H x W x 3 (RGB; H x W x 4 RGBA, the alpha ignored), converted to grey as the batch tool
    converts a colour frame. Its first frame is read at once, for the clip's size; the others
    once each, in order, on the run's own thread (a NumPy array of T frames serves as well as a
    generator).
keyframes: a mapping from frame numbers to scribbles, uint8 H x W x 3 (RGB) or H x W x 4 (RGBA)
    of the frames' size, scribble colours on black; at least one.
quality: the quality form for every frame's solve instead of the exact one.
threads: the threads to use, 0 for every core the process may run on. The result is the same on
    any count.
frame_range: (first, last), frame numbers: only those frames come, the keyframes they need
    being read also outside them; they are the frames of a whole run, bit for bit.
start: the number of the first frame (1 for a video's frames as ffmpeg and mirel-colorize
    number them).
frame_count: the number of frames, for an iterable without len(); only so many are read.
progress: called on the iterating thread with the fraction of the frames asked for that have
    come, from 0 to 1; returning False cancels the run, which then raises CancelledError.

Returns a ClipRun, an iterator that gives each result of frame_range (or of the whole clip), in
order: a new H x W x 3 uint8 array, RGB, equal byte for byte to the batch tool's frame. The run
starts with the first next() and goes on on its own threads, a few frames ahead of the caller;
the interpreter is released meanwhile. The run sets OpenCV's own thread count to 1 for the
process (cv::setNumThreads), as the batch tool does: its threads are its own.
Raises TypeError or ValueError for unusable arguments (the keyframes and the first frame are
checked at once, the other frames as they are read), MemoryError where the memory does not
suffice, CancelledError when progress returned False, and whatever frames or progress raised.)doc");
}
} // namespace mirel_python
