#include "engine/PassPipeline.h"
#include "engine/PassWavefront.h"
#include "engine/WorkerPool.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstring>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace
{
// Seeds of a few colours on a blurred noise image; every seed is a waiting cell (interior or
// not: a seed's visit offers nothing new to seeds around it, so that only adds visits).
struct Field
{
    int width;
    int height;
    cv::Mat grey;
    std::vector<BlendCell> cells;
    std::vector<std::size_t> seeds;
};

Field MakeField(int width, int height, unsigned seed)
{
    Field f{width, height, cv::Mat(height, width, CV_8UC1), {}, {}};
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            f.grey.at<unsigned char>(y, x) = static_cast<unsigned char>(random() % 256);
    cv::GaussianBlur(f.grey, f.grey, {3, 3}, 0.8);
    f.cells.assign(static_cast<std::size_t>(width) * height, kNewCell);
    const std::uint16_t keys[] = {0x3c80, 0x80f0, 0x2211, 0xa05a, 0x7777};
    const std::size_t count = std::max<std::size_t>(2, f.cells.size() / 150);
    for (std::size_t i = 0; i < count; ++i)
    {
        const std::size_t index = random() % f.cells.size();
        const std::uint16_t key = keys[random() % 5];
        f.cells[index] = BlendCell{{key, key, key}, {0, 0, 0}};
        f.seeds.push_back(index);
    }
    return f;
}

unsigned Step(const cv::Mat& grey, std::size_t a, std::size_t b)
{
    const int ga = grey.data[a];
    const int gb = grey.data[b];
    return static_cast<unsigned>(ga > gb ? ga - gb : gb - ga);
}

struct PassCounts
{
    std::uint64_t passes = 0;
    std::uint64_t visits = 0;
};

// The serial pass loop in its plainest form: passes over an ordered set, each taking the
// members in order, including those inserted ahead of the current one.
std::vector<BlendCell> SerialPasses(const Field& f, PassCounts* counts = nullptr)
{
    std::vector<BlendCell> cells = f.cells;
    std::set<std::size_t> waiting(f.seeds.begin(), f.seeds.end());
    const std::size_t w = static_cast<std::size_t>(f.width);
    while (!waiting.empty())
    {
        if (counts)
            ++counts->passes;
        for (auto it = waiting.begin(); it != waiting.end();)
        {
            if (counts)
                ++counts->visits;
            const std::size_t i = *it;
            const std::size_t x = i % w;
            const std::size_t y = i / w;
            std::vector<std::size_t> neighbours;
            if (y > 0)
                neighbours.push_back(i - w);
            if (x > 0)
                neighbours.push_back(i - 1);
            if (x + 1 < w)
                neighbours.push_back(i + 1);
            if (y + 1 < static_cast<std::size_t>(f.height))
                neighbours.push_back(i + w);
            for (std::size_t n : neighbours)
                if (Relax(cells[n], cells[i], Step(f.grey, i, n)))
                    waiting.insert(n);
            it = waiting.erase(it);
        }
    }
    return cells;
}

struct PipelineCase
{
    const char* name;
    int width;
    int height;
    int workers;
};

void PrintTo(const PipelineCase& c, std::ostream* os)
{
    *os << c.name;
}

class Engine_PassPipeline : public ::testing::TestWithParam<PipelineCase>
{
};

TEST_P(Engine_PassPipeline, EndsWithTheCellsOfTheSerialPasses)
{
    const PipelineCase& c = GetParam();
    const Field field =
        MakeField(c.width, c.height, static_cast<unsigned>(c.width * 31 + c.height));
    const std::vector<BlendCell> expected = SerialPasses(field);

    CPassPipeline pipeline;
    CWorkerPool pool(c.workers);
    std::vector<BlendCell> cells;
    // Twice on one pipeline: the second run must start from a clean state.
    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE("run " + std::to_string(run));
        if (run == 0)
            pipeline.Reset(c.width, c.height, c.workers);
        cells = field.cells;
        for (std::size_t index : field.seeds)
            CRowFrontier::Insert(pipeline.Frontier().Row(index / c.width), index % c.width);
        ASSERT_TRUE(pipeline.Run(pool, cells.data(), field.grey.data, field.grey.step[0], nullptr,
                                 nullptr));
        for (std::size_t i = 0; i < cells.size(); ++i)
        {
            const BlendCell& a = cells[i];
            const BlendCell& e = expected[i];
            for (int k = 0; k < 3; ++k)
                ASSERT_TRUE(a.dist[k] == e.dist[k] && a.key[k] == e.key[k])
                    << "cell (" << i % c.width << ", " << i / c.width << ") slot " << k << ": key "
                    << a.key[k] << " at " << a.dist[k] << " instead of " << e.key[k] << " at "
                    << e.dist[k];
        }
        for (int y = 0; y < c.height; ++y)
            ASSERT_EQ(CRowFrontier::NextInRange(pipeline.Frontier().Row(y), 0, c.width),
                      static_cast<std::size_t>(c.width))
                << "row " << y << " still has waiting cells";
    }
}

