#include "operations/StrokeOp.h"

#include <gtest/gtest.h>

#include <climits>

#include <ostream>

#include <opencv2/imgproc.hpp>

#include "TestImages.h"

namespace
{

const cv::Size kSize(40, 30);

struct SegmentCase
{
    const char* name;
    cv::Point from;
    cv::Point to;
    int thickness;
};

std::ostream& operator<<(std::ostream& os, const SegmentCase& c)
{
    return os << c.name;
}

class Operations_StrokeOpFootprint
    : public ::testing::TestWithParam<std::tuple<SegmentCase, ScratchState>>
{
};

// The records are exactly the pixels cv::line sets, in scan order, with their old values, and
// the target changes exactly there; leftovers in the scratch mask change nothing.
TEST_P(Operations_StrokeOpFootprint, RecordsExactlyThePixelsTheSegmentCovers)
{
    const SegmentCase& c = std::get<0>(GetParam());
    const cv::Mat before = NoisyMask(kSize);
    cv::Mat target = before.clone();
    cv::Mat work = ScratchMask(std::get<1>(GetParam()), kSize);
    cv::Mat aux;

    CStrokeOp op(&work, &aux);
    StrokeParams params{c.from, c.to, 0x00336699, c.thickness, 1, {}};
    ASSERT_EQ(1, op.Apply(target, &params, nullptr));

    cv::Mat drawn = cv::Mat::zeros(kSize, CV_8UC1);
    cv::line(drawn, c.from, c.to, cv::Scalar(255), c.thickness, cv::LINE_8, 0);
    EXPECT_EQ(ReferenceRecords(drawn, before), op.GetBackups());

    cv::Mat expected = before.clone();
    cv::line(expected, c.from, c.to, cv::Scalar(0x33, 0x66, 0x99), c.thickness, cv::LINE_8, 0);
    EXPECT_TRUE(SameImage(expected, target));
    EXPECT_EQ(1, op.GetResult());

    // Undo, twice: each restore writes the same values, and the image is as before the stroke.
    op.Undo(target);
    op.Undo(target);
    EXPECT_TRUE(SameImage(before, target));
}

const SegmentCase kSegments[] = {
    {"SinglePixel", {5, 5}, {5, 5}, 1},
    {"Diagonal", {3, 2}, {30, 17}, 1},
    {"Thick", {10, 10}, {25, 14}, 7},
    {"EvenThickness", {10, 20}, {30, 8}, 4},
    {"AcrossLeftTopCorner", {-6, -3}, {8, 9}, 5},
    {"AcrossRightBottomCorner", {35, 24}, {47, 36}, 3},
    {"OnLastRowAndColumn", {39, 0}, {39, 29}, 2},
    {"LongerThanImage", {-100, 15}, {200, 16}, 3},
    {"WhollyOutside", {-20, -20}, {-5, -30}, 3},
    {"DotWiderThanImage", {20, 15}, {20, 15}, 80},
};

INSTANTIATE_TEST_SUITE_P(Segments, Operations_StrokeOpFootprint,
                         ::testing::Combine(::testing::ValuesIn(kSegments),
                                            ::testing::Values(ScratchState::Empty,
                                                              ScratchState::Dirty)),
                         [](const auto& info)
                         {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == ScratchState::Empty ? "_FreshMask"
                                                                                    : "_DirtyMask");
                         });

