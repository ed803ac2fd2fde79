#include "EngineTestSupport.h"

#include "engine/BlendSolver.h"
#include "engine/QualitySolver.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

using enginetest::AddStrokes;
using enginetest::GreyKind;
using enginetest::MakeGrey;
using enginetest::RunReports;
using enginetest::SameImage;
using enginetest::StatusLog;

namespace
{
const cv::Scalar kFill(3, 141, 59);

struct Inputs
{
    cv::Mat grey;
    cv::Mat mask;
};

// Large enough that the quality steps run on the threads when they are asked
// for; with grain, so that the smoothing matters.
Inputs MakeInputs(unsigned seed = 31)
{
    std::mt19937 random(seed);
    Inputs in;
    const cv::Mat edges = MakeGrey(GreyKind::HardEdges, {480, 320}, random);
    cv::Mat noise(edges.size(), CV_16SC1);
    cv::theRNG().state = seed;
    cv::randn(noise, 0, 8);
    edges.convertTo(in.grey, CV_16SC1);
    in.grey += noise;
    in.grey.convertTo(in.grey, CV_8UC1);
    in.mask = cv::Mat::zeros(in.grey.size(), CV_8UC3);
    AddStrokes(in.mask, 5, 60, random);
    return in;
}

cv::Mat Solve(const Inputs& in, int scale, SolveRegion region, int threads = 0)
{
    cv::Mat result(in.grey.size(), CV_8UC3, kFill);
    CQualitySolver solver;
    solver.SetThreadCount(threads);
    EXPECT_EQ(solver.Run(result, in.grey, in.mask, scale, region), SolveOutcome::Solved);
    return result;
}

struct ControlCase
{
    const char* name;
    int threads;
    int scale;
    SolveRegion region;
};

void PrintTo(const ControlCase& c, std::ostream* os)
{
    *os << c.name;
}

const ControlCase kControlCases[] = {
    {"SerialFull", 1, 1, {0, 0, 0, 0}},
    {"ThreadedFull", 4, 1, {0, 0, 0, 0}},
    {"ThreadedFast", 4, 4, {0, 0, 0, 0}},
    {"ThreadedRegion", 4, 1, {70, 50, 260, 190}},
    {"SerialFastRegion", 1, 4, {33, 21, 300, 200}},
};

std::string CaseName(const ::testing::TestParamInfo<ControlCase>& info)
{
    return info.param.name;
}

class Engine_QualityCancel : public ::testing::TestWithParam<ControlCase>
{
};

TEST_P(Engine_QualityCancel, ACancelSeenBeforeTheLastReportWritesNothing)
{
    // The progress callback runs between the steps and inside the solve; a cancel
    // set from any call but the last (the 1 of a finished run) must end the run
    // without writing, whether it falls after the smoothing, into the
    // propagation, or after the grain estimate and the fit.
    const ControlCase& c = GetParam();
    const Inputs in = MakeInputs();
    const cv::Mat before(in.grey.size(), CV_8UC3, kFill);
    const cv::Mat solved = Solve(in, c.scale, c.region);
    CQualitySolver solver;
    solver.SetThreadCount(c.threads);
    std::atomic<bool> cancel{false};
    solver.SetCancelFlag(&cancel);

    // Set before the run: nothing is smoothed or seeded, so nothing is reported
    // either.
    cancel.store(true);
    std::vector<double> fractions;
    solver.SetReports({StatusLog::Record, [&](double f) { fractions.push_back(f); }});
    StatusLog::Clear();
    cv::Mat result = before.clone();
    EXPECT_EQ(solver.Run(result, in.grey, in.mask, c.scale, c.region), SolveOutcome::Cancelled);
    EXPECT_TRUE(SameImage(result, before, "cancelled_before"));
    EXPECT_TRUE(StatusLog::Texts().empty());
    EXPECT_TRUE(fractions.empty());
    EXPECT_EQ(solver.GetGrainEstimate(), 0.0);

    cancel.store(false);
    ASSERT_EQ(solver.Run(result, in.grey, in.mask, c.scale, c.region), SolveOutcome::Solved);
    ASSERT_GE(fractions.size(), 4u);
    ASSERT_EQ(fractions.back(), 1.0);
    // Cancelled at the first report of at least each of these fractions: the
    // first reports, the middle and the last ones before the end. Threaded runs
    // report the propagation at moments that vary, so a run may make no report
    // between one of them and the end: it then runs to its end.
    const std::size_t last = fractions.size() - 1;
    const std::set<std::size_t> picked = {0, 1, 2, last / 4, last / 2, last - 2, last - 1};
    for (const std::size_t at : picked)
    {
        const double threshold = fractions[at];
        SCOPED_TRACE("cancelled at fraction " + std::to_string(threshold));
        bool set = false;
        solver.SetReports({{},
                           [&](double f)
                           {
                               if (f >= threshold && f < 1.0 && !set)
                               {
                                   set = true;
                                   cancel.store(true);
                               }
                           }});
        result = before.clone();
        const SolveOutcome outcome = solver.Run(result, in.grey, in.mask, c.scale, c.region);
        if (set)
        {
            EXPECT_EQ(outcome, SolveOutcome::Cancelled);
            EXPECT_TRUE(SameImage(result, before, "cancelled_during"));
        }
        else
        {
            EXPECT_GT(c.threads, 1) << "a serial run reports as before";
            EXPECT_EQ(outcome, SolveOutcome::Solved);
        }
        cancel.store(false);
    }

    // The next run, with the flag cleared, answers as a new solver does.
    solver.SetReports({});
    result = before.clone();
    ASSERT_EQ(solver.Run(result, in.grey, in.mask, c.scale, c.region), SolveOutcome::Solved);
    EXPECT_TRUE(SameImage(result, solved, "after_cancel"));
}

INSTANTIATE_TEST_SUITE_P(, Engine_QualityCancel, ::testing::ValuesIn(kControlCases), CaseName);

class Engine_QualityProgress : public ::testing::TestWithParam<ControlCase>
{
};

TEST_P(Engine_QualityProgress, RisesInNoticeableStepsToOneWithTheExactRunsStatusLine)
{
    const ControlCase& c = GetParam();
    const Inputs in = MakeInputs();
    std::string exactStatus;
    {
        CBlendSolver exact;
        exact.SetReports({[&](const std::string& text) { exactStatus = text; }, {}});
        cv::Mat result(in.grey.size(), CV_8UC3, kFill);
        ASSERT_EQ(exact.Run(result, in.grey, in.mask, c.scale, c.region), SolveOutcome::Solved);
    }

    CQualitySolver solver;
    solver.SetThreadCount(c.threads);
    RunReports reports;
    reports.Attach(solver);

    // Twice: the second run of a kept solver reports as the first.
    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE("run " + std::to_string(run));
        reports.Clear();
        cv::Mat result(in.grey.size(), CV_8UC3, kFill);
        ASSERT_EQ(solver.Run(result, in.grey, in.mask, c.scale, c.region), SolveOutcome::Solved);

        ExpectFractionsRiseToOneOnTheCallingThread(reports);
        EXPECT_EQ(reports.statuses, std::vector<std::string>{exactStatus});
        EXPECT_EQ(StatusLog::Texts(), reports.statuses);
    }

