// The canvas's gestures, the point handlers, the zoom tools and the region selection.

#include <algorithm>
#include <cstdlib>

#include <opencv2/imgproc.hpp>

#include "view/DisplayLayout.h"
#include "view/MirelView.h"
#include "view/ViewScopes.h"
#include "zoom/ZoomMath.h"

namespace
{
Colour ColourAt(const cv::Mat& image, const cv::Point& point)
{
    return Colour::FromBgr(image.ptr<std::uint8_t>(point.y) + 3 * point.x);
}
} // namespace

// ----------------------------------------------------------------------------------------------
// Gestures. A press begins an erase (with an eraser), each move with the button down extends the
// drag's stroke or erase and tracks the zoom or selection rectangle, the release records the
// drag's step, applies the zoom and solves the selection: each handler decides by the current
// tool whether it acts.

void CMirelView::OnCanvasPressed(QPoint point, Qt::MouseButton button)
{
    if (button != Qt::LeftButton)
        return;
    const CChangeScope scope(*this);
    m_bButtonDown = 1;
    m_ptLast = cv::Point(point.x(), point.y());
    OnCanvasErase(point.x(), point.y());
    m_ptStart = cv::Point(point.x(), point.y());
    // A zoom click without a drag zooms at the clicked point, not around an older rectangle.
    if (m_session.IsOpen() && IsZooming())
        TrackSelectionRect(m_ptStart, m_ptStart, CanvasSize().width, CanvasSize().height,
                           TrackMode::Zoom, &m_rcSelect);
    if (m_nMouseMode == kModePick)
        PickPhotoAt(point);
}

void CMirelView::OnCanvasMoved(QPoint point, Qt::MouseButtons buttons)
{
    if (!m_bButtonDown)
        return;
    const CChangeScope scope(*this);
    // A move without the button means that the drag's release went elsewhere: it ends where it
    // was before the move, which paints nothing.
    if (!(buttons & Qt::LeftButton))
    {
        EndDrag();
        return;
    }
    if (m_nMouseMode == kModePick)
    {
        // The picker follows the drag, as a painting program's does.
        PickPhotoAt(point);
        return;
    }
    m_ptNew = cv::Point(point.x(), point.y());
    OnCanvasStroke(&m_ptLast, &m_ptNew);
    m_ptLast = m_ptNew;
    m_ptCurrent = cv::Point(point.x(), point.y());
    OnTrackSelection(&m_ptStart, &m_ptCurrent);
}

void CMirelView::OnCanvasReleased(QPoint /*point: the drag ends at its last move*/,
                                  Qt::MouseButton button)
{
    if (button != Qt::LeftButton || !m_bButtonDown)
        return;
    const CChangeScope scope(*this);
    EndDrag();
}

void CMirelView::OnCanvasGestureLost()
{
    if (!m_bButtonDown)
        return;
    const CChangeScope scope(*this);
    EndDrag();
}

void CMirelView::EndDrag()
{
    m_bButtonDown = 0;
    OnCanvasRelease();
    OnApplyZoom(&m_ptStart, &m_ptCurrent);
    OnSolveSelection(&m_ptStart, &m_ptCurrent);
}

void CMirelView::OnOriginalPressed(QPoint point, Qt::MouseButton button)
{
    if (button != Qt::LeftButton)
        return;
    const CChangeScope scope(*this);
    OnPickOriginal(point.x(), point.y());
}

void CMirelView::OnResultPressed(QPoint point, Qt::MouseButton button)
{
    if (button != Qt::LeftButton)
        return;
    const CChangeScope scope(*this);
    OnPickResult(point.x(), point.y());
}

// ----------------------------------------------------------------------------------------------
// Point handlers

void CMirelView::OnPickOriginal(int x, int y)
{
    if (!m_session.IsOpen())
        return;
    // The window shows the whole image at its picture's size, whatever the canvas's zoom. A
    // point outside its picture is ignored rather than read.
    cv::Point point;
    if (!PictureToImage(x, y, m_session.Original().size(), m_pDispOriginal.size(), &point))
        return;
    SetCurrentColour(ColourAt(m_session.Original(), point));
}

