#include "engine/clip/ChromaAlongFlow.h"

#include "engine/clip/FrameFlow.h"

#include <algorithm>
#include <cmath>

namespace
{
// Bilinear sample of a pixel's colour difference (B - Y, G - Y, R - Y) and its grey level, at a
// point held inside the image.
void SampleDifference(const cv::Mat& result, const cv::Mat& grey, float x, float y,
                      float difference[3], float& level)
{
    x = std::min(std::max(x, 0.0f), static_cast<float>(grey.cols - 1));
    y = std::min(std::max(y, 0.0f), static_cast<float>(grey.rows - 1));
    const int x0 = static_cast<int>(x);
    const int y0 = static_cast<int>(y);
    const int x1 = std::min(x0 + 1, grey.cols - 1);
    const int y1 = std::min(y0 + 1, grey.rows - 1);
    const float fx = x - x0;
    const float fy = y - y0;
    const float weights[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
    const int xs[4] = {x0, x1, x0, x1};
    const int ys[4] = {y0, y0, y1, y1};
    difference[0] = difference[1] = difference[2] = 0.0f;
    level = 0.0f;
    for (int k = 0; k < 4; ++k)
    {
        const unsigned char* colour = result.ptr<unsigned char>(ys[k]) + 3 * xs[k];
        const float g = grey.at<unsigned char>(ys[k], xs[k]);
        level += weights[k] * g;
        for (int c = 0; c < 3; ++c)
            difference[c] += weights[k] * (colour[c] - g);
    }
}

unsigned char ToByte(float v)
{
    return static_cast<unsigned char>(std::min(std::max(std::lround(v), 0L), 255L));
}
} // namespace

void FilterChromaAlongFlow(const cv::Mat& result, const cv::Mat& grey,
                           const std::vector<ChromaNeighbour>& neighbours, int step,
                           const cv::Mat& keep, cv::Mat& out)
{
    CV_Assert(result.type() == CV_8UC3 && grey.type() == CV_8UC1 && result.size() == grey.size());
    CV_Assert(keep.empty() || (keep.type() == CV_8UC1 && keep.size() == grey.size()));
    for (const ChromaNeighbour& n : neighbours)
        CV_Assert(n.result && n.grey && n.along && n.back && n.result->size() == grey.size() &&
                  n.grey->size() == grey.size() && n.along->type() == CV_32FC2 &&
                  n.back->type() == CV_32FC2);
    out.create(result.size(), CV_8UC3);
    using Rules = ChromaFilterRules;
    for (int y = 0; y < grey.rows; ++y)
    {
        const unsigned char* own = result.ptr<unsigned char>(y);
        const unsigned char* levels = grey.ptr<unsigned char>(y);
        const unsigned char* kept = keep.empty() ? nullptr : keep.ptr<unsigned char>(y);
        unsigned char* dest = out.ptr<unsigned char>(y);
        for (int x = 0; x < grey.cols; ++x, own += 3, dest += 3)
        {
            const float level = levels[x];
            if ((kept && kept[x]) || neighbours.empty())
            {
                dest[0] = own[0];
                dest[1] = own[1];
                dest[2] = own[2];
                continue;
            }
            float total = Rules::kOwnWeight;
            float sum[3] = {Rules::kOwnWeight * (own[0] - level),
                            Rules::kOwnWeight * (own[1] - level),
                            Rules::kOwnWeight * (own[2] - level)};
            for (const ChromaNeighbour& n : neighbours)
            {
                const cv::Point2f motion =
                    FlowAt(*n.along, step, static_cast<float>(x), static_cast<float>(y));
                const float tx = x + motion.x;
                const float ty = y + motion.y;
                const cv::Point2f returned = FlowAt(*n.back, step, tx, ty);
                const float disagreement = std::hypot(motion.x + returned.x, motion.y + returned.y);
                if (disagreement >= Rules::kAgreement)
                    continue;
                float difference[3];
                float theirLevel = 0.0f;
                SampleDifference(*n.result, *n.grey, tx, ty, difference, theirLevel);
                const float greyGap = std::abs(theirLevel - level);
                if (greyGap >= Rules::kGreyTolerance)
                    continue;
                const float weight = Rules::kNeighbourWeight *
                                     (1.0f - disagreement / Rules::kAgreement) *
                                     (1.0f - greyGap / Rules::kGreyTolerance);
                total += weight;
                for (int c = 0; c < 3; ++c)
                    sum[c] += weight * difference[c];
            }
            for (int c = 0; c < 3; ++c)
                dest[c] = ToByte(level + sum[c] / total);
        }
    }
}
