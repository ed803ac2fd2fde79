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

    CStrokeOp op(&work,
                 StrokeParams{c.from, c.to, Colour::FromStored(0x00336699), c.thickness, 1, {}});
    ASSERT_EQ(1, op.Apply(target));

    cv::Mat drawn = cv::Mat::zeros(kSize, CV_8UC1);
    cv::line(drawn, c.from, c.to, cv::Scalar(255), c.thickness, cv::LINE_8, 0);
    EXPECT_EQ(ReferenceRecords(drawn, before), op.GetBackups());

    cv::Mat expected = before.clone();
    cv::line(expected, c.from, c.to, cv::Scalar(0x33, 0x66, 0x99), c.thickness, cv::LINE_8, 0);
    EXPECT_TRUE(ShowsExpected(target, expected, c.name));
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

// A drag of many moves, crossing itself, in a new colour and thickness at every move, through
// one dirty scratch mask: the segments are painted in order exactly as separate cv::line calls
// paint them; each pixel is saved once, with its value from before the stroke; Undo gives back
// the mask as it was before the press and Redo the whole stroke, at any ratio.
TEST(Operations_StrokeOp, ADragOfManySegmentsIsOneEditThatUndoesAndRedoesWhole)
{
    const cv::Size size(60, 50);
    cv::RNG rng(2024);
    for (int drag = 0; drag < 40; ++drag)
    {
        const cv::Mat before = NoisyMask(size, drag);
        cv::Mat target = before.clone();
        cv::Mat expected = before.clone();
        cv::Mat covered = cv::Mat::zeros(size, CV_8UC1);
        cv::Mat work(size, CV_8UC1, cv::Scalar(255));

        cv::Point last(rng.uniform(-10, 70), rng.uniform(-10, 60));
        std::unique_ptr<CStrokeOp> op;
        const int moves = rng.uniform(1, 30);
        for (int n = 0; n < moves; ++n)
        {
            const cv::Point next(rng.uniform(-10, 70), rng.uniform(-10, 60));
            const StrokeParams params{
                last, next, Colour::FromStored(rng.next() & 0xFFFFFFu), rng.uniform(1, 9), 1, {}};
            if (!op)
            {
                op = std::make_unique<CStrokeOp>(&work, params);
                ASSERT_EQ(1, op->Apply(target));
            }
            else
                ASSERT_EQ(1, op->Extend(target, params));
            const cv::Scalar colour(params.colour.blue, params.colour.green, params.colour.red);
            cv::line(expected, last, next, colour, params.thickness, cv::LINE_8, 0);
            cv::line(covered, last, next, cv::Scalar(255), params.thickness, cv::LINE_8, 0);
            last = next;
        }
        op->EndGesture();
        ASSERT_TRUE(ShowsExpected(target, expected, "painted")) << "drag " << drag;
        ASSERT_EQ(static_cast<std::size_t>(moves), op->GetSegments().size());

        // One record per covered pixel, holding its value from before the stroke.
        ASSERT_EQ(static_cast<std::size_t>(cv::countNonZero(covered)), op->GetBackups().size());
        for (const PixelBackup& b : op->GetBackups())
            ASSERT_EQ(PackBgr(before.at<cv::Vec3b>(b.y, b.x)), b.bgr) << "drag " << drag;

        ASSERT_EQ(1, op->Undo(target));
        ASSERT_TRUE(ShowsExpected(target, before, "undone")) << "drag " << drag;
        ASSERT_EQ(1, op->Redo(target));
        ASSERT_TRUE(ShowsExpected(target, expected, "redone")) << "drag " << drag;
        ASSERT_EQ(1, op->Undo(target));
        ASSERT_TRUE(ShowsExpected(target, before, "undone again")) << "drag " << drag;
    }
}

struct ZoomedStrokeCase
{
    const char* name;
    int ratio;
    ZoomViewport viewport;
    std::vector<cv::Point> display; // press, then one point per move
    std::vector<cv::Point> image;   // where they lie in the image
};

std::ostream& operator<<(std::ostream& os, const ZoomedStrokeCase& c)
{
    return os << c.name;
}

class Operations_StrokeOpZoomed : public ::testing::TestWithParam<ZoomedStrokeCase>
{
};

