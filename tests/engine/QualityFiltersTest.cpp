#include "EngineTestSupport.h"

#include "engine/BandRunner.h"
#include "engine/QualityFilters.h"
#include "engine/WorkerPool.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using enginetest::SameImage;

namespace
{
// Runners of each thread count on pools kept for the whole test program, as a solver keeps its
// pool from run to run; one thread runs without a pool.
CBandRunner& Loops(int threads)
{
    static std::map<int, std::unique_ptr<CWorkerPool>> pools;
    static std::map<int, CBandRunner> runners;
    const auto found = runners.find(threads);
    if (found != runners.end())
        return found->second;
    CWorkerPool* pool = nullptr;
    if (threads > 1)
        pool = (pools[threads] = std::make_unique<CWorkerPool>(threads)).get();
    return runners.emplace(threads, CBandRunner(pool)).first->second;
}

// Smooth shading with a few hard edges, as a photograph without grain might have.
cv::Mat Shading(cv::Size size)
{
    cv::Mat grey(size, CV_8UC1);
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x)
            grey.at<unsigned char>(y, x) = cv::saturate_cast<unsigned char>(
                128.0 + 60.0 * std::sin(x / 40.0) * std::cos(y / 30.0));
    cv::rectangle(grey, {40, 30}, {120, 90}, 220, cv::FILLED);
    cv::circle(grey, {200, 120}, 35, 30, cv::FILLED);
    return grey;
}

struct GrainCase
{
    const char* name;
    double deviation;
};

void PrintTo(const GrainCase& c, std::ostream* os)
{
    *os << c.name;
}

class Engine_QualityGrain : public ::testing::TestWithParam<GrainCase>
{
};

TEST_P(Engine_QualityGrain, EstimatesTheDeviationOfAddedNoise)
{
    const GrainCase& c = GetParam();
    const cv::Mat clean = Shading({320, 240});
    cv::Mat noise(clean.size(), CV_32FC1);
    cv::theRNG().state = 99;
    cv::randn(noise, 0.0, c.deviation);
    cv::Mat sum;
    clean.convertTo(sum, CV_32FC1);
    sum += noise;
    cv::Mat grey;
    sum.convertTo(grey, CV_8UC1);
    const double serial = quality::EstimateGrain(grey, Loops(1));
    // The shading and the edges must not pass for grain, and rounding to whole grey levels
    // adds its own deviation of about 0.3.
    EXPECT_NEAR(serial, c.deviation, 0.1 * c.deviation + 0.5);
    EXPECT_EQ(quality::EstimateGrain(grey, Loops(8)), serial);
}

INSTANTIATE_TEST_SUITE_P(, Engine_QualityGrain,
                         ::testing::Values(GrainCase{"None", 0.0}, GrainCase{"Light", 3.0},
                                           GrainCase{"Medium", 8.0}, GrainCase{"Heavy", 20.0}),
                         [](const ::testing::TestParamInfo<GrainCase>& paramInfo)
                         { return std::string(paramInfo.param.name); });

// Images whose interior is a few pixels, each a single bright pixel of 10 on black (or nothing)
// whose responses are known: 4 x 10 where it lies, 2 x 10 beside it, 1 x 10 on its diagonals, 0
// further away (a bright pixel on the image's edge counts for the interior pixels beside it). The
// estimate is the median response over 0.6745 x 6; of an even count of responses, the lower of the
// two in the middle.
struct TinyGrainCase
{
    const char* name;
    cv::Size size;
    cv::Point bright; // outside the image: none
    int median;
};

void PrintTo(const TinyGrainCase& c, std::ostream* os)
{
    *os << c.name;
}

class Engine_QualityGrainOfTinyImages : public ::testing::TestWithParam<TinyGrainCase>
{
};

TEST_P(Engine_QualityGrainOfTinyImages, IsTheMedianResponseOfTheirInterior)
{
    const TinyGrainCase& c = GetParam();
    cv::Mat grey(c.size, CV_8UC1, cv::Scalar(0));
    if (cv::Rect({0, 0}, c.size).contains(c.bright))
        grey.at<unsigned char>(c.bright) = 10;
    const double expected = c.median / (0.6745 * 6.0);
    EXPECT_DOUBLE_EQ(quality::EstimateGrain(grey, Loops(1)), expected);
    EXPECT_DOUBLE_EQ(quality::EstimateGrain(grey, Loops(8)), expected);
    // Brighter by a constant, the same: the mask cancels it.
    grey += 100;
    EXPECT_DOUBLE_EQ(quality::EstimateGrain(grey, Loops(1)), expected);
}

const TinyGrainCase kTinyGrainCases[] = {
    // No interior at all.
    {"TwoRows", {50, 2}, {1, 1}, 0},
    {"TwoColumns", {2, 50}, {1, 1}, 0},
    {"OnePixel", {1, 1}, {0, 0}, 0},
    // One interior pixel: its own response.
    {"OneInteriorPixel", {3, 3}, {1, 1}, 40},
    {"OneInteriorPixelBesideTheBrightOne", {3, 3}, {0, 1}, 20},
    // Three: 40, 20 and 0.
    {"OneInteriorRowOfThree", {5, 3}, {1, 1}, 20},
    // Two, 40 and 20: the lower.
    {"ATieOfTwo", {4, 3}, {1, 1}, 20},
    // Four in a square, 40, 20, 20 and 10 (a diagonal): 20.
    {"FourInASquare", {4, 4}, {1, 1}, 20},
    // Four in a row, 0, 0, 20 and 40: the lower of 0 and 20.
    {"ATieOfFourBetweenNothingAndANeighbour", {6, 3}, {4, 1}, 0},
    {"NothingBright", {4, 4}, {9, 9}, 0},
};

