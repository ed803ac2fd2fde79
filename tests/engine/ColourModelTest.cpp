// The colour model: which mask colours are seeds and the chroma they keep, as the solvers and the
// workbench's colour choice take them, and the chroma read back from a composed colour.

#include "engine/ColourModel.h"
#include "engine/BlendSolver.h"
#include "engine/SeamlessSeeds.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace
{
struct SeedCase
{
    const char* name;
    cv::Vec3b bgr;
    bool seed;
    int cb; // the chroma a seed keeps
    int cr;
};

std::ostream& operator<<(std::ostream& os, const SeedCase& c)
{
    return os << c.name;
}

class Engine_ColourModelSeeds : public ::testing::TestWithParam<SeedCase>
{
};

// The luminance's terms are summed as the solver sums them: (1, 1, 1) comes to just below 1 and is
// no seed, though 0.299 + 0.587 + 0.114 is 1 in other orders.
TEST_P(Engine_ColourModelSeeds, SeedsAreColoursOfLuminanceOneOrMoreWithTheirOwnChroma)
{
    const SeedCase& c = GetParam();
    EXPECT_EQ(colour_model::IsSeedColour(c.bgr[0], c.bgr[1], c.bgr[2]), c.seed);
    EXPECT_EQ(colour_model::IsScribbleColour(c.bgr[0], c.bgr[1], c.bgr[2]), c.seed);
    int cb = -1;
    int cr = -1;
    ASSERT_EQ(colour_model::SeedChroma(c.bgr.val, &cb, &cr), c.seed);
    if (!c.seed)
        return;
    EXPECT_EQ(cb, c.cb);
    EXPECT_EQ(cr, c.cr);
    // The solver's planes hold the same chroma at the seed.
    const cv::Mat grey(1, 1, CV_8UC1, cv::Scalar(90));
    const cv::Mat mask(1, 1, CV_8UC3, cv::Scalar(c.bgr[0], c.bgr[1], c.bgr[2]));
    CBlendSolver solver;
    ASSERT_EQ(solver.SolveChroma(grey, mask, 1, {0, 0, 0, 0}), SolveOutcome::Solved);
    EXPECT_EQ(solver.GetPlaneCb().at<unsigned char>(0, 0), c.cb);
    EXPECT_EQ(solver.GetPlaneCr().at<unsigned char>(0, 0), c.cr);
}

const SeedCase kSeedCases[] = {
    {"Black", {0, 0, 0}, false, 0, 0},
    {"Grey1JustBelowOne", {1, 1, 1}, false, 0, 0},
    {"Blue8Gives0912", {8, 0, 0}, false, 0, 0},
    {"Red3Gives0897", {0, 0, 3}, false, 0, 0},
    {"Grey2TheDarkestNeutral", {2, 2, 2}, true, 128, 128},
    {"Blue9Gives1026", {9, 0, 0}, true, 132, 127},
    {"Green2Gives1174", {0, 2, 0}, true, 127, 127},
    {"PureRed", {0, 0, 255}, true, 84, 255},
    {"PureGreen", {0, 255, 0}, true, 43, 21},
    {"PureBlue", {255, 0, 0}, true, 255, 107},
    {"White", {255, 255, 255}, true, 128, 128},
};

INSTANTIATE_TEST_SUITE_P(, Engine_ColourModelSeeds, ::testing::ValuesIn(kSeedCases),
                         [](const ::testing::TestParamInfo<SeedCase>& info)
                         { return std::string(info.param.name); });

// A seamless rectangle reads the chroma back from the result's colours: on a grey level where the
// composition clips no channel, every chroma a seed can have comes back exactly.
TEST(Engine_ColourModel, AColourComposedWithoutClippingGivesBackItsChroma)
{
    std::vector<cv::Vec3b> seeds;
    std::vector<cv::Vec2b> chroma;
    for (int cb = 96; cb <= 160; cb += 4)
        for (int cr = 96; cr <= 160; cr += 4)
        {
            cv::Vec3b seed;
            ASSERT_TRUE(SeedColourFor(cb, cr, &seed)) << cb << "," << cr;
            seeds.push_back(seed);
            chroma.emplace_back(static_cast<unsigned char>(cb), static_cast<unsigned char>(cr));
        }
    const int n = static_cast<int>(seeds.size());
    // Each seed on a row of its own, alone: its chroma fills the row. Grey levels of the middle,
    // where (Cb - 128) 1.773 and (Cr - 128) 1.403 stay inside the cube.
    for (const int level : {70, 128, 185})
    {
        SCOPED_TRACE("grey " + std::to_string(level));
        const cv::Mat grey(n, 3, CV_8UC1, cv::Scalar(level));
        cv::Mat mask = cv::Mat::zeros(grey.size(), CV_8UC3);
        for (int i = 0; i < n; ++i)
            mask.at<cv::Vec3b>(i, 1) = seeds[static_cast<std::size_t>(i)];
        // A row at a time, so that no other seed reaches it.
        for (int i = 0; i < n; ++i)
        {
            const cv::Rect row(0, i, 3, 1);
            cv::Mat result(1, 3, CV_8UC3);
            CBlendSolver solver;
            ASSERT_EQ(solver.Run(result, grey(row), mask(row).clone(), 1, {0, 0, 0, 0}),
                      SolveOutcome::Solved);
            const cv::Mat read = ChromaOfColours(result, grey(row));
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(read.at<cv::Vec2b>(0, x), chroma[static_cast<std::size_t>(i)])
                    << "seed " << i << " at " << x;
        }
    }
}
} // namespace