void CMirelView::OnPickResult(int x, int y)
{
    // Before a solve of this image the result holds no colours to pick.
    if (!m_session.IsOpen() || !m_session.HasResult())
        return;
    cv::Point point;
    if (IsResultLinked())
    {
        // The pane shows the result as the canvas shows the photo.
        if (x < 0 || y < 0 || x >= m_pDispResultWindow.cols || y >= m_pDispResultWindow.rows ||
            !m_resultZoom.MapToImage(x, y, &point))
            return;
    }
    else if (!PictureToImage(x, y, m_session.Result().size(), cv::Size(m_nDispWidth, m_nDispHeight),
                             &point))
        return;
    SetCurrentColour(ColourAt(m_session.Result(), point));
}

void CMirelView::ClampToDisplay(cv::Point* point) const
{
    if (point->x < 0 || point->x > 32767)
        point->x = 0;
    else if (point->x > CanvasSize().width)
        point->x = CanvasSize().width - 1;
    if (point->y < 0 || point->y > 32767)
        point->y = 0;
    else if (point->y > CanvasSize().height)
        point->y = CanvasSize().height - 1;
}

void CMirelView::OnCanvasStroke(const cv::Point* start, const cv::Point* end)
{
    if (m_nBrush == 0 || !m_session.IsOpen() || !start || !end)
        return;
    cv::Point from = *start;
    cv::Point to = *end;
    ClampToDisplay(&from);
    ClampToDisplay(&to);
    if (m_nBrush > 0)
    {
        const StrokeParams params{from,     to,      ScribbleColour(m_crColor),
                                  m_nBrush, m_nZoom, m_zoomViewport};
        if (CStrokeOp* open = m_session.OpenStroke())
            open->Extend(m_session.Scribble(), params);
        // The first segment of the drag, or the first since a tool change made it a stroke.
        else if (m_session.BeginStroke(std::make_unique<CStrokeOp>(&m_session.WorkMask(), params)))
            RememberColour(params.colour);
        if (const CStrokeOp* open = m_session.OpenStroke())
            ComposeCanvasArea(open->NewestShapeBox(m_session.Size()));
    }
    else
    {
        const EraseParams params{from, to, -m_nBrush, m_nZoom, m_zoomViewport};
        if (CEraseOp* open = m_session.OpenErase())
            open->Extend(m_session.Scribble(), params);
        else
            m_session.BeginErase(std::make_unique<CEraseOp>(&m_session.WorkMask(), params));
        if (const CEraseOp* open = m_session.OpenErase())
            ComposeCanvasArea(open->NewestShapeBox(m_session.Size()));
    }
    m_session.NoteEdit();
}

void CMirelView::OnCanvasErase(int x, int y)
{
    if (m_nBrush >= 0 || !m_session.IsOpen())
        return;
    // A press begins a drag of its own.
    const EraseParams params{{x, y}, {x, y}, -m_nBrush, m_nZoom, m_zoomViewport};
    m_session.BeginErase(std::make_unique<CEraseOp>(&m_session.WorkMask(), params));
    if (const CEraseOp* open = m_session.OpenErase())
        ComposeCanvasArea(open->NewestShapeBox(m_session.Size()));
    m_session.NoteEdit();
}

void CMirelView::OnCanvasRelease()
{
    m_session.EndOpenStep();
}

bool CMirelView::SelectionToSolve(cv::Point a, cv::Point b, cv::Rect* region) const
{
    const cv::Size canvas = CanvasSize();
    if (a.x < 0 || a.y < 0 || b.x < 0 || b.y < 0 || a.x > canvas.width || a.y > canvas.height ||
        b.x > canvas.width || b.y > canvas.height)
        return false;
    cv::Point p1, p2;
    m_zoomOp.MapToImage(a.x, a.y, &p1);
    m_zoomOp.MapToImage(b.x, b.y, &p2);
    // A corner is an edge of the rectangle, so the image's own width and height are corners
    // too (a drag to the display's edge); one beyond would hand the solver a region past the
    // image's edge.
    const auto isCorner = [this](cv::Point p)
    { return p.x >= 0 && p.y >= 0 && p.x <= m_session.Width() && p.y <= m_session.Height(); };
    if (!isCorner(p1) || !isCorner(p2))
        return false;
    *region = SelectionRegion(p1, p2);
    // A side of 0 would mean "the whole side" to the solver.
    return region->width > 0 && region->height > 0;
}