const PipelineCase kPipelineCases[] = {
    // Bands of eight to fifteen rows, a single band, columns around the word and tile edges.
    {"OneColumn", 1, 40, 3},
    {"OneBand", 200, 7, 2},
    {"TwoBands", 130, 17, 2},
    {"WordEdges", 63, 64, 4},
    {"JustOverAWord", 65, 50, 3},
    {"TwoWords", 128, 45, 5},
    {"OneWorkerWavefront", 300, 33, 1},
    {"MoreWorkersThanCores", 190, 80, 24},
    {"WideTiles", 4100, 24, 3},
    {"Mid", 1500, 64, 8},
};

INSTANTIATE_TEST_SUITE_P(, Engine_PassPipeline, ::testing::ValuesIn(kPipelineCases),
                         [](const ::testing::TestParamInfo<PipelineCase>& paramInfo)
                         { return std::string(paramInfo.param.name); });

// Where the cells of two runs differ, the first such cell and slot.
::testing::AssertionResult SameCells(const std::vector<BlendCell>& actual,
                                     const std::vector<BlendCell>& expected, int width)
{
    for (std::size_t i = 0; i < actual.size(); ++i)
    {
        const BlendCell& a = actual[i];
        const BlendCell& e = expected[i];
        for (int k = 0; k < 3; ++k)
            if (a.dist[k] != e.dist[k] || a.key[k] != e.key[k])
                return ::testing::AssertionFailure()
                       << "cell (" << i % width << ", " << i / width << ") slot " << k << ": key "
                       << a.key[k] << " at " << a.dist[k] << " instead of " << e.key[k] << " at "
                       << e.dist[k];
    }
    return ::testing::AssertionSuccess();
}

struct WavefrontCase
{
    const char* name;
    int width;
    int height;
};

void PrintTo(const WavefrontCase& c, std::ostream* os)
{
    *os << c.name;
}

class Engine_PassWavefront : public ::testing::TestWithParam<WavefrontCase>
{
};

// The serial solver's propagation: the same cells, passes and visits as the pass loop, with
// fewer rows than the passes in flight span, with many times more, and around the word edges.
TEST_P(Engine_PassWavefront, EndsWithTheCellsPassesAndVisitsOfTheSerialPasses)
{
    const WavefrontCase& c = GetParam();
    const Field field =
        MakeField(c.width, c.height, static_cast<unsigned>(c.width * 17 + c.height));
    PassCounts counts;
    const std::vector<BlendCell> expected = SerialPasses(field, &counts);

    CPassWavefront wavefront;
    wavefront.Reset(c.width, c.height);
    // Twice on one wavefront: the second run must start from a clean state.
    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE("run " + std::to_string(run));
        std::vector<BlendCell> cells = field.cells;
        for (std::size_t index : field.seeds)
            CRowFrontier::Insert(wavefront.Frontier().Row(index / c.width), index % c.width);
        ASSERT_TRUE(
            wavefront.Run(cells.data(), field.grey.data, field.grey.step[0], nullptr, nullptr));
        EXPECT_TRUE(SameCells(cells, expected, c.width));
        EXPECT_EQ(wavefront.Passes(), counts.passes);
        EXPECT_EQ(wavefront.Visits(), counts.visits);
    }
}

const WavefrontCase kWavefrontCases[] = {
    {"OneRow", 300, 1},           {"OneColumn", 1, 90},       {"FewRows", 70, 5},
    {"RowsForTheWindow", 64, 33}, {"JustOverAWord", 65, 120}, {"ManyRows", 200, 400},
    {"Wide", 3000, 40},
};

INSTANTIATE_TEST_SUITE_P(, Engine_PassWavefront, ::testing::ValuesIn(kWavefrontCases),
                         [](const ::testing::TestParamInfo<WavefrontCase>& paramInfo)
                         { return std::string(paramInfo.param.name); });

TEST(Engine_PassWavefrontCancel, StopsWhenTheFlagIsSet)
{
    const Field field = MakeField(400, 120, 9);
    CPassWavefront wavefront;
    wavefront.Reset(field.width, field.height);
    std::atomic<bool> cancel{true};
    std::vector<BlendCell> cells = field.cells;
    for (std::size_t index : field.seeds)
        CRowFrontier::Insert(wavefront.Frontier().Row(index / field.width), index % field.width);
    EXPECT_FALSE(
        wavefront.Run(cells.data(), field.grey.data, field.grey.step[0], &cancel, nullptr));
}

TEST(Engine_PassPipelineCancel, StopsWhenTheFlagIsSetAndRunsCleanlyAfterwards)
{
    const Field field = MakeField(400, 120, 9);
    CPassPipeline pipeline;
    CWorkerPool pool(4);
    pipeline.Reset(field.width, field.height, 4);
    std::atomic<bool> cancel{true};
    for (bool cancelled : {true, false})
    {
        cancel.store(cancelled);
        std::vector<BlendCell> cells = field.cells;
        pipeline.Frontier().Clear();
        for (std::size_t index : field.seeds)
            CRowFrontier::Insert(pipeline.Frontier().Row(index / field.width), index % field.width);
        EXPECT_EQ(
            pipeline.Run(pool, cells.data(), field.grey.data, field.grey.step[0], &cancel, nullptr),
            !cancelled);
        if (!cancelled)
        {
            const std::vector<BlendCell> expected = SerialPasses(field);
            for (std::size_t i = 0; i < cells.size(); ++i)
                ASSERT_EQ(std::memcmp(&cells[i], &expected[i], sizeof(BlendCell)), 0)
                    << "cell " << i;
        }
    }
}
} // namespace
