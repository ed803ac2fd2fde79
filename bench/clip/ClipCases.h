#pragma once
// What the clip evaluation and benchmark share: keyframe scribbles drawn from a frame's true
// colours as the photo quality cases draw theirs.

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <random>

namespace clipcases
{
// Scribbled share of a keyframe's pixels.
constexpr double kScribbledShare = 0.025;

// Short straight strokes, 3 pixels wide, in the true colours under them, until kScribbledShare
// of the pixels is scribbled; lengths as the photo cases' (some 60 pixels at 512 x 512), scaled
// with the frame.
inline cv::Mat DrawScribbles(const cv::Mat& truth, unsigned seed)
{
    std::mt19937 random(seed);
    const double scale = std::sqrt(truth.total() / (512.0 * 512.0));
    std::uniform_real_distribution<double> length(30.0 * scale, 90.0 * scale);
    std::uniform_real_distribution<double> angle(0.0, CV_PI);
    std::uniform_int_distribution<int> column(0, truth.cols - 1);
    std::uniform_int_distribution<int> row(0, truth.rows - 1);
    cv::Mat painted(truth.size(), CV_8UC1, cv::Scalar(0));
    const double target = kScribbledShare * static_cast<double>(truth.total());
    while (cv::countNonZero(painted) < target)
    {
        const cv::Point from(column(random), row(random));
        const double l = length(random);
        const double a = angle(random);
        const cv::Point to(from.x + static_cast<int>(l * std::cos(a)),
                           from.y + static_cast<int>(l * std::sin(a)));
        cv::line(painted, from, to, cv::Scalar(255), 3);
    }
    cv::Mat mask(truth.size(), CV_8UC3, cv::Scalar::all(0));
    truth.copyTo(mask, painted);
    return mask;
}
} // namespace clipcases
