#include "EngineTestSupport.h"

#include "engine/BlendSolver.h"

#include <opencv2/imgproc.hpp>

#include <atomic>
#include <ostream>
#include <random>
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
struct Inputs
{
    cv::Mat grey;
    cv::Mat mask;
};

// Large enough that every stage runs on the threads when they are asked for.
Inputs MakeInputs()
{
    std::mt19937 random(21);
    Inputs in;
    in.grey = MakeGrey(GreyKind::HardEdges, {720, 480}, random);
    in.mask = cv::Mat::zeros(in.grey.size(), CV_8UC3);
    AddStrokes(in.mask, 5, 80, random);
    return in;
}

cv::Mat Solve(const Inputs& in, int scale)
{
    cv::Mat result(in.grey.size(), CV_8UC3, cv::Scalar(3, 141, 59));
    CBlendSolver solver;
    EXPECT_EQ(solver.Run(result, in.grey, in.mask, scale, {0, 0, 0, 0}), SolveOutcome::Solved);
    return result;
}

// Serial and threaded, full and fast.
struct ControlCase
{
    const char* name;
    int threads;
    int scale;
};

void PrintTo(const ControlCase& c, std::ostream* os)
{
    *os << c.name;
}

const ControlCase kControlCases[] = {
    {"SerialFull", 1, 1},
    {"SerialFast", 1, 4},
    {"ThreadedFull", 4, 1},
    {"ThreadedFast", 4, 4},
};

std::string CaseName(const ::testing::TestParamInfo<ControlCase>& info)
{
    return info.param.name;
}

class Engine_Cancel : public ::testing::TestWithParam<ControlCase>
{
};

TEST_P(Engine_Cancel, ACancelledRunWritesNothingAndSaysSo)
{
    const ControlCase& c = GetParam();
    const Inputs in = MakeInputs();
    const cv::Mat before(in.grey.size(), CV_8UC3, cv::Scalar(3, 141, 59));
    CBlendSolver solver;
    solver.SetThreadCount(c.threads);
    std::atomic<bool> cancel{false};
    solver.SetCancelFlag(&cancel);
    std::vector<double> fractions;
    solver.SetReports({StatusLog::Record, [&](double f) { fractions.push_back(f); }});

    // Set before the run: nothing is seeded, so there is no status line either.
    cancel.store(true);
    StatusLog::Clear();
    cv::Mat result = before.clone();
    EXPECT_EQ(solver.Run(result, in.grey, in.mask, c.scale, {0, 0, 0, 0}), SolveOutcome::Cancelled);
    EXPECT_TRUE(SameImage(result, before, "cancelled_before"));
    EXPECT_TRUE(StatusLog::Texts().empty());
    EXPECT_TRUE(fractions.empty());

    // Set by another thread while the run propagates: the run's progress callback holds the
    // run until the flag is seen set, so the cancel surely falls into the run.
    cancel.store(false);
    std::atomic<bool> propagating{false};
    solver.SetReports({{},
                       [&](double)
                       {
                           propagating.store(true);
                           while (!cancel.load())
                               std::this_thread::yield();
                       }});
    std::thread canceller(
        [&]
        {
            while (!propagating.load())
                std::this_thread::yield();
            cancel.store(true);
        });
    result = before.clone();
    const SolveOutcome outcome = solver.Run(result, in.grey, in.mask, c.scale, {0, 0, 0, 0});
    canceller.join();
    EXPECT_EQ(outcome, SolveOutcome::Cancelled);
    EXPECT_TRUE(SameImage(result, before, "cancelled_during"));

    // The chroma half alone answers the same and leaves no working region.
    EXPECT_EQ(solver.SolveChroma(in.grey, in.mask, c.scale, {0, 0, 0, 0}), SolveOutcome::Cancelled);
    EXPECT_EQ(solver.GetWorkingRegion().width, 0);

    // The next run, with the flag cleared, answers as a new solver does.
    cancel.store(false);
    solver.SetReports({});
    result = before.clone();
    ASSERT_EQ(solver.Run(result, in.grey, in.mask, c.scale, {0, 0, 0, 0}), SolveOutcome::Solved);
    EXPECT_TRUE(SameImage(result, Solve(in, c.scale), "after_cancel"));
}

