#include "ModuleHelpers.h"

#include <climits>
#include <cstring>
#include <utility>

namespace mirel_python
{
py::handle g_cancelledError;
py::handle g_imageFileError;

void RaiseValueError(const std::string& message)
{
    throw py::value_error(message);
}

void RaiseError(py::handle type, const std::string& message)
{
    PyErr_SetString(type.ptr(), message.c_str());
    throw py::error_already_set();
}

std::string ShapeText(const py::array& array)
{
    std::string text = "(";
    for (py::ssize_t i = 0; i < array.ndim(); ++i)
        text += (i ? ", " : "") + std::to_string(array.shape(i));
    return text + (array.ndim() == 1 ? ",)" : ")");
}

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

int ImageChannels(const py::array& array, const std::string& name,
                  std::initializer_list<int> channels, const char* layouts)
{
    if (array.dtype().kind() != 'u' || array.itemsize() != 1)
        throw py::type_error(name + " must be an array of uint8, not of " +
                             std::string(py::str(array.dtype())));
    const int c = array.ndim() == 2 ? 1 : array.ndim() == 3 ? static_cast<int>(array.shape(2)) : 0;
    bool known = false;
    for (int allowed : channels)
        known = known || c == allowed;
    if (!known)
        RaiseValueError(name + " must be " + layouts + ", not of shape " + ShapeText(array));
    if (array.shape(0) == 0 || array.shape(1) == 0)
        RaiseValueError(name + " is empty: its shape is " + ShapeText(array));
    if (array.shape(0) > INT_MAX || array.shape(1) > INT_MAX)
        RaiseValueError(name + " is too large: its shape is " + ShapeText(array));
    return c;
}

void SwapRedAndBlue(cv::Mat& image)
{
    for (int y = 0; y < image.rows; ++y)
    {
        cv::Vec3b* row = image.ptr<cv::Vec3b>(y);
        for (int x = 0; x < image.cols; ++x)
            std::swap(row[x][0], row[x][2]);
    }
}

py::array_t<std::uint8_t> NewColourArray(int rows, int cols, cv::Mat* header)
{
    py::array_t<std::uint8_t> array({rows, cols, 3});
    std::memset(array.mutable_data(), 0, static_cast<std::size_t>(array.nbytes()));
    *header = cv::Mat(rows, cols, CV_8UC3, array.mutable_data());
    return array;
}
} // namespace mirel_python
