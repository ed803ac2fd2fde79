#include "EngineTestSupport.h"

#include "engine/BlendCell.h"
#include "engine/BlendSolver.h"
#include "engine/QualitySolver.h"

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

using enginetest::SaveForInspection;

namespace
{
// The chrominance of a BGR colour as the solvers compute it, before truncation.
cv::Vec2d ChromaOf(const cv::Vec3b& bgr)
{
    double lum = 0.587 * bgr[1] + 0.299 * bgr[2];
    lum = lum + 0.114 * bgr[0];
    return {(bgr[0] - lum) * 0.564, (bgr[2] - lum) * 0.713};
}

std::uint16_t KeyOf(const cv::Vec3b& bgr)
{
    const cv::Vec2d c = ChromaOf(bgr);
    return static_cast<std::uint16_t>(static_cast<int>(c[1] + 128) << 8 |
                                      static_cast<int>(c[0] + 128));
}

TEST(Engine_CandidateRow, HoldsTheNearestScribblesWithTheirPathDistances)
{
    // One row: seeds of two colours at its ends, grey steps of 10 and 30 between. The middle
    // pixel is 10 levels from the left seed and 30 from the right one; a seed holds itself at
    // distance 0 in every slot.
    const unsigned char levels[] = {10, 10, 20, 20, 20, 50, 50, 50, 50};
    const cv::Mat grey(1, 9, CV_8UC1, const_cast<unsigned char*>(levels));
    cv::Mat mask = cv::Mat::zeros(1, 9, CV_8UC3);
    const cv::Vec3b left(40, 60, 200);
    const cv::Vec3b right(200, 90, 30);
    mask.at<cv::Vec3b>(0, 0) = left;
    mask.at<cv::Vec3b>(0, 8) = right;
    CBlendSolver solver;
    ASSERT_EQ(solver.SolveChroma(grey, mask, 1, {0, 0, 0, 0}), SolveOutcome::Solved);
    std::vector<BlendCell> row(9);
    solver.CopyCandidateRow(0, row.data());

    for (int slot = 0; slot < 3; ++slot)
    {
        EXPECT_EQ(row[0].key[slot], KeyOf(left));
        EXPECT_EQ(row[0].dist[slot], 0);
        EXPECT_EQ(row[8].key[slot], KeyOf(right));
        EXPECT_EQ(row[8].dist[slot], 0);
    }
    const BlendCell& middle = row[4];
    EXPECT_EQ(middle.key[0], KeyOf(left));
    EXPECT_EQ(middle.dist[0], 10);
    EXPECT_EQ(middle.key[1], KeyOf(right));
    EXPECT_EQ(middle.dist[1], 30);
    EXPECT_EQ(middle.dist[2], BlendCell::kEmptyDistance);
}

// A grey scene of soft shading with strokes whose grey levels are their colours' own
// luminance, so that every painted colour can be shown exactly where it was painted.
struct PaintedScene
{
    cv::Mat grey;
    cv::Mat mask;
};

PaintedScene Painted(double grain)
{
    PaintedScene s;
    const cv::Size size(160, 112);
    s.grey.create(size, CV_8UC1);
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x)
            s.grey.at<unsigned char>(y, x) = cv::saturate_cast<unsigned char>(
                90 + 60 * std::sin(x / 17.0) * std::cos(y / 23.0) + (x > 80 ? 40 : 0));
    s.mask = cv::Mat::zeros(size, CV_8UC3);
    // A skin tone, a leaf green, a sky blue and a brick red, none at the cube's faces.
    const cv::Vec3b colours[] = {{141, 172, 224}, {60, 140, 80}, {200, 150, 90}, {60, 70, 170}};
    const cv::Point ends[][2] = {{{10, 10}, {70, 30}},
                                 {{100, 20}, {150, 90}},
                                 {{20, 80}, {60, 100}},
                                 {{90, 100}, {140, 60}}};
    for (int i = 0; i < 4; ++i)
        cv::line(s.mask, ends[i][0], ends[i][1], cv::Scalar(colours[i]), 3);
    cv::Mat noise(size, CV_32FC1, cv::Scalar(0));
    if (grain > 0)
    {
        cv::theRNG().state = 11;
        cv::randn(noise, 0.0, grain);
    }
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x)
        {
            const cv::Vec3b m = s.mask.at<cv::Vec3b>(y, x);
            if (m == cv::Vec3b(0, 0, 0))
                continue;
            const double lum = 0.299 * m[2] + 0.587 * m[1] + 0.114 * m[0];
            s.grey.at<unsigned char>(y, x) =
                cv::saturate_cast<unsigned char>(lum + noise.at<float>(y, x));
        }
    return s;
}

