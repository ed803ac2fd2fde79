// The Colorized Image pane linked to the canvas (View > Link Panes): the result at the canvas's
// zoom around the image point in the middle of the canvas pane, scrolled so that the same point
// stands in its own middle; a scroll of the result pane moves the canvas along.

#include <algorithm>

#include "view/MirelView.h"
#include "view/PictureImage.h"
#include "view/ViewScopes.h"

namespace
{
constexpr const char* kViewSection = "View";
constexpr const char* kLinkPanesEntry = "LinkPanes";

cv::Point ClampInto(cv::Point point, cv::Size extent, cv::Size visible)
{
    return cv::Point(std::clamp(point.x, 0, std::max(0, extent.width - visible.width)),
                     std::clamp(point.y, 0, std::max(0, extent.height - visible.height)));
}

cv::Point Middle(const cv::Rect& r)
{
    return cv::Point(r.x + r.width / 2, r.y + r.height / 2);
}
} // namespace

void CMirelView::ReadViewSettings()
{
    m_bLinkPanes = m_platform.GetProfileInt(kViewSection, kLinkPanesEntry, 1) != 0 ? 1 : 0;
}

void CMirelView::OnToggleLinkPanes()
{
    m_bLinkPanes = 1 - m_bLinkPanes;
    m_platform.WriteProfileInt(kViewSection, kLinkPanesEntry, m_bLinkPanes);
    if (m_session.HasResult())
        ShowResult();
}

void CMirelView::FollowCanvas()
{
    if (IsResultLinked() && !m_bReleasing && !m_bPicturesPending)
        ShowLinkedResult();
}

void CMirelView::ShowLinkedResult()
{
    // The pane reports its view while it takes the new picture and place; a view of another
    // size than the one placed for (scrollbars came or went) is placed for once more.
    m_bPlacingResult = true;
    PlaceLinkedResult();
    m_bPlacingResult = false;
    if (!m_rcResultVisible.empty() && m_rcResultVisible.size() != m_rcResultPlaced.size())
    {
        m_bPlacingResult = true;
        PlaceLinkedResult();
        m_bPlacingResult = false;
    }
}

void CMirelView::PlaceLinkedResult()
{
    const CViewportMath canvas = CanvasMath();
    const cv::Rect canvasShown =
        m_rcVisible.empty() ? cv::Rect(canvas.WindowPlace(m_nZoom, m_zoomViewport), CanvasSize())
                            : m_rcVisible;
    const cv::Point centre = canvas.CentreOf(canvasShown, m_nZoom);
    // A little more than the pane, so that rounding leaves no strip of it uncovered.
    const int margin = 2 * std::max(1, std::abs(m_nZoom));
    const cv::Rect wanted =
        m_rcResultVisible.empty()
            ? cv::Rect()
            : cv::Rect(m_rcResultVisible.x, m_rcResultVisible.y,
                       m_rcResultVisible.width + 2 * margin, m_rcResultVisible.height + 2 * margin);
    const cv::Size window = WindowFor(m_nZoom, wanted);
    m_pDispResultWindow.create(window, CV_8UC3);
    m_resultZoom.Render(m_pDispResultWindow, ZoomParams{centre.x, centre.y, m_nZoom},
                        m_session.Result());
    const CViewportMath math(cv::Size(m_session.Width(), m_session.Height()), window);
    const cv::Size extent = math.Extent(m_nZoom);
    const cv::Point at = math.WindowPlace(m_nZoom, m_resultZoom.GetViewport());
    emit ResultChanged(ToQImage(m_pDispResultWindow));
    emit ResultPlaced(QSize(extent.width, extent.height), QPoint(at.x, at.y));
    // Both extents are the whole image at the same ratio: the canvas's middle is the result's.
    const cv::Size visible = m_rcResultVisible.empty() ? window : m_rcResultVisible.size();
    const cv::Point topLeft = ClampInto(
        Middle(canvasShown) - cv::Point(visible.width / 2, visible.height / 2), extent, visible);
    m_rcResultPlaced = cv::Rect(topLeft, visible);
    emit ResultScrollTo(QPoint(topLeft.x, topLeft.y));
}

void CMirelView::OnResultVisibleArea(QRect visible)
{
    const cv::Rect shown(visible.x(), visible.y(), visible.width(), visible.height());
    m_rcResultVisible = shown;
    if (!IsResultLinked() || m_bPlacingResult || m_bReleasing || m_bPicturesPending ||
        m_bButtonDown || shown.empty() || shown == m_rcResultPlaced)
        return;
    const CChangeScope scope(*this);
    if (shown.size() != m_rcResultPlaced.size())
    {
        // The pane grew or shrank: a window of its size, the canvas's middle in its middle.
        ShowLinkedResult();
        return;
    }
    // Scrolled by the user: the canvas shows the same middle (and the result follows it there,
    // from PlaceCanvas).
    const cv::Size canvasVisible = VisibleSize();
    const cv::Point topLeft =
        Middle(shown) - cv::Point(canvasVisible.width / 2, canvasVisible.height / 2);
    PlaceCanvas(&topLeft);
    CoverVisibleArea();
}
