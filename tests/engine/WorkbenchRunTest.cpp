// A workbench run around the solver: the chroma map it leaves for the next seamless rectangle,
// the strips of a fast run, a rectangle's bounds, and a cancelled run.

#include "engine/WorkbenchRun.h"
#include "engine/ColourModel.h"
#include "engine/FastStrips.h"
#include "engine/SeamlessSeeds.h"

#include "EngineTestSupport.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

using namespace enginetest;

namespace
{
// 161 x 122 (neither side a multiple of 4), a gradient with an edge, two colours.
WorkbenchRun MakeRun(int scale, const cv::Rect& region = cv::Rect())
{
    WorkbenchRun run;
    run.scale = scale;
    run.region = region;
    run.grey = cv::Mat(122, 161, CV_8UC1);
    for (int y = 0; y < run.grey.rows; ++y)
        for (int x = 0; x < run.grey.cols; ++x)
            run.grey.at<unsigned char>(y, x) =
                static_cast<unsigned char>(60 + x / 2 + (x > 90 ? 40 : 0) + y / 4);
    run.scribble = cv::Mat::zeros(run.grey.size(), CV_8UC3);
    cv::line(run.scribble, {10, 10}, {50, 60}, cv::Scalar(30, 40, 220), 5);
    cv::line(run.scribble, {150, 110}, {100, 40}, cv::Scalar(210, 90, 20), 5);
    run.result = cv::Mat(run.grey.size(), CV_8UC3, cv::Scalar(1, 2, 3));
    return run;
}

int Differences(const cv::Mat& a, const cv::Mat& b)
{
    cv::Mat diff;
    cv::absdiff(a, b, diff);
    return cv::countNonZero(diff.reshape(1));
}
} // namespace

TEST(Engine_WorkbenchRun, AnExactRunsChromaMapKeepsTheSeedsAndSpreadsIntoTheStrips)
{
    for (const int scale : {1, 4})
    {
        SCOPED_TRACE("scale " + std::to_string(scale));
        WorkbenchRun run = MakeRun(scale);
        const SolverOfForm solver = SolverOfForm::Make(SolverForm::Exact);
        ASSERT_EQ(RunOnWorkbench(solver, run, nullptr), SolveOutcome::Solved);
        ASSERT_EQ(run.chroma.size(), run.grey.size());
        ASSERT_EQ(run.chroma.type(), CV_8UC2);
        // The result is the solver's, with the strips filled.
        cv::Mat direct(run.grey.size(), CV_8UC3, cv::Scalar(1, 2, 3));
        CBlendSolver alone;
        ASSERT_EQ(alone.Run(direct, run.grey, run.scribble, scale, {0, 0, 0, 0}),
                  SolveOutcome::Solved);
        FillUnwrittenStrips(direct, run.grey, scale);
        EXPECT_TRUE(SameImage(run.result, direct, "exact_run"));
        // At full size every seed keeps its own chroma in the map.
        for (int y = 0; y < run.grey.rows && scale == 1; ++y)
            for (int x = 0; x < run.grey.cols; ++x)
            {
                int cb = 0, cr = 0;
                if (colour_model::SeedChroma(run.scribble.ptr<unsigned char>(y) + 3 * x, &cb, &cr))
                {
                    ASSERT_EQ(run.chroma.at<cv::Vec2b>(y, x), cv::Vec2b(cb, cr)) << x << "," << y;
                }
            }
        // A reduced run's last columns and rows take the chroma of the written pixel beside them.
        const int writtenWidth = run.grey.cols / scale * scale;
        const int writtenHeight = run.grey.rows / scale * scale;
        for (int y = 0; y < run.grey.rows; ++y)
            for (int x = writtenWidth; x < run.grey.cols; ++x)
                ASSERT_EQ(
                    run.chroma.at<cv::Vec2b>(y, x),
                    run.chroma.at<cv::Vec2b>(std::min(y, writtenHeight - 1), writtenWidth - 1));
        for (int y = writtenHeight; y < run.grey.rows; ++y)
            ASSERT_EQ(run.chroma.at<cv::Vec2b>(y, 0),
                      run.chroma.at<cv::Vec2b>(writtenHeight - 1, 0));
    }
}