struct PaintedCase
{
    const char* name;
    double grain;
    int scale;
    SolveRegion region;
};

void PrintTo(const PaintedCase& c, std::ostream* os)
{
    *os << c.name;
}

class Engine_QualityPaintedColours : public ::testing::TestWithParam<PaintedCase>
{
};

TEST_P(Engine_QualityPaintedColours, StayWherePainted)
{
    // Every painted pixel that the run writes shows its painted chrominance, whatever the
    // filters did around it: the key's truncation and the channels' rounding move it by at most
    // 1.5 levels. In a fast run too, whose solve never saw most of these pixels.
    const PaintedCase& c = GetParam();
    const PaintedScene s = Painted(c.grain);
    cv::Mat result(s.grey.size(), CV_8UC3, cv::Scalar::all(0));
    CQualitySolver solver;
    ASSERT_EQ(solver.Run(result, s.grey, s.mask, c.scale, c.region), SolveOutcome::Solved);
    const cv::Rect written =
        c.region.width > 0
            ? cv::Rect(c.region.x, c.region.y, c.region.width, c.region.height)
            : cv::Rect(0, 0, s.grey.cols / c.scale * c.scale, s.grey.rows / c.scale * c.scale);
    int checked = 0;
    for (int y = written.y; y < written.br().y; ++y)
        for (int x = written.x; x < written.br().x; ++x)
        {
            const cv::Vec3b painted = s.mask.at<cv::Vec3b>(y, x);
            if (painted == cv::Vec3b(0, 0, 0))
                continue;
            ++checked;
            const cv::Vec2d want = ChromaOf(painted);
            const cv::Vec2d got = ChromaOf(result.at<cv::Vec3b>(y, x));
            ASSERT_NEAR(got[0], want[0], 1.5)
                << "Cb at (" << x << ", " << y << "); saved "
                << SaveForInspection(result, enginetest::CurrentTestFileName() + ".png");
            ASSERT_NEAR(got[1], want[1], 1.5) << "Cr at (" << x << ", " << y << ")";
        }
    EXPECT_GT(checked, 100);
}

const PaintedCase kPaintedCases[] = {
    {"FullRun", 0.0, 1, {0, 0, 0, 0}},    {"FullRunWithGrain", 8.0, 1, {0, 0, 0, 0}},
    {"FastRun", 0.0, 4, {0, 0, 0, 0}},    {"FastRunWithGrain", 8.0, 4, {0, 0, 0, 0}},
    {"Region", 0.0, 1, {40, 8, 100, 80}},
};

INSTANTIATE_TEST_SUITE_P(, Engine_QualityPaintedColours, ::testing::ValuesIn(kPaintedCases),
                         [](const ::testing::TestParamInfo<PaintedCase>& info)
                         { return std::string(info.param.name); });

// Two fields of different grey levels, each with a scribble of its own colour at its far end,
// and between them an object of a third level that no scribble paints, over 100 pixels from
// either. The left field's path into the object
// crosses an edge of 30 levels, the right one's an edge of 90.
struct TwoFields
{
    cv::Mat grey;
    cv::Mat mask;
    cv::Vec3b left;
    cv::Vec3b right;
    cv::Rect object;
};

