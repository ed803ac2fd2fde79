// How many workers a run uses, and how runs end: cancelled at their last report or as the
// propagation starts, a small quality rectangle's last report, a kept solver moved elsewhere.

#include "EngineTestSupport.h"

#include "engine/BlendSolver.h"
#include "engine/PassPipeline.h"
#include "engine/QualitySolver.h"
#include "engine/WorkerPool.h"

#include <atomic>
#include <random>
#include <sched.h>
#include <vector>

using enginetest::AddStrokes;
using enginetest::GreyKind;
using enginetest::MakeGrey;
using enginetest::SameImage;

namespace
{

TEST(Engine_UsefulWorkers, AreThreeBandsAWorkerAtMost)
{
    // Bands of 8 rows: a worker for every three of them, none for narrow regions.
    struct Case
    {
        int width, height, workers, useful;
    };
    for (const Case& c : {Case{640, 800, 8, 8}, Case{640, 72, 8, 3}, Case{640, 71, 8, 2},
                          Case{640, 48, 8, 2}, Case{640, 47, 8, 1}, Case{640, 24, 8, 1},
                          Case{127, 800, 8, 1}, Case{128, 800, 8, 8}, Case{640, 800, 1, 1}})
        EXPECT_EQ(CPassPipeline::UsefulWorkers(c.width, c.height, c.workers), c.useful)
            << c.width << " x " << c.height << " on " << c.workers;
}

TEST(Engine_CoreCount, IsTheCoresTheProcessMayRunOn)
{
    cpu_set_t allowed;
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    if (CPU_COUNT(&allowed) < 2)
        GTEST_SKIP() << "one core only";
    // As under taskset -c with two of them.
    cpu_set_t two;
    CPU_ZERO(&two);
    for (int cpu = 0, picked = 0; cpu < CPU_SETSIZE && picked < 2; ++cpu)
        if (CPU_ISSET(cpu, &allowed))
        {
            CPU_SET(cpu, &two);
            ++picked;
        }
    ASSERT_EQ(sched_setaffinity(0, sizeof two, &two), 0);
    const int count = CWorkerPool::CoreCount();
    sched_setaffinity(0, sizeof allowed, &allowed);
    EXPECT_EQ(count, 2);
}

struct Inputs
{
    cv::Mat grey;
    cv::Mat mask;
};

Inputs MakeInputs(cv::Size size)
{
    std::mt19937 random(33);
    Inputs in;
    in.grey = MakeGrey(GreyKind::HardEdges, size, random);
    in.mask = cv::Mat::zeros(in.grey.size(), CV_8UC3);
    AddStrokes(in.mask, 5, 60, random);
    return in;
}

const cv::Scalar kFill(3, 141, 59);

TEST(Engine_CancelAtTheEnd, TheExactRunCancelledAtItsLastReportBeforeOneWritesNothing)
{
    const Inputs in = MakeInputs({320, 240});
    for (const int threads : {1, 4})
    {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        CBlendSolver solver;
        solver.SetThreadCount(threads);
        std::atomic<bool> cancel{false};
        solver.SetCancelFlag(&cancel);
        std::vector<double> fractions;
        solver.SetReports({{}, [&](double f) { fractions.push_back(f); }});
        cv::Mat result(in.grey.size(), CV_8UC3, kFill);
        ASSERT_EQ(solver.Run(result, in.grey, in.mask, 1, {0, 0, 0, 0}), SolveOutcome::Solved);
        ASSERT_GE(fractions.size(), 2u);
        ASSERT_EQ(fractions.back(), 1.0);
        const double lastBeforeOne = fractions[fractions.size() - 2];

        bool set = false;
        solver.SetReports({{},
                           [&](double f)
                           {
                               if (f >= lastBeforeOne && f < 1.0 && !set)
                               {
                                   set = true;
                                   cancel.store(true);
                               }
                           }});
        const cv::Mat before(in.grey.size(), CV_8UC3, kFill);
        result = before.clone();
        const SolveOutcome outcome = solver.Run(result, in.grey, in.mask, 1, {0, 0, 0, 0});
        ASSERT_TRUE(set);
        EXPECT_EQ(outcome, SolveOutcome::Cancelled);
        EXPECT_TRUE(SameImage(result, before, "cancelled_at_last_report"));
    }
}

TEST(Engine_CancelAtTheEnd, ASerialRunCancelledAsPropagationStartsVisitsNothing)
{
    const Inputs in = MakeInputs({320, 240});
    CBlendSolver solver;
    solver.SetThreadCount(1);
    std::atomic<bool> cancel{false};
    solver.SetCancelFlag(&cancel);
    // The first report is the seeded one, just before the propagation.
    int reports = 0;
    solver.SetReports({{},
                       [&](double)
                       {
                           ++reports;
                           cancel.store(true);
                       }});
    cv::Mat result(in.grey.size(), CV_8UC3, kFill);
    EXPECT_EQ(solver.Run(result, in.grey, in.mask, 1, {0, 0, 0, 0}), SolveOutcome::Cancelled);
    EXPECT_EQ(reports, 1) << "the run went on reporting after the cancel";
    EXPECT_LE(solver.GetLastPropagationCounts().visits, 1024u)
        << "the propagation went on past its first look at the flag";
}

TEST(Engine_QualityRunEnds, ASmallRectangleReportsExactlyOneLast)
{
    const Inputs in = MakeInputs({200, 150});
    CQualitySolver solver;
    std::vector<double> fractions;
    solver.SetReports({{}, [&](double f) { fractions.push_back(f); }});
    cv::Mat result(in.grey.size(), CV_8UC3, kFill);
    ASSERT_EQ(solver.Run(result, in.grey, in.mask, 1, {60, 40, 12, 9}), SolveOutcome::Solved);
    ASSERT_FALSE(fractions.empty());
    EXPECT_EQ(fractions.back(), 1.0);
}

TEST(Engine_QualityRunEnds, AKeptSolverMovedToAnotherRectangleGivesANewSolversResult)
{
    const Inputs in = MakeInputs({320, 240});
    CQualitySolver kept;
    cv::Mat first(in.grey.size(), CV_8UC3, kFill);
    ASSERT_EQ(kept.Run(first, in.grey, in.mask, 1, {10, 10, 120, 90}), SolveOutcome::Solved);
    for (const SolveRegion region : {SolveRegion{150, 100, 140, 120}, SolveRegion{0, 0, 0, 0}})
    {
        cv::Mat moved(in.grey.size(), CV_8UC3, kFill);
        ASSERT_EQ(kept.Run(moved, in.grey, in.mask, 1, region), SolveOutcome::Solved);
        CQualitySolver fresh;
        cv::Mat expected(in.grey.size(), CV_8UC3, kFill);
        ASSERT_EQ(fresh.Run(expected, in.grey, in.mask, 1, region), SolveOutcome::Solved);
        EXPECT_TRUE(SameImage(moved, expected, "kept_solver_moved"));
        EXPECT_EQ(kept.GetGrainEstimate(), fresh.GetGrainEstimate());
    }
}

} // namespace