// Many segments in a row through one shared scratch mask, as the view's edits use it: every
// footprint stays exact, whatever the previous ones left in the mask.
TEST(Operations_StrokeOp, RandomSegmentsThroughOneScratchMaskStayExact)
{
    const cv::Size size(50, 40);
    cv::RNG rng(2024);
    cv::Mat target = NoisyMask(size, 3);
    cv::Mat work, aux;
    for (int n = 0; n < 300; ++n)
    {
        const cv::Point from(rng.uniform(-30, 80), rng.uniform(-30, 70));
        const cv::Point to(rng.uniform(-30, 80), rng.uniform(-30, 70));
        const int thickness = rng.uniform(1, 24);
        const cv::Mat before = target.clone();
        CStrokeOp op(&work, &aux);
        StrokeParams params{from, to, rng.next() & 0xFFFFFFu, thickness, 1, {}};
        ASSERT_EQ(1, op.Apply(target, &params, nullptr));

        cv::Mat drawn = cv::Mat::zeros(size, CV_8UC1);
        cv::line(drawn, from, to, cv::Scalar(255), thickness, cv::LINE_8, 0);
        ASSERT_EQ(ReferenceRecords(drawn, before), op.GetBackups())
            << "segment " << from << "-" << to << " thickness " << thickness;
    }
}

struct MappingCase
{
    int ratio;
    ZoomViewport viewport;
    cv::Point display;
    cv::Point image;
};

std::ostream& operator<<(std::ostream& os, const MappingCase& c)
{
    return os << "ratio " << c.ratio << " display " << c.display;
}

class Operations_StrokeOpMapping : public ::testing::TestWithParam<MappingCase>
{
};

