#include "EngineTestSupport.h"

#include "LiteralBlendSolver.h"
#include "engine/BlendSolver.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

using enginetest::AddStrokes;
using enginetest::GreyKind;
using enginetest::MakeGrey;
using enginetest::SameImage;
using enginetest::StatusLog;

namespace
{
struct OracleCase
{
    std::string name;
    GreyKind grey;
    int colours;
    cv::Size size;
    int scale;
    SolveRegion region;
    unsigned seed;
};

void PrintTo(const OracleCase& c, std::ostream* os)
{
    *os << c.name;
}

class Engine_Oracle : public ::testing::TestWithParam<OracleCase>
{
};

TEST_P(Engine_Oracle, FastSolverMatchesTheLiteralSolverBitForBit)
{
    const OracleCase& c = GetParam();
    std::mt19937 random(c.seed);
    const cv::Mat grey = MakeGrey(c.grey, c.size, random);
    if (grey.empty())
    {
        if (enginetest::SamplesAreRequired())
            FAIL() << "the sample photograph astronaut.png is missing";
        GTEST_SKIP() << "sample photo not found";
    }
    cv::Mat mask = cv::Mat::zeros(c.size, CV_8UC3);
    AddStrokes(mask, c.colours, 4 + c.colours * 2, random);

    CBlendSolver fast;
    CLiteralBlendSolver literal;
    fast.SetReports({StatusLog::Record, {}});
    literal.SetReports({StatusLog::Record, {}});
    const std::string name = enginetest::CurrentTestFileName();

    // The same pair of solvers runs again after strokes were painted over and added, as the
    // workbench's kept solver does.
    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE("run " + std::to_string(run));
        const cv::Mat before(c.size, CV_8UC3, cv::Scalar(17, 117, 217));
        cv::Mat fastResult = before.clone();
        cv::Mat literalResult = before.clone();
        StatusLog::Clear();
        ASSERT_EQ(literal.Run(literalResult, grey, mask, c.scale, c.region), SolveOutcome::Solved);
        ASSERT_EQ(fast.Run(fastResult, grey, mask, c.scale, c.region), SolveOutcome::Solved);
        ASSERT_EQ(StatusLog::Texts().size(), 2u);
        EXPECT_EQ(StatusLog::Texts()[1], StatusLog::Texts()[0]);
        ASSERT_TRUE(SameImage(fastResult, literalResult, name + "_run" + std::to_string(run)));

        AddStrokes(mask, 1, 3, random);
        cv::line(mask, {0, c.size.height / 2}, {c.size.width, c.size.height / 2}, cv::Scalar(), 9);
    }
}

std::vector<OracleCase> MakeCases()
{
    const GreyKind greys[] = {GreyKind::Gradient, GreyKind::Noise, GreyKind::HardEdges,
                              GreyKind::Photo};
    const int colourCounts[] = {1, 3, 7};
    const cv::Size sizes[] = {{160, 120}, {257, 131}, {203, 190}};
    std::vector<OracleCase> cases;
    unsigned seed = 1;
    for (GreyKind g : greys)
        for (int colours : colourCounts)
            for (int scale : {1, 2, 4})
                for (int regionKind = 0; regionKind < 2; ++regionKind)
                {
                    const cv::Size size = sizes[seed % 3];
                    SolveRegion region = {0, 0, 0, 0};
                    std::string regionName = "Whole";
                    if (regionKind == 1)
                    {
                        // Inside, reaching past an edge, or defaulted to the far edges.
                        const SolveRegion choices[] = {
                            {13, 7, size.width / 2 + 3, size.height / 2 + 1},
                            {size.width / 3, -4, size.width, size.height / 2},
                            {size.width / 4 + 1, size.height / 5, 0, 0},
                        };
                        region = choices[seed % 3];
                        regionName = "Region" + std::to_string(seed % 3);
                    }
                    cases.push_back({std::string(enginetest::GreyKindName(g)) + "_" +
                                         std::to_string(colours) + "Colours_Scale" +
                                         std::to_string(scale) + "_" + regionName,
                                     g, colours, size, scale, region, seed});
                    ++seed;
                }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(, Engine_Oracle, ::testing::ValuesIn(MakeCases()),
                         [](const ::testing::TestParamInfo<OracleCase>& info)
                         { return info.param.name; });

TEST(Engine_OraclePhoto, AgreesOnTheWorkedRegionsAndScales)
{
    // The fast-run status case and a selective run, on a photograph.
    const cv::Mat photo = enginetest::ReadSamplePhoto("coffee.png", cv::IMREAD_GRAYSCALE);
    if (photo.empty())
    {
        if (enginetest::SamplesAreRequired())
            FAIL() << "the sample photograph coffee.png is missing";
        GTEST_SKIP() << "sample photo not found";
    }
    cv::Mat grey;
    cv::resize(photo, grey, {641, 481}, 0, 0, cv::INTER_LINEAR);
    std::mt19937 random(99);
    cv::Mat mask = cv::Mat::zeros(grey.size(), CV_8UC3);
    AddStrokes(mask, 5, 60, random);
    const SolveRegion regions[] = {{0, 0, 0, 0}, {100, 50, 64, 32}, {3, 5, 600, 400}};
    for (int scale : {1, 4})
        for (const SolveRegion& region : regions)
        {
            cv::Mat fastResult(grey.size(), CV_8UC3, cv::Scalar(5, 6, 7));
            cv::Mat literalResult = fastResult.clone();
            CBlendSolver fast;
            CLiteralBlendSolver literal;
            ASSERT_EQ(fast.Run(fastResult, grey, mask, scale, region), SolveOutcome::Solved);
            ASSERT_EQ(literal.Run(literalResult, grey, mask, scale, region), SolveOutcome::Solved);
            ASSERT_TRUE(SameImage(fastResult, literalResult, "worked_example_photo"))
                << "scale " << scale << " region " << region.x << "," << region.y << ","
                << region.width << "," << region.height;
        }
}
} // namespace
