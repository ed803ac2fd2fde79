// Mouse routing of the image windows, the point handlers, the zoom tools and the region selection.

#include <cstdlib>

#include <opencv2/imgproc.hpp>

#include "operations/EraseOp.h"
#include "operations/StrokeOp.h"
#include "shell/services/CommandIds.h"
#include "view/DisplayLayout.h"
#include "view/MirelView.h"
#include "zoom/ZoomMath.h"

namespace
{
// The canvas callback's gesture state: process-wide, never reset, so it survives closing and
// opening images. The messages carry pointers to these; every send is synchronous.
int s_bButtonDown = 0;
cv::Point s_ptLast;    // previous point of the running stroke
cv::Point s_ptStart;   // point of the last press
cv::Point s_ptCurrent; // point of the last move with the button down
cv::Point s_ptNew;     // end of the stroke segment being sent

std::intptr_t SendToView(unsigned message, std::uintptr_t wParam, std::intptr_t lParam)
{
    CFrameworkServices* services = GetFrameworkServices();
    return services ? services->SendToActiveView(message, wParam, lParam) : 0;
}

std::uintptr_t PointerParam(const cv::Point& point)
{
    return reinterpret_cast<std::uintptr_t>(&point);
}

std::intptr_t PointerLParam(const cv::Point& point)
{
    return reinterpret_cast<std::intptr_t>(&point);
}

// Colour of a BGR pixel as a COLORREF.
COLORREF ColourAt(const cv::Mat& image, const cv::Point& point)
{
    const cv::Vec3b& pixel = image.at<cv::Vec3b>(point.y, point.x);
    return static_cast<COLORREF>(pixel[2]) | (static_cast<COLORREF>(pixel[1]) << 8) |
           (static_cast<COLORREF>(pixel[0]) << 16);
}
} // namespace

void CMirelView::CanvasMouseCallback(int event, int x, int y, int flags, void* /*param*/)
{
    // A move without the button means that the drag's release was lost: end the drag where it
    // was before the move, which paints nothing.
    if (event == EVENT_MOUSEMOVE && s_bButtonDown && !(flags & EVENT_FLAG_LBUTTON))
        CanvasMouseCallback(EVENT_LBUTTONUP, s_ptLast.x, s_ptLast.y, 0, nullptr);
    switch (event)
    {
    case EVENT_LBUTTONDOWN:
        s_bButtonDown = 1;
        s_ptLast = cv::Point(x, y);
        SendToView(WM_CANVAS_ERASE, static_cast<std::uintptr_t>(static_cast<std::intptr_t>(x)), y);
        s_ptStart = cv::Point(x, y);
        break;
    case EVENT_MOUSEMOVE:
        if (!s_bButtonDown)
            break;
        s_ptNew = cv::Point(x, y);
        SendToView(WM_CANVAS_STROKE, PointerParam(s_ptLast), PointerLParam(s_ptNew));
        s_ptLast = s_ptNew;
        s_ptCurrent = cv::Point(x, y);
        SendToView(WM_TRACK_SELECTION, PointerParam(s_ptStart), PointerLParam(s_ptCurrent));
        break;
    case EVENT_LBUTTONUP:
        if (!s_bButtonDown)
            break;
        s_bButtonDown = 0;
        SendToView(WM_APPLY_ZOOM, PointerParam(s_ptStart), PointerLParam(s_ptCurrent));
        SendToView(WM_SOLVE_SELECTION, PointerParam(s_ptStart), PointerLParam(s_ptCurrent));
        break;
    default:
        break;
    }
}

void CMirelView::OriginalMouseCallback(int event, int x, int y, int /*flags*/, void* /*param*/)
{
    if (event == EVENT_LBUTTONDOWN)
        SendToView(WM_PICK_ORIGINAL, static_cast<std::uintptr_t>(static_cast<std::intptr_t>(x)), y);
}

void CMirelView::ResultMouseCallback(int event, int x, int y, int /*flags*/, void* /*param*/)
{
    if (event == EVENT_LBUTTONDOWN)
        SendToView(WM_PICK_RESULT, static_cast<std::uintptr_t>(static_cast<std::intptr_t>(x)), y);
}

// ----------------------------------------------------------------------------------------------
// Point handlers

void CMirelView::OnPickOriginal(int x, int y)
{
    if (!m_bImageOpen)
        return;
    // The window shows the whole image at the display size, whatever the canvas's zoom. A point
    // outside its picture is ignored rather than read.
    cv::Point point;
    if (!PictureToImage(x, y, m_pOriginal.size(), cv::Size(m_nDispWidth, m_nDispHeight), &point))
        return;
    m_crColor = ColourAt(m_pOriginal, point);
    Services().InvalidateView(true);
}

void CMirelView::OnPickResult(int x, int y)
{
    // Before a solve of this image the result holds no colours to pick.
    if (!m_bImageOpen || !m_bResultValid)
        return;
    cv::Point point;
    if (!PictureToImage(x, y, m_pResult.size(), cv::Size(m_nDispWidth, m_nDispHeight), &point))
        return;
    m_crColor = ColourAt(m_pResult, point);
    Services().InvalidateView(true);
}

void CMirelView::ClampToDisplay(cv::Point* point) const
{
    if (point->x < 0 || point->x > 32767)
        point->x = 0;
    else if (point->x > m_nDispWidth)
        point->x = m_nDispWidth - 1;
    if (point->y < 0 || point->y > 32767)
        point->y = 0;
    else if (point->y > m_nDispHeight)
        point->y = m_nDispHeight - 1;
}

