#include "EngineTestSupport.h"

#include "engine/BlendSolver.h"

#include <opencv2/imgproc.hpp>

#include <cstring>
#include <ostream>
#include <random>
#include <string>

using enginetest::SameImage;
using enginetest::StatusLog;

namespace
{
cv::Mat Noise(cv::Size size, unsigned seed)
{
    cv::Mat grey(size, CV_8UC1);
    cv::theRNG().state = seed;
    cv::randu(grey, 0, 256);
    cv::GaussianBlur(grey, grey, {7, 7}, 2.0);
    return grey;
}

cv::Mat Strokes(cv::Size size)
{
    cv::Mat mask = cv::Mat::zeros(size, CV_8UC3);
    cv::line(mask, {size.width / 8, size.height / 3}, {size.width * 7 / 8, size.height / 4},
             cv::Scalar(230, 40, 20), 5);
    cv::line(mask, {size.width / 5, size.height * 4 / 5}, {size.width * 4 / 5, size.height / 2},
             cv::Scalar(20, 60, 240), 5);
    return mask;
}

struct RegionCase
{
    const char* name;
    cv::Size image;
    int scale;
    SolveRegion region;
    cv::Rect written;   // empty: nothing is written
    const char* status; // expected end of the status line, or nullptr when no report is made
};

void PrintTo(const RegionCase& c, std::ostream* os)
{
    *os << c.name;
}

class Engine_Regions : public ::testing::TestWithParam<RegionCase>
{
};

TEST_P(Engine_Regions, WritesExactlyTheWrittenRegion)
{
    const RegionCase& c = GetParam();
    const cv::Mat grey = Noise(c.image, 11);
    const cv::Mat mask = Strokes(c.image);
    const cv::Scalar fills[] = {cv::Scalar(1, 2, 3), cv::Scalar(250, 251, 252)};
    cv::Mat results[2];
    for (int f = 0; f < 2; ++f)
    {
        results[f] = cv::Mat(c.image, CV_8UC3, fills[f]);
        CBlendSolver solver;
        solver.SetReports({StatusLog::Record, {}});
        StatusLog::Clear();
        ASSERT_EQ(solver.Run(results[f], grey, mask, c.scale, c.region), SolveOutcome::Solved);
        if (c.status)
        {
            ASSERT_EQ(StatusLog::Texts().size(), 1u);
            const std::string& text = StatusLog::Texts()[0];
            const std::string ending = c.status;
            EXPECT_EQ(text.substr(text.size() - std::min(text.size(), ending.size())), ending)
                << text;
        }
        else
        {
            EXPECT_TRUE(StatusLog::Texts().empty());
        }

        // Outside the written region the result keeps its fill.
        cv::Mat expected(c.image, CV_8UC3, fills[f]);
        if (!c.written.empty())
            results[f](c.written).copyTo(expected(c.written));
        EXPECT_TRUE(SameImage(results[f], expected, "outside_written_region"));
    }
    // Inside it every pixel was written: two different fills give the same pixels.
    if (!c.written.empty())
    {
        EXPECT_TRUE(
            SameImage(results[0](c.written), results[1](c.written), "inside_written_region"))
            << "some pixel of the written region kept its fill";
    }
}

const RegionCase kRegionCases[] = {
    {"FastRunLeavesTheOddStrips",
     {641, 481},
     4,
     {0, 0, 0, 0},
     {0, 0, 640, 480},
     "pixels are colored in 640 X 480 image"},
    {"SelectiveRun",
     {240, 130},
     1,
     {100, 50, 64, 32},
     {100, 50, 64, 32},
     "percent in  64 X  32 image"},
    {"FastRegionRoundedDown",
     {640, 480},
     4,
     {3, 5, 600, 400},
     {0, 4, 600, 400},
     "pixels are colored in 600 X 400 image"},
    {"ZeroSizeReachesTheFarEdges",
     {64, 48},
     1,
     {10, 20, 0, 0},
     {10, 20, 54, 28},
     "percent in  54 X  28 image"},
    {"ClippedAtTheNearEdges",
     {64, 48},
     1,
     {-5, -6, 20, 20},
     {0, 0, 15, 14},
     "percent in  15 X  14 image"},
    {"ClippedAtTheFarEdges",
     {64, 48},
     1,
     {50, 40, 30, 30},
     {50, 40, 14, 8},
     "percent in  14 X   8 image"},
    {"FastRunOfAClippedRegion",
     {64, 48},
     4,
     {-3, 30, 40, 40},
     {0, 28, 36, 16},
     "pixels are colored in  36 X  16 image"},
    {"OutsideTheImage", {64, 48}, 1, {64, 0, 10, 10}, {}, nullptr},
    {"StartsAtTheBottomEdge", {64, 48}, 1, {5, 48, 10, 10}, {}, nullptr},
    {"NegativeWidth", {64, 48}, 1, {5, 5, -3, 10}, {}, nullptr},
    {"RegionSmallerThanABlock", {64, 48}, 4, {10, 10, 3, 3}, {}, nullptr},
    {"ScaleTooLarge", {30, 20}, 40, {0, 0, 0, 0}, {0, 0, 30, 20}, "percent in  30 X  20 image"},
    // Too low or too narrow for one block at the scale: a full run of the whole image.
    {"TooLowForTheScale", {100, 3}, 4, {0, 0, 0, 0}, {0, 0, 100, 3}, "percent in 100 X   3 image"},
    {"TooNarrowForTheScale",
     {3, 100},
     4,
     {0, 0, 0, 0},
     {0, 0, 3, 100},
     "percent in   3 X 100 image"},
};

INSTANTIATE_TEST_SUITE_P(, Engine_Regions, ::testing::ValuesIn(kRegionCases),
                         [](const ::testing::TestParamInfo<RegionCase>& info)
                         { return std::string(info.param.name); });

// Every pixel made an s x s block, by index arithmetic alone.
cv::Mat Blocks(const cv::Mat& image, int s)
{
    cv::Mat out(image.rows * s, image.cols * s, image.type());
    const std::size_t pixelBytes = image.elemSize();
    for (int y = 0; y < out.rows; ++y)
        for (int x = 0; x < out.cols; ++x)
            std::memcpy(out.ptr(y, x), image.ptr(y / s, x / s), pixelBytes);
    return out;
}

struct BlockCase
{
    const char* name;
    cv::Size reduced;
    int scale;
};

std::ostream& operator<<(std::ostream& os, const BlockCase& c)
{
    return os << c.name;
}

class Engine_FastRun : public ::testing::TestWithParam<BlockCase>
{
};

TEST_P(Engine_FastRun, IsTheReducedSolveEnlargedToBlocks)
{
    // With grey and mask constant over every s x s block the reduction is exact, so the fast
    // result must be the full solve of the reduced images with each pixel made a block. Scale 49
    // is one where a block's first column would fall to its left neighbour if the enlargement
    // stepped by a rounded 1/s.
    const BlockCase& c = GetParam();
    const cv::Mat smallGrey = Noise(c.reduced, 12);
    const cv::Mat smallMask = Strokes(c.reduced);
    const cv::Mat grey = Blocks(smallGrey, c.scale);
    const cv::Mat mask = Blocks(smallMask, c.scale);

    cv::Mat smallResult(c.reduced, CV_8UC3);
    CBlendSolver full;
    ASSERT_EQ(full.Run(smallResult, smallGrey, smallMask, 1, {0, 0, 0, 0}), SolveOutcome::Solved);
    const cv::Mat expected = Blocks(smallResult, c.scale);

    cv::Mat result(grey.size(), CV_8UC3);
    CBlendSolver fast;
    ASSERT_EQ(fast.Run(result, grey, mask, c.scale, {0, 0, 0, 0}), SolveOutcome::Solved);
    EXPECT_TRUE(SameImage(result, expected, std::string("fast_run_blocks_") + c.name));
}

INSTANTIATE_TEST_SUITE_P(, Engine_FastRun,
                         ::testing::Values(BlockCase{"Scale4", {37, 23}, 4},
                                           BlockCase{"Scale49", {24, 16}, 49}),
                         [](const ::testing::TestParamInfo<BlockCase>& info)
                         { return std::string(info.param.name); });
} // namespace
