#pragma once
// What the module's functions share: arrays checked and seen as cv::Mat, new result arrays, and
// the package's exceptions raised with the batch tool's messages.

#include <opencv2/core.hpp>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstdint>
#include <initializer_list>
#include <string>

namespace mirel_python
{
namespace py = pybind11;

// The package's exception classes, made when the module is loaded and kept while the interpreter
// runs (handles: nothing to release after it has ended).
extern py::handle g_cancelledError;
extern py::handle g_imageFileError;

[[noreturn]] void RaiseValueError(const std::string& message);
// Sets a Python exception of `type` and throws it to pybind11.
[[noreturn]] void RaiseError(py::handle type, const std::string& message);

// An array's shape as Python writes it: "(61, 97)".
std::string ShapeText(const py::array& array);

// Checks an image argument: uint8, H x W or H x W x C with C among `channels`. Returns C (1 for
// H x W).
int ImageChannels(const py::array& array, const std::string& name,
                  std::initializer_list<int> channels, const char* layouts);

// An array's pixels as a cv::Mat: its own memory where its rows are rows of whole pixels (a
// C-ordered array, or a view of one that keeps whole rows), else a C-ordered copy, kept alive in
// `hold`.
cv::Mat PixelsOf(const py::array& array, int channels, py::object& hold);

// In place: BGR to RGB, or back.
void SwapRedAndBlue(cv::Mat& image);

// A new H x W x 3 uint8 array, black, with the cv::Mat header over its memory.
py::array_t<std::uint8_t> NewColourArray(int rows, int cols, cv::Mat* header);
} // namespace mirel_python