// Every segment of a stroke on a zoomed canvas is mapped with the zoom it was drawn at and drawn
// between its image points; the thickness counts in image pixels.
TEST_P(Operations_StrokeOpZoomed, DrawsEverySegmentBetweenItsImagePoints)
{
    const ZoomedStrokeCase& c = GetParam();
    const cv::Mat before = NoisyMask(cv::Size(160, 120));
    cv::Mat target = before.clone();
    cv::Mat expected = before.clone();
    cv::Mat work;
    CStrokeOp op(&work, StrokeParams{c.display[0], c.display[1], Colour::FromStored(0xFFFFFF), 3,
                                     c.ratio, c.viewport});
    ASSERT_EQ(1, op.Apply(target));
    for (std::size_t i = 2; i < c.display.size(); ++i)
        ASSERT_EQ(1, op.Extend(target,
                               StrokeParams{c.display[i - 1], c.display[i],
                                            Colour::FromStored(0xFFFFFF), 3, c.ratio, c.viewport}));
    for (std::size_t i = 1; i < c.image.size(); ++i)
    {
        EXPECT_EQ(c.image[i - 1], op.GetSegments()[i - 1].from);
        EXPECT_EQ(c.image[i], op.GetSegments()[i - 1].to);
        cv::line(expected, c.image[i - 1], c.image[i], cv::Scalar::all(255), 3, cv::LINE_8, 0);
    }
    EXPECT_TRUE(ShowsExpected(target, expected, c.name));
    op.Undo(target);
    EXPECT_TRUE(SameImage(before, target));
}

INSTANTIATE_TEST_SUITE_P(
    Ratios, Operations_StrokeOpZoomed,
    ::testing::Values(ZoomedStrokeCase{"Ratio4WithOffset",
                                       4,
                                       {1, 0, 100, 50},
                                       {{41, 20}, {45, 20}, {61, 36}, {0, 0}},
                                       {{110, 55}, {111, 55}, {115, 59}, {100, 50}}},
                      ZoomedStrokeCase{"RatioMinus2",
                                       -2,
                                       {0, 0, 10, 6},
                                       {{10, 7}, {30, 7}, {40, 50}},
                                       {{30, 20}, {70, 20}, {90, 106}}}),
    [](const auto& info) { return std::string(info.param.name); });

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

class Operations_MapDisplayToImage : public ::testing::TestWithParam<MappingCase>
{
};

TEST_P(Operations_MapDisplayToImage, MapsWithTheZoomAndSaturates)
{
    const MappingCase& c = GetParam();
    EXPECT_EQ(c.image, MapDisplayToImage(c.display.x, c.display.y, c.ratio, c.viewport));
}

