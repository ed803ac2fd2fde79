#include "EngineTestSupport.h"

#include "engine/BlendSolver.h"
#include "engine/QualitySolver.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>

using enginetest::SameImage;
using enginetest::StatusLog;

namespace
{
// A ramp from black to white with rings on it, so that every grey level occurs and edges run
// in all directions.
cv::Mat Scene(cv::Size size)
{
    cv::Mat grey(size, CV_8UC1);
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x)
        {
            const double ramp = 255.0 * x / (size.width - 1);
            const double ring =
                40.0 * std::sin(std::hypot(x - size.width / 3, y - size.height / 2) / 6.0);
            grey.at<unsigned char>(y, x) = cv::saturate_cast<unsigned char>(ramp + ring);
        }
    return grey;
}

cv::Mat WithGrain(const cv::Mat& grey, double deviation, unsigned seed)
{
    cv::Mat noise(grey.size(), CV_32FC1);
    cv::theRNG().state = seed;
    cv::randn(noise, 0.0, deviation);
    cv::Mat sum;
    grey.convertTo(sum, CV_32FC1);
    sum += noise;
    cv::Mat out;
    sum.convertTo(out, CV_8UC1);
    return out;
}

// Saturated strokes across dark, middle and bright parts: their chroma cannot be shown at every
// luminance, which is where a composition would be tempted to clip.
cv::Mat SaturatedStrokes(cv::Size size)
{
    cv::Mat mask = cv::Mat::zeros(size, CV_8UC3);
    const int w = size.width;
    const int h = size.height;
    cv::line(mask, {2, h / 5}, {w - 3, h / 5}, cv::Scalar(0, 0, 255), 3);
    cv::line(mask, {2, h / 2}, {w - 3, h / 2 + 10}, cv::Scalar(255, 0, 0), 3);
    cv::line(mask, {2, h * 4 / 5}, {w - 3, h * 4 / 5}, cv::Scalar(0, 255, 255), 3);
    cv::line(mask, {w / 2, 2}, {w / 2, h - 3}, cv::Scalar(0, 255, 0), 3);
    return mask;
}

// |luminance of result - grey| per pixel, the luminance as OpenCV's BGR-to-grey conversion
// measures it.
cv::Mat LuminanceError(const cv::Mat& result, const cv::Mat& grey)
{
    cv::Mat lum;
    cv::cvtColor(result, lum, cv::COLOR_BGR2GRAY);
    cv::Mat error;
    cv::absdiff(lum, grey, error);
    return error;
}

struct LuminanceCase
{
    const char* name;
    double grain;
    int scale;
    SolveRegion region;
};

void PrintTo(const LuminanceCase& c, std::ostream* os)
{
    *os << c.name;
}

class Engine_QualityLuminance : public ::testing::TestWithParam<LuminanceCase>
{
};

TEST_P(Engine_QualityLuminance, IsTheGreyImagesWithinRoundingAndHalfTheGrain)
{
    // Rounding each channel to nearest moves the measured luminance by at most one level. Only
    // a colour that would leave the RGB cube may shift its luminance, by at most half the grain
    // estimated from the image; such a colour ends on a face of the cube (a channel at 0 or 255).
    // The exact run clips such colours instead and moves their luminance by up to tens of levels
    // on this scene.
    const LuminanceCase& c = GetParam();
    const cv::Size size(160, 120);
    const cv::Mat clean = Scene(size);
    const cv::Mat grey = c.grain > 0 ? WithGrain(clean, c.grain, 5) : clean;
    const cv::Mat mask = SaturatedStrokes(size);
    cv::Mat result(size, CV_8UC3, cv::Scalar::all(0));
    CQualitySolver solver;
    ASSERT_EQ(solver.Run(result, grey, mask, c.scale, c.region), SolveOutcome::Solved);
    const double grain = solver.GetGrainEstimate();
    if (c.grain == 0)
        EXPECT_LT(grain, 1.0);
    else
        EXPECT_NEAR(grain, c.grain, 0.2 * c.grain);

    const cv::Mat error = LuminanceError(result, grey);
    int onFace = 0;
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x)
        {
            const cv::Vec3b bgr = result.at<cv::Vec3b>(y, x);
            const bool face = bgr[0] == 0 || bgr[1] == 0 || bgr[2] == 0 || bgr[0] == 255 ||
                              bgr[1] == 255 || bgr[2] == 255;
            onFace += face;
            const int e = error.at<unsigned char>(y, x);
            const double bound = face ? 1.0 + CQualitySolver::kLumShiftPerGrain * grain : 1.0;
            ASSERT_LE(e, bound) << "at (" << x << ", " << y << "), colour " << bgr
                                << ", grain estimate " << grain;
        }
    // The scene does push colours onto the faces, so the bound above was tested there too.
    EXPECT_GT(onFace, 100);
}

