#include "engine/clip/FrameFlow.h"

#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

#include <algorithm>
#include <cmath>

namespace
{
constexpr int kSmallestReducedSide = 32;
constexpr int kLargeFrameSide = 1600;
} // namespace

int FlowStepFor(cv::Size frame)
{
    int step = std::max(frame.width, frame.height) > kLargeFrameSide ? 8 : 4;
    while (step > 1 && std::min(frame.width, frame.height) / step < kSmallestReducedSide)
        step /= 2;
    return step;
}

cv::Mat ReduceForFlow(const cv::Mat& grey, int step)
{
    CV_Assert(grey.type() == CV_8UC1 && step >= 1);
    if (step == 1)
        return grey.clone();
    cv::Mat reduced;
    cv::resize(grey, reduced, cv::Size(grey.cols / step, grey.rows / step), 0, 0, cv::INTER_AREA);
    return reduced;
}

CFlowEstimator::CFlowEstimator()
    : m_dis(cv::DISOpticalFlow::create(cv::DISOpticalFlow::PRESET_FAST))
{
    // The frames come reduced to the fast preset's finest level already.
    m_dis->setFinestScale(0);
}

CFlowEstimator::~CFlowEstimator() = default;

FramePairFlow CFlowEstimator::Estimate(const cv::Mat& first, const cv::Mat& second, int step)
{
    CV_Assert(first.type() == CV_8UC1 && second.type() == CV_8UC1 &&
              first.size() == second.size() && step >= 1);
    FramePairFlow pair;
    pair.step = step;
    m_dis->calc(first, second, pair.forward);
    m_dis->calc(second, first, pair.backward);
    // In frame pixels from here on.
    pair.forward *= static_cast<double>(step);
    pair.backward *= static_cast<double>(step);

    double total = 0.0;
    for (int y = 0; y < first.rows; ++y)
    {
        const unsigned char* row = first.ptr<unsigned char>(y);
        const cv::Point2f* motion = pair.forward.ptr<cv::Point2f>(y);
        for (int x = 0; x < first.cols; ++x)
        {
            // Nearest grid pixel of the second frame: a residual, not a picture.
            const int sx = std::clamp(static_cast<int>(std::lround(x + motion[x].x / step)), 0,
                                      first.cols - 1);
            const int sy = std::clamp(static_cast<int>(std::lround(y + motion[x].y / step)), 0,
                                      first.rows - 1);
            total += std::abs(static_cast<int>(row[x]) - second.at<unsigned char>(sy, sx));
        }
    }
    pair.residual = total / static_cast<double>(first.total());
    return pair;
}