INSTANTIATE_TEST_SUITE_P(
    Examples, Operations_MapDisplayToImage,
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

TEST(Operations_StrokeOp, ColourrefRedBecomesTheRedChannel)
{
    cv::Mat target = cv::Mat::zeros(10, 10, CV_8UC3);
    cv::Mat work;
    CStrokeOp red(&work, StrokeParams{{2, 2}, {2, 2}, Colour::FromStored(255), 1, 1, {}});
    ASSERT_EQ(1, red.Apply(target));
    EXPECT_EQ(cv::Vec3b(0, 0, 255), target.at<cv::Vec3b>(2, 2));

    // Red 0x30, green 0x20, blue 0x10.
    CStrokeOp mixed(&work, StrokeParams{{4, 4}, {4, 4}, Colour::FromStored(0x00102030), 1, 1, {}});
    ASSERT_EQ(1, mixed.Apply(target));
    EXPECT_EQ(cv::Vec3b(0x10, 0x20, 0x30), target.at<cv::Vec3b>(4, 4));
}

TEST(Operations_StrokeOp, UndoBringsBackOlderScribblesAndSameColourPixels)
{
    cv::Mat target = cv::Mat::zeros(20, 20, CV_8UC3);
    cv::Mat work;
    const StrokeParams red{{2, 10}, {17, 10}, Colour::FromStored(0x0000FF), 3, 1, {}};
    CStrokeOp older(&work, red);
    ASSERT_EQ(1, older.Apply(target));
    const cv::Mat afterOlder = target.clone();

    // Same colour over the older stroke: recorded all the same, restored to the same values.
    CStrokeOp same(&work, red);
    ASSERT_EQ(1, same.Apply(target));
    EXPECT_EQ(older.GetBackups().size(), same.GetBackups().size());
    same.Undo(target);
    EXPECT_TRUE(SameImage(afterOlder, target));

    CStrokeOp across(&work,
                     StrokeParams{{10, 0}, {10, 19}, Colour::FromStored(0x00FF00), 5, 1, {}});
    ASSERT_EQ(1, across.Apply(target));
    across.Undo(target);
    EXPECT_TRUE(SameImage(afterOlder, target));
}

class Operations_StrokeOpRedo : public ::testing::TestWithParam<int>
{
};

// A stroke made at any ratio is drawn again by Redo at its image points, in its own colours and
// thicknesses, and an Undo after the Redo brings back what the Redo covered.
TEST_P(Operations_StrokeOpRedo, RedrawsAtTheStoredImagePoints)
{
    const int ratio = GetParam();
    const cv::Mat before = NoisyMask(cv::Size(64, 48));
    cv::Mat target = before.clone();
    cv::Mat work;
    StrokeParams params{{3, 4}, {9, 7}, Colour::FromStored(0x00FF8040), 3, ratio, {0, 0, 20, 10}};
    CStrokeOp op(&work, params);
    ASSERT_EQ(1, op.Apply(target));
    ASSERT_EQ(
        1,
        op.Extend(target,
                  StrokeParams{
                      {9, 7}, {4, 12}, Colour::FromStored(0x000000FF), 2, ratio, {0, 0, 20, 10}}));
    op.EndGesture();
    const cv::Mat applied = target.clone();
    const std::vector<PixelBackup> applyRecords = op.GetBackups();
    // Changing the caller's record afterwards changes nothing: the stroke took a copy.
    params.colour = Colour{};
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
    cv::Mat work;
    CStrokeOp op(&work, StrokeParams{{0, 5}, {19, 5}, Colour::FromStored(0x0000FF), 1, 1, {}});
    ASSERT_EQ(1, op.Apply(target));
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
    cv::Mat work;
    const StrokeParams good{{1, 1}, {8, 8}, Colour::FromStored(0xFFFFFF), 2, 1, {}};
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

    for (const StrokeParams& params : {thin, negative, huge, farOff, farOffMapped})
    {
        cv::Mat target = before.clone();
        CStrokeOp op(&work, params);
        EXPECT_EQ(0, op.Apply(target));
        EXPECT_EQ(0, op.GetResult());
        EXPECT_TRUE(SameImage(before, target));
        // Never applied: Redo and Extend fail, Undo writes nothing.
        EXPECT_EQ(0, op.Redo(target));
        EXPECT_EQ(0, op.Extend(target, good));
        EXPECT_EQ(1, op.Undo(target));
        EXPECT_TRUE(SameImage(before, target));

        // Refused as a later segment: the stroke keeps what it painted.
        cv::Mat painted = before.clone();
        CStrokeOp stroke(&work, good);
        ASSERT_EQ(1, stroke.Apply(painted));
        const cv::Mat afterFirst = painted.clone();
        EXPECT_EQ(0, stroke.Extend(painted, params));
        EXPECT_EQ(1u, stroke.GetSegments().size());
        EXPECT_TRUE(SameImage(afterFirst, painted));
    }

    cv::Mat grey(16, 16, CV_8UC1, cv::Scalar(9));
    cv::Mat empty;
    for (cv::Mat* target : std::initializer_list<cv::Mat*>{&grey, &empty})
    {
        const cv::Mat copy = target->clone();
        CStrokeOp op(&work, good);
        EXPECT_EQ(0, op.Apply(*target));
        EXPECT_TRUE(copy.empty() ? target->empty() : SameImage(copy, *target));
    }

    CStrokeOp noMask(nullptr, good);
    cv::Mat target = before.clone();
    EXPECT_EQ(0, noMask.Apply(target));
    EXPECT_TRUE(SameImage(before, target));
}

// Apply paints once; once the gesture is over, or the stroke was undone or redone, it takes no
// more segments.
TEST(Operations_StrokeOp, TakesSegmentsOnlyWhileItsGestureIsOpen)
{
    const StrokeParams first{{1, 1}, {8, 1}, Colour::FromStored(0xFFFFFF), 1, 1, {}};
    const StrokeParams next{{8, 1}, {8, 8}, Colour::FromStored(0xFFFFFF), 1, 1, {}};
    cv::Mat work;
    for (const char* end : {"EndGesture", "Undo", "Redo"})
    {
        cv::Mat target = cv::Mat::zeros(10, 10, CV_8UC3);
        CStrokeOp op(&work, first);
        ASSERT_EQ(1, op.Apply(target));
        EXPECT_EQ(0, op.Apply(target)) << "a second Apply";
        ASSERT_EQ(1, op.Extend(target, next));
        if (std::string(end) == "EndGesture")
            op.EndGesture();
        else if (std::string(end) == "Undo")
            op.Undo(target);
        else
            op.Redo(target);
        const cv::Mat after = target.clone();
        EXPECT_EQ(
            0,
            op.Extend(target, StrokeParams{{8, 8}, {1, 8}, Colour::FromStored(0xFFFFFF), 1, 1, {}}))
            << end;
        EXPECT_EQ(2u, op.GetSegments().size()) << end;
        EXPECT_TRUE(SameImage(after, target)) << end;
    }
}

TEST(Operations_StrokeOp, TheLargestThicknessIsTaken)
{
    cv::Mat target = NoisyMask(cv::Size(12, 10));
    cv::Mat work;
    CStrokeOp op(&work, StrokeParams{{2, 2}, {9, 7}, Colour::FromStored(0x00FF00), 32767, 1, {}});
    ASSERT_EQ(1, op.Apply(target));
    // A line that thick covers the whole small mask, and every pixel is kept for the undo.
    EXPECT_EQ(op.GetBackups().size(), 120u);
    EXPECT_EQ(0, cv::norm(target, cv::Mat(10, 12, CV_8UC3, cv::Scalar(0, 255, 0)), cv::NORM_INF));
}

} // namespace