const LuminanceCase kLuminanceCases[] = {
    {"FullRunOfACleanImage", 0.0, 1, {0, 0, 0, 0}},
    {"FullRunWithGrain", 12.0, 1, {0, 0, 0, 0}},
    {"FastRunWithGrain", 12.0, 4, {0, 0, 0, 0}},
    {"FastRunOfACleanImage", 0.0, 4, {0, 0, 0, 0}},
};

INSTANTIATE_TEST_SUITE_P(, Engine_QualityLuminance, ::testing::ValuesIn(kLuminanceCases),
                         [](const ::testing::TestParamInfo<LuminanceCase>& info)
                         { return std::string(info.param.name); });

struct BadInput
{
    const char* what;
    std::function<void(cv::Mat& result, cv::Mat& grey, cv::Mat& mask, int& scale)> spoil;
};

void PrintTo(const BadInput& b, std::ostream* os)
{
    *os << b.what;
}

class Engine_QualityRefusal : public ::testing::TestWithParam<BadInput>
{
};

TEST_P(Engine_QualityRefusal, WritesNothingAndReportsNothing)
{
    cv::Mat grey = Scene({40, 30});
    cv::Mat mask = SaturatedStrokes(grey.size());
    cv::Mat result(grey.size(), CV_8UC3, cv::Scalar(1, 2, 3));
    int scale = 1;
    GetParam().spoil(result, grey, mask, scale);
    const cv::Mat before = result.clone();
    CQualitySolver solver;
    solver.SetReports({StatusLog::Record, {}});
    StatusLog::Clear();
    EXPECT_EQ(solver.Run(result, grey, mask, scale, {4, 4, 20, 20}), SolveOutcome::Refused);
    EXPECT_TRUE(StatusLog::Texts().empty());
    EXPECT_TRUE(SameImage(result, before, "refused_input"));
    EXPECT_EQ(solver.GetRefineMemoryBytes(), 0u);
}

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
    {"GreyOfAnotherSize",
     [](cv::Mat&, cv::Mat& g, cv::Mat&, int&) {
         g = Scene({40, 31});
     }},
    {"MaskOfAnotherSize",
     [](cv::Mat&, cv::Mat&, cv::Mat& m, int&) { m = cv::Mat::zeros(30, 41, CV_8UC3); }},
    {"ScaleZero", [](cv::Mat&, cv::Mat&, cv::Mat&, int& s) { s = 0; }},
    {"ScaleNegative", [](cv::Mat&, cv::Mat&, cv::Mat&, int& s) { s = -4; }},
};

INSTANTIATE_TEST_SUITE_P(, Engine_QualityRefusal, ::testing::ValuesIn(kBadInputs),
                         [](const ::testing::TestParamInfo<BadInput>& info)
                         { return std::string(info.param.what); });

struct RegionCase
{
    const char* name;
    cv::Size image;
    int scale;
    SolveRegion region;
};

void PrintTo(const RegionCase& c, std::ostream* os)
{
    *os << c.name;
}

class Engine_QualityRegions : public ::testing::TestWithParam<RegionCase>
{
};

// The pixels that a run changes: the difference of two runs on results of different fills.
cv::Mat ChangedPixels(const cv::Mat& before, const cv::Mat& after)
{
    cv::Mat diff;
    cv::absdiff(before, after, diff);
    cv::Mat grey;
    cv::cvtColor(diff, grey, cv::COLOR_BGR2GRAY);
    return grey != 0;
}

