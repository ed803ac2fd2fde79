// What the progress bar shows of a run: against the last such run's duration, or the solver's
// fraction and then the clock, always forward.

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "view/RunProgress.h"

namespace
{
// A full run of a 12 MP photo (4243 x 2829, the sample's scribbles) on 2 cores, as the solver
// reports it: 96 % of its visits after a fifth of the run, then nothing until the end at 6.7 s.
const std::vector<std::pair<std::uint32_t, double>> kTwelveMegapixels = {
    {3, 0.001},    {310, 0.096},  {429, 0.167}, {566, 0.252},  {682, 0.353},
    {772, 0.436},  {878, 0.523},  {996, 0.617}, {1112, 0.705}, {1134, 0.913},
    {1190, 0.939}, {1246, 0.964}, {6944, 0.990}};
constexpr std::uint32_t kEnd = 6997;
} // namespace

TEST(View_RunProgress, WithoutAnEarlierRunTheBarMovesThroughTheWholeRun)
{
    CRunProgress progress;
    progress.Start(0, std::nullopt);
    std::size_t next = 0;
    double last = 0.0;
    std::vector<double> tenths;
    for (std::uint32_t now = 0; now < kEnd; now += 50)
    {
        while (next < kTwelveMegapixels.size() && kTwelveMegapixels[next].first <= now)
            progress.Report(kTwelveMegapixels[next++].second, now);
        const double shown = progress.Shown(now);
        EXPECT_GE(shown, last) << now << " ms: the bar went back";
        last = shown;
        if (now % 700 == 0)
            tenths.push_back(shown);
    }
    // It moves in every tenth of the run, and does not wait near the end for most of it.
    for (std::size_t i = 1; i < tenths.size(); ++i)
        EXPECT_GT(tenths[i], tenths[i - 1] + 0.005) << "no move in tenth " << i;
    EXPECT_LT(tenths[5], 0.9) << "at half the run";
    EXPECT_GT(tenths[9], 0.9) << "near the end";
    EXPECT_LE(last, CRunProgress::kMost);
}

TEST(View_RunProgress, AfterAnEarlierRunTheBarFollowsItsDuration)
{
    CRunProgress progress;
    progress.Start(1000, 7000u);
    progress.Report(0.96, 2200); // the solver's fraction runs ahead; the clock does not
    EXPECT_NEAR(progress.Shown(2750), 0.25, 1e-9);
    EXPECT_NEAR(progress.Shown(4500), 0.5, 1e-9);
    EXPECT_DOUBLE_EQ(progress.Shown(9000), CRunProgress::kMost) << "longer than last time";
    EXPECT_DOUBLE_EQ(progress.Shown(8000), CRunProgress::kMost) << "never back";
}

TEST(View_RunProgress, TheSolversFractionFillsTheFirstPartAndNeverLowersIt)
{
    CRunProgress progress;
    progress.Start(0, std::nullopt);
    progress.Report(0.45, 100);
    EXPECT_NEAR(progress.Shown(100), 0.3, 1e-9);
    progress.Report(0.2, 150); // an estimate lower than before does not lower the bar
    EXPECT_NEAR(progress.Shown(150), 0.3, 1e-9);
    // Past the trusted part the clock moves it on: as long again as the trusted part took
    // brings 1 - e^(-1/2) of the rest, some two fifths.
    progress.Report(0.9, 200);
    EXPECT_NEAR(progress.Shown(200), CRunProgress::kTrustedShare, 1e-9);
    progress.Report(0.99, 210);
    EXPECT_NEAR(progress.Shown(400), 0.6 + 0.4 * (1 - std::exp(-0.5)), 1e-9);
    // A new run starts from nothing.
    progress.Start(500, std::nullopt);
    EXPECT_DOUBLE_EQ(progress.Shown(500), 0.0);
}
