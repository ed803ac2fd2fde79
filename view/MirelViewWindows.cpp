// The pictures of the panes, the canvas picture and the colour mask's file routines.

#include <algorithm>
#include <cstdint>
#include <cstring>

#include <opencv2/imgproc.hpp>

#include <QFile>
#include <QFileInfo>

#include "imageio/ImageFiles.h"
#include "imageio/ImageFormats.h"
#include "operations/ReplaceOp.h"
#include "view/DisplayLayout.h"
#include "view/MirelView.h"
#include "view/PictureImage.h"
#include "view/ViewScopes.h"

void CMirelView::CreateWindows()
{
    CreatePictures();
    m_szWindow = {kOriginalWindow, kCanvasWindow, kResultWindow};
    emit PicturesCreated(QSize(m_nDispWidth, m_nDispHeight));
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
    const cv::Size display(m_nDispWidth, m_nDispHeight);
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
               shown == cv::Size(m_nDispWidth, m_nDispHeight) ? cv::INTER_LINEAR : cv::INTER_AREA);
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
    if (m_nDispWidth == m_session.Width() && m_nDispHeight == m_session.Height())
    {
        emit ResultChanged(ToQImage(m_session.Result()));
        return;
    }
    cv::resize(m_session.Result(), m_pDispResult, m_pDispResult.size(), 0, 0, cv::INTER_LINEAR);
    emit ResultChanged(ToQImage(m_pDispResult));
}

bool CMirelView::CanLoadMask(const cv::Mat& image, std::string* reason) const
{
    auto refuse = [reason](const std::string& text)
    {
        if (reason)
            *reason = text;
        return false;
    };
    if (!m_session.IsOpen())
        return refuse("no image is open");
    if (image.cols != m_session.Width() || image.rows != m_session.Height())
        return refuse("the mask's size " + std::to_string(image.cols) + "x" +
                      std::to_string(image.rows) + " differs from the image's " +
                      std::to_string(m_session.Width()) + "x" + std::to_string(m_session.Height()));
    if (image.type() != CV_8UC3)
        return refuse("the mask is not a three-channel 8-bit colour image");
    return true;
}

bool CMirelView::LooksLikeMask(const cv::Mat& image) const
{
    if (!m_session.IsOpen() || image.cols != m_session.Width() ||
        image.rows != m_session.Height() || image.type() != CV_8UC3)
        return false;
    cv::Mat black;
    cv::inRange(image, cv::Scalar::all(0), cv::Scalar::all(0), black);
    return 2 * static_cast<std::int64_t>(cv::countNonZero(black)) >=
           static_cast<std::int64_t>(image.total());
}

namespace
{
// The format that writes a file of this name's extension (any case); none for an extension
// without a writer, which the writer refuses with its own reason.
const ImageFormat* WrittenFormatOf(const std::string& path)
{
    const std::string extension =
        QFileInfo(QFile::decodeName(path.c_str())).suffix().toLower().toStdString();
    for (const ImageFormat& format : ImageFormats())
        for (const std::string& written : format.writeExtensions)
            if (written == extension)
                return &format;
    return nullptr;
}
} // namespace

bool CMirelView::LoadMask(const cv::Mat& image, std::string* reason)
{
    const CChangeScope scope(*this);
    if (!CanLoadMask(image, reason))
        return false;
    ApplyOperation(std::make_unique<CReplaceOp>(image));
    m_session.MarkClean();
    ComposeCanvas(true);
    return true;
}

bool CMirelView::SaveMask(const std::string& path)
{
    const CChangeScope scope(*this);
    const QString what = tr("scribbles");
    if (!m_session.IsOpen())
    {
        ShowSaveError(what, path, tr("no image is open").toStdString());
        return false;
    }
    const QFileInfo target(QFile::decodeName(path.c_str()));
    if (const ImageFormat* format = WrittenFormatOf(path); format && !format->lossless)
    {
        ShowSaveError(what, path,
                      tr("%1 changes the colours of the scribbles; save them as PNG, BMP or TIFF")
                          .arg(QString::fromStdString(format->name))
                          .toStdString());
        return false;
    }
    if (target.exists() &&
        target.canonicalFilePath() ==
            QFileInfo(QFile::decodeName(m_session.Path().c_str())).canonicalFilePath())
    {
        ShowSaveError(what, path, tr("it is the photo being colorized").toStdString());
        return false;
    }
    // A drag under way: what it painted so far is in the file, so it is a step of its own.
    m_session.EndOpenStep();
    std::string reason;
    if (!WriteImageFile(path, m_session.Scribble(), &reason))
    {
        ShowSaveError(what, path, reason);
        return false;
    }
    m_session.MarkClean();
    return true;
}

void CMirelView::ShowSaveError(const QString& what, const std::string& path,
                               const std::string& reason)
{
    m_platform.Dialogs().ShowError(
        tr("Cannot save the %1 to %2: %3")
            .arg(what, QString::fromStdString(path), QString::fromStdString(reason)));
}
