#pragma once
// Where the canvas stands: the zoom ratio, the rendered window's viewport, the part of the whole
// zoomed image (its extent) the pane shows, and the image point the last zoom centred on, for
// one image shown on a display of the size it was fitted to. The arithmetic over them is
// CViewportMath's; this part keeps the state and maps canvas points to image points.

#include <opencv2/core.hpp>

#include "operations/ImageOp.h"
#include "zoom/ViewportMath.h"

class CCanvasViewport
{
public:
    // An image of `image` pixels, fitted to a display of `display` at `ratio` (1, or -2^n when
    // reduced), centred; the pane's view is kept.
    void Reset(cv::Size image, cv::Size display, int ratio);
    // No image: the display size and the ratio stay for the status panel.
    void Clear() { m_image = cv::Size(); }

    cv::Size ImageSize() const { return m_image; }
    cv::Size DisplaySize() const { return m_display; }
    // The canvas's zoom ratio: n >= 1 magnifies n times, n <= -2 reduces |n| times.
    int Ratio() const { return m_ratio; }
    void SetRatio(int ratio) { m_ratio = ratio; }
    // Where the rendering of the canvas window put the image on it.
    const ZoomViewport& Placement() const { return m_placement; }
    void SetPlacement(const ZoomViewport& placement) { m_placement = placement; }
    // The image point the last zoom centred on.
    cv::Point Centre() const { return m_centre; }
    void SetCentre(cv::Point centre) { m_centre = centre; }
    // The part of the extent the pane shows (device pixels); empty before the pane has said.
    const cv::Rect& Visible() const { return m_visible; }
    void SetVisible(const cv::Rect& visible) { m_visible = visible; }
    // The size of the pane's view, or the display's before the pane has said.
    cv::Size VisibleSize() const { return m_visible.empty() ? m_display : m_visible.size(); }

    // The canvas window for `ratio`: the display's size at least, as large as `visible` where
    // the zoomed image is larger than the display, so that a zoomed canvas fills the pane; the
    // whole zoomed image where that is smaller than the display.
    cv::Size WindowFor(int ratio, const cv::Rect& visible) const;
    cv::Size WindowFor(int ratio) const { return WindowFor(ratio, m_visible); }
    // The arithmetic of the image in a canvas window of `window` size.
    CViewportMath Math(cv::Size window) const { return CViewportMath(m_image, window); }
    // The lowest ratio: the lower of the ratio whose reduced window still fills the display
    // (ZoomFloor) and the lowest that still shows the image some 64 pixels long, so that it
    // fits any pane.
    int LowestRatio() const;
    // A length of `imageSide` image pixels on the canvas at the ratio (display pixels).
    double DisplayLength(double imageSide) const
    {
        return m_ratio >= 1 ? imageSide * m_ratio : imageSide / -m_ratio;
    }

private:
    cv::Size m_image;
    cv::Size m_display;
    int m_ratio = 1;
    ZoomViewport m_placement;
    cv::Point m_centre;
    cv::Rect m_visible;
};