INSTANTIATE_TEST_SUITE_P(, Engine_QualityGrainOfTinyImages, ::testing::ValuesIn(kTinyGrainCases),
                         [](const ::testing::TestParamInfo<TinyGrainCase>& paramInfo)
                         { return std::string(paramInfo.param.name); });

TEST(Engine_QualitySmoothing, KeepsAFlatImageFlatToItsEdges)
{
    const cv::Mat flat(37, 23, CV_8UC1, cv::Scalar(201));
    cv::Mat smooth;
    quality::SmoothGrey(flat, {0, 0, 23, 37}, smooth, Loops(1));
    EXPECT_TRUE(SameImage(smooth, flat, "flat_smoothed"));
}

TEST(Engine_QualitySmoothing, AnyRectangleIsThatPartOfTheWholeImageSmoothed)
{
    // A region run smooths only its rectangle; its pixels must come out as in the full run, the
    // pixels around the rectangle taking part, or the propagation would see a seam there.
    const cv::Mat grey = Shading({300, 200});
    cv::Mat whole;
    quality::SmoothGrey(grey, {0, 0, 300, 200}, whole, Loops(1));
    for (const cv::Rect rect : {cv::Rect(50, 40, 120, 90), cv::Rect(0, 0, 7, 5),
                                cv::Rect(293, 195, 7, 5), cv::Rect(10, 0, 1, 200)})
    {
        cv::Mat part;
        quality::SmoothGrey(grey, rect, part, Loops(3));
        EXPECT_TRUE(SameImage(part, whole(rect), "smoothed_part"))
            << rect.x << "," << rect.y << " " << rect.width << "x" << rect.height;
    }
    cv::Mat parallel;
    quality::SmoothGrey(grey, {0, 0, 300, 200}, parallel, Loops(8));
    EXPECT_TRUE(SameImage(parallel, whole, "smoothed_in_parallel"));
}

TEST(Engine_QualitySmoothing, IsTheRoundedGaussianOfTheImage)
{
    // Against OpenCV's own Gaussian in floating point, edges repeated: the whole 1/256ths of
    // the weights may move a pixel by one level, never more.
    const cv::Mat grey = Shading({120, 80});
    cv::Mat smooth;
    quality::SmoothGrey(grey, {0, 0, 120, 80}, smooth, Loops(1));
    cv::Mat reference;
    grey.convertTo(reference, CV_32FC1);
    cv::GaussianBlur(reference, reference,
                     {2 * quality::kSmoothingRadius + 1, 2 * quality::kSmoothingRadius + 1},
                     quality::kSmoothingSigma, quality::kSmoothingSigma, cv::BORDER_REPLICATE);
    cv::Mat ours;
    smooth.convertTo(ours, CV_32FC1);
    cv::Mat diff;
    cv::absdiff(ours, reference, diff);
    double worst = 0.0;
    cv::minMaxLoc(diff, nullptr, &worst);
    EXPECT_LE(worst, 1.0);
}

TEST(Engine_QualityFingerprint, IsTheSameOnEveryThreadCountAndChangesWithAnyPixel)
{
    // 203 columns: rows of whole 8-byte words and a tail of 3 bytes; every changed pixel, in a
    // word or in the tail, in the first or the last row, must change the print.
    const cv::Mat grey = Shading({203, 131});
    const cv::Rect whole(0, 0, grey.cols, grey.rows);
    const quality::Print print = quality::Fingerprint(grey, whole, Loops(1));
    for (int threads : {2, 3, 8})
        EXPECT_EQ(quality::Fingerprint(grey, whole, Loops(threads)), print) << threads;
    EXPECT_EQ(quality::Fingerprint(grey.clone(), whole, Loops(1)), print) << "a copy";

    const cv::Point changed[] = {{0, 0}, {7, 0}, {8, 0}, {200, 0}, {202, 130}, {100, 65}, {0, 130}};
    for (const cv::Point& at : changed)
    {
        cv::Mat edited = grey.clone();
        edited.at<unsigned char>(at) ^= 1;
        EXPECT_NE(quality::Fingerprint(edited, whole, Loops(4)), print) << at;
    }
    // Two rows swapped, and the same pixels read over another rectangle.
    cv::Mat swapped = grey.clone();
    grey.row(3).copyTo(swapped.row(4));
    grey.row(4).copyTo(swapped.row(3));
    EXPECT_NE(quality::Fingerprint(swapped, whole, Loops(1)), print);
    const cv::Mat flat(40, 40, CV_8UC1, cv::Scalar(77));
    EXPECT_NE(quality::Fingerprint(flat, {0, 0, 40, 20}, Loops(1)),
              quality::Fingerprint(flat, {0, 0, 20, 40}, Loops(1)));
    // A pixel outside the rectangle does not count.
    cv::Mat outside = grey.clone();
    outside.at<unsigned char>(130, 202) ^= 1;
    const cv::Rect part(10, 10, 150, 100);
    EXPECT_EQ(quality::Fingerprint(outside, part, Loops(1)),
              quality::Fingerprint(grey, part, Loops(1)));
}
} // namespace
