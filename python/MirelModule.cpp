// mirel._mirel: the engine's colourisation on NumPy arrays, and image files read and written as
// the batch tool reads and writes them. Arrays are RGB, as NumPy's image libraries hold them; the
// engine's images are BGR.

#include "MirelVersion.h"
#include "engine/ColorizeImage.h"
#include "imageio/ImageFiles.h"

#include <opencv2/imgproc.hpp>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include <array>
#include <atomic>
#include <climits>
#include <cstring>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace py = pybind11;

namespace
{

// The package's exception classes, made when the module is loaded and kept while the interpreter
// runs (handles: nothing to release after it has ended).
py::handle g_cancelledError;
py::handle g_imageFileError;

[[noreturn]] void RaiseValueError(const std::string& message)
{
    throw py::value_error(message);
}

std::string ShapeText(const py::array& array)
{
    std::string text = "(";
    for (py::ssize_t i = 0; i < array.ndim(); ++i)
        text += (i ? ", " : "") + std::to_string(array.shape(i));
    return text + (array.ndim() == 1 ? ",)" : ")");
}

// An array's pixels as a cv::Mat: its own memory where its rows are rows of whole pixels (a
// C-ordered array, or a view of one that keeps whole rows), else a C-ordered copy, kept alive in
// `hold`.
cv::Mat PixelsOf(const py::array& array, int channels, py::object& hold)
{
    const bool packed =
        array.strides(1) == channels && (array.ndim() == 2 || array.strides(2) == 1);
    py::array pixels = array;
    if (!packed || array.strides(0) < array.shape(1) * channels)
        pixels = py::array::ensure(array, py::array::c_style);
    hold = pixels;
    return cv::Mat(static_cast<int>(pixels.shape(0)), static_cast<int>(pixels.shape(1)),
                   CV_8UC(channels), const_cast<void*>(pixels.data()),
                   static_cast<std::size_t>(pixels.strides(0)));
}

// Checks an image argument: uint8, H x W or H x W x C with C among `channels`. Returns C (1 for
// H x W).
int ImageChannels(const py::array& array, const char* name, std::initializer_list<int> channels,
                  const char* layouts)
{
    if (array.dtype().kind() != 'u' || array.itemsize() != 1)
        throw py::type_error(std::string(name) + " must be an array of uint8, not of " +
                             std::string(py::str(array.dtype())));
    const int c = array.ndim() == 2 ? 1 : array.ndim() == 3 ? static_cast<int>(array.shape(2)) : 0;
    bool known = false;
    for (int allowed : channels)
        known = known || c == allowed;
    if (!known)
        RaiseValueError(std::string(name) + " must be " + layouts + ", not of shape " +
                        ShapeText(array));
    if (array.shape(0) == 0 || array.shape(1) == 0)
        RaiseValueError(std::string(name) + " is empty: its shape is " + ShapeText(array));
    if (array.shape(0) > INT_MAX || array.shape(1) > INT_MAX)
        RaiseValueError(std::string(name) + " is too large: its shape is " + ShapeText(array));
    return c;
}

// In place: BGR to RGB, or back.
void SwapRedAndBlue(cv::Mat& image)
{
    for (int y = 0; y < image.rows; ++y)
    {
        cv::Vec3b* row = image.ptr<cv::Vec3b>(y);
        for (int x = 0; x < image.cols; ++x)
            std::swap(row[x][0], row[x][2]);
    }
}

// A new H x W x 3 uint8 array, black, with the cv::Mat header over its memory.
py::array_t<std::uint8_t> NewColourArray(int rows, int cols, cv::Mat* header)
{
    py::array_t<std::uint8_t> array({rows, cols, 3});
    std::memset(array.mutable_data(), 0, static_cast<std::size_t>(array.nbytes()));
    *header = cv::Mat(rows, cols, CV_8UC3, array.mutable_data());
    return array;
}

[[noreturn]] void RaiseError(py::handle type, const std::string& message)
{
    PyErr_SetString(type.ptr(), message.c_str());
    throw py::error_already_set();
}

// ImageFileError(None, reason, path): OSError's own strerror and filename.
[[noreturn]] void RaiseImageFileError(const std::string& path, const std::string& reason)
{
    const py::object error = g_imageFileError(py::none(), reason, path);
    PyErr_SetObject(g_imageFileError.ptr(), error.ptr());
    throw py::error_already_set();
}

py::array_t<std::uint8_t> Colorize(const py::array& grey, const py::array& scribbles, int scale,
                                   bool quality, std::optional<std::array<int, 4>> region,
                                   int threads, const py::object& progress)
{
    if (scale < 1)
        RaiseValueError("scale " + std::to_string(scale) + " is not a whole number of 1 or more");
    if (threads < 0)
        RaiseValueError("threads " + std::to_string(threads) +
                        " is not a whole number of 0 or more (0 for every core)");
    if (region)
        for (int value : *region)
            if (value < 0)
                RaiseValueError("region (" + std::to_string((*region)[0]) + ", " +
                                std::to_string((*region)[1]) + ", " + std::to_string((*region)[2]) +
                                ", " + std::to_string((*region)[3]) +
                                ") is not (x, y, width, height): four whole numbers of 0 or more");
    if (!progress.is_none() && !PyCallable_Check(progress.ptr()))
        throw py::type_error("progress must be callable or None");
    const int greyChannels =
        ImageChannels(grey, "grey", {1, 3, 4}, "H x W, or H x W x 1, 3 (RGB) or 4 (RGBA)");
    const int maskChannels =
        ImageChannels(scribbles, "scribbles", {3, 4}, "H x W x 3 (RGB) or H x W x 4 (RGBA)");

    py::object holdGrey, holdMask;
    const cv::Mat greyPixels = PixelsOf(grey, greyChannels, holdGrey);
    const cv::Mat maskPixels = PixelsOf(scribbles, maskChannels, holdMask);
    cv::Mat result;
    py::array_t<std::uint8_t> out;
    // The result is made only for inputs of one size; ColorizeImage words the refusal.
    if (greyPixels.size() == maskPixels.size())
        out = NewColourArray(greyPixels.rows, greyPixels.cols, &result);

    ColorizeSettings settings;
    settings.scale = scale;
    settings.quality = quality;
    settings.threads = threads;
    if (region)
    {
        settings.hasRegion = true;
        settings.region = {(*region)[0], (*region)[1], (*region)[2], (*region)[3]};
    }
    std::atomic<bool> cancel{false};
    std::exception_ptr raised;
    settings.cancel = &cancel;
    // The engine reports on this thread, which has let go of the interpreter meanwhile. Every
    // report also lets Ctrl+C through, as a signal is only seen while the interpreter runs.
    settings.onProgress = [&](double fraction)
    {
        if (raised)
            return;
        py::gil_scoped_acquire interpreter;
        try
        {
            if (PyErr_CheckSignals() != 0)
                throw py::error_already_set();
            if (!progress.is_none())
            {
                const py::object answer = progress(fraction);
                const int truth = answer.is_none() ? 1 : PyObject_IsTrue(answer.ptr());
                if (truth < 0)
                    throw py::error_already_set();
                if (truth == 0)
                    cancel.store(true);
            }
        }
        catch (...)
        {
            raised = std::current_exception();
            cancel.store(true);
        }
    };
    InputNames names;
    names.image = "grey";
    names.namedImage = "grey";
    names.mask = "scribbles";
    names.region = "region";
    names.scale = "scale";

    ColorizeOutcome outcome;
    {
        py::gil_scoped_release others;
        try
        {
            cv::Mat greyImage = greyPixels;
            if (greyChannels > 1)
                cv::cvtColor(greyPixels, greyImage,
                             greyChannels == 3 ? cv::COLOR_RGB2GRAY : cv::COLOR_RGBA2GRAY);
            cv::Mat mask;
            cv::cvtColor(maskPixels, mask,
                         maskChannels == 3 ? cv::COLOR_RGB2BGR : cv::COLOR_RGBA2BGR);
            outcome = ColorizeImage(greyImage, mask, result, settings, names);
            if (outcome.code == SolveOutcome::Solved)
                SwapRedAndBlue(result);
        }
        catch (const std::exception&)
        {
            // The conversions' own copies, before the run: only memory can fail them.
            outcome.code = SolveOutcome::Refused;
            outcome.outOfMemory = true;
            outcome.error = "not enough memory to colourise the " +
                            std::to_string(maskPixels.cols) + "x" +
                            std::to_string(maskPixels.rows) + " grey";
        }
    }
    if (raised)
        std::rethrow_exception(raised);
    if (outcome.code == SolveOutcome::Cancelled)
        RaiseError(g_cancelledError, "the colourisation was cancelled");
    if (outcome.code != SolveOutcome::Solved)
        RaiseError(outcome.outOfMemory ? PyExc_MemoryError : PyExc_ValueError, outcome.error);
    return out;
}

py::array_t<std::uint8_t> ReadImage(const std::filesystem::path& file)
{
    const std::string path = file.string();
    cv::Mat image;
    std::string reason;
    bool read = false;
    {
        py::gil_scoped_release others;
        read = ReadColourImage(path, &image, &reason);
    }
    if (!read)
        RaiseImageFileError(path, reason);
    cv::Mat pixels;
    py::array_t<std::uint8_t> array = NewColourArray(image.rows, image.cols, &pixels);
    cv::cvtColor(image, pixels, cv::COLOR_BGR2RGB);
    return array;
}

void WriteImage(const std::filesystem::path& file, const py::array& image)
{
    const std::string path = file.string();
    const int channels = ImageChannels(image, "image", {1, 3}, "H x W or H x W x 3 (RGB)");
    py::object hold;
    const cv::Mat pixels = PixelsOf(image, channels, hold);
    std::string reason;
    bool written = false;
    {
        py::gil_scoped_release others;
        cv::Mat bgr;
        cv::cvtColor(pixels, bgr, channels == 1 ? cv::COLOR_GRAY2BGR : cv::COLOR_RGB2BGR);
        written = CheckOutputPath(path, &reason) && WriteImageFile(path, bgr, &reason);
    }
    if (!written)
        RaiseImageFileError(path, reason);
}

} // namespace

