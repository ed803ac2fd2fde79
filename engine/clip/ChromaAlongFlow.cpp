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
    const unsigned char* greyRows[4] = {grey.ptr<unsigned char>(y0), grey.ptr<unsigned char>(y0),
                                        grey.ptr<unsigned char>(y1), grey.ptr<unsigned char>(y1)};
    const unsigned char* colourRows[4] = {
        result.ptr<unsigned char>(y0), result.ptr<unsigned char>(y0), result.ptr<unsigned char>(y1),
        result.ptr<unsigned char>(y1)};
    difference[0] = difference[1] = difference[2] = 0.0f;
    level = 0.0f;
    for (int k = 0; k < 4; ++k)
    {
        const unsigned char* colour = colourRows[k] + 3 * static_cast<std::ptrdiff_t>(xs[k]);
        const float g = greyRows[k][xs[k]];
        level += weights[k] * g;
        for (int c = 0; c < 3; ++c)
            difference[c] += weights[k] * (colour[c] - g);
    }
}

// FlowAt's bilinear weights for one coordinate of the frame's own pixels, worked out once a
// column or a row instead of once a pixel and a neighbour (the same arithmetic, so the same
// values).
struct GridPlace
{
    int low;
    int high;
    float fraction;
};

GridPlace PlaceOn(int pixel, int step, int cells)
{
    const float g =
        std::min(std::max(static_cast<float>(pixel) / step, 0.0f), static_cast<float>(cells - 1));
    const int low = static_cast<int>(g);
    return {low, std::min(low + 1, cells - 1), g - low};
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
    const cv::Size grid = neighbours.empty() ? cv::Size() : neighbours.front().along->size();
    for (const ChromaNeighbour& n : neighbours)
        CV_Assert(n.along->size() == grid);
    std::vector<GridPlace> columns(static_cast<std::size_t>(grey.cols));
    for (int x = 0; x < grey.cols && !neighbours.empty(); ++x)
        columns[static_cast<std::size_t>(x)] = PlaceOn(x, step, grid.width);
    for (int y = 0; y < grey.rows; ++y)
    {
        const GridPlace row = neighbours.empty() ? GridPlace{} : PlaceOn(y, step, grid.height);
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
                const GridPlace& column = columns[static_cast<std::size_t>(x)];
                const cv::Point2f* top = n.along->ptr<cv::Point2f>(row.low);
                const cv::Point2f* bottom = n.along->ptr<cv::Point2f>(row.high);
                const cv::Point2f upper =
                    top[column.low] * (1.0f - column.fraction) + top[column.high] * column.fraction;
                const cv::Point2f lower = bottom[column.low] * (1.0f - column.fraction) +
                                          bottom[column.high] * column.fraction;
                const cv::Point2f motion = upper * (1.0f - row.fraction) + lower * row.fraction;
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