TEST_P(Engine_QualityRegions, WriteWhatTheExactRunWritesWithItsStatusLine)
{
    const RegionCase& c = GetParam();
    const cv::Mat grey = WithGrain(Scene(c.image), 6.0, 3);
    const cv::Mat mask = SaturatedStrokes(c.image);
    // Two fills: a pixel is written exactly when the two results agree on it, whatever its
    // fill; one that keeps its fill differs between them.
    const cv::Scalar fills[] = {cv::Scalar(1, 2, 3), cv::Scalar(250, 251, 252)};
    cv::Mat exact[2];
    cv::Mat quality[2];
    std::vector<std::string> exactStatus;
    std::vector<std::string> qualityStatus;
    for (int f = 0; f < 2; ++f)
    {
        exact[f] = cv::Mat(c.image, CV_8UC3, fills[f]);
        quality[f] = exact[f].clone();
        CBlendSolver exactSolver;
        exactSolver.SetReports({StatusLog::Record, {}});
        StatusLog::Clear();
        ASSERT_EQ(exactSolver.Run(exact[f], grey, mask, c.scale, c.region), SolveOutcome::Solved);
        exactStatus = StatusLog::Texts();
        CQualitySolver qualitySolver;
        qualitySolver.SetReports({StatusLog::Record, {}});
        StatusLog::Clear();
        ASSERT_EQ(qualitySolver.Run(quality[f], grey, mask, c.scale, c.region),
                  SolveOutcome::Solved);
        qualityStatus = StatusLog::Texts();
        EXPECT_EQ(qualityStatus, exactStatus);
    }
    const cv::Mat exactKept = ChangedPixels(exact[0], exact[1]);
    const cv::Mat qualityKept = ChangedPixels(quality[0], quality[1]);
    EXPECT_TRUE(SameImage(qualityKept, exactKept, "pixels_left_alone"));
}

const RegionCase kRegionCases[] = {
    {"FullRun", {64, 48}, 1, {0, 0, 0, 0}},
    {"SelectiveRun", {240, 130}, 1, {100, 50, 64, 32}},
    {"FastRunLeavesTheOddStrips", {161, 121}, 4, {0, 0, 0, 0}},
    {"FastRegionRoundedDown", {160, 120}, 4, {3, 5, 100, 70}},
    {"ZeroSizeReachesTheFarEdges", {64, 48}, 1, {10, 20, 0, 0}},
    {"ClippedAtTheNearEdges", {64, 48}, 1, {-5, -6, 20, 20}},
    {"FastRunOfAClippedRegion", {64, 48}, 4, {-3, 30, 40, 40}},
    {"OnePixel", {64, 48}, 1, {63, 47, 1, 1}},
    {"OutsideTheImage", {64, 48}, 1, {64, 0, 10, 10}},
    {"RegionSmallerThanABlock", {64, 48}, 4, {10, 10, 3, 3}},
    {"ScaleTooLarge", {30, 20}, 40, {0, 0, 0, 0}},
};

INSTANTIATE_TEST_SUITE_P(, Engine_QualityRegions, ::testing::ValuesIn(kRegionCases),
                         [](const ::testing::TestParamInfo<RegionCase>& info)
                         { return std::string(info.param.name); });

class Engine_QualityThreads : public ::testing::TestWithParam<RegionCase>
{
};

TEST_P(Engine_QualityThreads, GiveTheSameResultForAnyCount)
{
    const RegionCase& c = GetParam();
    const cv::Mat grey = WithGrain(Scene(c.image), 8.0, 9);
    const cv::Mat mask = SaturatedStrokes(c.image);
    cv::Mat serial(c.image, CV_8UC3, cv::Scalar::all(0));
    CQualitySolver one;
    one.SetThreadCount(1);
    ASSERT_EQ(one.Run(serial, grey, mask, c.scale, c.region), SolveOutcome::Solved);
    for (int threads : {2, 3, 8, 0})
    {
        cv::Mat parallel(c.image, CV_8UC3, cv::Scalar::all(0));
        CQualitySolver many;
        many.SetThreadCount(threads);
        ASSERT_EQ(many.Run(parallel, grey, mask, c.scale, c.region), SolveOutcome::Solved);
        EXPECT_TRUE(SameImage(parallel, serial, "threads_" + std::to_string(threads)));
        EXPECT_EQ(many.GetGrainEstimate(), one.GetGrainEstimate());
    }
}

INSTANTIATE_TEST_SUITE_P(, Engine_QualityThreads,
                         ::testing::Values(RegionCase{"FullRun", {333, 251}, 1, {0, 0, 0, 0}},
                                           RegionCase{"FastRun", {333, 251}, 4, {0, 0, 0, 0}},
                                           RegionCase{"Region", {333, 251}, 1, {37, 21, 201, 150}}),
                         [](const ::testing::TestParamInfo<RegionCase>& info)
                         { return std::string(info.param.name); });

