#include "EngineTestSupport.h"

#include "engine/BlendSolver.h"
#include "engine/ChromaSolver.h"

#include <opencv2/imgproc.hpp>

#include <cstdlib>
#include <functional>
#include <memory>

using enginetest::SameImage;
using enginetest::StatusLog;

namespace
{
cv::Mat GreyRamp(int width, int height)
{
    cv::Mat grey(height, width, CV_8UC1);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            grey.at<unsigned char>(y, x) = static_cast<unsigned char>((x * 7 + y * 3) % 256);
    return grey;
}

TEST(Engine_ChromaSolver, BlackMaskGivesTheGreyImageInThreeEqualChannels)
{
    const cv::Mat grey = GreyRamp(40, 30);
    const cv::Mat mask = cv::Mat::zeros(grey.size(), CV_8UC3);
    cv::Mat result(grey.size(), CV_8UC3, cv::Scalar(9, 99, 199));
    CChromaSolver solver;
    ASSERT_EQ(solver.Run(result, grey, mask, 1, {0, 0, 0, 0}), SolveOutcome::Solved);
    cv::Mat expected;
    cv::merge(std::vector<cv::Mat>{grey, grey, grey}, expected);
    EXPECT_TRUE(SameImage(result, expected, "direct_black_mask"));
}

TEST(Engine_ChromaSolver, ScribbledPixelKeepsGreyLuminanceAndTakesScribbleChrominance)
{
    // Dark and light colours of moderate chrominance: on luminance 128 they stay in gamut, so the
    // chrominance survives the trip back to BGR.
    const cv::Vec3b colours[] = {{40, 60, 90}, {200, 180, 150}, {60, 90, 60}, {120, 100, 140}};
    cv::Mat grey(1, 4, CV_8UC1, cv::Scalar(128));
    cv::Mat mask(1, 4, CV_8UC3);
    for (int i = 0; i < 4; ++i)
        mask.at<cv::Vec3b>(0, i) = colours[i];
    cv::Mat result(grey.size(), CV_8UC3);
    CChromaSolver solver;
    ASSERT_EQ(solver.Run(result, grey, mask, 1, {0, 0, 0, 0}), SolveOutcome::Solved);

    cv::Mat resultYcc;
    cv::Mat maskYcc;
    cv::cvtColor(result, resultYcc, cv::COLOR_BGR2YCrCb);
    cv::cvtColor(mask, maskYcc, cv::COLOR_BGR2YCrCb);
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        const cv::Vec3b got = resultYcc.at<cv::Vec3b>(0, i);
        const cv::Vec3b want = maskYcc.at<cv::Vec3b>(0, i);
        EXPECT_NE(result.at<cv::Vec3b>(0, i), colours[i]);
        // The round trip through 8-bit BGR costs a unit or two, never more.
        EXPECT_LE(std::abs(got[0] - 128), 2);
        EXPECT_LE(std::abs(got[1] - want[1]), 2);
        EXPECT_LE(std::abs(got[2] - want[2]), 2);
    }
}

TEST(Engine_ChromaSolver, DirectTransferIgnoresScaleAndRegion)
{
    const cv::Mat grey = GreyRamp(33, 21);
    cv::Mat mask = cv::Mat::zeros(grey.size(), CV_8UC3);
    cv::line(mask, {2, 3}, {30, 18}, cv::Scalar(20, 180, 240), 3);
    cv::Mat reference(grey.size(), CV_8UC3);
    CChromaSolver solver;
    ASSERT_EQ(solver.Run(reference, grey, mask, 1, {0, 0, 0, 0}), SolveOutcome::Solved);
    const SolveRegion regions[] = {{5, 5, 8, 8}, {0, 0, 33, 21}, {30, 20, 0, 0}};
    const int scales[] = {1, 4, 40};
    for (const SolveRegion& region : regions)
    {
        for (int scale : scales)
        {
            cv::Mat result(grey.size(), CV_8UC3, cv::Scalar::all(7));
            ASSERT_EQ(solver.Run(result, grey, mask, scale, region), SolveOutcome::Solved);
            EXPECT_TRUE(SameImage(result, reference, "direct_scale_region"));
        }
    }
}

// A solver and its entry point, so that one table of bad inputs serves every solver.
struct SolverKind
{
    const char* name;
    std::function<std::unique_ptr<CChromaSolver>()> make;
};

struct BadInput
{
    const char* what;
    std::function<void(cv::Mat& result, cv::Mat& grey, cv::Mat& mask, int& scale)> spoil;
};

void PrintTo(const SolverKind& k, std::ostream* os)
{
    *os << k.name;
}

void PrintTo(const BadInput& b, std::ostream* os)
{
    *os << b.what;
}

class Engine_ChromaSolverInputs : public ::testing::TestWithParam<std::tuple<SolverKind, BadInput>>
{
};

