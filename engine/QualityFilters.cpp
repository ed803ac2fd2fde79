#include "engine/QualityFilters.h"

#include "engine/BandRunner.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace quality
{
namespace
{
constexpr int kTaps = 2 * kSmoothingRadius + 1;
// Each pass weighs in 1/256ths, so a horizontal sum fits 16 bits and the two passes 32 bits.
constexpr int kWeightBits = 8;

// The sampled Gaussian in whole 1/256ths; the centre takes what rounding left over, so the
// weights add up to exactly 256 and a flat image stays flat.
std::array<std::uint32_t, kTaps> MakeWeights()
{
    std::array<double, kTaps> g{};
    double total = 0.0;
    for (int k = 0; k < kTaps; ++k)
    {
        const double d = k - kSmoothingRadius;
        g[k] = std::exp(-d * d / (2.0 * kSmoothingSigma * kSmoothingSigma));
        total += g[k];
    }
    std::array<std::uint32_t, kTaps> w{};
    std::uint32_t sum = 0;
    for (int k = 0; k < kTaps; ++k)
    {
        w[k] = static_cast<std::uint32_t>(std::lround(g[k] / total * (1 << kWeightBits)));
        sum += w[k];
    }
    w[kSmoothingRadius] += (1u << kWeightBits) - sum;
    return w;
}

const std::array<std::uint32_t, kTaps>& Weights()
{
    static const std::array<std::uint32_t, kTaps> weights = MakeWeights();
    return weights;
}

// Horizontal pass of one image row over rect's columns into out, in 1/256ths of a grey level
// (at most 255 * 256, so 16 bits hold it). pad receives the row's pixels from rect.x - radius to
// rect.x + width + radius, the image's edge pixel repeated beyond it.
void SmoothRow(const cv::Mat& grey, int row, const cv::Rect& rect, std::uint8_t* pad,
               std::uint16_t* out)
{
    const std::uint8_t* src = grey.ptr<std::uint8_t>(row);
    const int last = grey.cols - 1;
    const int start = rect.x - kSmoothingRadius;
    const int n = rect.width + 2 * kSmoothingRadius;
    for (int i = 0; i < n; ++i)
        pad[i] = src[std::clamp(start + i, 0, last)];
    const auto& w = Weights();
    const int width = rect.width;
    for (int x = 0; x < width; ++x)
        out[x] = 0;
    for (int k = 0; k < kTaps; ++k)
    {
        const std::uint16_t weight = static_cast<std::uint16_t>(w[k]);
        const std::uint8_t* in = pad + k;
        for (int x = 0; x < width; ++x)
            out[x] = static_cast<std::uint16_t>(out[x] + weight * in[x]);
    }
}

// The multipliers of the fingerprint's two lanes (odd, with well-spread bits).
constexpr std::uint64_t kLaneA = 0x9E3779B97F4A7C15ull;
constexpr std::uint64_t kLaneB = 0xC2B2AE3D27D4EB4Full;

inline std::uint64_t Mix(std::uint64_t h)
{
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 27;
    return h;
}

// One row's two lanes, seeded with its number.
void PrintRow(const unsigned char* p, int width, std::uint64_t row, std::uint64_t* lanes)
{
    std::uint64_t a = kLaneA + row;
    std::uint64_t b = kLaneB ^ row;
    int x = 0;
    for (; x + 8 <= width; x += 8)
    {
        std::uint64_t word;
        std::memcpy(&word, p + x, sizeof word);
        a = (a ^ word) * kLaneA;
        a ^= a >> 32;
        b = (b + word) * kLaneB;
        b ^= b >> 29;
    }
    std::uint64_t tail = 0;
    std::memcpy(&tail, p + x, static_cast<std::size_t>(width - x));
    lanes[0] = Mix((a ^ tail) * kLaneA);
    lanes[1] = Mix((b + tail) * kLaneB);
}
} // namespace

double EstimateGrain(const cv::Mat& grey, CBandRunner& loops)
{
    CV_Assert(grey.type() == CV_8UC1);
    if (grey.cols < 3 || grey.rows < 3)
        return 0.0;
    // |response| is at most 16 * 255.
    constexpr int kBins = 16 * 255 + 1;
    const int interior = grey.rows - 2;
    std::vector<std::uint64_t> total(kBins, 0);
    std::mutex merging;
    loops.ForEachBand(
        interior, 64,
        [&](int begin, int end)
        {
            std::vector<std::uint64_t> hist(kBins, 0);
            for (int y = begin + 1; y <= end; ++y)
            {
                const std::uint8_t* a = grey.ptr<std::uint8_t>(y - 1);
                const std::uint8_t* b = grey.ptr<std::uint8_t>(y);
                const std::uint8_t* c = grey.ptr<std::uint8_t>(y + 1);
                for (int x = 1; x + 1 < grey.cols; ++x)
                {
                    const int top = a[x - 1] - 2 * a[x] + a[x + 1];
                    const int middle = b[x - 1] - 2 * b[x] + b[x + 1];
                    const int bottom = c[x - 1] - 2 * c[x] + c[x + 1];
                    ++hist[static_cast<std::size_t>(std::abs(top - 2 * middle + bottom))];
                }
            }
            const std::lock_guard<std::mutex> lock(merging);
            for (int i = 0; i < kBins; ++i)
                total[i] += hist[i];
        });
    const std::uint64_t count =
        static_cast<std::uint64_t>(interior) * static_cast<std::uint64_t>(grey.cols - 2);
    std::uint64_t below = 0;
    int median = 0;
    for (; median < kBins; ++median)
    {
        below += total[median];
        if (2 * below >= count)
            break;
    }
    return median / (0.6745 * 6.0);
}

void SmoothGrey(const cv::Mat& grey, const cv::Rect& rect, cv::Mat& smooth, CBandRunner& loops)
{
    CV_Assert(grey.type() == CV_8UC1 && rect.x >= 0 && rect.y >= 0 && rect.width > 0 &&
              rect.height > 0 && rect.x + rect.width <= grey.cols &&
              rect.y + rect.height <= grey.rows);
    smooth.create(rect.height, rect.width, CV_8UC1);
    const auto& w = Weights();
    const int lastRow = grey.rows - 1;
    loops.ForEachBand(
        rect.height, 32,
        [&](int begin, int end)
        {
            const int width = rect.width;
            // The horizontal passes of the kTaps image rows around the output row, kept in a ring
            // indexed by the (unclamped) row number, so each row is smoothed once per band.
            std::vector<std::uint16_t> ring(static_cast<std::size_t>(kTaps) * width);
            std::vector<std::uint8_t> pad(static_cast<std::size_t>(width) +
                                          std::size_t{2} * kSmoothingRadius);
            // Every sum is a whole number below 2^24, so float adds it exactly, and faster than
            // 32-bit integers here.
            std::vector<float> acc(static_cast<std::size_t>(width));
            auto slot = [&](int row) {
                return ring.data() +
                       static_cast<std::size_t>(((row % kTaps) + kTaps) % kTaps) * width;
            };
            auto fill = [&](int row)
            { SmoothRow(grey, std::clamp(row, 0, lastRow), rect, pad.data(), slot(row)); };
            const int first = rect.y + begin;
            for (int row = first - kSmoothingRadius; row < first + kSmoothingRadius; ++row)
                fill(row);
            for (int y = begin; y < end; ++y)
            {
                const int centre = rect.y + y;
                fill(centre + kSmoothingRadius);
                float* sum = acc.data();
                for (int x = 0; x < width; ++x)
                    sum[x] = 0.0f;
                for (int k = 0; k < kTaps; ++k)
                {
                    const std::uint16_t* h = slot(centre - kSmoothingRadius + k);
                    const float weight = static_cast<float>(w[k]);
                    for (int x = 0; x < width; ++x)
                        sum[x] += weight * h[x];
                }
                std::uint8_t* out = smooth.ptr<std::uint8_t>(y);
                constexpr float half = 1 << (2 * kWeightBits - 1);
                constexpr float unit = 1.0f / (1 << (2 * kWeightBits));
                for (int x = 0; x < width; ++x)
                    out[x] = static_cast<std::uint8_t>(static_cast<int>((sum[x] + half) * unit));
            }
        });
}
Print Fingerprint(const cv::Mat& grey, const cv::Rect& rect, CBandRunner& loops)
{
    // Each row's lanes on their own, so that the print does not depend on the bands; then the
    // rows in order.
    std::vector<std::uint64_t> rows(2 * static_cast<std::size_t>(rect.height));
    loops.ForEachBand(rect.height, 16,
                      [&](int begin, int end)
                      {
                          for (int y = begin; y < end; ++y)
                              PrintRow(grey.ptr<unsigned char>(rect.y + y) + rect.x, rect.width,
                                       static_cast<std::uint64_t>(y),
                                       &rows[2 * static_cast<std::size_t>(y)]);
                      });
    std::uint64_t a = Mix(static_cast<std::uint64_t>(rect.width) * kLaneA);
    std::uint64_t b = Mix(static_cast<std::uint64_t>(rect.height) * kLaneB);
    for (std::size_t y = 0; y < rows.size(); y += 2)
    {
        a = Mix((a ^ rows[y]) * kLaneA);
        b = Mix((b + rows[y + 1]) * kLaneB);
    }
    return {a, b};
}
} // namespace quality
