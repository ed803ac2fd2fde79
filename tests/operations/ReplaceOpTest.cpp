// Replacing the whole mask, as a load does: the change is kept to be undone and redone, and
// nothing is written into a target it does not fit.

#include "operations/ReplaceOp.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

namespace
{
cv::Mat Mask(int width, int height)
{
    cv::Mat mask(height, width, CV_8UC3, cv::Scalar::all(0));
    cv::line(mask, {3, 4}, {20, 9}, cv::Scalar(0, 0, 255), 2);
    return mask;
}

double Difference(const cv::Mat& a, const cv::Mat& b)
{
    return cv::norm(a, b, cv::NORM_INF);
}
} // namespace

TEST(Operations_Replace, UndoAndRedoSwapTheWholePicture)
{
    cv::Mat target = Mask(40, 30);
    const cv::Mat before = target.clone();
    cv::Mat loaded(30, 40, CV_8UC3, cv::Scalar::all(0));
    loaded.at<cv::Vec3b>(25, 35) = cv::Vec3b(1, 2, 3);

    CReplaceOp op(loaded);
    ASSERT_EQ(op.Apply(target), 1);
    EXPECT_EQ(Difference(target, loaded), 0);
    // Only the box around the changes is kept: from the stroke to the single pixel.
    EXPECT_EQ(op.GetChangedRect(), cv::Rect(2, 3, 34, 23));
    // The source was copied: changing it now changes nothing the edit holds.
    const cv::Mat loadedBefore = loaded.clone();
    loaded.setTo(cv::Scalar::all(77));
    EXPECT_EQ(op.Apply(target), 0) << "applied once";
    ASSERT_EQ(op.Undo(target), 1);
    EXPECT_EQ(Difference(target, before), 0);
    ASSERT_EQ(op.Redo(target), 1);
    EXPECT_EQ(Difference(target, loadedBefore), 0);

    CReplaceOp same(loadedBefore);
    ASSERT_EQ(same.Apply(target), 1) << "loading the same picture is a step";
    EXPECT_TRUE(same.GetChangedRect().empty());
    EXPECT_EQ(same.Undo(target), 1);
    EXPECT_EQ(Difference(target, loadedBefore), 0);
}

TEST(Operations_Replace, RefusesWhatDoesNotFit)
{
    cv::Mat target = Mask(40, 30);
    const cv::Mat before = target.clone();
    const cv::Mat otherSize = Mask(41, 30);
    const cv::Mat grey(30, 40, CV_8UC1, cv::Scalar(9));
    const cv::Mat empty;
    for (const cv::Mat* source : {&otherSize, &grey, &empty})
    {
        CReplaceOp op(*source);
        EXPECT_EQ(op.Apply(target), 0);
        EXPECT_EQ(op.Undo(target), 0) << "never applied";
        EXPECT_EQ(op.Redo(target), 0) << "never applied";
    }
    EXPECT_EQ(Difference(target, before), 0);

    // A target smaller than the saved part is left alone rather than written past its edge.
    const cv::Mat loaded(30, 40, CV_8UC3, cv::Scalar(5, 5, 5));
    CReplaceOp op(loaded);
    ASSERT_EQ(op.Apply(target), 1);
    cv::Mat small(20, 40, CV_8UC3, cv::Scalar::all(7));
    EXPECT_EQ(op.Undo(small), 0);
    EXPECT_EQ(op.Redo(small), 0);
    EXPECT_EQ(cv::countNonZero(small.reshape(1) != 7), 0);
}