TEST(Engine_WorkbenchRun, AQualityRunsChromaMapIsTheChromaOfItsColours)
{
    WorkbenchRun run = MakeRun(4);
    ASSERT_EQ(RunOnWorkbench(SolverOfForm::Make(SolverForm::Quality), run, nullptr),
              SolveOutcome::Solved);
    EXPECT_EQ(Differences(run.chroma, ChromaOfColours(run.result, run.grey)), 0);
}

// A rectangle run is the solver's on the result it starts from, and changes the map inside it
// only; seamless, its border's seeds come from the map.
TEST(Engine_WorkbenchRun, ARectangleWritesOnlyInsideItsBoundsAndSeamlessOneReadsTheMap)
{
    WorkbenchRun whole = MakeRun(1);
    const SolverOfForm solver = SolverOfForm::Make(SolverForm::Exact);
    ASSERT_EQ(RunOnWorkbench(solver, whole, nullptr), SolveOutcome::Solved);
    const cv::Rect rectangle(40, 32, 64, 48);
    for (const bool seamless : {false, true})
    {
        SCOPED_TRACE(seamless ? "seamless" : "exact");
        WorkbenchRun run = MakeRun(1, rectangle);
        run.seamless = seamless;
        run.result = whole.result.clone();
        run.chroma = whole.chroma.clone();
        // The border's seeds come from the map, not the colours: a map unlike the colours shows.
        if (seamless)
            run.chroma(rectangle).setTo(cv::Scalar(90, 170));
        const cv::Mat mapBefore = run.chroma.clone();
        ASSERT_EQ(RunOnWorkbench(solver, run, nullptr), SolveOutcome::Solved);
        cv::Mat expected = whole.result.clone();
        CBlendSolver alone;
        const cv::Mat seeds =
            seamless ? SeamlessScribbles(run.scribble, mapBefore, rectangle) : run.scribble;
        ASSERT_EQ(alone.Run(expected, run.grey, seeds, 1,
                            {rectangle.x, rectangle.y, rectangle.width, rectangle.height}),
                  SolveOutcome::Solved);
        EXPECT_TRUE(SameImage(run.result, expected, "rectangle_run"));
        cv::Mat mapOutside = run.chroma.clone();
        mapOutside(rectangle).setTo(cv::Scalar::all(0));
        cv::Mat before = mapBefore.clone();
        before(rectangle).setTo(cv::Scalar::all(0));
        EXPECT_EQ(Differences(mapOutside, before), 0) << "the map outside the rectangle stays";
        if (seamless)
        {
            EXPECT_GT(Differences(run.chroma(rectangle), mapBefore(rectangle)), 0)
                << "the run's chroma replaces the map inside";
        }
    }
}

TEST(Engine_WorkbenchRun, ARunCancelledBeforeItStartsLeavesTheResultAndTheMap)
{
    WorkbenchRun run = MakeRun(1, cv::Rect(8, 8, 64, 64));
    run.chroma = cv::Mat(run.grey.size(), CV_8UC2, cv::Scalar(100, 150));
    const cv::Mat result = run.result.clone();
    const cv::Mat chroma = run.chroma.clone();
    const SolverOfForm solver = SolverOfForm::Make(SolverForm::Exact);
    std::atomic<bool> cancel{true};
    solver.solver->SetCancelFlag(&cancel);
    EXPECT_EQ(RunOnWorkbench(solver, run, &cancel), SolveOutcome::Cancelled);
    EXPECT_TRUE(SameImage(run.result, result, "cancelled_result"));
    EXPECT_EQ(Differences(run.chroma, chroma), 0);
}
