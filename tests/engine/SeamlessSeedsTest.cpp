// The seamless rectangle's seeds: every chroma a blend can give has a mask colour that the solver
// converts to exactly that chroma, and only the rectangle's border without scribbles is seeded.

#include "engine/SeamlessSeeds.h"
#include "engine/BlendSolver.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{

TEST(Engine_SeamlessSeeds, EveryColoursChromaHasASeedThatTheSolverTakesExactly)
{
    // Colours of a coarse grid of the RGB cube, every one a seed: the solver's planes then hold
    // each one's chroma as it converts it.
    std::vector<cv::Vec3b> colours;
    for (int b = 0; b < 256; b += 15)
        for (int g = 0; g < 256; g += 15)
            for (int r = 0; r < 256; r += 15)
                if (0.587 * g + 0.299 * r + 0.114 * b >= 1.0)
                    colours.emplace_back(b, g, r);
    const int n = static_cast<int>(colours.size());
    const cv::Mat grey(1, n, CV_8UC1, cv::Scalar(100));
    const auto chromaOf = [&](const cv::Mat& mask)
    {
        CBlendSolver solver;
        EXPECT_EQ(solver.SolveChroma(grey, mask, 1, {0, 0, 0, 0}), SolveOutcome::Solved);
        return std::make_pair(solver.GetPlaneCb().clone(), solver.GetPlaneCr().clone());
    };
    const auto [cb, cr] = chromaOf(cv::Mat(colours, true).reshape(3, 1));
    cv::Mat seeds(1, n, CV_8UC3);
    for (int i = 0; i < n; ++i)
        ASSERT_TRUE(SeedColourFor(cb.at<unsigned char>(i), cr.at<unsigned char>(i),
                                  &seeds.at<cv::Vec3b>(i)))
            << "no seed for the chroma of colour " << i;
    const auto [cb2, cr2] = chromaOf(seeds);
    EXPECT_EQ(cv::countNonZero(cb != cb2), 0);
    EXPECT_EQ(cv::countNonZero(cr != cr2), 0);
}

TEST(Engine_SeamlessSeeds, OnlyTheBorderWithoutScribblesIsSeeded)
{
    cv::Mat scribble = cv::Mat::zeros(12, 16, CV_8UC3);
    scribble.at<cv::Vec3b>(3, 5) = cv::Vec3b(0, 0, 255); // on the border: stays
    scribble.at<cv::Vec3b>(6, 8) = cv::Vec3b(255, 0, 0); // inside: stays
    const cv::Mat chroma(12, 16, CV_8UC2, cv::Scalar(100, 150));
    cv::Vec3b seed;
    ASSERT_TRUE(SeedColourFor(100, 150, &seed));
    const cv::Rect region(4, 3, 8, 6);
    const cv::Mat seeded = SeamlessScribbles(scribble, chroma, region);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x)
        {
            const bool border = region.contains({x, y}) && (x == 4 || x == 11 || y == 3 || y == 8);
            cv::Vec3b want = scribble.at<cv::Vec3b>(y, x);
            if (border && want == cv::Vec3b(0, 0, 0))
                want = seed;
            EXPECT_EQ(seeded.at<cv::Vec3b>(y, x), want) << x << "," << y;
        }
    EXPECT_EQ(scribble.at<cv::Vec3b>(3, 4), cv::Vec3b(0, 0, 0)) << "the scribbles stay untouched";
}

} // namespace
