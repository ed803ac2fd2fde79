#include "zoom/ViewportMath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "zoom/ZoomMath.h"

namespace
{
// Division rounded toward minus infinity.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b)
{
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// The origin of a window `window` long around `centre` on a side `side` long, pushed back inside:
// magnified windows stop one pixel short of the far edge, reduced ones may reach it.
int Origin(std::int64_t centre, std::int64_t window, std::int64_t side, bool magnified)
{
    std::int64_t origin = std::max<std::int64_t>(0, centre - window / 2);
    if (magnified ? origin + window >= side : origin + window > side)
        origin = side - window - (magnified ? 1 : 0);
    // A window longer than the side would start before it; the renderers show what there is.
    return static_cast<int>(std::max<std::int64_t>(origin, 0));
}

// The factors of the fine steps beyond 1, in order: 2, 3, 4, 6, 8, 12, ... (a power of two is
// followed by one and a half times it, three times a power by the next power).
int NextFactor(int factor)
{
    return (factor & (factor - 1)) == 0 ? factor / 2 * 3 : factor / 3 * 4;
}

// The first factor above `k`, and the last below it (1 when there is none).
int FactorAbove(int k)
{
    int factor = 2;
    while (factor <= k)
        factor = NextFactor(factor);
    return factor;
}

int FactorBelow(int k)
{
    int below = 1;
    for (int factor = 2; factor < k; factor = NextFactor(factor))
        below = factor;
    return below;
}

cv::Size ExtentOf(cv::Size image, int ratio)
{
    if (ratio >= 1)
        return cv::Size(image.width * ratio, image.height * ratio);
    return cv::Size(image.width / -ratio, image.height / -ratio);
}
} // namespace

ZoomViewport CViewportMath::Viewport(cv::Point centre, int ratio) const
{
    ZoomViewport viewport;
    if (ShowsAsIs(ratio))
        return viewport;
    const int dw = m_display.width;
    const int dh = m_display.height;
    if (ratio >= 1)
    {
        const int ww = dw / ratio;
        const int wh = dh / ratio;
        viewport.offsetX = (dw - ratio * ww) / 2;
        viewport.offsetY = (dh - ratio * wh) / 2;
        viewport.originX = Origin(centre.x, ww, m_image.width, true);
        viewport.originY = Origin(centre.y, wh, m_image.height, true);
    }
    else
    {
        const std::int64_t k = -std::int64_t{ratio};
        viewport.originX = Origin(centre.x, k * dw, m_image.width, false);
        viewport.originY = Origin(centre.y, k * dh, m_image.height, false);
    }
    return viewport;
}

cv::Size CViewportMath::Extent(int ratio) const
{
    if (ShowsAsIs(ratio))
        return m_display;
    const cv::Size extent = ExtentOf(m_image, ratio);
    return cv::Size(std::max(extent.width, m_display.width),
                    std::max(extent.height, m_display.height));
}

cv::Point CViewportMath::WindowPlace(int ratio, const ZoomViewport& viewport) const
{
    if (ShowsAsIs(ratio))
        return cv::Point(0, 0);
    cv::Point place;
    if (ratio >= 1)
        place = cv::Point(viewport.originX * ratio - viewport.offsetX,
                          viewport.originY * ratio - viewport.offsetY);
    else
        place = cv::Point(viewport.originX / -ratio, viewport.originY / -ratio);
    const cv::Size extent = Extent(ratio);
    place.x = std::clamp(place.x, 0, extent.width - m_display.width);
    place.y = std::clamp(place.y, 0, extent.height - m_display.height);
    return place;
}

cv::Point2d CViewportMath::ExtentToImage(cv::Point2d point, int ratio) const
{
    return ratio >= 1 ? point / ratio : point * -ratio;
}

cv::Point2d CViewportMath::ImageToExtent(cv::Point2d point, int ratio) const
{
    return ratio >= 1 ? point * ratio : point / -ratio;
}

cv::Point CViewportMath::CentreOf(const cv::Rect& extentArea, int ratio) const
{
    const cv::Point2d middle(extentArea.x + extentArea.width / 2.0,
                             extentArea.y + extentArea.height / 2.0);
    const cv::Point2d image = ExtentToImage(middle, ratio);
    return cv::Point(std::clamp(static_cast<int>(std::floor(image.x)), 0, m_image.width - 1),
                     std::clamp(static_cast<int>(std::floor(image.y)), 0, m_image.height - 1));
}

int CViewportMath::FineZoomIn(int ratio)
{
    if (ratio >= 1)
        return std::min(kMaxZoom, FactorAbove(ratio));
    const int factor = FactorBelow(-ratio);
    return factor < 2 ? 1 : -factor;
}

int CViewportMath::FineZoomOut(int ratio)
{
    if (ratio > 1)
        return FactorBelow(ratio);
    return -FactorAbove(ratio == 1 ? 1 : -ratio);
}

int CViewportMath::LowestRatio(cv::Size image)
{
    const int longer = std::max(image.width, image.height);
    const int shorter = std::min(image.width, image.height);
    const int most = std::min(longer / kLowestExtent, shorter);
    if (most < 2)
        return 1;
    return -FactorBelow(most + 1);
}

int CViewportMath::FitRatio(cv::Size image, cv::Size pane, int floor)
{
    int best = floor;
    for (int ratio = FineZoomIn(floor); ratio != best && ratio > floor; ratio = FineZoomIn(ratio))
    {
        const cv::Size extent = ExtentOf(image, ratio);
        if (extent.width > pane.width || extent.height > pane.height)
            break;
        best = ratio;
    }
    return best;
}

int CViewportMath::WheelRatio(int ratio, int steps, int floor)
{
    for (; steps > 0; --steps)
        ratio = FineZoomIn(ratio);
    for (; steps < 0 && ratio > floor; ++steps)
        ratio = FineZoomOut(ratio);
    return BoundZoom(ratio, floor);
}

cv::Rect CViewportMath::DisplayAreaOf(const cv::Rect& imageArea, int ratio,
                                      const ZoomViewport& viewport) const
{
    const cv::Rect display(0, 0, m_display.width, m_display.height);
    if (imageArea.empty())
        return cv::Rect();
    if (ShowsAsIs(ratio))
        return imageArea & display;
    std::int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0; // display pixels, x1 and y1 past the last
    if (ratio >= 1)
    {
        x0 = viewport.offsetX + std::int64_t{imageArea.x - viewport.originX} * ratio;
        y0 = viewport.offsetY + std::int64_t{imageArea.y - viewport.originY} * ratio;
        x1 = viewport.offsetX + std::int64_t{imageArea.br().x - viewport.originX} * ratio;
        y1 = viewport.offsetY + std::int64_t{imageArea.br().y - viewport.originY} * ratio;
    }
    else
    {
        // Display pixel j shows image pixel origin + k j: the first j at or after the area's
        // start, up to the last j before its end.
        const std::int64_t k = -std::int64_t{ratio};
        x0 = FloorDiv(imageArea.x - viewport.originX + k - 1, k);
        y0 = FloorDiv(imageArea.y - viewport.originY + k - 1, k);
        x1 = FloorDiv(imageArea.br().x - 1 - viewport.originX, k) + 1;
        y1 = FloorDiv(imageArea.br().y - 1 - viewport.originY, k) + 1;
    }
    x0 = std::max<std::int64_t>(x0, 0);
    y0 = std::max<std::int64_t>(y0, 0);
    x1 = std::min<std::int64_t>(x1, m_display.width);
    y1 = std::min<std::int64_t>(y1, m_display.height);
    if (x1 <= x0 || y1 <= y0)
        return cv::Rect();
    return cv::Rect(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
                    static_cast<int>(y1 - y0));
}