TEST(Engine_QualitySolver, RegionOverTheWholeImageIsTheFullRun)
{
    const cv::Mat grey = WithGrain(Scene({120, 90}), 8.0, 4);
    const cv::Mat mask = SaturatedStrokes(grey.size());
    cv::Mat full(grey.size(), CV_8UC3, cv::Scalar::all(0));
    cv::Mat region(grey.size(), CV_8UC3, cv::Scalar::all(0));
    CQualitySolver solver;
    ASSERT_EQ(solver.Run(full, grey, mask, 1, {0, 0, 0, 0}), SolveOutcome::Solved);
    ASSERT_EQ(solver.Run(region, grey, mask, 1, {0, 0, 120, 90}), SolveOutcome::Solved);
    EXPECT_TRUE(SameImage(region, full, "whole_image_region"));
}

TEST(Engine_QualitySolver, RegionShowsNoSeamAgainstTheFullRunAroundIt)
{
    // Stripes of distinct grey levels, each scribbled in its own colour all over: any part of a
    // stripe holds its scribbles, so inside a region the full run and the region run should
    // agree, up to the region's edges. A region that smoothed the grey image or filtered the
    // chroma from its own pixels alone (18 levels off here), or faded towards its edges, would
    // show a seam there.
    const cv::Size size(384, 200);
    cv::Mat grey(size, CV_8UC1);
    cv::Mat mask = cv::Mat::zeros(size, CV_8UC3);
    const unsigned char levels[] = {60, 190, 110, 230, 40, 150, 90, 200};
    const cv::Scalar colours[] = {cv::Scalar(40, 80, 200), cv::Scalar(200, 120, 40),
                                  cv::Scalar(60, 180, 90), cv::Scalar(180, 60, 170),
                                  cv::Scalar(90, 200, 220)};
    for (int s = 0; s < 16; ++s)
    {
        const cv::Rect stripe(s * 24, 0, 24, size.height);
        grey(stripe).setTo(levels[s % 8]);
        for (int y = 6; y < size.height; y += 16)
            cv::line(mask, {s * 24 + 2, y}, {s * 24 + 21, y}, colours[s % 5], 2);
    }
    cv::Mat full(size, CV_8UC3, cv::Scalar::all(0));
    CQualitySolver solver;
    ASSERT_EQ(solver.Run(full, grey, mask, 1, {0, 0, 0, 0}), SolveOutcome::Solved);
    cv::Mat region = full.clone();
    // Its edges cut stripes, and it lies far enough from the image's edges for its margin to
    // end inside the image.
    const cv::Rect rect(100, 70, 150, 60);
    CQualitySolver selective;
    ASSERT_EQ(selective.Run(region, grey, mask, 1, {rect.x, rect.y, rect.width, rect.height}),
              SolveOutcome::Solved);
    cv::Mat diff;
    cv::absdiff(region(rect), full(rect), diff);
    double worst = 0.0;
    cv::minMaxLoc(diff.reshape(1), nullptr, &worst);
    EXPECT_LE(worst, 2.0) << "saved " << enginetest::SaveForInspection(region, "seam_region.png");
}

double RgbPsnr(const cv::Mat& a, const cv::Mat& b)
{
    cv::Mat diff;
    cv::absdiff(a, b, diff);
    diff.convertTo(diff, CV_64F);
    const cv::Scalar squares = cv::sum(diff.mul(diff));
    const double mse = (squares[0] + squares[1] + squares[2]) / (3.0 * a.total());
    return 10.0 * std::log10(255.0 * 255.0 / mse);
}

