#include "EngineTestSupport.h"

#include "LiteralBlendSolver.h"
#include "engine/BlendSolver.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

using enginetest::SameImage;
using enginetest::StatusLog;

namespace
{
enum class Grey
{
    Gradient,
    Noise,
    HardEdges,
    Photo
};

const char* GreyName(Grey g)
{
    switch (g)
    {
    case Grey::Gradient:
        return "Gradient";
    case Grey::Noise:
        return "Noise";
    case Grey::HardEdges:
        return "HardEdges";
    case Grey::Photo:
        return "Photo";
    }
    return "";
}

struct OracleCase
{
    std::string name;
    Grey grey;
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

cv::Mat MakeGrey(Grey kind, cv::Size size, std::mt19937& random)
{
    cv::Mat grey(size, CV_8UC1);
    switch (kind)
    {
    case Grey::Gradient:
    {
        const double ax = std::uniform_real_distribution<double>(-1.5, 1.5)(random);
        const double ay = std::uniform_real_distribution<double>(-1.5, 1.5)(random);
        const double cx = size.width * 0.3;
        const double cy = size.height * 0.6;
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x)
            {
                const double radial = 0.4 * std::hypot(x - cx, y - cy);
                const double v = 128 + ax * (x - size.width / 2) + ay * (y - size.height / 2) +
                                 std::fmod(radial, 40.0);
                grey.at<unsigned char>(y, x) = cv::saturate_cast<unsigned char>(v);
            }
        break;
    }
    case Grey::Noise:
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x)
                grey.at<unsigned char>(y, x) = static_cast<unsigned char>(random() % 256);
        break;
    case Grey::HardEdges:
    {
        grey.setTo(std::uniform_int_distribution<int>(0, 255)(random));
        for (int i = 0; i < 14; ++i)
        {
            const cv::Point a(random() % size.width, random() % size.height);
            const cv::Point b(random() % size.width, random() % size.height);
            const int level = random() % 256;
            if (i % 2)
                cv::rectangle(grey, a, b, level, cv::FILLED);
            else
                cv::circle(grey, a, 5 + random() % 40, level, cv::FILLED);
        }
        cv::line(grey, {0, size.height / 2}, {size.width, size.height / 3}, 255, 1);
        break;
    }
    case Grey::Photo:
    {
        const char* samples = std::getenv("MIREL_SAMPLES");
        const std::string dir = samples ? samples : "samples";
        const cv::Mat photo = cv::imread(dir + "/photos/astronaut.png", cv::IMREAD_GRAYSCALE);
        if (photo.empty() || photo.cols < size.width || photo.rows < size.height)
            return {};
        const int x = random() % (photo.cols - size.width + 1);
        const int y = random() % (photo.rows - size.height + 1);
        photo(cv::Rect(x, y, size.width, size.height)).copyTo(grey);
        break;
    }
    }
    return grey;
}

cv::Scalar RandomColour(std::mt19937& random)
{
    // Now and then a colour at the edge of being no scribble at all.
    const cv::Scalar nearBlack[] = {{8, 0, 0}, {1, 1, 1}, {9, 0, 0}, {0, 0, 4}, {0, 2, 0}};
    if (random() % 8 == 0)
        return nearBlack[random() % 5];
    return cv::Scalar(random() % 256, random() % 256, random() % 256);
}

// Short strokes of the given number of colours, a few crossing the image edges.
void AddStrokes(cv::Mat& mask, int colours, int strokes, std::mt19937& random)
{
    std::vector<cv::Scalar> palette;
    for (int i = 0; i < colours; ++i)
        palette.push_back(RandomColour(random));
    for (int s = 0; s < strokes; ++s)
    {
        const cv::Point a(static_cast<int>(random() % (mask.cols + 10)) - 5,
                          static_cast<int>(random() % (mask.rows + 10)) - 5);
        const cv::Point b(a.x + static_cast<int>(random() % 31) - 15,
                          a.y + static_cast<int>(random() % 31) - 15);
        cv::line(mask, a, b, palette[s % colours], 1 + random() % 4);
    }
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
        GTEST_SKIP() << "sample photo not found";
    cv::Mat mask = cv::Mat::zeros(c.size, CV_8UC3);
    AddStrokes(mask, c.colours, 4 + c.colours * 2, random);

    CBlendSolver fast;
    CLiteralBlendSolver literal;
    fast.m_pfnProgress = StatusLog::Record;
    literal.m_pfnProgress = StatusLog::Record;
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
        ASSERT_EQ(literal.Run(literalResult, grey, mask, c.scale, c.region), 1);
        ASSERT_EQ(fast.Run(fastResult, grey, mask, c.scale, c.region), 1);
        ASSERT_EQ(StatusLog::Texts().size(), 2u);
        EXPECT_EQ(StatusLog::Texts()[1], StatusLog::Texts()[0]);
        ASSERT_TRUE(SameImage(fastResult, literalResult, name + "_run" + std::to_string(run)));

        AddStrokes(mask, 1, 3, random);
        cv::line(mask, {0, c.size.height / 2}, {c.size.width, c.size.height / 2}, cv::Scalar(), 9);
    }
}

std::vector<OracleCase> MakeCases()
{
    const Grey greys[] = {Grey::Gradient, Grey::Noise, Grey::HardEdges, Grey::Photo};
    const int colourCounts[] = {1, 3, 7};
    const cv::Size sizes[] = {{160, 120}, {257, 131}, {203, 190}};
    std::vector<OracleCase> cases;
    unsigned seed = 1;
    for (Grey g : greys)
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
                    cases.push_back({std::string(GreyName(g)) + "_" + std::to_string(colours) +
                                         "Colours_Scale" + std::to_string(scale) + "_" + regionName,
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
    const char* samples = std::getenv("MIREL_SAMPLES");
    cv::Mat photo = cv::imread(std::string(samples ? samples : "samples") + "/photos/coffee.png",
                               cv::IMREAD_GRAYSCALE);
    if (photo.empty())
        GTEST_SKIP() << "sample photo not found";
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
            ASSERT_EQ(fast.Run(fastResult, grey, mask, scale, region), 1);
            ASSERT_EQ(literal.Run(literalResult, grey, mask, scale, region), 1);
            ASSERT_TRUE(SameImage(fastResult, literalResult, "worked_example_photo"))
                << "scale " << scale << " region " << region.x << "," << region.y << ","
                << region.width << "," << region.height;
        }
}
} // namespace
