#include "imageio/ExifOrientation.h"

#include <cstdint>

namespace
{
constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kShortType = 3;
} // namespace

int ExifOrientation(const unsigned char* tiff, std::size_t size)
{
    if (size < 8)
        return 1;
    const bool little = tiff[0] == 'I' && tiff[1] == 'I';
    if (!little && !(tiff[0] == 'M' && tiff[1] == 'M'))
        return 1;
    const auto u16 = [&](std::size_t at) -> std::uint32_t
    { return little ? tiff[at] | tiff[at + 1] << 8 : tiff[at] << 8 | tiff[at + 1]; };
    const auto u32 = [&](std::size_t at) -> std::uint32_t
    { return little ? u16(at) | u16(at + 2) << 16 : u16(at) << 16 | u16(at + 2); };
    if (u16(2) != 42)
        return 1;
    const std::size_t directory = u32(4);
    if (directory > size - 2)
        return 1;
    const std::size_t entries = u16(directory);
    for (std::size_t i = 0; i < entries; ++i)
    {
        const std::size_t entry = directory + 2 + 12 * i;
        if (entry + 12 > size)
            return 1;
        if (u16(entry) != kOrientationTag)
            continue;
        if (u16(entry + 2) != kShortType)
            return 1;
        const std::uint32_t value = u16(entry + 8);
        return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
    }
    return 1;
}

void TurnUpright(int orientation, cv::Mat* image)
{
    // Orientations 5 to 8 store the picture's columns as rows: a transpose first.
    if (orientation >= 5 && orientation <= 8)
        cv::transpose(*image, *image);
    switch (orientation)
    {
    case 2:
    case 6:
        cv::flip(*image, *image, 1);
        break;
    case 3:
    case 7:
        cv::flip(*image, *image, -1);
        break;
    case 4:
    case 8:
        cv::flip(*image, *image, 0);
        break;
    default:
        break;
    }
}
