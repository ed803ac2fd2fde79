// The canvas as a painting program's: its place in the whole zoomed image, over which the pane
// scrolls and pans; the wheel's zoom at the cursor; fitting and 100 %; and showing again only
// the part of the canvas that a stroke's move changed.

#include <algorithm>

#include <opencv2/imgproc.hpp>

#include "view/MirelView.h"
#include "view/PictureImage.h"
#include "view/ViewScopes.h"
#include "zoom/ZoomMath.h"

namespace
{
cv::Point Clamp(cv::Point point, cv::Size extent, cv::Size visible)
{
    return cv::Point(std::clamp(point.x, 0, std::max(0, extent.width - visible.width)),
                     std::clamp(point.y, 0, std::max(0, extent.height - visible.height)));
}
} // namespace

CViewportMath CMirelView::CanvasMath() const
{
    return CViewportMath(cv::Size(m_session.Width(), m_session.Height()), CanvasSize());
}

cv::Size CMirelView::WindowFor(int ratio, const cv::Rect& visible) const
{
    const cv::Size display(m_nDispWidth, m_nDispHeight);
    const cv::Size image(m_session.Width(), m_session.Height());
    const cv::Size whole = ratio >= 1 ? cv::Size(image.width * ratio, image.height * ratio)
                                      : cv::Size(image.width / -ratio, image.height / -ratio);
    const cv::Size least(std::min(display.width, whole.width),
                         std::min(display.height, whole.height));
    if (visible.empty())
        return least;
    return cv::Size(std::clamp(visible.width, least.width, std::max(least.width, whole.width)),
                    std::clamp(visible.height, least.height, std::max(least.height, whole.height)));
}

bool CMirelView::FitCanvasWindow(int ratio)
{
    const cv::Size size = CanvasWindowFor(ratio);
    if (size == CanvasSize())
        return false;
    m_pDispGrey.create(size, CV_8UC3);
    m_pDispScribble.create(size, CV_8UC3);
    m_pDispCanvas.create(size, CV_8UC3);
    m_pDispMask.create(size, CV_8UC1);
    return true;
}

cv::Size CMirelView::VisibleSize() const
{
    return m_rcVisible.empty() ? cv::Size(m_nDispWidth, m_nDispHeight) : m_rcVisible.size();
}

void CMirelView::RenderCanvasAround(cv::Point centre)
{
    FitCanvasWindow(m_nZoom);
    m_ptZoomCentre = centre;
    const ZoomParams params{centre.x, centre.y, m_nZoom};
    m_zoomOp.Render(m_pDispGrey, params, m_session.Grey3());
    m_zoomViewport = m_zoomOp.GetViewport();
    // Renders the mask with the same parameters, composes and shows the canvas.
    ComposeCanvas(true);
}

void CMirelView::PlaceCanvas(const cv::Point* scrollTo)
{
    if (!m_session.IsOpen())
        return;
    const CViewportMath math = CanvasMath();
    const cv::Size extent = math.Extent(m_nZoom);
    const cv::Point at = math.WindowPlace(m_nZoom, m_zoomViewport);
    emit CanvasPlaced(QSize(extent.width, extent.height), QPoint(at.x, at.y));
    if (scrollTo)
    {
        const cv::Size visible = VisibleSize();
        const cv::Point topLeft = Clamp(*scrollTo, extent, visible);
        m_rcVisible = cv::Rect(topLeft, visible);
        emit CanvasScrollTo(QPoint(topLeft.x, topLeft.y));
    }
    FollowCanvas();
}

void CMirelView::OnCanvasVisibleArea(QRect visible)
{
    m_rcVisible = cv::Rect(visible.x(), visible.y(), visible.width(), visible.height());
    // Mid-drag the stroke's points belong to the window they started in.
    if (!m_session.IsOpen() || m_bReleasing || m_bPicturesPending || m_bButtonDown ||
        m_rcVisible.empty())
        return;
    const CChangeScope scope(*this);
    CoverVisibleArea();
    FollowCanvas();
}

void CMirelView::CoverVisibleArea()
{
    if (CanvasWindowFor(m_nZoom) != CanvasSize())
    {
        // The pane grew or shrank: a window of its size, around the same middle.
        const cv::Rect shown =
            m_rcVisible & cv::Rect(cv::Point(0, 0), CanvasMath().Extent(m_nZoom));
        const cv::Point centre =
            CanvasMath().CentreOf(shown.empty() ? m_rcVisible : shown, m_nZoom);
        RenderCanvasAround(centre);
        PlaceCanvas(nullptr);
        return;
    }
    const CViewportMath math = CanvasMath();
    const cv::Point at = math.WindowPlace(m_nZoom, m_zoomViewport);
    const cv::Rect window(at, CanvasSize());
    const cv::Rect shown = m_rcVisible & cv::Rect(cv::Point(0, 0), math.Extent(m_nZoom));
    if ((shown & window) == shown)
        return;
    const cv::Point centre = math.CentreOf(shown, m_nZoom);
    const ZoomViewport next = math.Viewport(centre, m_nZoom);
    // Against an edge the window may be unable to cover it all; it moves only when it can.
    if (next.originX == m_zoomViewport.originX && next.originY == m_zoomViewport.originY)
        return;
    RenderCanvasAround(centre);
    PlaceCanvas(nullptr);
}

