#pragma once

#include <opencv2/core.hpp>

#include <algorithm>

namespace cv
{
class DISOpticalFlow;
}

// Dense optical flow between two neighbouring grey frames, both ways, on a grid coarser than the
// frame. The flow is estimated on the frames reduced Step() times (DIS with the fast preset's
// patches, at its finest level): DIS's fast preset itself works no finer than a quarter of the
// frame and enlarges its field bilinearly, so the grid loses nothing of it, and a pair's two
// fields take a sixteenth of the memory of full-size ones (a clip keeps many pairs at once).
//
// Grid cell (i, j) holds the motion, in frame pixels, of the frame point (j, i) * step; between
// cells the field is bilinear.
struct FramePairFlow
{
    int step = 1;
    cv::Mat forward;  // CV_32FC2: first frame to second
    cv::Mat backward; // CV_32FC2: second frame to first
    // Mean absolute grey difference, in grey levels, between the reduced first frame and the
    // reduced second frame sampled along the forward flow: what motion cannot explain. A scene
    // cut leaves tens of levels, motion a few.
    double residual = 0.0;
};

// The flow's grid step for frames of this size: 4, 8 for frames wider or higher than 1600
// pixels (their motion is as coarse in pixels), less where a reduced frame would fall below
// 32 pixels a side.
int FlowStepFor(cv::Size frame);

// The frame reduced to the flow's grid (pixel areas), CV_8UC1.
cv::Mat ReduceForFlow(const cv::Mat& grey, int step);

// Estimates flows; one per thread, as it keeps working buffers.
class CFlowEstimator
{
public:
    CFlowEstimator();
    ~CFlowEstimator();
    CFlowEstimator(const CFlowEstimator&) = delete;
    CFlowEstimator& operator=(const CFlowEstimator&) = delete;

    // first, second: reduced frames (ReduceForFlow) of one size.
    FramePairFlow Estimate(const cv::Mat& first, const cv::Mat& second, int step);

private:
    cv::Ptr<cv::DISOpticalFlow> m_dis;
};

// The field at frame point (x, y), bilinear between grid cells and held at the grid's edges.
inline cv::Point2f FlowAt(const cv::Mat& field, int step, float x, float y)
{
    const float gx = std::min(std::max(x / step, 0.0f), static_cast<float>(field.cols - 1));
    const float gy = std::min(std::max(y / step, 0.0f), static_cast<float>(field.rows - 1));
    const int x0 = static_cast<int>(gx);
    const int y0 = static_cast<int>(gy);
    const int x1 = std::min(x0 + 1, field.cols - 1);
    const int y1 = std::min(y0 + 1, field.rows - 1);
    const float fx = gx - x0;
    const float fy = gy - y0;
    const cv::Point2f* top = field.ptr<cv::Point2f>(y0);
    const cv::Point2f* bottom = field.ptr<cv::Point2f>(y1);
    const cv::Point2f upper = top[x0] * (1.0f - fx) + top[x1] * fx;
    const cv::Point2f lower = bottom[x0] * (1.0f - fx) + bottom[x1] * fx;
    return upper * (1.0f - fy) + lower * fy;
}
