#pragma once
// Where the canvas stands in the whole zoomed image. The canvas renders a display-size window of
// the image at a zoom ratio; the pane scrolls over the image as a whole at that ratio (its
// "extent", in display pixels), and shows the rendered window at its place in it. This class
// holds that arithmetic for one image and display size: the window's viewport for a centre, the
// extent and the window's place in it, the mapping both ways, the ratio that fits a pane, the
// fine zoom steps of the wheel and of Ctrl++ and Ctrl+-, the lowest ratio an image is shown at,
// and the display area that an image rectangle covers (what a stroke has to re-render).

#include <opencv2/core.hpp>

#include "operations/ImageOp.h"

class CViewportMath
{
public:
    CViewportMath(cv::Size image, cv::Size display) : m_image(image), m_display(display) {}

    // The viewport a rendering at `ratio` around the image point `centre` has: the window is
    // centred there and pushed back inside the image (magnified, it stops one pixel short of the
    // right and bottom edges). The ratio is 1, n >= 2 or n <= -2.
    ZoomViewport Viewport(cv::Point centre, int ratio) const;

    // The whole image at `ratio`, in display pixels: |ratio| times the image magnified, the
    // image divided by |ratio| (rounded down) reduced; never smaller than the display.
    cv::Size Extent(int ratio) const;
    // Top-left of the rendered window in the extent, kept inside it.
    cv::Point WindowPlace(int ratio, const ZoomViewport& viewport) const;

    // An extent point as an image point in fractional image pixels, and back.
    cv::Point2d ExtentToImage(cv::Point2d point, int ratio) const;
    cv::Point2d ImageToExtent(cv::Point2d point, int ratio) const;
    // The image pixel at the middle of a part of the extent, inside the image.
    cv::Point CentreOf(const cv::Rect& extentArea, int ratio) const;

    // The fine zoom steps, as painting programs have them: magnified 1, 2, 3, 4, 6, 8, 12, 16,
    // reduced 2, 3, 4, 6, 8, 12, 16, 24, 32, ... times (powers of two and three times them).
    // Integer ratios only, so that every image pixel takes whole display pixels or one of every
    // few. A ratio between two steps goes to the next one.
    static int FineZoomIn(int ratio);
    static int FineZoomOut(int ratio);
    // The lowest ratio of the fine steps that shows `image` at least kLowestExtent display
    // pixels long and one high; 1 for an image too small to be reduced.
    static int LowestRatio(cv::Size image);
    static constexpr int kLowestExtent = 64;
    // The largest ratio, of `floor` and the fine steps above it up to 16, whose extent fits into
    // `pane`; `floor` when none does.
    static int FitRatio(cv::Size image, cv::Size pane, int floor);
    // `steps` wheel notches from `ratio`: positive zoom in, negative out, each one fine step,
    // bounded to [floor, 16].
    static int WheelRatio(int ratio, int steps, int floor);

    // The display pixels that show any pixel of `imageArea` in a rendering with `ratio` and
    // `viewport`, clipped to the display (empty when none does).
    cv::Rect DisplayAreaOf(const cv::Rect& imageArea, int ratio,
                           const ZoomViewport& viewport) const;

private:
    bool ShowsAsIs(int ratio) const { return ratio == 1 && m_image == m_display; }

    cv::Size m_image;
    cv::Size m_display;
};
