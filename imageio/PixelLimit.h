#pragma once
// The largest pictures the readers take: the image library's limits (CV_IO_MAX_IMAGE_PIXELS,
// CV_IO_MAX_IMAGE_WIDTH and CV_IO_MAX_IMAGE_HEIGHT, which its environment variables change), kept
// also by the readers that do without the library, so that every format refuses the same files.

#include <cstdint>

constexpr const char* kTooLarge =
    "the image is too large: it has more pixels than the image library accepts";

// True when a header's size is over the limits.
bool IsOverPixelLimit(std::uint64_t width, std::uint64_t height);