// ----------------------------------------------------------------------------------------------
// Zoom tools and the rubber-band rectangle

int CMirelView::ZoomFloorOfImage() const
{
    if (!m_session.IsOpen())
        return 1;
    // Low enough to fit any pane, and never above the ratio the image opened at.
    return std::min(ZoomFloor(m_session.Width(), m_session.Height(), m_nDispWidth, m_nDispHeight),
                    CViewportMath::LowestRatio(cv::Size(m_session.Width(), m_session.Height())));
}

void CMirelView::OnZoomIn()
{
    if (!m_session.IsOpen())
        return;
    if (m_nZoom >= kMaxZoom)
    {
        m_nMouseMode = kModeDraw;
        return;
    }
    m_nBrush = 0;
    m_bSelectArmed = 0;
    m_nMouseMode = kModeZoomIn;
}

void CMirelView::OnZoomOut()
{
    if (!m_session.IsOpen())
        return;
    // The tool's own steps end at a sixteenth; the wheel goes lower.
    if (m_nZoom <= std::max(ZoomFloorOfImage(), -kMaxZoom))
    {
        m_nMouseMode = kModeDraw;
        return;
    }
    m_nBrush = 0;
    m_bSelectArmed = 0;
    m_nMouseMode = kModeZoomOut;
}

void CMirelView::OnTrackSelection(const cv::Point* start, const cv::Point* current)
{
    if (!IsZooming() && !m_bSelectArmed)
        return;
    if (!m_session.IsOpen() || !start || !current)
        return;
    const bool zooming = IsZooming();
    TrackSelectionRect(*start, *current, CanvasSize().width, CanvasSize().height,
                       zooming ? TrackMode::Zoom : TrackMode::Selection, &m_rcSelect);
    ComposeCanvas(false);
    const cv::Point topLeft(m_rcSelect.x, m_rcSelect.y);
    const cv::Point bottomRight(m_rcSelect.x + m_rcSelect.width, m_rcSelect.y + m_rcSelect.height);
    if (zooming)
        cv::rectangle(m_pDispCanvas, topLeft, bottomRight, cv::Scalar(0, 0, 255), 1, cv::LINE_8, 0);
    else
        DrawDashedRect(m_pDispCanvas, topLeft, bottomRight, cv::Scalar(255, 0, 0), 2);
    ShowCanvas();
}

void CMirelView::DrawDashedRect(cv::Mat& image, cv::Point topLeft, cv::Point bottomRight,
                                const cv::Scalar& colour, int thickness)
{
    for (const LineSegment& dash : DashedRectSegments(topLeft, bottomRight))
        cv::line(image, dash.from, dash.to, colour, thickness, cv::LINE_8, 0);
}

void CMirelView::OnApplyZoom(const cv::Point* /*start*/, const cv::Point* /*current*/)
{
    if (!IsZooming() || !m_session.IsOpen())
        return;
    const int floor = ZoomFloorOfImage();
    const int z = StepZoom(m_nZoom, m_nMouseMode);
    m_ptZoomCentre = SelectionCentre(m_rcSelect);
    cv::Point centre;
    const bool inside = m_zoomOp.MapToImage(m_ptZoomCentre.x, m_ptZoomCentre.y, &centre);
    m_ptZoomCentre = centre;
    if (!inside)
        return;
    m_nZoom = BoundZoom(z, floor);
    FitCanvasWindow(m_nZoom);

    const ZoomParams params{m_ptZoomCentre.x, m_ptZoomCentre.y, m_nZoom};
    m_zoomOp.Render(m_pDispGrey, params, m_session.Grey3());
    m_zoomOp.Render(m_pDispScribble, params, m_session.Scribble());
    m_zoomViewport = m_zoomOp.GetViewport();
    ComposeCanvas(true);
    // The pane shows the middle of the new window.
    const cv::Size visible = VisibleSize();
    const cv::Point topLeft = CanvasMath().WindowPlace(m_nZoom, m_zoomViewport) +
                              cv::Point((CanvasSize().width - visible.width) / 2,
                                        (CanvasSize().height - visible.height) / 2);
    PlaceCanvas(&topLeft);
}
