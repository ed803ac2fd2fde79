#include "EngineTestSupport.h"

#include "engine/BlendSolver.h"

#include <opencv2/imgproc.hpp>

#include <ostream>
#include <random>
#include <string>
#include <vector>

using enginetest::AddStrokes;
using enginetest::GreyKind;
using enginetest::MakeGrey;
using enginetest::SameImage;

namespace
{
std::vector<std::string> g_status;

// A case whose working region is large enough for the threaded propagation at every scale:
// the image is the working size times the scale, plus a remainder that the scale drops.
struct ThreadCase
{
    std::string name;
    GreyKind grey;
    cv::Size working;
    int scale;
    SolveRegion region; // in image pixels
    int colours;
    unsigned seed;
};

void PrintTo(const ThreadCase& c, std::ostream* os)
{
    *os << c.name;
}

struct Solved
{
    cv::Mat result;
    std::string status;
    CBlendSolver::PropagationCounts counts;
};

Solved SolveOn(int threads, const cv::Mat& grey, const cv::Mat& mask, int scale, SolveRegion region)
{
    Solved solved;
    solved.result = cv::Mat(grey.size(), CV_8UC3, cv::Scalar(7, 77, 177));
    CBlendSolver solver;
    solver.SetThreadCount(threads);
    solver.SetReports({[&](const std::string& text) { solved.status = text; }, {}});
    EXPECT_EQ(solver.Run(solved.result, grey, mask, scale, region), SolveOutcome::Solved);
    solved.counts = solver.GetLastPropagationCounts();
    return solved;
}

class Engine_Threads : public ::testing::TestWithParam<ThreadCase>
{
};

TEST_P(Engine_Threads, EveryThreadCountGivesTheSerialResultBitForBit)
{
    const ThreadCase& c = GetParam();
    std::mt19937 random(c.seed);
    const cv::Size image(c.working.width * c.scale + c.scale / 2,
                         c.working.height * c.scale + c.scale - 1);
    const cv::Mat grey = MakeGrey(c.grey, image, random);
    if (grey.empty())
    {
        if (enginetest::SamplesAreRequired())
            FAIL() << "the sample photograph astronaut.png is missing or too small";
        GTEST_SKIP() << "sample photo not found";
    }
    cv::Mat mask = cv::Mat::zeros(image, CV_8UC3);
    // Strokes of a few pixels, scaled so that they survive the reduction.
    cv::Mat small = cv::Mat::zeros(c.working, CV_8UC3);
    AddStrokes(small, c.colours, 6 + c.working.area() / 2500, random);
    cv::resize(small, mask, image, 0, 0, cv::INTER_NEAREST);

    const Solved serial = SolveOn(1, grey, mask, c.scale, c.region);
    ASSERT_FALSE(serial.status.empty());
    ASSERT_GT(serial.counts.visits, 0u);
    for (int threads : {2, 3, 8})
    {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        const Solved threaded = SolveOn(threads, grey, mask, c.scale, c.region);
        EXPECT_EQ(threaded.status, serial.status);
        EXPECT_EQ(threaded.counts.passes, serial.counts.passes);
        EXPECT_EQ(threaded.counts.visits, serial.counts.visits);
        ASSERT_TRUE(SameImage(threaded.result, serial.result,
                              enginetest::CurrentTestFileName() + "_" + std::to_string(threads)));
    }
}

std::vector<ThreadCase> MakeThreadCases()
{
    struct Shape
    {
        const char* name;
        cv::Size working;
    };
    // Wide and low, narrow and tall, tiles of one, two and four words, two bands only.
    const Shape shapes[] = {
        {"Square", {300, 240}}, {"Wide", {1100, 48}},   {"Tall", {160, 700}},
        {"Odd", {517, 133}},    {"Widest", {4150, 48}}, {"MidWide", {2200, 50}},
    };
    const GreyKind greys[] = {GreyKind::Noise, GreyKind::Gradient, GreyKind::HardEdges,
                              GreyKind::Photo};
    std::vector<ThreadCase> cases;
    unsigned seed = 100;
    int next = 0;
    for (const Shape& shape : shapes)
        for (int scale : {1, 2, 4})
            for (int regionKind = 0; regionKind < 3; ++regionKind)
            {
                const cv::Size image(shape.working.width * scale, shape.working.height * scale);
                // The whole image; inside it; reaching past the top and right edges.
                const SolveRegion regions[] = {
                    {0, 0, 0, 0},
                    {7, 5, image.width - 11, image.height - 9},
                    {image.width / 9, -3, image.width, image.height},
                };
                const char* regionNames[] = {"Whole", "Inside", "PastTheEdges"};
                const GreyKind grey = greys[next % 4];
                const int colours = 1 + (next % 3) * 3;
                ++next;
                // The photograph is 512 pixels on a side.
                if (grey == GreyKind::Photo &&
                    (image.width + scale > 512 || image.height + scale > 512))
                    continue;
                cases.push_back({std::string(shape.name) + "_Scale" + std::to_string(scale) + "_" +
                                     regionNames[regionKind] + "_" + enginetest::GreyKindName(grey),
                                 grey, shape.working, scale, regions[regionKind], colours, seed++});
            }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(, Engine_Threads, ::testing::ValuesIn(MakeThreadCases()),
                         [](const ::testing::TestParamInfo<ThreadCase>& info)
                         { return info.param.name; });

TEST(Engine_ThreadsKept, AKeptSolverFollowsChangesOfThreadCountAndSize)
{
    // The workbench keeps its solver; a change of thread count, scale or image between runs
    // must give what a new serial solver gives.
    std::mt19937 random(5);
    const cv::Mat large = MakeGrey(GreyKind::HardEdges, {640, 400}, random);
    const cv::Mat small = MakeGrey(GreyKind::Noise, {300, 64}, random);
    cv::Mat largeMask = cv::Mat::zeros(large.size(), CV_8UC3);
    cv::Mat smallMask = cv::Mat::zeros(small.size(), CV_8UC3);
    AddStrokes(largeMask, 4, 60, random);
    AddStrokes(smallMask, 3, 20, random);

    struct Step
    {
        const cv::Mat* grey;
        const cv::Mat* mask;
        int threads;
        int scale;
    };
    const Step steps[] = {
        {&large, &largeMask, 8, 1}, {&large, &largeMask, 1, 1}, {&large, &largeMask, 3, 1},
        {&large, &largeMask, 3, 4}, {&small, &smallMask, 8, 1}, {&large, &largeMask, 0, 1},
    };
    CBlendSolver kept;
    for (const Step& s : steps)
    {
        SCOPED_TRACE(std::to_string(s.threads) + " threads, scale " + std::to_string(s.scale));
        cv::Mat result(s.grey->size(), CV_8UC3, cv::Scalar(7, 77, 177));
        kept.SetThreadCount(s.threads);
        ASSERT_EQ(kept.Run(result, *s.grey, *s.mask, s.scale, {0, 0, 0, 0}), SolveOutcome::Solved);
        const Solved serial = SolveOn(1, *s.grey, *s.mask, s.scale, {0, 0, 0, 0});
        ASSERT_TRUE(SameImage(result, serial.result, "kept_solver"));
    }
}
} // namespace
