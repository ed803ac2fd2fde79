#include "operations/ImageOp.h"

#include <algorithm>
#include <climits>
#include <cstdint>

cv::Point MapDisplayToImage(int x, int y, int ratio, const ZoomViewport& viewport)
{
    // 64-bit intermediate values, saturated: a far-off point stays far off instead of wrapping
    // round into the image.
    const std::int64_t dx = std::int64_t{x} - viewport.offsetX;
    const std::int64_t dy = std::int64_t{y} - viewport.offsetY;
    std::int64_t ix = x;
    std::int64_t iy = y;
    if (ratio >= 1)
    {
        ix = viewport.originX + dx / ratio;
        iy = viewport.originY + dy / ratio;
    }
    else if (ratio < 0)
    {
        ix = viewport.originX - std::int64_t{ratio} * dx;
        iy = viewport.originY - std::int64_t{ratio} * dy;
    }
    // A plain clamp: cv::saturate_cast<int>(int64) itself overflows within 2^31 of the int64 top.
    const auto toInt = [](std::int64_t v)
    { return static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX)); };
    return cv::Point(toInt(ix), toInt(iy));
}
