#include "view/SeamlessSeeds.h"

cv::Mat SeamlessScribbles(const cv::Mat& scribble, const cv::Mat& result, const cv::Rect& region)
{
    cv::Mat seeded = scribble.clone();
    const cv::Rect inside = region & cv::Rect(0, 0, scribble.cols, scribble.rows);
    if (inside.empty() || result.size() != scribble.size())
        return seeded;
    const auto seed = [&](int x, int y)
    {
        cv::Vec3b& pixel = seeded.at<cv::Vec3b>(y, x);
        if (pixel == cv::Vec3b(0, 0, 0))
            pixel = result.at<cv::Vec3b>(y, x);
    };
    const int right = inside.x + inside.width - 1;
    const int bottom = inside.y + inside.height - 1;
    for (int x = inside.x; x <= right; ++x)
    {
        seed(x, inside.y);
        seed(x, bottom);
    }
    for (int y = inside.y; y <= bottom; ++y)
    {
        seed(inside.x, y);
        seed(right, y);
    }
    return seeded;
}