TEST_P(Engine_ChromaSolverInputs, RefusesUnusableInputsWithoutWritingOrReporting)
{
    const SolverKind& kind = std::get<0>(GetParam());
    const BadInput& bad = std::get<1>(GetParam());
    cv::Mat grey = GreyRamp(24, 16);
    cv::Mat mask = cv::Mat::zeros(grey.size(), CV_8UC3);
    cv::rectangle(mask, {3, 3}, {8, 8}, cv::Scalar(0, 0, 255), cv::FILLED);
    cv::Mat result(grey.size(), CV_8UC3, cv::Scalar(1, 2, 3));
    int scale = 1;
    bad.spoil(result, grey, mask, scale);
    const cv::Mat before = result.clone();

    std::unique_ptr<CChromaSolver> solver = kind.make();
    solver->SetReports({StatusLog::Record, {}});
    StatusLog::Clear();
    EXPECT_EQ(solver->Run(result, grey, mask, scale, {0, 0, 0, 0}), SolveOutcome::Refused);
    EXPECT_TRUE(StatusLog::Texts().empty());
    EXPECT_TRUE(SameImage(result, before, "refused_input"));
}

const SolverKind kSolverKinds[] = {
    {"Direct", [] { return std::make_unique<CChromaSolver>(); }},
    {"Blend", [] { return std::make_unique<CBlendSolver>(); }},
};

const BadInput kBadInputs[] = {
    {"EmptyResult", [](cv::Mat& r, cv::Mat&, cv::Mat&, int&) { r.release(); }},
    {"EmptyGrey", [](cv::Mat&, cv::Mat& g, cv::Mat&, int&) { g.release(); }},
    {"EmptyMask", [](cv::Mat&, cv::Mat&, cv::Mat& m, int&) { m.release(); }},
    {"GreyWithThreeChannels",
     [](cv::Mat&, cv::Mat& g, cv::Mat&, int&) { cv::cvtColor(g.clone(), g, cv::COLOR_GRAY2BGR); }},
    {"MaskWithOneChannel",
     [](cv::Mat&, cv::Mat&, cv::Mat& m, int&) { cv::cvtColor(m.clone(), m, cv::COLOR_BGR2GRAY); }},
    {"ResultWithOneChannel",
     [](cv::Mat& r, cv::Mat&, cv::Mat&, int&) { r = cv::Mat(r.size(), CV_8UC1, cv::Scalar(5)); }},
    {"SixteenBitGrey", [](cv::Mat&, cv::Mat& g, cv::Mat&, int&) { g.convertTo(g, CV_16U); }},
    {"FourChannelMask",
     [](cv::Mat&, cv::Mat&, cv::Mat& m, int&) { cv::cvtColor(m.clone(), m, cv::COLOR_BGR2BGRA); }},
    {"GreyOfAnotherSize", [](cv::Mat&, cv::Mat& g, cv::Mat&, int&) { g = GreyRamp(24, 17); }},
    {"MaskOfAnotherSize",
     [](cv::Mat&, cv::Mat&, cv::Mat& m, int&) { m = cv::Mat::zeros(16, 23, CV_8UC3); }},
    {"ScaleZero", [](cv::Mat&, cv::Mat&, cv::Mat&, int& s) { s = 0; }},
    {"ScaleNegative", [](cv::Mat&, cv::Mat&, cv::Mat&, int& s) { s = -4; }},
};

INSTANTIATE_TEST_SUITE_P(
    , Engine_ChromaSolverInputs,
    ::testing::Combine(::testing::ValuesIn(kSolverKinds), ::testing::ValuesIn(kBadInputs)),
    [](const ::testing::TestParamInfo<Engine_ChromaSolverInputs::ParamType>& info)
    { return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).what; });

TEST(Engine_ChromaSolver, BuffersLiveFromTheFirstRunUntilReleased)
{
    const cv::Mat grey = GreyRamp(32, 24);
    cv::Mat mask = cv::Mat::zeros(grey.size(), CV_8UC3);
    cv::circle(mask, {10, 10}, 3, cv::Scalar(30, 60, 200), cv::FILLED);
    cv::Mat result(grey.size(), CV_8UC3);

    CBlendSolver solver;
    solver.ReleaseBuffers(); // nothing held yet
    EXPECT_EQ(solver.GetWorkingMemoryBytes(), 0u);
    ASSERT_EQ(solver.Run(result, grey, mask, 1, {0, 0, 0, 0}), SolveOutcome::Solved);
    EXPECT_GE(solver.GetWorkingMemoryBytes(), 32u * 24u);
    solver.ReleaseBuffers();
    solver.ReleaseBuffers();
    EXPECT_EQ(solver.GetWorkingMemoryBytes(), 0u);

    // After a release the next run allocates afresh and gives the same answer.
    cv::Mat again(grey.size(), CV_8UC3);
    ASSERT_EQ(solver.Run(again, grey, mask, 1, {0, 0, 0, 0}), SolveOutcome::Solved);
    EXPECT_TRUE(SameImage(again, result, "run_after_release"));

    // Deleting through the base, with and without a release first (the sanitizer build checks
    // that nothing is left behind).
    for (bool releaseFirst : {false, true})
    {
        std::unique_ptr<CChromaSolver> owned = std::make_unique<CBlendSolver>();
        ASSERT_EQ(owned->Run(result, grey, mask, 4, {0, 0, 0, 0}), SolveOutcome::Solved);
        if (releaseFirst)
            owned->ReleaseBuffers();
        owned.reset();
    }
    CChromaSolver direct;
    direct.ReleaseBuffers();
    direct.ReleaseBuffers();
}
} // namespace