TEST(Engine_QualitySolver, ComesCloserToTheTrueColoursThanTheExactRun)
{
    // A grainy photograph scribbled in its own colours: the quality form must gain clearly over
    // the exact form, full and fast (on the shared quality cases it gains about 1.3 dB).
    const char* samples = std::getenv("MIREL_SAMPLES");
    ASSERT_NE(samples, nullptr) << "MIREL_SAMPLES is not set";
    const std::string path = std::string(samples) + "/photos/coffee.png";
    const cv::Mat truth = cv::imread(path, cv::IMREAD_COLOR);
    ASSERT_FALSE(truth.empty()) << "cannot read " << path;
    cv::Mat clean;
    cv::cvtColor(truth, clean, cv::COLOR_BGR2GRAY);
    const cv::Mat grey = WithGrain(clean, 10.0, 21);
    cv::Mat mask = cv::Mat::zeros(truth.size(), CV_8UC3);
    cv::Mat cover = cv::Mat::zeros(truth.size(), CV_8UC1);
    cv::RNG random(17);
    for (int i = 0; i < 50; ++i)
    {
        const cv::Point a(random.uniform(0, truth.cols), random.uniform(0, truth.rows));
        const cv::Point b = a + cv::Point(random.uniform(-30, 31), random.uniform(-30, 31));
        cv::line(cover, a, b, 255, 5);
    }
    truth.copyTo(mask, cover);
    mask.setTo(cv::Scalar::all(1), cover & (clean == 0));

    for (int scale : {1, 4})
    {
        cv::Mat exact(truth.size(), CV_8UC3, cv::Scalar::all(0));
        cv::Mat quality(truth.size(), CV_8UC3, cv::Scalar::all(0));
        CBlendSolver exactSolver;
        CQualitySolver qualitySolver;
        ASSERT_EQ(exactSolver.Run(exact, grey, mask, scale, {0, 0, 0, 0}), SolveOutcome::Solved);
        ASSERT_EQ(qualitySolver.Run(quality, grey, mask, scale, {0, 0, 0, 0}),
                  SolveOutcome::Solved);
        const double exactScore = RgbPsnr(exact, truth);
        const double qualityScore = RgbPsnr(quality, truth);
        EXPECT_GT(qualityScore, exactScore + 0.5)
            << "scale " << scale << "; saved "
            << enginetest::SaveForInspection(quality,
                                             "quality_scale" + std::to_string(scale) + ".png");
    }
}

TEST(Engine_QualitySolver, KeptSolverFollowsAChangeOfWorkingSize)
{
    // Each run's working size differs from the last, so the blend solver reallocates its planes
    // and cells mid-run; the smoothed image and the filter's planes must stay ours.
    const cv::Mat grey = WithGrain(Scene({150, 110}), 6.0, 8);
    const cv::Mat mask = SaturatedStrokes(grey.size());
    const int scales[] = {1, 4, 1, 2};
    const SolveRegion regions[] = {{0, 0, 0, 0}, {0, 0, 0, 0}, {20, 10, 90, 70}, {0, 0, 0, 0}};
    CQualitySolver kept;
    for (int i = 0; i < 4; ++i)
    {
        cv::Mat reused(grey.size(), CV_8UC3, cv::Scalar::all(0));
        cv::Mat fresh(grey.size(), CV_8UC3, cv::Scalar::all(0));
        ASSERT_EQ(kept.Run(reused, grey, mask, scales[i], regions[i]), SolveOutcome::Solved);
        CQualitySolver once;
        ASSERT_EQ(once.Run(fresh, grey, mask, scales[i], regions[i]), SolveOutcome::Solved);
        EXPECT_TRUE(SameImage(reused, fresh, "kept_solver_run_" + std::to_string(i)));
        EXPECT_EQ(kept.GetRefineMemoryBytes(), once.GetRefineMemoryBytes());
    }
}

TEST(Engine_QualitySolver, HoldsItsPlanesUntilReleased)
{
    const cv::Mat grey = Scene({200, 100});
    const cv::Mat mask = SaturatedStrokes(grey.size());
    cv::Mat result(grey.size(), CV_8UC3);
    CQualitySolver solver;
    EXPECT_EQ(solver.GetRefineMemoryBytes(), 0u);
    ASSERT_EQ(solver.Run(result, grey, mask, 1, {0, 0, 0, 0}), SolveOutcome::Solved);
    // The smoothed grey image (1 byte a pixel), the filter's grid of 8 x 8 cells (44 bytes a
    // cell) and the global step's grid of 4 x 4 cells (92 bytes a cell), cells at the edges cut
    // short.
    const std::size_t pixels = grey.total();
    const std::size_t cells = ((200 + 7) / 8) * ((100 + 7) / 8);
    const std::size_t stepCells = (200 / 4) * (100 / 4);
    EXPECT_EQ(solver.GetRefineMemoryBytes(), pixels + 44 * cells + 92 * stepCells);
    EXPECT_GT(solver.GetWorkingMemoryBytes(), 0u);
    solver.ReleaseBuffers();
    EXPECT_EQ(solver.GetRefineMemoryBytes(), 0u);
    EXPECT_EQ(solver.GetWorkingMemoryBytes(), 0u);
}
} // namespace