TEST_P(Operations_StrokeOpMapping, MapsDisplayPointsWithTheStoredZoom)
{
    const MappingCase& c = GetParam();
    EXPECT_EQ(c.image, MapDisplayToImage(c.display.x, c.display.y, c.ratio, c.viewport));

    cv::Mat target = cv::Mat::zeros(300, 300, CV_8UC3);
    cv::Mat work, aux;
    CStrokeOp op(&work, &aux);
    StrokeParams params{c.display, c.display, 0xFFFFFF, 1, c.ratio, c.viewport};
    ASSERT_EQ(1, op.Apply(target, &params, nullptr));
    EXPECT_EQ(c.image, op.GetParams().from);
    EXPECT_EQ(c.image, op.GetParams().to);
    cv::Point mapped;
    op.MapPoint(c.display.x, c.display.y, &mapped);
    EXPECT_EQ(MapDisplayToImage(c.display.x, c.display.y, c.ratio, c.viewport), mapped);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, Operations_StrokeOpMapping,
    ::testing::Values(
        MappingCase{4, {1, 0, 100, 50}, {41, 20}, {110, 55}},
        MappingCase{4, {1, 0, 100, 50}, {0, 0}, {100, 50}}, // less than a block left
        MappingCase{-2, {}, {10, 7}, {20, 14}}, MappingCase{1, {}, {17, 23}, {17, 23}},
        MappingCase{1, {3, 4, 10, 20}, {5, 5}, {12, 21}},
        MappingCase{2, {0, 1, 7, 9}, {-1, 0}, {7, 9}},
        MappingCase{0, {5, 5, 50, 50}, {8, 9}, {8, 9}},
        // Far-off points saturate at the int range instead of wrapping into it.
        MappingCase{
            INT_MIN, {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {INT_MAX, INT_MAX}, {INT_MAX, INT_MAX}},
        MappingCase{
            INT_MIN, {INT_MAX, INT_MAX, INT_MIN, INT_MIN}, {INT_MIN, INT_MIN}, {INT_MIN, INT_MIN}},
        MappingCase{16, {INT_MIN, 0, INT_MAX, 0}, {INT_MAX, 0}, {INT_MAX, 0}}));

TEST(Operations_StrokeOp, SegmentOnAMagnifiedCanvasIsDrawnBetweenItsImagePoints)
{
    cv::Mat target = cv::Mat::zeros(120, 160, CV_8UC3);
    cv::Mat work, aux;
    CStrokeOp op(&work, &aux);
    StrokeParams params{{41, 20}, {45, 20}, 0xFFFFFF, 1, 4, {1, 0, 100, 50}};
    ASSERT_EQ(1, op.Apply(target, &params, nullptr));

    EXPECT_EQ(cv::Point(110, 55), op.GetParams().from);
    EXPECT_EQ(cv::Point(111, 55), op.GetParams().to);
    // Thickness counts in image pixels: two pixels, whatever the display width of the stroke.
    ASSERT_EQ(2u, op.GetBackups().size());
    EXPECT_EQ(2, cv::countNonZero(target.reshape(1)) / 3);
    EXPECT_EQ(cv::Vec3b(255, 255, 255), target.at<cv::Vec3b>(55, 110));
    EXPECT_EQ(cv::Vec3b(255, 255, 255), target.at<cv::Vec3b>(55, 111));
}

TEST(Operations_StrokeOp, ColourrefRedBecomesTheRedChannel)
{
    cv::Mat target = cv::Mat::zeros(10, 10, CV_8UC3);
    cv::Mat work, aux;
    CStrokeOp red(&work, &aux);
    StrokeParams params{{2, 2}, {2, 2}, 255, 1, 1, {}};
    ASSERT_EQ(1, red.Apply(target, &params, nullptr));
    EXPECT_EQ(cv::Vec3b(0, 0, 255), target.at<cv::Vec3b>(2, 2));

    CStrokeOp mixed(&work, &aux);
    params = StrokeParams{{4, 4}, {4, 4}, 0x00102030, 1, 1, {}}; // red 0x30, green 0x20, blue 0x10
    ASSERT_EQ(1, mixed.Apply(target, &params, nullptr));
    EXPECT_EQ(cv::Vec3b(0x10, 0x20, 0x30), target.at<cv::Vec3b>(4, 4));
}

TEST(Operations_StrokeOp, UndoBringsBackOlderScribblesAndSameColourPixels)
{
    cv::Mat target = cv::Mat::zeros(20, 20, CV_8UC3);
    cv::Mat work, aux;
    CStrokeOp older(&work, &aux);
    StrokeParams red{{2, 10}, {17, 10}, 0x0000FF, 3, 1, {}};
    ASSERT_EQ(1, older.Apply(target, &red, nullptr));
    const cv::Mat afterOlder = target.clone();

    // Same colour over the older stroke: recorded all the same, restored to the same values.
    CStrokeOp same(&work, &aux);
    ASSERT_EQ(1, same.Apply(target, &red, nullptr));
    EXPECT_EQ(older.GetBackups().size(), same.GetBackups().size());
    same.Undo(target);
    EXPECT_TRUE(SameImage(afterOlder, target));

    CStrokeOp across(&work, &aux);
    StrokeParams green{{10, 0}, {10, 19}, 0x00FF00, 5, 1, {}};
    ASSERT_EQ(1, across.Apply(target, &green, nullptr));
    across.Undo(target);
    EXPECT_TRUE(SameImage(afterOlder, target));
}

class Operations_StrokeOpRedo : public ::testing::TestWithParam<int>
{
};

// A stroke made at any ratio is drawn again by Redo at its image points, in its own colour and
// thickness, and an Undo after the Redo brings back what the Redo covered.
TEST_P(Operations_StrokeOpRedo, RedrawsAtTheStoredImagePoints)
{
    const int ratio = GetParam();
    const cv::Mat before = NoisyMask(cv::Size(64, 48));
    cv::Mat target = before.clone();
    cv::Mat work, aux;
    CStrokeOp op(&work, &aux);
    StrokeParams params{{3, 4}, {9, 7}, 0x00FF8040, 3, ratio, {0, 0, 20, 10}};
    ASSERT_EQ(1, op.Apply(target, &params, nullptr));
    const cv::Mat applied = target.clone();
    const std::vector<PixelBackup> applyRecords = op.GetBackups();
    // Changing the caller's record afterwards changes nothing: Apply took a copy.
    params.colour = 0;
    params.thickness = 9;

    ASSERT_EQ(1, op.Undo(target));
    ASSERT_EQ(1, op.Redo(target));
    EXPECT_TRUE(SameImage(applied, target));
    EXPECT_EQ(applyRecords, op.GetBackups());

    ASSERT_EQ(1, op.Undo(target));
    EXPECT_TRUE(SameImage(before, target));
}

INSTANTIATE_TEST_SUITE_P(Ratios, Operations_StrokeOpRedo, ::testing::Values(1, 2, 4, 16, -2, -4),
                         [](const auto& info) {
                             return info.param < 0 ? "Minus" + std::to_string(-info.param)
                                                   : std::to_string(info.param);
                         });

TEST(Operations_StrokeOp, RedoAfterOverpaintingRecordsTheNewerPixels)
{
    cv::Mat target = cv::Mat::zeros(20, 20, CV_8UC3);
    cv::Mat work, aux;
    CStrokeOp op(&work, &aux);
    StrokeParams params{{0, 5}, {19, 5}, 0x0000FF, 1, 1, {}};
    ASSERT_EQ(1, op.Apply(target, &params, nullptr));
    op.Undo(target);
    cv::line(target, {0, 5}, {19, 5}, cv::Scalar(0, 255, 0)); // a newer edit under the stroke
    const cv::Mat beforeRedo = target.clone();

    ASSERT_EQ(1, op.Redo(target));
    op.Undo(target);
    EXPECT_TRUE(SameImage(beforeRedo, target));
}

TEST(Operations_StrokeOp, RefusesWhatItCannotDrawAndChangesNothing)
{
    const cv::Mat before = NoisyMask(cv::Size(16, 16));
    cv::Mat work, aux;
    StrokeParams good{{1, 1}, {8, 8}, 0xFFFFFF, 2, 1, {}};
    StrokeParams thin = good;
    thin.thickness = 0;
    StrokeParams negative = good;
    negative.thickness = -3;
    StrokeParams huge = good;
    huge.thickness = 32768; // one past the largest the drawing library takes
    // A thick line to a point this far off would hang inside the drawing library.
    StrokeParams farOff = good;
    farOff.to = {-536870911, -536870911};
    StrokeParams farOffMapped = good;
    farOffMapped.ratio = -16;
    farOffMapped.to = {-33554431, -33554431};

    for (const StrokeParams* params : std::initializer_list<const StrokeParams*>{
             nullptr, &thin, &negative, &huge, &farOff, &farOffMapped})
    {
        cv::Mat target = before.clone();
        CStrokeOp op(&work, &aux);
        EXPECT_EQ(0, op.Apply(target, params, nullptr));
        EXPECT_EQ(0, op.GetResult());
        EXPECT_TRUE(SameImage(before, target));
        // Never applied: Redo fails, Undo writes nothing.
        EXPECT_EQ(0, op.Redo(target));
        EXPECT_EQ(1, op.Undo(target));
        EXPECT_TRUE(SameImage(before, target));
    }

    cv::Mat grey(16, 16, CV_8UC1, cv::Scalar(9));
    cv::Mat empty;
    for (cv::Mat* target : std::initializer_list<cv::Mat*>{&grey, &empty})
    {
        const cv::Mat copy = target->clone();
        CStrokeOp op(&work, &aux);
        EXPECT_EQ(0, op.Apply(*target, &good, nullptr));
        EXPECT_TRUE(copy.empty() ? target->empty() : SameImage(copy, *target));
    }

    CStrokeOp noMask(nullptr, &aux);
    cv::Mat target = before.clone();
    EXPECT_EQ(0, noMask.Apply(target, &good, nullptr));
    EXPECT_TRUE(SameImage(before, target));
}

TEST(Operations_StrokeOp, TheLargestThicknessIsTaken)
{
    cv::Mat target = NoisyMask(cv::Size(12, 10));
    cv::Mat work, aux;
    StrokeParams params{{2, 2}, {9, 7}, 0x00FF00, 32767, 1, {}};
    CStrokeOp op(&work, &aux);
    ASSERT_EQ(1, op.Apply(target, &params, nullptr));
    // A line that thick covers the whole small mask, and every pixel is kept for the undo.
    EXPECT_EQ(op.GetBackups().size(), 120u);
    EXPECT_EQ(0, cv::norm(target, cv::Mat(10, 12, CV_8UC3, cv::Scalar(0, 255, 0)), cv::NORM_INF));
}

} // namespace
