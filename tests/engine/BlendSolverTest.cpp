#include "EngineTestSupport.h"

#include "engine/BlendSolver.h"

#include <opencv2/imgproc.hpp>

#include <ostream>
#include <random>
#include <string>

using enginetest::SameImage;
using enginetest::StatusLog;

namespace
{
const SolveRegion kWhole = {0, 0, 0, 0};

cv::Mat Solve(const cv::Mat& grey, const cv::Mat& mask, int scale = 1, SolveRegion region = kWhole)
{
    cv::Mat result(grey.size(), CV_8UC3, cv::Scalar(3, 141, 59));
    CBlendSolver solver;
    EXPECT_EQ(solver.Run(result, grey, mask, scale, region), SolveOutcome::Solved);
    return result;
}

cv::Mat Noise(int width, int height, unsigned seed)
{
    cv::Mat grey(height, width, CV_8UC1);
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            grey.at<unsigned char>(y, x) = static_cast<unsigned char>(random() % 256);
    cv::GaussianBlur(grey, grey, {5, 5}, 1.2);
    return grey;
}

cv::Mat Black(const cv::Mat& grey)
{
    return cv::Mat::zeros(grey.size(), CV_8UC3);
}

// Seed or not is decided on the truncated luminance 0.587 G + 0.299 R + 0.114 B.
struct LuminanceCase
{
    const char* name;
    cv::Vec3b bgr;
    bool seed;
};

void PrintTo(const LuminanceCase& c, std::ostream* os)
{
    *os << c.name;
}

class Engine_BlendSolverLuminance : public ::testing::TestWithParam<LuminanceCase>
{
};

TEST_P(Engine_BlendSolverLuminance, OnlyColoursOfLuminanceOneOrMoreAreSeeds)
{
    const LuminanceCase& c = GetParam();
    const cv::Mat grey(10, 20, CV_8UC1, cv::Scalar(90));
    cv::Mat mask = Black(grey);
    cv::rectangle(mask, {5, 5}, {6, 6}, cv::Scalar(c.bgr[0], c.bgr[1], c.bgr[2]), cv::FILLED);

    cv::Mat result(grey.size(), CV_8UC3);
    CBlendSolver solver;
    solver.SetReports({StatusLog::Record, {}});
    StatusLog::Clear();
    ASSERT_EQ(solver.Run(result, grey, mask, 1, kWhole), SolveOutcome::Solved);
    ASSERT_EQ(StatusLog::Texts().size(), 1u);
    EXPECT_EQ(StatusLog::Texts()[0],
              c.seed ? "   4 pixels are colored 2.00 percent in  20 X  10 image"
                     : "   0 pixels are colored 0.00 percent in  20 X  10 image");
    cv::Mat grey3;
    cv::cvtColor(grey, grey3, cv::COLOR_GRAY2BGR);
    if (c.seed)
        EXPECT_GT(cv::norm(result, grey3, cv::NORM_INF), 0.0);
    else
        EXPECT_TRUE(SameImage(result, grey3, "unscribbled_stays_grey"));
}

const LuminanceCase kLuminanceCases[] = {
    {"Blue8Gives0912", {8, 0, 0}, false}, {"Grey1GivesJustBelowOne", {1, 1, 1}, false},
    {"Red3Gives0897", {0, 0, 3}, false},  {"Blue9Gives1026", {9, 0, 0}, true},
    {"Red4Gives1196", {0, 0, 4}, true},   {"Green2Gives1174", {0, 2, 0}, true},
};

INSTANTIATE_TEST_SUITE_P(, Engine_BlendSolverLuminance, ::testing::ValuesIn(kLuminanceCases),
                         [](const ::testing::TestParamInfo<LuminanceCase>& info)
                         { return std::string(info.param.name); });

struct StatusCase
{
    const char* name;
    cv::Size image;
    int scale;
    // Filled rectangles of scribble, each given as x, y, width, height.
    std::vector<cv::Rect> scribbles;
    const char* text;
};

void PrintTo(const StatusCase& c, std::ostream* os)
{
    *os << c.name;
}

class Engine_BlendSolverStatus : public ::testing::TestWithParam<StatusCase>
{
};

std::vector<cv::Rect> FastRunBlocks()
{
    // 250 aligned 4 x 4 blocks: each survives the reduction as exactly one seed.
    std::vector<cv::Rect> blocks;
    for (int j = 0; j < 10; ++j)
        for (int i = 0; i < 25; ++i)
            blocks.emplace_back(40 + 8 * i, 60 + 8 * j, 4, 4);
    return blocks;
}

TEST_P(Engine_BlendSolverStatus, ReportsOneStatusLineAfterSeeding)
{
    const StatusCase& c = GetParam();
    const cv::Mat grey = Noise(c.image.width, c.image.height, 5);
    cv::Mat mask = Black(grey);
    for (const cv::Rect& r : c.scribbles)
        mask(r).setTo(cv::Scalar(40, 90, 230));
    cv::Mat result(grey.size(), CV_8UC3);
    CBlendSolver solver;
    solver.SetReports({StatusLog::Record, {}});
    StatusLog::Clear();
    ASSERT_EQ(solver.Run(result, grey, mask, c.scale, kWhole), SolveOutcome::Solved);
    ASSERT_EQ(StatusLog::Texts().size(), 1u);
    EXPECT_EQ(StatusLog::Texts()[0], c.text);
}

const StatusCase kStatusCases[] = {
    {"FullRun",
     {640, 480},
     1,
     {{100, 100, 40, 30}},
     "1200 pixels are colored 0.39 percent in 640 X 480 image"},
    {"FastRun",
     {640, 480},
     4,
     FastRunBlocks(),
     "Fast process 1.30 percent of pixels are colored in 640 X 480 image"},
    {"FastRunSizesRoundedDown",
     {643, 482},
     4,
     FastRunBlocks(),
     "Fast process 1.30 percent of pixels are colored in 640 X 480 image"},
    {"NarrowFields",
     {20, 10},
     1,
     {{0, 0, 7, 1}},
     "   7 pixels are colored 3.50 percent in  20 X  10 image"},
    {"AllSeeds",
     {8, 5},
     1,
     {{0, 0, 8, 5}},
     "  40 pixels are colored 100.00 percent in   8 X   5 image"},
};

INSTANTIATE_TEST_SUITE_P(, Engine_BlendSolverStatus, ::testing::ValuesIn(kStatusCases),
                         [](const ::testing::TestParamInfo<StatusCase>& info)
                         { return std::string(info.param.name); });

TEST(Engine_BlendSolver, WithoutCallbackTheResultIsTheSame)
{
    const cv::Mat grey = Noise(70, 50, 1);
    cv::Mat mask = Black(grey);
    cv::line(mask, {5, 5}, {60, 40}, cv::Scalar(200, 40, 10), 2);
    cv::line(mask, {5, 45}, {60, 8}, cv::Scalar(10, 200, 240), 2);
    cv::Mat reported(grey.size(), CV_8UC3);
    CBlendSolver withCallback;
    withCallback.SetReports({StatusLog::Record, {}});
    ASSERT_EQ(withCallback.Run(reported, grey, mask, 1, kWhole), SolveOutcome::Solved);
    EXPECT_TRUE(SameImage(Solve(grey, mask), reported, "without_callback"));
}

TEST(Engine_BlendSolver, FlatGreyWithOneColourTakesItsChrominanceEverywhere)
{
    // Distance 0 everywhere: every pixel holds the one candidate, so it gets exactly the seed's
    // chrominance on the same luminance as the seed.
    const cv::Mat grey(30, 40, CV_8UC1, cv::Scalar(120));
    cv::Mat mask = Black(grey);
    mask.at<cv::Vec3b>(12, 17) = cv::Vec3b(30, 70, 220);
    const cv::Mat result = Solve(grey, mask);
    const cv::Mat expected(grey.size(), CV_8UC3, cv::Scalar(result.at<cv::Vec3b>(12, 17)));
    EXPECT_TRUE(SameImage(result, expected, "flat_one_colour"));
    EXPECT_NE(result.at<cv::Vec3b>(0, 0), cv::Vec3b(120, 120, 120));
}

TEST(Engine_BlendSolver, SeedsOfOneChrominanceMakeOneCandidate)
{
    // On flat grey every pixel holds each distinct key once at distance 0. A second seed of the
    // first colour must not weigh that colour twice.
    const cv::Mat grey(20, 30, CV_8UC1, cv::Scalar(100));
    cv::Mat oneEach = Black(grey);
    oneEach.at<cv::Vec3b>(3, 3) = cv::Vec3b(200, 30, 30);
    oneEach.at<cv::Vec3b>(15, 25) = cv::Vec3b(20, 40, 230);
    cv::Mat doubled = oneEach.clone();
    doubled.at<cv::Vec3b>(10, 12) = cv::Vec3b(200, 30, 30);

    cv::Mat withOne = Solve(grey, oneEach);
    const cv::Mat withTwo = Solve(grey, doubled);
    withOne.at<cv::Vec3b>(10, 12) = withTwo.at<cv::Vec3b>(10, 12); // that pixel is a seed in one
    EXPECT_TRUE(SameImage(withTwo, withOne, "same_key_twice"));
}

TEST(Engine_BlendSolver, BlendsOnlyTheThreeNearestChrominances)
{
    // P at (10, 10) on grey 100 has seeds A, B, C of one Cb and three Cr on grey 101 beside it
    // (distance 1) and D of a very different Cb on grey 102 below it (distance 2). Were D blended
    // with weight 1/16 against three weights of 1, P's Cb would drop by two.
    cv::Mat grey(21, 21, CV_8UC1, cv::Scalar(100));
    cv::Mat mask = Black(grey);
    const cv::Point a(9, 10), b(10, 9), c(11, 10), d(10, 11);
    grey.at<unsigned char>(a) = grey.at<unsigned char>(b) = grey.at<unsigned char>(c) = 101;
    grey.at<unsigned char>(d) = 102;
    mask.at<cv::Vec3b>(a) = cv::Vec3b(170, 255, 0); // Cb 128, Cr 7
    mask.at<cv::Vec3b>(b) = cv::Vec3b(15, 20, 0);   // Cb 128, Cr 118
    mask.at<cv::Vec3b>(c) = cv::Vec3b(85, 0, 250);  // Cb 128, Cr 246
    cv::Mat withoutD = mask.clone();
    mask.at<cv::Vec3b>(d) = cv::Vec3b(0, 255, 139); // Cb 20, Cr 90

    const cv::Vec3b withFour = Solve(grey, mask).at<cv::Vec3b>(10, 10);
    const cv::Vec3b withThree = Solve(grey, withoutD).at<cv::Vec3b>(10, 10);
    EXPECT_EQ(withFour, withThree);
    // Cb 128 on luminance 100 gives blue 100 exactly.
    EXPECT_EQ(withFour[0], 100);
}

TEST(Engine_BlendSolver, CandidatesStopShortOfTheLongestDistance)
{
    // One row alternating 0 and 255: the seed at x = 0 reaches x at distance 255 x, so x = 256
    // (65280) is the last pixel reached; from x = 257 (65535) on the row stays grey.
    cv::Mat grey(1, 300, CV_8UC1);
    for (int x = 0; x < grey.cols; ++x)
        grey.at<unsigned char>(0, x) = x % 2 ? 255 : 0;
    cv::Mat mask = Black(grey);
    mask.at<cv::Vec3b>(0, 0) = cv::Vec3b(0, 0, 255);
    const cv::Mat result = Solve(grey, mask);
    const cv::Vec3b reachedDark = result.at<cv::Vec3b>(0, 2);
    EXPECT_NE(reachedDark, cv::Vec3b(0, 0, 0));
    EXPECT_EQ(result.at<cv::Vec3b>(0, 256), reachedDark);
    for (int x = 257; x < grey.cols; ++x)
    {
        const unsigned char g = grey.at<unsigned char>(0, x);
        ASSERT_EQ(result.at<cv::Vec3b>(0, x), cv::Vec3b(g, g, g)) << "x = " << x;
    }
}

TEST(Engine_BlendSolver, ComposeClampsToTheByteRange)
{
    // Fully scribbled: (255, 81, 255) has Cb 185 and Cr 200, on luminance 250 R = 351.016 and
    // B = 351.061 both clamp to 255, G = 178.984; (0, 255, 139) has Cb 20 and Cr 90, on
    // luminance 10 B = -181.484 and R = -43.314 clamp to 0, G = 74.284.
    cv::Mat grey(1, 2, CV_8UC1);
    grey.at<unsigned char>(0, 0) = 250;
    grey.at<unsigned char>(0, 1) = 10;
    cv::Mat mask(1, 2, CV_8UC3);
    mask.at<cv::Vec3b>(0, 0) = cv::Vec3b(255, 81, 255);
    mask.at<cv::Vec3b>(0, 1) = cv::Vec3b(0, 255, 139);
    const cv::Mat result = Solve(grey, mask);
    EXPECT_EQ(result.at<cv::Vec3b>(0, 0), cv::Vec3b(255, 178, 255));
    EXPECT_EQ(result.at<cv::Vec3b>(0, 1), cv::Vec3b(0, 74, 0));
}

TEST(Engine_BlendSolver, FullyScribbledRegionKeepsEachScribbleChrominance)
{
    // No pixel is blended, so a pixel's result depends on its own scribble only.
    const cv::Mat grey = Noise(40, 30, 2);
    const cv::Mat left(grey.size(), CV_8UC3, cv::Scalar(200, 60, 20));
    const cv::Mat right(grey.size(), CV_8UC3, cv::Scalar(30, 140, 250));
    cv::Mat halves = left.clone();
    right.colRange(20, 40).copyTo(halves.colRange(20, 40));
    const cv::Mat split = Solve(grey, halves);
    EXPECT_TRUE(SameImage(split.colRange(0, 20), Solve(grey, left).colRange(0, 20), "left_half"));
    EXPECT_TRUE(
        SameImage(split.colRange(20, 40), Solve(grey, right).colRange(20, 40), "right_half"));
}

TEST(Engine_BlendSolver, EveryRunStartsFromNewCells)
{
    // Erased or undone scribbles must stop colouring the image: a kept solver gives the same
    // answer as a new one after every change of the mask.
    const cv::Mat grey = Noise(90, 60, 3);
    cv::Mat both = Black(grey);
    cv::line(both, {5, 10}, {40, 12}, cv::Scalar(220, 20, 20), 2);
    cv::line(both, {50, 50}, {85, 20}, cv::Scalar(20, 30, 240), 2);
    cv::Mat firstOnly = Black(grey);
    cv::line(firstOnly, {5, 10}, {40, 12}, cv::Scalar(220, 20, 20), 2);
    cv::Mat added = firstOnly.clone();
    cv::circle(added, {60, 30}, 3, cv::Scalar(30, 200, 60), cv::FILLED);

    for (int scale : {1, 4})
    {
        CBlendSolver kept;
        for (const cv::Mat* mask : {&both, &firstOnly, &both, &added, &firstOnly})
        {
            cv::Mat result(grey.size(), CV_8UC3, cv::Scalar(3, 141, 59));
            ASSERT_EQ(kept.Run(result, grey, *mask, scale, kWhole), SolveOutcome::Solved);
            ASSERT_TRUE(SameImage(result, Solve(grey, *mask, scale), "kept_solver_run"));
        }
    }
}

// A derived form with buffers of its own, which only its owner's call may give back: a solve
// that reallocates its planes and cells must not call the virtual release.
class CCountingSolver : public CBlendSolver
{
public:
    void ReleaseBuffers() override
    {
        ++releases;
        CBlendSolver::ReleaseBuffers();
    }
    int releases = 0;
};

TEST(Engine_BlendSolver, KeptSolverFollowsAChangeOfWorkingSize)
{
    // Another image size, another region, another scale: each run reallocates as needed and
    // answers as a new solver would, and leaves a derived solver's buffers alone.
    const cv::Mat small = Noise(60, 40, 4);
    const cv::Mat large = Noise(97, 71, 5);
    cv::Mat smallMask = Black(small);
    cv::line(smallMask, {3, 3}, {50, 30}, cv::Scalar(10, 220, 90), 3);
    cv::Mat largeMask = Black(large);
    cv::line(largeMask, {3, 60}, {90, 8}, cv::Scalar(240, 60, 10), 3);
    cv::line(largeMask, {10, 10}, {30, 60}, cv::Scalar(20, 20, 250), 3);

    struct Step
    {
        const cv::Mat* grey;
        const cv::Mat* mask;
        int scale;
        SolveRegion region;
    };
    const Step steps[] = {
        {&small, &smallMask, 1, kWhole},         {&large, &largeMask, 1, kWhole},
        {&large, &largeMask, 1, {8, 8, 40, 32}}, {&large, &largeMask, 4, kWhole},
        {&small, &smallMask, 4, kWhole},         {&small, &smallMask, 1, kWhole},
    };
    CCountingSolver kept;
    for (const Step& s : steps)
    {
        cv::Mat result(s.grey->size(), CV_8UC3, cv::Scalar(3, 141, 59));
        ASSERT_EQ(kept.Run(result, *s.grey, *s.mask, s.scale, s.region), SolveOutcome::Solved);
        ASSERT_TRUE(SameImage(result, Solve(*s.grey, *s.mask, s.scale, s.region), "resized_run"))
            << s.grey->cols << "x" << s.grey->rows << " scale " << s.scale;
        ASSERT_EQ(kept.SolveChroma(*s.grey, *s.mask, s.scale, s.region), SolveOutcome::Solved);
    }
    EXPECT_EQ(kept.releases, 0);
}
} // namespace