    // A refused run reports nothing.
    reports.fractions.clear();
    reports.statuses.clear();
    cv::Mat wrongSize(10, 10, CV_8UC3);
    EXPECT_EQ(solver.Run(wrongSize, in.grey, in.mask, c.scale, c.region), SolveOutcome::Refused);
    EXPECT_TRUE(reports.fractions.empty());
    EXPECT_TRUE(reports.statuses.empty());
}

INSTANTIATE_TEST_SUITE_P(, Engine_QualityProgress, ::testing::ValuesIn(kControlCases), CaseName);

TEST(Engine_QualityCancelAnyTime, GivesNothingOrTheWholeResult)
{
    // A cancel from another thread lands anywhere, also inside the loops of the steps: a run
    // either writes nothing and says Cancelled or writes the whole result and says Solved,
    // and a cancelled run leaves nothing half made that the next run would take up.
    const Inputs in = MakeInputs(8);
    const cv::Mat before(in.grey.size(), CV_8UC3, kFill);
    for (int scale : {1, 4})
    {
        SCOPED_TRACE("scale " + std::to_string(scale));
        const cv::Mat solved = Solve(in, scale, {0, 0, 0, 0});
        CQualitySolver solver;
        solver.SetThreadCount(4);
        std::atomic<bool> cancel{false};
        solver.SetCancelFlag(&cancel);
        const auto start = std::chrono::steady_clock::now();
        cv::Mat result = before.clone();
        ASSERT_EQ(solver.Run(result, in.grey, in.mask, scale, {0, 0, 0, 0}), SolveOutcome::Solved);
        const auto runTime = std::chrono::steady_clock::now() - start;
        for (int step = 0; step < 12; ++step)
        {
            // The moments crowd the start, where the smoothing is.
            cancel.store(false);
            std::thread canceller(
                [&]
                {
                    std::this_thread::sleep_for(runTime * step * step / 100);
                    cancel.store(true);
                });
            result = before.clone();
            const SolveOutcome outcome = solver.Run(result, in.grey, in.mask, scale, {0, 0, 0, 0});
            canceller.join();
            if (outcome == SolveOutcome::Cancelled)
                EXPECT_TRUE(SameImage(result, before, "cancelled_anywhere")) << "step " << step;
            else
                EXPECT_TRUE(outcome == SolveOutcome::Solved &&
                            SameImage(result, solved, "not_cancelled"))
                    << "step " << step;
            cancel.store(false);
            result = before.clone();
            ASSERT_EQ(solver.Run(result, in.grey, in.mask, scale, {0, 0, 0, 0}),
                      SolveOutcome::Solved);
            EXPECT_TRUE(SameImage(result, solved, "after_a_cancel")) << "step " << step;
        }
    }
}