PYBIND11_MODULE(_mirel, m)
{
    m.doc() = "The engine of the mirel package; import mirel instead.";
    // pybind11 finds NumPy's C API on first use, in a function-local static whose lookup may let
    // go of the interpreter: threads meeting there the first time would wait for each other.
    // The import, on one thread, makes that first use.
    py::array_t<std::uint8_t>(std::vector<py::ssize_t>{0});
    m.attr("__version__") = kMirelVersion;

    g_cancelledError = PyErr_NewExceptionWithDoc(
        "mirel.CancelledError", "The progress callable of mirel.colorize returned False.",
        PyExc_Exception, nullptr);
    m.attr("CancelledError") = g_cancelledError;
    g_imageFileError = PyErr_NewExceptionWithDoc(
        "mirel.ImageFileError",
        "An image file could not be read or written: filename is its path and strerror says why, "
        "in the batch tool's words.",
        PyExc_OSError, nullptr);
    // "'path': reason", as the batch tool names a file; OSError's own would say "[Errno None]".
    g_imageFileError.attr("__str__") = py::cpp_function(
        [](const py::object& self)
        { return py::str("{!r}: {}").format(self.attr("filename"), self.attr("strerror")); },
        py::is_method(g_imageFileError));
    m.attr("ImageFileError") = g_imageFileError;

    // The docstrings' first lines are the signatures, in Python's own terms.
    py::options options;
    options.disable_function_signatures();

    m.def(
        "colorize", &Colorize, py::arg("grey"), py::arg("scribbles"), py::arg("scale") = 1,
        py::arg("quality") = false, py::arg("region") = py::none(), py::arg("threads") = 0,
        py::arg("progress") = py::none(),
        R"doc(colorize(grey, scribbles, scale=1, quality=False, region=None, threads=0, progress=None)

Colourise a grey photograph from colour scribbles, as mirel-colorize does.

grey: the photograph, uint8, H x W (grey levels) or H x W x 3 (RGB; H x W x 4 RGBA, the alpha
    ignored), converted to grey as the batch tool converts a colour file.
scribbles: the colour mask, uint8, H x W x 3 (RGB) or H x W x 4 (RGBA, the alpha ignored), the
    photograph's size: scribble colours on black. Black pixels, and colours of luminance below 1,
    are not scribbles.
scale: solve on images reduced this many times and bring the colour back to full size; 4 is the
    fast run. The last (width mod scale) columns and (height mod scale) rows stay black.
quality: the quality form of the run instead of the exact one.
region: (x, y, width, height) to colourise only that rectangle, the rest black; a width or height
    of 0 reaches to the edge.
threads: the threads to use, 0 for every core the process may run on, 1 for the serial solver.
    The result is the same on any count.
progress: called with the estimated fraction done, from 0 to 1, on the calling thread; returning
    False cancels the run, which then raises CancelledError.

Returns a new H x W x 3 uint8 array, RGB, equal byte for byte to the batch tool's result on the
same images. The interpreter is released while the solver runs, so other threads go on.
Raises TypeError or ValueError for unusable arguments, with the batch tool's messages for the
images ("scribbles is 640x480 but grey is 600x400"), MemoryError where the memory does not
suffice, CancelledError when progress returned False, and whatever progress raised.)doc");

    m.def("read_image", &ReadImage, py::arg("path"),
          R"doc(read_image(path)

Read an image file as mirel-colorize reads IMAGE and MASK: an H x W x 3 uint8 RGB array (grey
files as three equal channels, alpha dropped, deeper samples scaled to 8 bits). Raises
ImageFileError, with the batch tool's reason, for a missing, unreadable or damaged file.)doc");

    m.def("write_image", &WriteImage, py::arg("path"), py::arg("image"),
          R"doc(write_image(path, image)

Write an H x W x 3 RGB (or H x W grey) uint8 array as mirel-colorize writes OUT: the extension
chooses the format; the file is written beside the target and renamed over it, so a failure
leaves an existing file as it was, and a write-protected file is refused. Raises ImageFileError,
with the batch tool's reason, when it cannot be written.)doc");
}
