// The colour mask's files: the checks before a load, the load as one undo step, the save.

#include <cstdint>

#include <opencv2/imgproc.hpp>

#include <QFile>
#include <QFileInfo>

#include "imageio/ImageFiles.h"
#include "imageio/ImageFormats.h"
#include "operations/ReplaceOp.h"
#include "view/ChangeScope.h"
#include "view/MirelView.h"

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