// One run of a kept solver, after an edit of the grey image in place (the same buffer).
struct KeptStep
{
    const char* what;
    cv::Rect edited; // grey pixels inverted before the run; empty for none
    int scale;
    SolveRegion region;
    bool released; // ReleaseBuffers before the run
};

TEST(Engine_QualityKept, RepeatedRunsAnswerAsANewSolverAfterEveryEdit)
{
    // The kept smoothing and grain must be taken up only for the same pixels: an edit in place
    // keeps the image's address and size, so only its pixels tell. Columns 154 to 159 lie just
    // outside the smoothed rectangle of the region run below (which reaches 40 pixels past the
    // region, out to a multiple of 8: from column 160) but inside the pixels its smoothing reads.
    const KeptStep steps[] = {
        {"fast run", {}, 4, {0, 0, 0, 0}, false},
        {"the same fast run again", {}, 4, {0, 0, 0, 0}, false},
        {"after an edit far from the scribbles", {470, 310, 1, 1}, 4, {0, 0, 0, 0}, false},
        {"full run", {}, 1, {0, 0, 0, 0}, false},
        {"region run", {}, 1, {200, 90, 120, 100}, false},
        {"the same region after an edit just outside its smoothing",
         {154, 140, 6, 20},
         1,
         {200, 90, 120, 100},
         false},
        {"the same region again", {}, 1, {200, 90, 120, 100}, false},
        {"a fast region", {}, 4, {33, 21, 300, 200}, false},
        {"after releasing the buffers", {}, 4, {33, 21, 300, 200}, true},
    };
    Inputs in = MakeInputs(12);
    CQualitySolver kept;
    kept.SetThreadCount(4);
    for (const KeptStep& step : steps)
    {
        SCOPED_TRACE(step.what);
        if (!step.edited.empty())
            cv::bitwise_not(in.grey(step.edited), in.grey(step.edited));
        if (step.released)
            kept.ReleaseBuffers();
        cv::Mat result(in.grey.size(), CV_8UC3, kFill);
        ASSERT_EQ(kept.Run(result, in.grey, in.mask, step.scale, step.region),
                  SolveOutcome::Solved);
        CQualitySolver fresh;
        cv::Mat expected(in.grey.size(), CV_8UC3, kFill);
        ASSERT_EQ(fresh.Run(expected, in.grey, in.mask, step.scale, step.region),
                  SolveOutcome::Solved);
        EXPECT_TRUE(SameImage(result, expected, "kept_solver"));
        EXPECT_EQ(kept.GetGrainEstimate(), fresh.GetGrainEstimate());
    }
}

} // namespace
