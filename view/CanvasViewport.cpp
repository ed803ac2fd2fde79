#include "view/CanvasViewport.h"

#include <algorithm>

#include "zoom/ZoomMath.h"

void CCanvasViewport::Reset(cv::Size image, cv::Size display, int ratio)
{
    m_image = image;
    m_display = display;
    m_ratio = ratio;
    m_centre = cv::Point(image.width / 2, image.height / 2);
}

cv::Size CCanvasViewport::WindowFor(int ratio, const cv::Rect& visible) const
{
    const cv::Size whole = ratio >= 1 ? cv::Size(m_image.width * ratio, m_image.height * ratio)
                                      : cv::Size(m_image.width / -ratio, m_image.height / -ratio);
    const cv::Size least(std::min(m_display.width, whole.width),
                         std::min(m_display.height, whole.height));
    if (visible.empty())
        return least;
    return cv::Size(std::clamp(visible.width, least.width, std::max(least.width, whole.width)),
                    std::clamp(visible.height, least.height, std::max(least.height, whole.height)));
}

int CCanvasViewport::LowestRatio() const
{
    if (m_image.empty())
        return 1;
    // Low enough to fit any pane, and never above the ratio the image opened at.
    return std::min(ZoomFloor(m_image.width, m_image.height, m_display.width, m_display.height),
                    CViewportMath::LowestRatio(m_image));
}
