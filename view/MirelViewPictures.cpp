// The pictures of the panes and the canvas picture.

#include <algorithm>

#include <opencv2/imgproc.hpp>

#include "view/ChangeScope.h"
#include "view/DisplayLayout.h"
#include "view/MirelView.h"
#include "view/PictureImage.h"

void CMirelView::CreateWindows()
{
    CreatePictures();
    m_szWindow = {kOriginalWindow, kCanvasWindow, kResultWindow};
    emit PicturesCreated(QSize(m_viewport.DisplaySize().width, m_viewport.DisplaySize().height));
}

void CMirelView::ComposeCanvas(bool rerender)
{
    if (!m_session.IsOpen())
        return;
    if (rerender)
        m_zoomOp.Render(m_pDispScribble, m_zoomOp.GetParams(), m_session.Scribble());
    if (m_bMaskOnly)
    {
        m_pDispScribble.copyTo(m_pDispCanvas);
    }
    else
    {
        m_pDispGrey.copyTo(m_pDispCanvas);
        cv::cvtColor(m_pDispScribble, m_pDispMask, cv::COLOR_BGR2GRAY);
        m_pDispScribble.copyTo(m_pDispCanvas, m_pDispMask);
    }
    if (rerender)
        ShowCanvas();
}

void CMirelView::ShowCanvas()
{
    if (!m_session.IsOpen())
        return;
    emit CanvasChanged(ToQImage(m_pDispCanvas));
}

cv::Size CMirelView::OriginalPictureSize() const
{
    const cv::Size display(m_viewport.DisplaySize().width, m_viewport.DisplaySize().height);
    if (m_rcOriginalVisible.empty())
        return display;
    // The whole photo in sight, to pick from: no larger than the pane shows.
    const double share =
        std::min({1.0, static_cast<double>(m_rcOriginalVisible.width) / display.width,
                  static_cast<double>(m_rcOriginalVisible.height) / display.height});
    return cv::Size(std::max(1, static_cast<int>(display.width * share)),
                    std::max(1, static_cast<int>(display.height * share)));
}

void CMirelView::ShowOriginal()
{
    if (!m_session.IsOpen())
        return;
    const cv::Size shown = OriginalPictureSize();
    if (shown == m_session.Original().size())
    {
        m_pDispOriginal = m_session.Original();
        emit OriginalChanged(ToQImage(m_session.Original()));
        return;
    }
    // Reduced more than the display is, by area, so that no detail flickers away.
    m_pDispOriginal.create(shown, CV_8UC3);
    cv::resize(m_session.Original(), m_pDispOriginal, shown, 0, 0,
               shown == m_viewport.DisplaySize() ? cv::INTER_LINEAR : cv::INTER_AREA);
    emit OriginalChanged(ToQImage(m_pDispOriginal));
}

void CMirelView::OnOriginalVisibleArea(QRect visible)
{
    const cv::Size before = OriginalPictureSize();
    m_rcOriginalVisible = cv::Rect(visible.x(), visible.y(), visible.width(), visible.height());
    if (m_session.IsOpen() && !m_bReleasing && !m_bPicturesPending &&
        OriginalPictureSize() != before)
        ShowOriginal();
}

void CMirelView::ShowResult()
{
    if (!m_session.IsOpen())
        return;
    if (IsResultLinked())
    {
        ShowLinkedResult();
        return;
    }
    emit ResultPlaced(QSize(), QPoint());
    if (m_viewport.DisplaySize().width == m_session.Width() &&
        m_viewport.DisplaySize().height == m_session.Height())
    {
        emit ResultChanged(ToQImage(m_session.Result()));
        return;
    }
    cv::resize(m_session.Result(), m_pDispResult, m_pDispResult.size(), 0, 0, cv::INTER_LINEAR);
    emit ResultChanged(ToQImage(m_pDispResult));
}
