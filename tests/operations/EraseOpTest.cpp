#include "operations/EraseOp.h"

#include <gtest/gtest.h>

#include <ostream>

#include <opencv2/imgproc.hpp>

#include "TestImages.h"

namespace
{

const cv::Size kSize(30, 20);

struct SquareCase
{
    const char* name;
    cv::Point centre;
    int size;
    cv::Rect covered; // image pixels the square covers after clipping
};

std::ostream& operator<<(std::ostream& os, const SquareCase& c)
{
    return os << c.name;
}

class Operations_EraseOpFootprint
    : public ::testing::TestWithParam<std::tuple<SquareCase, ScratchState>>
{
};

// A press: the records are the pixels of the clipped square in scan order, with their old
// values, and exactly those pixels turn black.
TEST_P(Operations_EraseOpFootprint, RecordsAndBlackensTheClippedSquare)
{
    const SquareCase& c = std::get<0>(GetParam());
    const cv::Mat before = NoisyMask(kSize);
    cv::Mat target = before.clone();
    cv::Mat work = ScratchMask(std::get<1>(GetParam()), kSize);

    CEraseOp op(&work, EraseParams{c.centre, c.centre, c.size, 1, {}});
    ASSERT_EQ(1, op.Apply(target));

    cv::Mat drawn = cv::Mat::zeros(kSize, CV_8UC1);
    if (!c.covered.empty())
        drawn(c.covered).setTo(255);
    EXPECT_EQ(ReferenceRecords(drawn, before), op.GetBackups());
    EXPECT_EQ(static_cast<std::size_t>(c.covered.area()), op.GetBackups().size());

    cv::Mat expected = before.clone();
    expected.setTo(cv::Scalar::all(0), drawn);
    EXPECT_TRUE(ShowsExpected(target, expected, c.name));

    op.Undo(target);
    EXPECT_TRUE(SameImage(before, target));
}

const SquareCase kSquares[] = {
    {"Size1", {12, 9}, 1, {12, 9, 1, 1}},
    {"Size3", {12, 9}, 3, {11, 8, 3, 3}},
    {"Size9AtOrigin", {0, 0}, 9, {0, 0, 5, 5}},
    {"Size5OverBottomRight", {29, 19}, 5, {27, 17, 3, 3}},
    {"EvenSizeHasOddSide", {10, 10}, 4, {8, 8, 5, 5}},
    {"LargerThanImage", {15, 10}, 101, {0, 0, 30, 20}},
    {"WhollyOutside", {-10, 5}, 9, {}},
    {"JustPastTheRightEdge", {32, 5}, 3, {}},
};

INSTANTIATE_TEST_SUITE_P(
    Squares, Operations_EraseOpFootprint,
    ::testing::Combine(::testing::ValuesIn(kSquares),
                       ::testing::Values(ScratchState::Empty, ScratchState::Dirty)),
    [](const auto& paramInfo)
    {
        return std::string(std::get<0>(paramInfo.param).name) +
               (std::get<1>(paramInfo.param) == ScratchState::Empty ? "_FreshMask" : "_DirtyMask");
    });

// What an eraser drag must blacken: the thin line between the image points of each segment,
// widened by the square. Drawn on a canvas with room for the squares beyond the image edge.
cv::Mat ErasedBand(cv::Size size, const std::vector<cv::Point>& path, int eraserSize)
{
    const int h = eraserSize / 2;
    const cv::Point pad(h + 40, h + 40);
    cv::Mat centres = cv::Mat::zeros(size + cv::Size(2 * pad.x, 2 * pad.y), CV_8UC1);
    centres.at<std::uint8_t>(path[0] + pad) = 255;
    for (std::size_t i = 1; i < path.size(); ++i)
        cv::line(centres, path[i - 1] + pad, path[i] + pad, cv::Scalar(255), 1, cv::LINE_8, 0);
    cv::Mat band;
    cv::dilate(centres, band, cv::Mat::ones(2 * h + 1, 2 * h + 1, CV_8UC1));
    return band(cv::Rect(pad, size)).clone();
}

struct DragCase
{
    const char* name;
    int size;
    int ratio;
    ZoomViewport viewport;
    std::vector<cv::Point> display; // press, then one point per move
    std::vector<cv::Point> image;   // where they lie in the image
};

std::ostream& operator<<(std::ostream& os, const DragCase& c)
{
    return os << c.name;
}

class Operations_EraseOpDrag : public ::testing::TestWithParam<DragCase>
{
};

// An eraser drag blackens a square at every pixel step of each segment, mapped with the zoom of
// the drag: a band as wide as the eraser along the whole path, and nothing else. Each covered
// pixel is saved once; Undo gives back every colour, Redo the same band.
TEST_P(Operations_EraseOpDrag, BlackensTheBandAlongThePath)
{
    const DragCase& c = GetParam();
    const cv::Size size(64, 48);
    // No pixel black before, so that the band shows exactly.
    const cv::Mat before = NoisyMask(size) | cv::Scalar::all(1);
    cv::Mat target = before.clone();
    cv::Mat work(size, CV_8UC1, cv::Scalar(255));

    CEraseOp op(&work, EraseParams{c.display[0], c.display[0], c.size, c.ratio, c.viewport});
    ASSERT_EQ(1, op.Apply(target));
    for (std::size_t i = 1; i < c.display.size(); ++i)
        ASSERT_EQ(1, op.Extend(target, EraseParams{c.display[i - 1], c.display[i], c.size, c.ratio,
                                                   c.viewport}));
    op.EndGesture();
    ASSERT_EQ(c.image.size(), op.GetSegments().size());
    for (std::size_t i = 0; i < c.image.size(); ++i)
        EXPECT_EQ(c.image[i], op.GetSegments()[i].to);

    const cv::Mat band = ErasedBand(size, c.image, c.size);
    cv::Mat expected = before.clone();
    expected.setTo(cv::Scalar::all(0), band);
    EXPECT_TRUE(ShowsExpected(target, expected, c.name));
    EXPECT_EQ(static_cast<std::size_t>(cv::countNonZero(band)), op.GetBackups().size());
    for (const PixelBackup& b : op.GetBackups())
        ASSERT_EQ(PackBgr(before.at<cv::Vec3b>(b.y, b.x)), b.bgr);

    ASSERT_EQ(1, op.Undo(target));
    EXPECT_TRUE(ShowsExpected(target, before, std::string(c.name) + "_undone"));
    ASSERT_EQ(1, op.Redo(target));
    EXPECT_TRUE(ShowsExpected(target, expected, std::string(c.name) + "_redone"));
}

INSTANTIATE_TEST_SUITE_P(
    Drags, Operations_EraseOpDrag,
    ::testing::Values(
        DragCase{"Horizontal", 3, 1, {}, {{10, 10}, {40, 10}}, {{10, 10}, {40, 10}}},
        DragCase{"Steep", 5, 1, {}, {{20, 3}, {27, 44}}, {{20, 3}, {27, 44}}},
        DragCase{"Size1IsAThinLine", 1, 1, {}, {{3, 40}, {60, 2}}, {{3, 40}, {60, 2}}},
        DragCase{"BackAndForthOverItself",
                 9,
                 1,
                 {},
                 {{10, 10}, {50, 30}, {12, 35}, {40, 5}, {40, 5}},
                 {{10, 10}, {50, 30}, {12, 35}, {40, 5}, {40, 5}}},
        // Squares whose centres lie off the image still erase the part that reaches in.
        DragCase{"AlongTheEdgeOutside", 9, 1, {}, {{-3, -2}, {66, -3}}, {{-3, -2}, {66, -3}}},
        DragCase{"Ratio4WithOffset",
                 3,
                 4,
                 {1, 0, 20, 10},
                 {{41, 20}, {121, 20}, {121, 100}},
                 {{30, 15}, {50, 15}, {50, 35}}},
        DragCase{
            "RatioMinus2", 3, -2, {}, {{5, 6}, {25, 6}, {5, 20}}, {{10, 12}, {50, 12}, {10, 40}}}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// A segment to a point far off, as a drag far outside a reduced canvas maps, walks only the part
// whose squares reach the image: it erases up to the edge and returns at once.
TEST(Operations_EraseOp, ASegmentToAFarOffPointErasesUpToTheEdge)
{
    const cv::Size size(40, 30);
    const cv::Mat before = NoisyMask(size) | cv::Scalar::all(1);
    cv::Mat target = before.clone();
    cv::Mat work;
    CEraseOp op(&work, EraseParams{{5, 4}, {5, 4}, 5, 1, {}});
    ASSERT_EQ(1, op.Apply(target));
    ASSERT_EQ(1, op.Extend(target, EraseParams{{5, 4}, {-2000000000, 4}, 5, 1, {}}));
    ASSERT_EQ(1, op.Extend(target, EraseParams{{30, 20}, {30, 2000000000}, 5, 1, {}}));
    cv::Mat expected = before.clone();
    expected(cv::Rect(0, 2, 8, 5)).setTo(cv::Scalar::all(0));    // the press, then leftwards
    expected(cv::Rect(28, 18, 5, 12)).setTo(cv::Scalar::all(0)); // down to the bottom edge
    EXPECT_TRUE(ShowsExpected(target, expected, "far"));
    op.Undo(target);
    EXPECT_TRUE(SameImage(before, target));
}

struct ZoomedPressCase
{
    const char* name;
    int ratio;
    ZoomViewport viewport;
    cv::Point press;
    int size;
    cv::Point centre;
};

std::ostream& operator<<(std::ostream& os, const ZoomedPressCase& c)
{
    return os << c.name;
}

class Operations_EraseOpZoomed : public ::testing::TestWithParam<ZoomedPressCase>
{
};

// The press maps to an image centre with the stored zoom; the square keeps its side in image
// pixels; Undo brings every colour back, and Redo blackens the same square again at any ratio.
TEST_P(Operations_EraseOpZoomed, ErasesAroundTheMappedCentreAndRedoesIt)
{
    const ZoomedPressCase& c = GetParam();
    const cv::Mat before = NoisyMask(cv::Size(64, 48));
    cv::Mat target = before.clone();
    cv::Mat work;
    CEraseOp op(&work, EraseParams{c.press, c.press, c.size, c.ratio, c.viewport});
    ASSERT_EQ(1, op.Apply(target));
    EXPECT_EQ(c.centre, op.GetSegments()[0].from);

    const int h = c.size / 2;
    cv::Mat expected = before.clone();
    expected(cv::Rect(c.centre.x - h, c.centre.y - h, 2 * h + 1, 2 * h + 1)).setTo(0);
    EXPECT_TRUE(SameImage(expected, target));
    const std::vector<PixelBackup> applyRecords = op.GetBackups();

    ASSERT_EQ(1, op.Undo(target));
    EXPECT_TRUE(SameImage(before, target));
    ASSERT_EQ(1, op.Redo(target));
    EXPECT_TRUE(SameImage(expected, target));
    EXPECT_EQ(applyRecords, op.GetBackups());
    ASSERT_EQ(1, op.Undo(target));
    EXPECT_TRUE(SameImage(before, target));
}

INSTANTIATE_TEST_SUITE_P(
    Presses, Operations_EraseOpZoomed,
    ::testing::Values(ZoomedPressCase{"Ratio1", 1, {}, {20, 20}, 5, {20, 20}},
                      ZoomedPressCase{"Ratio2", 2, {0, 0, 10, 10}, {7, 9}, 3, {13, 14}},
                      ZoomedPressCase{"Ratio4WithOffset", 4, {1, 0, 30, 20}, {9, 3}, 9, {32, 20}},
                      ZoomedPressCase{"RatioMinus4", -4, {}, {5, 6}, 9, {20, 24}}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

TEST(Operations_EraseOp, ErasingBlankMaskStillRecordsItsBlackPixels)
{
    cv::Mat target = cv::Mat::zeros(10, 10, CV_8UC3);
    cv::Mat work;
    CEraseOp op(&work, EraseParams{{5, 5}, {5, 5}, 3, 1, {}});
    ASSERT_EQ(1, op.Apply(target));
    ASSERT_EQ(9u, op.GetBackups().size());
    for (const PixelBackup& b : op.GetBackups())
        EXPECT_EQ(0u, b.bgr);
    EXPECT_EQ(0, cv::countNonZero(target.reshape(1)));
}

TEST(Operations_EraseOp, RefusesWhatItCannotDrawAndChangesNothing)
{
    const cv::Mat before = NoisyMask(cv::Size(12, 12));
    cv::Mat work;
    const EraseParams good{{5, 5}, {5, 5}, 3, 1, {}};
    EraseParams zero = good;
    zero.size = 0;
    EraseParams negative = good;
    negative.size = -3;
    EraseParams huge = good;
    huge.size = 32768;
    for (const EraseParams& params : {zero, negative, huge})
    {
        cv::Mat target = before.clone();
        CEraseOp op(&work, params);
        EXPECT_EQ(0, op.Apply(target));
        EXPECT_EQ(0, op.Redo(target));
        EXPECT_EQ(0, op.Extend(target, good));
        EXPECT_EQ(1, op.Undo(target));
        EXPECT_TRUE(SameImage(before, target));

        CEraseOp erase(&work, good);
        ASSERT_EQ(1, erase.Apply(target));
        const cv::Mat afterPress = target.clone();
        EXPECT_EQ(0, erase.Extend(target, params));
        EXPECT_TRUE(SameImage(afterPress, target));
    }

    cv::Mat grey(12, 12, CV_8UC1, cv::Scalar(200));
    CEraseOp op(&work, good);
    EXPECT_EQ(0, op.Apply(grey));
    EXPECT_EQ(12 * 12, cv::countNonZero(grey));

    CEraseOp noMask(nullptr, good);
    cv::Mat target = before.clone();
    EXPECT_EQ(0, noMask.Apply(target));
    EXPECT_TRUE(SameImage(before, target));
}

TEST(Operations_EraseOp, FarOffCentreDoesNotWrapIntoTheImage)
{
    const cv::Mat before = NoisyMask(cv::Size(12, 12));
    cv::Mat target = before.clone();
    cv::Mat work;
    // At ratio -16 this press lies far beyond any image; the corner arithmetic must not overflow.
    CEraseOp op(&work, EraseParams{{200000000, 200000000}, {200000000, 200000000}, 9, -16, {}});
    ASSERT_EQ(1, op.Apply(target));
    EXPECT_TRUE(op.GetBackups().empty());
    EXPECT_TRUE(SameImage(before, target));
}

} // namespace