TwoFields MakeTwoFields()
{
    TwoFields f;
    f.grey.create(64, 360, CV_8UC1);
    f.grey.colRange(0, 120).setTo(120);
    f.grey.colRange(120, 240).setTo(150);
    f.grey.colRange(240, 360).setTo(60);
    f.object = cv::Rect(120, 0, 120, 64);
    f.mask = cv::Mat::zeros(f.grey.size(), CV_8UC3);
    f.left = cv::Vec3b(40, 110, 200);
    f.right = cv::Vec3b(190, 110, 40);
    cv::line(f.mask, {10, 8}, {10, 56}, cv::Scalar(f.left), 3);
    cv::line(f.mask, {349, 8}, {349, 56}, cv::Scalar(f.right), 3);
    return f;
}

// Where a colour's chrominance lies on the way from a to b: 0 at a, 1 at b.
double ShareOfTheWay(const cv::Vec3b& colour, const cv::Vec3b& a, const cv::Vec3b& b)
{
    const cv::Vec2d c = ChromaOf(colour);
    const cv::Vec2d ca = ChromaOf(a);
    const cv::Vec2d cb = ChromaOf(b);
    const cv::Vec2d way = cb - ca;
    return (c - ca).dot(way) / way.dot(way);
}

double MeanShare(const cv::Mat& result, const cv::Rect& r, const TwoFields& f)
{
    double sum = 0.0;
    for (int y = r.y; y < r.br().y; ++y)
        for (int x = r.x; x < r.br().x; ++x)
            sum += ShareOfTheWay(result.at<cv::Vec3b>(y, x), f.left, f.right);
    return sum / r.area();
}

TEST(Engine_QualityConfidence, AnUnscribbledObjectBetweenTwoColoursTakesABlend)
{
    // The exact run gives the object the left scribble's colour at full strength (its path is
    // 30 levels against 90); the propagation is unsure of it, far from both scribbles and behind
    // an edge from either, so the quality form blends both colours there instead of committing.
    // Beside each scribble, where the propagation is sure, its colour stays at full strength.
    const TwoFields f = MakeTwoFields();
    cv::Mat exact(f.grey.size(), CV_8UC3, cv::Scalar::all(0));
    cv::Mat quality = exact.clone();
    CBlendSolver exactSolver;
    CQualitySolver qualitySolver;
    ASSERT_EQ(exactSolver.Run(exact, f.grey, f.mask, 1, {0, 0, 0, 0}), SolveOutcome::Solved);
    ASSERT_EQ(qualitySolver.Run(quality, f.grey, f.mask, 1, {0, 0, 0, 0}), SolveOutcome::Solved);
    const std::string saved = SaveForInspection(quality, "two_fields_quality.png");

    const cv::Rect inner(f.object.x + 10, 10, f.object.width - 20, 44);
    EXPECT_LT(MeanShare(exact, inner, f), 0.05) << "the fixture shows the exact run's fault";
    const double share = MeanShare(quality, inner, f);
    EXPECT_GT(share, 0.1) << saved;
    EXPECT_LT(share, 0.8) << saved;

    // Within 3 pixels of each stroke, the painted chroma at 0.95 of its strength or more.
    for (const auto& [column, colour] :
         {std::pair<int, cv::Vec3b>{14, f.left}, std::pair<int, cv::Vec3b>{345, f.right}})
    {
        const cv::Vec2d want = ChromaOf(colour);
        for (int y = 10; y < 54; ++y)
        {
            const cv::Vec2d got = ChromaOf(quality.at<cv::Vec3b>(y, column));
            EXPECT_GE(got.dot(want) / want.dot(want), 0.95)
                << "at (" << column << ", " << y << "); " << saved;
        }
    }
}
} // namespace