void CMirelView::ZoomKeeping(int ratio, cv::Point2d image, cv::Point cursor)
{
    m_nZoom = ratio;
    FitCanvasWindow(ratio);
    const CViewportMath math = CanvasMath();
    const cv::Point2d anchor = math.ImageToExtent(image, ratio);
    const cv::Size visible = VisibleSize();
    const cv::Point topLeft = Clamp(
        cv::Point(static_cast<int>(anchor.x) - cursor.x, static_cast<int>(anchor.y) - cursor.y),
        math.Extent(ratio), visible);
    RenderCanvasAround(math.CentreOf(cv::Rect(topLeft, visible), ratio));
    PlaceCanvas(&topLeft);
}

void CMirelView::OnCanvasWheel(QPoint point, int steps, QPoint cursor)
{
    const CChangeScope scope(*this);
    if (!m_session.IsOpen() || m_bButtonDown || steps == 0)
        return;
    const int ratio = CViewportMath::WheelRatio(m_nZoom, steps, ZoomFloorOfImage());
    if (ratio == m_nZoom)
        return;
    const CViewportMath math = CanvasMath();
    // The middle of the picture pixel under the cursor, in fractional image pixels.
    const cv::Point at = math.WindowPlace(m_nZoom, m_zoomViewport);
    const cv::Point2d image =
        math.ExtentToImage(cv::Point2d(at.x + point.x() + 0.5, at.y + point.y() + 0.5), m_nZoom);
    ZoomKeeping(ratio, image, cv::Point(cursor.x(), cursor.y()));
}

void CMirelView::OnZoomStep(int steps)
{
    if (!m_session.IsOpen() || m_bButtonDown)
        return;
    const int ratio = CViewportMath::WheelRatio(m_nZoom, steps, ZoomFloorOfImage());
    if (ratio != m_nZoom)
        ZoomAboutMiddle(ratio);
}

void CMirelView::ZoomAboutMiddle(int ratio)
{
    const CViewportMath math = CanvasMath();
    const cv::Size visible = VisibleSize();
    const cv::Point topLeft =
        m_rcVisible.empty() ? math.WindowPlace(m_nZoom, m_zoomViewport) : m_rcVisible.tl();
    const cv::Point2d middle = math.ExtentToImage(
        cv::Point2d(topLeft.x + visible.width / 2.0, topLeft.y + visible.height / 2.0), m_nZoom);
    ZoomKeeping(ratio, middle, cv::Point(visible.width / 2, visible.height / 2));
}

void CMirelView::OnZoomFit()
{
    if (!m_session.IsOpen())
        return;
    const int ratio = CViewportMath::FitRatio(cv::Size(m_session.Width(), m_session.Height()),
                                              VisibleSize(), ZoomFloorOfImage());
    const cv::Size visible = VisibleSize();
    ZoomKeeping(ratio, cv::Point2d(m_session.Width() / 2.0, m_session.Height() / 2.0),
                cv::Point(visible.width / 2, visible.height / 2));
}

void CMirelView::OnZoomActual()
{
    if (m_session.IsOpen())
        ZoomAboutMiddle(1);
}

double CMirelView::BrushOutlineSide() const
{
    if (!m_session.IsOpen() || m_nBrush == 0 || m_nMouseMode != kModeDraw || m_bSelectArmed)
        return 0;
    const double side = m_nBrush > 0 ? m_nBrush : -m_nBrush;
    return m_nZoom >= 1 ? side * m_nZoom : side / -m_nZoom;
}

void CMirelView::ComposeCanvasArea(const cv::Rect& imageArea)
{
    const cv::Rect area =
        CanvasMath().DisplayAreaOf(imageArea, m_zoomOp.GetParams().ratio, m_zoomOp.GetViewport());
    if (area.empty())
        return;
    m_zoomOp.RenderArea(m_pDispScribble, m_session.Scribble(), area);
    const cv::Mat scribble = m_pDispScribble(area);
    cv::Mat canvas = m_pDispCanvas(area);
    if (m_bMaskOnly)
        scribble.copyTo(canvas);
    else
    {
        m_pDispGrey(area).copyTo(canvas);
        cv::Mat mask = m_pDispMask(area);
        cv::cvtColor(scribble, mask, cv::COLOR_BGR2GRAY);
        scribble.copyTo(canvas, mask);
    }
    emit CanvasAreaChanged(ToQImage(canvas), QPoint(area.x, area.y));
}
