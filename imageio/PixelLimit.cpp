#include "imageio/PixelLimit.h"

#include <cstdlib>

namespace
{
std::uint64_t Setting(const char* name, std::uint64_t byDefault)
{
    const char* value = std::getenv(name);
    return value ? std::strtoull(value, nullptr, 10) : byDefault;
}
} // namespace

bool IsOverPixelLimit(std::uint64_t width, std::uint64_t height)
{
    if (width == 0 || height == 0)
        return false; // no picture: the reader's own checks refuse it
    return width > Setting("CV_IO_MAX_IMAGE_WIDTH", std::uint64_t{1} << 20) ||
           height > Setting("CV_IO_MAX_IMAGE_HEIGHT", std::uint64_t{1} << 20) ||
           height > Setting("CV_IO_MAX_IMAGE_PIXELS", std::uint64_t{1} << 30) / width;
}
