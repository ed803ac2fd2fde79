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
    CreateWorkImages();
    m_szWindow = {kOriginalWindow, kCanvasWindow, kResultWindow};
    emit PicturesCreated(QSize(m_nDispWidth, m_nDispHeight));
}

void CMirelView::ComposeCanvas(bool rerender)
{
    if (!m_bImageOpen)
        return;
    if (rerender)
        m_zoomOp.Render(m_pDispScribble, m_zoomOp.GetParams(), m_pScribble);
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
    if (!m_bImageOpen)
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
    if (!m_bImageOpen)
        return;
    const cv::Size shown = OriginalPictureSize();
    if (shown == m_pOriginal.size())
    {
        m_pDispOriginal = m_pOriginal;
        emit OriginalChanged(ToQImage(m_pOriginal));
        return;
    }
    // Reduced more than the display is, by area, so that no detail flickers away.
    m_pDispOriginal.create(shown, CV_8UC3);
    cv::resize(m_pOriginal, m_pDispOriginal, shown, 0, 0,
               shown == cv::Size(m_nDispWidth, m_nDispHeight) ? cv::INTER_LINEAR : cv::INTER_AREA);
    emit OriginalChanged(ToQImage(m_pDispOriginal));
}

void CMirelView::OnOriginalVisibleArea(QRect visible)
{
    const cv::Size before = OriginalPictureSize();
    m_rcOriginalVisible = cv::Rect(visible.x(), visible.y(), visible.width(), visible.height());
    if (m_bImageOpen && !m_bReleasing && !m_bPicturesPending && OriginalPictureSize() != before)
        ShowOriginal();
}

void CMirelView::ShowResult()
{
    if (!m_bImageOpen)
        return;
    if (IsResultLinked())
    {
        ShowLinkedResult();
        return;
    }
    emit ResultPlaced(QSize(), QPoint());
    if (m_nDispWidth == m_nWidth && m_nDispHeight == m_nHeight)
    {
        emit ResultChanged(ToQImage(m_pResult));
        return;
    }
    cv::resize(m_pResult, m_pDispResult, m_pDispResult.size(), 0, 0, cv::INTER_LINEAR);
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
    if (!m_bImageOpen)
        return refuse("no image is open");
    if (image.cols != m_nWidth || image.rows != m_nHeight)
        return refuse("the mask's size " + std::to_string(image.cols) + "x" +
                      std::to_string(image.rows) + " differs from the image's " +
                      std::to_string(m_nWidth) + "x" + std::to_string(m_nHeight));
    if (image.type() != CV_8UC3)
        return refuse("the mask is not a three-channel 8-bit colour image");
    return true;
}

bool CMirelView::LooksLikeMask(const cv::Mat& image) const
{
    if (!m_bImageOpen || image.cols != m_nWidth || image.rows != m_nHeight ||
        image.type() != CV_8UC3)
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

// Whether any byte of an 8-bit image is not 0, a row at a time; words of eight bytes, so that a
// blank 24-megapixel mask is read in a few milliseconds.
bool AnyNonZero(const cv::Mat& image)
{
    const std::size_t rowBytes = image.cols * image.elemSize();
    for (int y = 0; y < image.rows; ++y)
    {
        const unsigned char* row = image.ptr<unsigned char>(y);
        std::size_t i = 0;
        for (; i + 64 <= rowBytes; i += 64)
        {
            std::uint64_t any = 0;
            for (std::size_t k = 0; k < 64; k += 8)
            {
                std::uint64_t word;
                std::memcpy(&word, row + i + k, sizeof word);
                any |= word;
            }
            if (any != 0)
                return true;
        }
        for (; i < rowBytes; ++i)
            if (row[i] != 0)
                return true;
    }
    return false;
}
} // namespace

bool CMirelView::HasScribbles() const
{
    if (!m_bImageOpen)
        return false;
    // A drag paints (or has just erased) in the mask; it is looked at again once the drag ends.
    if (m_pOpenStroke || m_pOpenErase)
        return true;
    if (m_scribblesCheckedAt != m_nScribbleEdit)
    {
        m_bHasScribbles = AnyNonZero(m_pScribble);
        m_scribblesCheckedAt = m_nScribbleEdit;
    }
    return m_bHasScribbles;
}

bool CMirelView::LoadMask(const cv::Mat& image, std::string* reason)
{
    const CChangeScope scope(*this);
    if (!CanLoadMask(image, reason))
        return false;
    ApplyOperation(std::make_unique<CReplaceOp>(image));
    MarkMaskClean();
    ComposeCanvas(true);
    return true;
}

bool CMirelView::SaveMask(const std::string& path)
{
    const CChangeScope scope(*this);
    const QString what = tr("scribbles");
    if (!m_bImageOpen)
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
            QFileInfo(QFile::decodeName(m_strImagePath.c_str())).canonicalFilePath())
    {
        ShowSaveError(what, path, tr("it is the photo being colorized").toStdString());
        return false;
    }
    // A drag under way: what it painted so far is in the file, so it is a step of its own.
    EndCanvasStep();
    std::string reason;
    if (!WriteImageFile(path, m_pScribble, &reason))
    {
        ShowSaveError(what, path, reason);
        return false;
    }
    MarkMaskClean();
    return true;
}

void CMirelView::ShowSaveError(const QString& what, const std::string& path,
                               const std::string& reason)
{
    m_platform.Dialogs().ShowError(
        tr("Cannot save the %1 to %2: %3")
            .arg(what, QString::fromStdString(path), QString::fromStdString(reason)));
}
