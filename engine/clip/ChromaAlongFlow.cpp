#include "engine/clip/ChromaAlongFlow.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace
{
// Bilinear weights for one coordinate of the frame's own pixels on the flow's grid, worked out
// once a column or a row instead of once a pixel and a neighbour.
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

// std::lround's rounding (half away from zero), without the library call, then held to a byte.
unsigned char ToByte(float v)
{
    int rounded = static_cast<int>(v); // towards zero; v - rounded is exact
    const float rest = v - static_cast<float>(rounded);
    rounded += rest >= 0.5f ? 1 : rest <= -0.5f ? -1 : 0;
    return static_cast<unsigned char>(std::min(std::max(rounded, 0), 255));
}

} // namespace

void FilterChromaAlongFlow(const cv::Mat& result, const cv::Mat& grey,
                           const std::vector<ChromaNeighbour>& neighbours, int step,
                           const cv::Mat& keep, cv::Mat& out)
{
    CV_Assert(result.type() == CV_8UC3 && grey.type() == CV_8UC1 && result.size() == grey.size());
    CV_Assert(keep.empty() || (keep.type() == CV_8UC1 && keep.size() == grey.size()));
    CV_Assert(step >= 1);
    const cv::Size grid = neighbours.empty() ? cv::Size() : neighbours.front().along->size();
    for (const ChromaNeighbour& n : neighbours)
        CV_Assert(n.result && n.grey && n.along && n.back && n.result->type() == CV_8UC3 &&
                  n.grey->type() == CV_8UC1 && n.result->size() == grey.size() &&
                  n.grey->size() == grey.size() && n.along->type() == CV_32FC2 &&
                  n.back->type() == CV_32FC2 && n.along->size() == grid && n.back->size() == grid &&
                  n.along->isContinuous() && n.back->isContinuous());
    out.create(result.size(), CV_8UC3);
    if (neighbours.empty())
    {
        result.copyTo(out);
        return;
    }
    using Rules = ChromaFilterRules;

    // Per neighbour and row: where each pixel lands and how far its flows there are trusted
    // (0 for not at all), worked out in simple loops over the row before the samples.
    const int columnsCount = grey.cols;
    std::vector<GridPlace> columns(static_cast<std::size_t>(columnsCount));
    for (int x = 0; x < columnsCount; ++x)
        columns[static_cast<std::size_t>(x)] = PlaceOn(x, step, grid.width);
    // The grid's steps are powers of two, whose reciprocals are exact: a product, not a quotient.
    const float inverseStep = 1.0f / static_cast<float>(step);
    const float lastGridColumn = static_cast<float>(grid.width - 1);
    const float lastGridRow = static_cast<float>(grid.height - 1);
    const float lastColumn = static_cast<float>(grey.cols - 1);
    const float lastRow = static_cast<float>(grey.rows - 1);
    const float agreementSquared = Rules::kAgreement * Rules::kAgreement;
    const std::size_t count = neighbours.size();
    std::vector<float> fieldX(static_cast<std::size_t>(grid.width));
    std::vector<float> fieldY(static_cast<std::size_t>(grid.width));
    std::vector<float> landX(count * columnsCount);
    std::vector<float> landY(count * columnsCount);
    std::vector<float> trust(count * columnsCount);

    for (int y = 0; y < grey.rows; ++y)
    {
        const GridPlace place = PlaceOn(y, step, grid.height);
        for (std::size_t i = 0; i < count; ++i)
        {
            const ChromaNeighbour& n = neighbours[i];
            const cv::Point2f* top = n.along->ptr<cv::Point2f>(place.low);
            const cv::Point2f* bottom = n.along->ptr<cv::Point2f>(place.high);
            for (int g = 0; g < grid.width; ++g)
            {
                fieldX[g] = top[g].x * (1.0f - place.fraction) + bottom[g].x * place.fraction;
                fieldY[g] = top[g].y * (1.0f - place.fraction) + bottom[g].y * place.fraction;
            }
            float* tx = &landX[i * columnsCount];
            float* ty = &landY[i * columnsCount];
            float* weight = &trust[i * columnsCount];
            const cv::Point2f* back = n.back->ptr<cv::Point2f>();
            const int backStep = static_cast<int>(n.back->step[0] / sizeof(cv::Point2f));
            for (int x = 0; x < columnsCount; ++x)
            {
                const GridPlace& column = columns[static_cast<std::size_t>(x)];
                const float motionX = fieldX[column.low] * (1.0f - column.fraction) +
                                      fieldX[column.high] * column.fraction;
                const float motionY = fieldY[column.low] * (1.0f - column.fraction) +
                                      fieldY[column.high] * column.fraction;
                tx[x] = x + motionX;
                ty[x] = y + motionY;
                // The flow back from where it lands, held to the grid.
                const float gx = std::min(std::max(tx[x] * inverseStep, 0.0f), lastGridColumn);
                const float gy = std::min(std::max(ty[x] * inverseStep, 0.0f), lastGridRow);
                const int bx0 = static_cast<int>(gx);
                const int by0 = static_cast<int>(gy);
                const int bx1 = std::min(bx0 + 1, grid.width - 1);
                const int by1 = std::min(by0 + 1, grid.height - 1);
                const float fx = gx - bx0;
                const float fy = gy - by0;
                const cv::Point2f* backTop = back + static_cast<std::ptrdiff_t>(by0) * backStep;
                const cv::Point2f* backBottom = back + static_cast<std::ptrdiff_t>(by1) * backStep;
                const float offX =
                    motionX + (backTop[bx0].x * (1.0f - fx) + backTop[bx1].x * fx) * (1.0f - fy) +
                    (backBottom[bx0].x * (1.0f - fx) + backBottom[bx1].x * fx) * fy;
                const float offY =
                    motionY + (backTop[bx0].y * (1.0f - fx) + backTop[bx1].y * fx) * (1.0f - fy) +
                    (backBottom[bx0].y * (1.0f - fx) + backBottom[bx1].y * fx) * fy;
                const float offSquared = offX * offX + offY * offY;
                weight[x] = offSquared < agreementSquared
                                ? Rules::kNeighbourWeight *
                                      (1.0f - std::sqrt(offSquared) / Rules::kAgreement)
                                : 0.0f;
            }
        }

        const unsigned char* own = result.ptr<unsigned char>(y);
        const unsigned char* levels = grey.ptr<unsigned char>(y);
        const unsigned char* kept = keep.empty() ? nullptr : keep.ptr<unsigned char>(y);
        unsigned char* dest = out.ptr<unsigned char>(y);
        for (int x = 0; x < columnsCount; ++x, own += 3, dest += 3)
        {
            if (kept && kept[x])
            {
                dest[0] = own[0];
                dest[1] = own[1];
                dest[2] = own[2];
                continue;
            }
            const float level = levels[x];
            float total = Rules::kOwnWeight;
            float sum[3] = {Rules::kOwnWeight * (own[0] - level),
                            Rules::kOwnWeight * (own[1] - level),
                            Rules::kOwnWeight * (own[2] - level)};
            for (std::size_t i = 0; i < count; ++i)
            {
                const float flowWeight = trust[i * columnsCount + x];
                if (flowWeight <= 0.0f)
                    continue;
                // The neighbour's colour difference from grey and its grey level where the
                // pixel lands, bilinear, held inside the picture.
                const ChromaNeighbour& n = neighbours[i];
                const float sx = std::min(std::max(landX[i * columnsCount + x], 0.0f), lastColumn);
                const float sy = std::min(std::max(landY[i * columnsCount + x], 0.0f), lastRow);
                const int x0 = static_cast<int>(sx);
                const int y0 = static_cast<int>(sy);
                const int x1 = std::min(x0 + 1, grey.cols - 1);
                const int y1 = std::min(y0 + 1, grey.rows - 1);
                const float fx = sx - x0;
                const float fy = sy - y0;
                const float weights[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy,
                                          fx * fy};
                const unsigned char* greyTop = n.grey->ptr<unsigned char>(y0);
                const unsigned char* greyBottom = n.grey->ptr<unsigned char>(y1);
                const unsigned char* colourTop = n.result->ptr<unsigned char>(y0);
                const unsigned char* colourBottom = n.result->ptr<unsigned char>(y1);
                const float taps[4] = {
                    static_cast<float>(greyTop[x0]), static_cast<float>(greyTop[x1]),
                    static_cast<float>(greyBottom[x0]), static_cast<float>(greyBottom[x1])};
                const unsigned char* colours[4] = {
                    colourTop + 3 * static_cast<std::ptrdiff_t>(x0),
                    colourTop + 3 * static_cast<std::ptrdiff_t>(x1),
                    colourBottom + 3 * static_cast<std::ptrdiff_t>(x0),
                    colourBottom + 3 * static_cast<std::ptrdiff_t>(x1)};
                float theirLevel = 0.0f;
                float difference[3] = {0.0f, 0.0f, 0.0f};
                for (int k = 0; k < 4; ++k)
                {
                    theirLevel += weights[k] * taps[k];
                    for (int c = 0; c < 3; ++c)
                        difference[c] += weights[k] * (colours[k][c] - taps[k]);
                }
                const float greyGap = std::abs(theirLevel - level);
                if (greyGap >= Rules::kGreyTolerance)
                    continue;
                const float weight = flowWeight * (1.0f - greyGap / Rules::kGreyTolerance);
                total += weight;
                for (int c = 0; c < 3; ++c)
                    sum[c] += weight * difference[c];
            }
            for (int c = 0; c < 3; ++c)
                dest[c] = ToByte(level + sum[c] / total);
        }
    }
}