INSTANTIATE_TEST_SUITE_P(, Engine_Cancel, ::testing::ValuesIn(kControlCases), CaseName);

class Engine_Progress : public ::testing::TestWithParam<ControlCase>
{
};

TEST_P(Engine_Progress, FractionsRiseInNoticeableStepsToOneOnTheCallingThread)
{
    const ControlCase& c = GetParam();
    const Inputs in = MakeInputs();
    CBlendSolver solver;
    solver.SetThreadCount(c.threads);
    RunReports reports;
    reports.Attach(solver);

    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE("run " + std::to_string(run));
        reports.Clear();
        cv::Mat result(in.grey.size(), CV_8UC3);
        ASSERT_EQ(solver.Run(result, in.grey, in.mask, c.scale, {0, 0, 0, 0}),
                  SolveOutcome::Solved);

        ExpectFractionsRiseToOneOnTheCallingThread(reports);
        ASSERT_EQ(reports.statuses.size(), 1u);
        EXPECT_EQ(StatusLog::Texts(), reports.statuses);
    }

    // A refused run reports nothing.
    reports.fractions.clear();
    cv::Mat wrongSize(10, 10, CV_8UC3);
    EXPECT_EQ(solver.Run(wrongSize, in.grey, in.mask, c.scale, {0, 0, 0, 0}),
              SolveOutcome::Refused);
    EXPECT_TRUE(reports.fractions.empty());
}

INSTANTIATE_TEST_SUITE_P(, Engine_Progress, ::testing::ValuesIn(kControlCases), CaseName);

TEST(Engine_WorkingMemory, IsThePlanesCellsAndFrontierAndNothingAfterARelease)
{
    const Inputs in = MakeInputs();
    const std::size_t pixels = in.grey.total();
    cv::Mat result(in.grey.size(), CV_8UC3);

    // Serial: three planes, twelve bytes a cell, a frontier of a bit a cell in whole words a
    // row, and a count of waiting cells a row.
    CBlendSolver serial;
    serial.SetThreadCount(1);
    ASSERT_EQ(serial.Run(result, in.grey, in.mask, 1, {0, 0, 0, 0}), SolveOutcome::Solved);
    const std::size_t rows = static_cast<std::size_t>(in.grey.rows);
    const std::size_t wordsPerRow = (static_cast<std::size_t>(in.grey.cols) + 63) / 64;
    EXPECT_EQ(serial.GetWorkingMemoryBytes(), 15 * pixels + 8 * wordsPerRow * rows + 4 * rows);
    serial.ReleaseBuffers();
    EXPECT_EQ(serial.GetWorkingMemoryBytes(), 0u);

    // Threaded: the same planes and cells, a frontier of at least a bit a cell, and all of it
    // within 16 bytes a pixel.
    CBlendSolver threaded;
    threaded.SetThreadCount(8);
    ASSERT_EQ(threaded.Run(result, in.grey, in.mask, 1, {0, 0, 0, 0}), SolveOutcome::Solved);
    EXPECT_GE(threaded.GetWorkingMemoryBytes(), 15 * pixels + pixels / 8);
    EXPECT_LE(threaded.GetWorkingMemoryBytes(), 16 * pixels);

    // A fast run holds the same for the reduced working size.
    ASSERT_EQ(threaded.Run(result, in.grey, in.mask, 4, {0, 0, 0, 0}), SolveOutcome::Solved);
    const std::size_t reduced = (in.grey.cols / 4) * (in.grey.rows / 4);
    EXPECT_GE(threaded.GetWorkingMemoryBytes(), 15 * reduced + reduced / 8);
    EXPECT_LE(threaded.GetWorkingMemoryBytes(), 16 * reduced);
    threaded.ReleaseBuffers();
    EXPECT_EQ(threaded.GetWorkingMemoryBytes(), 0u);
}
} // namespace
