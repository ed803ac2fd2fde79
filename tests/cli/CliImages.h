#pragma once
// Pictures for the batch tool's tests: a photo stand-in, scribbles and a starting result.

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace clitest
{
// A photograph stand-in: flat patches with soft edges and some noise, so that distances
// between pixels differ and the scribbles spread unevenly.
inline cv::Mat MakePhoto(int width, int height)
{
    cv::Mat photo(height, width, CV_8UC3);
    cv::RNG rng(12345);
    rng.fill(photo, cv::RNG::UNIFORM, 0, 40);
    cv::rectangle(photo, {width / 3, 0, width / 3, height}, cv::Scalar(90, 160, 200), cv::FILLED);
    cv::circle(photo, {width * 3 / 4, height / 2}, height / 4, cv::Scalar(200, 80, 40), cv::FILLED);
    cv::GaussianBlur(photo, photo, {3, 3}, 0);
    return photo;
}

inline cv::Mat MakeMask(int width, int height)
{
    cv::Mat mask = cv::Mat::zeros(height, width, CV_8UC3);
    cv::line(mask, {2, 2}, {8, height - 3}, cv::Scalar(30, 40, 220), 2);
    cv::line(mask, {width / 2, 4}, {width / 2 + 4, 12}, cv::Scalar(40, 200, 60), 2);
    cv::line(mask, {width - 10, height / 2}, {width - 4, height / 2}, cv::Scalar(230, 120, 20), 3);
    mask.at<cv::Vec3b>(height - 2, width / 2) = cv::Vec3b(200, 200, 200);
    return mask;
}

inline cv::Mat MakeBase(int width, int height)
{
    cv::Mat base(height, width, CV_8UC3);
    cv::RNG rng(777);
    rng.fill(base, cv::RNG::UNIFORM, 0, 256);
    return base;
}

} // namespace clitest