void CMirelView::OnCanvasStroke(const cv::Point* start, const cv::Point* end)
{
    if (m_nBrush <= 0 || !m_bImageOpen || !start || !end)
        return;
    StrokeParams params;
    params.from = *start;
    params.to = *end;
    params.colour = m_crColor;
    params.thickness = m_nBrush;
    params.ratio = m_nZoom;
    params.viewport = m_zoomViewport;
    ClampToDisplay(&params.from);
    ClampToDisplay(&params.to);
    ApplyOperation(std::make_unique<CStrokeOp>(&m_pWorkMask, &m_pAuxMask), &params);
    ComposeCanvas(true);
}

void CMirelView::OnCanvasErase(int x, int y)
{
    if (m_nBrush >= 0 || !m_bImageOpen)
        return;
    EraseParams params;
    params.point = cv::Point(x, y);
    params.size = -m_nBrush;
    params.ratio = m_nZoom;
    params.viewport = m_zoomViewport;
    ApplyOperation(std::make_unique<CEraseOp>(&m_pWorkMask), &params);
    ComposeCanvas(true);
}

bool CMirelView::SelectionToSolve(cv::Point a, cv::Point b, cv::Rect* region) const
{
    if (a.x < 0 || a.y < 0 || b.x < 0 || b.y < 0 || a.x > m_nDispWidth || a.y > m_nDispHeight ||
        b.x > m_nDispWidth || b.y > m_nDispHeight)
        return false;
    cv::Point p1, p2;
    m_zoomOp.MapToImage(a.x, a.y, &p1);
    m_zoomOp.MapToImage(b.x, b.y, &p2);
    // A corner is an edge of the rectangle, so the image's own width and height are corners
    // too (a drag to the display's edge); one beyond would hand the solver a region past the
    // image's edge.
    const auto isCorner = [this](cv::Point p)
    { return p.x >= 0 && p.y >= 0 && p.x <= m_nWidth && p.y <= m_nHeight; };
    if (!isCorner(p1) || !isCorner(p2))
        return false;
    *region = SelectionRegion(p1, p2);
    // A side of 0 would mean "the whole side" to the solver.
    return region->width > 0 && region->height > 0;
}

void CMirelView::OnSolveSelection(const cv::Point* start, const cv::Point* end)
{
    if (!m_bSelectArmed)
        return;
    // Every release with the selection armed disarms it, solved or not.
    m_bSelectArmed = 0;
    if (!m_bImageOpen || !start || !end)
        return;
    const cv::Point a = *start;
    const cv::Point b = *end;
    cv::Rect region;
    if (!SelectionToSolve(a, b, &region))
    {
        // Nothing to solve; the dashed rectangle must not stay on the canvas.
        ComposeCanvas(true);
        return;
    }

    CBlendSolver solver;
    m_bTimeValid = 0;
    m_dwTime = Services().TimeGetTime();
    solver.m_pfnProgress = &CMirelView::SolverProgressCallback;
    solver.Run(m_pResult, m_pGrey, m_pScribble, 1,
               SolveRegion{region.x, region.y, region.width, region.height});
    m_dwTime = Services().TimeGetTime() - m_dwTime;
    m_bTimeValid = 1;
    m_bResultValid = 1;

    ShowResult();
    Services().ImageWindows().ShowWindow(m_szWindow[2]);
    ComposeCanvas(true);
    ShowCanvas();
    Services().InvalidateView(true);
}

// ----------------------------------------------------------------------------------------------
// Zoom tools and the rubber-band rectangle

int CMirelView::ZoomFloorOfImage() const
{
    if (!m_bImageOpen)
        return 1;
    return ZoomFloor(m_nWidth, m_nHeight, m_nDispWidth, m_nDispHeight);
}

void CMirelView::OnZoomIn()
{
    if (!m_bImageOpen)
        return;
    if (m_nZoom >= kMaxZoom)
    {
        m_nMouseMode = kModeDraw;
        return;
    }
    m_nBrush = 0;
    m_nMouseMode = kModeZoomIn;
    Services().InvalidateView(true);
}

void CMirelView::OnZoomOut()
{
    if (!m_bImageOpen)
        return;
    if (m_nZoom <= ZoomFloorOfImage())
    {
        m_nMouseMode = kModeDraw;
        return;
    }
    m_nBrush = 0;
    m_nMouseMode = kModeZoomOut;
    Services().InvalidateView(true);
}

void CMirelView::OnTrackSelection(const cv::Point* start, const cv::Point* current)
{
    if (m_nMouseMode == kModeDraw && !m_bSelectArmed)
        return;
    if (!m_bImageOpen || !start || !current)
        return;
    const bool zooming = m_nMouseMode != kModeDraw;
    TrackSelectionRect(*start, *current, m_nDispWidth, m_nDispHeight,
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
    if (m_nMouseMode == kModeDraw || !m_bImageOpen)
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

    ZoomParams params;
    params.centreX = m_ptZoomCentre.x;
    params.centreY = m_ptZoomCentre.y;
    params.ratio = m_nZoom;
    params.channels = m_pGrey3.channels();
    m_zoomOp.Apply(m_pDispGrey, &params, &m_pGrey3);
    m_zoomOp.Apply(m_pDispScribble, &params, &m_pScribble);
    m_zoomViewport = m_zoomOp.GetViewport();
    ComposeCanvas(true);
    Services().InvalidateView(true);
}
