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

// The records are the pixels of the clipped square in scan order, with their old values, and
// exactly those pixels turn black.
TEST_P(Operations_EraseOpFootprint, RecordsAndBlackensTheClippedSquare)
{
    const SquareCase& c = std::get<0>(GetParam());
    const cv::Mat before = NoisyMask(kSize);
    cv::Mat target = before.clone();
    cv::Mat work = ScratchMask(std::get<1>(GetParam()), kSize);

    CEraseOp op(&work);
    EraseParams params{c.centre, c.size, 1, {}};
    ASSERT_EQ(1, op.Apply(target, &params, nullptr));

    cv::Mat drawn = cv::Mat::zeros(kSize, CV_8UC1);
    if (!c.covered.empty())
        drawn(c.covered).setTo(255);
    EXPECT_EQ(ReferenceRecords(drawn, before), op.GetBackups());
    EXPECT_EQ(static_cast<std::size_t>(c.covered.area()), op.GetBackups().size());

    cv::Mat expected = before.clone();
    expected.setTo(cv::Scalar::all(0), drawn);
    EXPECT_TRUE(SameImage(expected, target));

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

INSTANTIATE_TEST_SUITE_P(Squares, Operations_EraseOpFootprint,
                         ::testing::Combine(::testing::ValuesIn(kSquares),
                                            ::testing::Values(ScratchState::Empty,
                                                              ScratchState::Dirty)),
                         [](const auto& info)
                         {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == ScratchState::Empty ? "_FreshMask"
                                                                                    : "_DirtyMask");
                         });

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
    CEraseOp op(&work);
    EraseParams params{c.press, c.size, c.ratio, c.viewport};
    ASSERT_EQ(1, op.Apply(target, &params, nullptr));
    EXPECT_EQ(c.centre, op.GetParams().point);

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
    [](const auto& info) { return std::string(info.param.name); });

TEST(Operations_EraseOp, ErasingBlankMaskStillRecordsItsBlackPixels)
{
    cv::Mat target = cv::Mat::zeros(10, 10, CV_8UC3);
    cv::Mat work;
    CEraseOp op(&work);
    EraseParams params{{5, 5}, 3, 1, {}};
    ASSERT_EQ(1, op.Apply(target, &params, nullptr));
    ASSERT_EQ(9u, op.GetBackups().size());
    for (const PixelBackup& b : op.GetBackups())
        EXPECT_EQ(0u, b.bgr);
    EXPECT_EQ(0, cv::countNonZero(target.reshape(1)));
}

TEST(Operations_EraseOp, RefusesWhatItCannotDrawAndChangesNothing)
{
    const cv::Mat before = NoisyMask(cv::Size(12, 12));
    cv::Mat work;
    EraseParams zero{{5, 5}, 0, 1, {}};
    EraseParams negative{{5, 5}, -3, 1, {}};
    for (const EraseParams* params :
         std::initializer_list<const EraseParams*>{nullptr, &zero, &negative})
    {
        cv::Mat target = before.clone();
        CEraseOp op(&work);
        EXPECT_EQ(0, op.Apply(target, params, nullptr));
        EXPECT_EQ(0, op.Redo(target));
        EXPECT_EQ(1, op.Undo(target));
        EXPECT_TRUE(SameImage(before, target));
    }

    EraseParams good{{5, 5}, 3, 1, {}};
    cv::Mat grey(12, 12, CV_8UC1, cv::Scalar(200));
    CEraseOp op(&work);
    EXPECT_EQ(0, op.Apply(grey, &good, nullptr));
    EXPECT_EQ(12 * 12, cv::countNonZero(grey));
}

TEST(Operations_EraseOp, FarOffCentreDoesNotWrapIntoTheImage)
{
    const cv::Mat before = NoisyMask(cv::Size(12, 12));
    cv::Mat target = before.clone();
    cv::Mat work;
    CEraseOp op(&work);
    // At ratio -16 this press lies far beyond any image; the corner arithmetic must not overflow.
    EraseParams params{{200000000, 200000000}, 9, -16, {}};
    ASSERT_EQ(1, op.Apply(target, &params, nullptr));
    EXPECT_TRUE(op.GetBackups().empty());
    EXPECT_TRUE(SameImage(before, target));
}

} // namespace
