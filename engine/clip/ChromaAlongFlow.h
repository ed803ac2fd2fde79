#pragma once

#include <opencv2/core.hpp>

#include <vector>

// The light filter along the flow that keeps a clip's colours from flickering: every pixel of a
// frame's result takes the mean of its own colour difference from the grey level (result minus
// grey, per channel) and those of the points the flow carries it to in the neighbouring frames,
// weighted by how far the flow there can be trusted, and keeps its own grey level. Where the
// picture does not change the neighbours agree and the colours hold still; where the flow is not
// to be trusted the frame keeps its own colours.
struct ChromaNeighbour
{
    const cv::Mat* result = nullptr; // CV_8UC3, the neighbour's solved colours
    const cv::Mat* grey = nullptr;   // CV_8UC1, the neighbour frame
    const cv::Mat* along = nullptr;  // CV_32FC2 grid: this frame to the neighbour
    const cv::Mat* back = nullptr;   // CV_32FC2 grid: the neighbour to this frame
};

// Weights of the filter: the frame's own colours count kOwnWeight, a neighbour's at most
// kNeighbourWeight, less as its forward and backward flows disagree (nothing from kAgreement
// pixels on) and as the grey levels differ (nothing from kGreyTolerance levels on). Two passes
// (CClipColorizer::kFilterPasses), each neighbour up to 1.5 times the frame, 20 levels:
// measured on the shared clips, they hold flicker to the true frames' within 0.1 levels a frame
// (a frame weighted twice its neighbours left up to 0.16) and gain a little on the far frames
// over equal weights and 12 levels (+2.32 / +2.01 dB against +2.31 / +1.99 at K = 30 / 60).
struct ChromaFilterRules
{
    static constexpr float kOwnWeight = 1.0f;
    static constexpr float kNeighbourWeight = 1.5f;
    static constexpr float kAgreement = 2.0f;
    static constexpr float kGreyTolerance = 20.0f;
};

// Filters result (CV_8UC3) of the frame grey (CV_8UC1) along the flows to its neighbours (a grid
// of step pixels, FramePairFlow's) into out (CV_8UC3, allocated). Pixels where keep (CV_8UC1,
// empty for none) is non-zero keep their colour: a keyframe's own scribbles.
void FilterChromaAlongFlow(const cv::Mat& result, const cv::Mat& grey,
                           const std::vector<ChromaNeighbour>& neighbours, int step,
                           const cv::Mat& keep, cv::Mat& out);
