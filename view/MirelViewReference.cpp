// The reference photo, and picking colours from it and, with Alt or Ctrl held, from the canvas.

#include <opencv2/imgproc.hpp>

#include "imageio/ImageFiles.h"
#include "view/DisplayLayout.h"
#include "view/MirelView.h"
#include "view/PictureImage.h"
#include "view/ViewScopes.h"

namespace
{
Colour ColourOf(const cv::Mat& image, cv::Point point)
{
    return Colour::FromBgr(image.ptr<std::uint8_t>(point.y) + 3 * point.x);
}
} // namespace

void CMirelView::OnOpenReference()
{
    std::string path;
    if (!m_platform.Dialogs().GetOpenFileName({FileKind::Reference, "", "", m_session.Folder()},
                                              &path))
        return;
    OpenReferenceFile(path);
}

bool CMirelView::OpenReferenceFile(const std::string& path)
{
    const CChangeScope scope(*this);
    cv::Mat loaded;
    std::string reason;
    if (!ReadColourImage(path, &loaded, &reason))
    {
        m_platform.Dialogs().ShowError(
            tr("Cannot open the reference photo %1: %2")
                .arg(QString::fromStdString(path), QString::fromStdString(reason)));
        return false;
    }
    m_pReference = loaded;
    // Shown as the photos are, halved until it fits the screen; picked at its own pixels.
    const QSize screen = m_platform.AvailableScreenPixels();
    const DisplayFit fit = FitDisplay(loaded.cols, loaded.rows, screen.width(), screen.height());
    if (fit.halvings == 0)
        m_pDispReference = m_pReference;
    else
        cv::resize(m_pReference, m_pDispReference, cv::Size(fit.dispWidth, fit.dispHeight), 0, 0,
                   cv::INTER_AREA);
    emit ReferenceChanged(ToQImage(m_pDispReference));
    emit ReferenceWanted();
    return true;
}

void CMirelView::OnReferencePressed(QPoint point, Qt::MouseButton button)
{
    if (button != Qt::LeftButton || m_pReference.empty())
        return;
    const CChangeScope scope(*this);
    cv::Point image;
    if (!PictureToImage(point.x(), point.y(), m_pReference.size(), m_pDispReference.size(), &image))
        return;
    SetCurrentColour(ColourOf(m_pReference, image));
}

void CMirelView::OnCanvasPick(QPoint point)
{
    // Mid-drag the press belongs to the drag.
    if (!m_session.IsOpen() || m_bButtonDown)
        return;
    const CChangeScope scope(*this);
    PickPhotoAt(point);
}

void CMirelView::PickPhotoAt(QPoint point)
{
    cv::Point image;
    if (point.x() < 0 || point.y() < 0 || point.x() >= CanvasSize().width ||
        point.y() >= CanvasSize().height || !m_zoomOp.MapToImage(point.x(), point.y(), &image))
        return;
    SetCurrentColour(ColourOf(m_session.Original(), image));
}
