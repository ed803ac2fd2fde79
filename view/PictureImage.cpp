#include "view/PictureImage.h"

#include <opencv2/imgproc.hpp>

QImage ToQImage(const cv::Mat& picture)
{
    if (picture.empty() || picture.depth() != CV_8U)
        return QImage();
    cv::Mat source = picture;
    int conversion = cv::COLOR_BGR2BGRA;
    switch (picture.channels())
    {
    case 1:
        conversion = cv::COLOR_GRAY2BGRA;
        break;
    case 3:
        break;
    case 4:
        // Its alpha is dropped: the picture is shown opaque.
        cv::cvtColor(picture, source, cv::COLOR_BGRA2BGR);
        break;
    default:
        return QImage();
    }
    // Format_RGB32 lies in memory as B, G, R, 255 on every little-endian machine, which is
    // OpenCV's BGRA; QImage rows may be longer than a row of pixels, so the Mat wraps them with
    // QImage's stride.
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "Format_RGB32 is read as BGRA");
    QImage image(picture.cols, picture.rows, QImage::Format_RGB32);
    if (image.isNull())
        return image;
    cv::Mat wrapped(picture.rows, picture.cols, CV_8UC4, image.bits(),
                    static_cast<size_t>(image.bytesPerLine()));
    cv::cvtColor(source, wrapped, conversion);
    return image;
}
