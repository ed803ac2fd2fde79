// The clip colouriser on clips made in memory: a textured background with a bright square that
// moves across it.

#include "engine/clip/ClipColorizer.h"
#include "engine/BlendSolver.h"
#include "engine/clip/CarriedScribbles.h"
#include "tests/engine/MemoryClip.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <atomic>
#include <map>
#include <string>
#include <vector>

namespace
{
struct ShareCase
{
    const char* name;
    int frame;
    int previous;
    int next;
    double previousShare;
    double nextShare;
};

class Engine_ClipShares : public testing::TestWithParam<ShareCase>
{
};

// All of the nearer keyframe's points, of the farther one's fewer the farther it is; a next
// keyframe beyond the reach gives none, and its share rises from where its reach begins.
TEST_P(Engine_ClipShares, FollowThePlaceBetweenTheKeyframes)
{
    const ShareCase& c = GetParam();
    double previousShare = -1.0;
    double nextShare = -1.0;
    CClipColorizer::SharesAt(c.frame, c.previous, c.next, previousShare, nextShare);
    EXPECT_NEAR(previousShare, c.previousShare, 1e-9);
    EXPECT_NEAR(nextShare, c.nextShare, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Places, Engine_ClipShares,
                         testing::Values(ShareCase{"OnlyAPrevious", 40, 0, -1, 1.0, 0.0},
                                         ShareCase{"OnlyANext", 3, -1, 10, 0.0, 1.0},
                                         ShareCase{"NoneAtAll", 3, -1, -1, 0.0, 0.0},
                                         ShareCase{"JustAfterThePrevious", 3, 0, 30, 1.0, 0.2},
                                         ShareCase{"HalfWay", 15, 0, 30, 1.0, 1.0},
                                         ShareCase{"JustBeforeTheNext", 27, 0, 30, 0.2, 1.0},
                                         ShareCase{"BeforeTheNextOnesReach", 150, 0, 300, 1.0, 0.0},
                                         ShareCase{"InTheNextOnesReach", 275, 0, 300, 0.5, 1.0}),
                         [](const testing::TestParamInfo<ShareCase>& paramInfo)
                         { return std::string(paramInfo.param.name); });

// A part of a clip, cut anywhere, gives the frames of a whole run bit for bit, on any thread
// count: what lets a clip be spread over machines.
TEST(Engine_Clip, PartsAndThreadCountsGiveTheWholeRunsFrames)
{
    CMemoryClip clip(40, {96, 72});
    const std::vector<ClipKeyframe> keys = {Keyframe(clip, 0), Keyframe(clip, 20)};
    const std::map<int, cv::Mat> whole = RunClip(clip, keys, 0, 39, 3);
    ASSERT_EQ(whole.size(), 40u);
    for (const auto& [first, last, threads] :
         std::vector<std::tuple<int, int, int>>{{5, 12, 1}, {13, 33, 5}, {34, 39, 2}, {20, 20, 1}})
    {
        const std::map<int, cv::Mat> part = RunClip(clip, keys, first, last, threads);
        ASSERT_EQ(part.size(), static_cast<std::size_t>(last - first + 1));
        for (const auto& [index, frame] : part)
            EXPECT_EQ(cv::norm(frame, whole.at(index), cv::NORM_INF), 0.0)
                << "frame " << index << " of the part " << first << "-" << last;
    }
}

// OpenCV's own thread count is the caller's: a run leaves it as it was, and no frame depends on
// it.
TEST(Engine_Clip, OpenCVsThreadsStayTheCallersAndChangeNoFrame)
{
    CMemoryClip clip(16, {96, 72});
    const std::vector<ClipKeyframe> keys = {Keyframe(clip, 0), Keyframe(clip, 12)};
    const int callers = cv::getNumThreads();
    cv::setNumThreads(1);
    const std::map<int, cv::Mat> single = RunClip(clip, keys, 0, 15, 2);
    EXPECT_EQ(cv::getNumThreads(), 1);
    cv::setNumThreads(4);
    const std::map<int, cv::Mat> several = RunClip(clip, keys, 0, 15, 2);
    EXPECT_EQ(cv::getNumThreads(), 4);
    cv::setNumThreads(callers);
    ASSERT_EQ(several.size(), single.size());
    for (const auto& [index, frame] : several)
        EXPECT_EQ(cv::norm(frame, single.at(index), cv::NORM_INF), 0.0) << "frame " << index;
}

// The square's scribbled colour travels with it, and a keyframe's own scribbled pixels keep
// the colours its own solve gives them.
TEST(Engine_Clip, ColourTravelsWithTheSquareAndKeyframesKeepTheirScribbles)
{
    CMemoryClip clip(24, {96, 72});
    const std::vector<ClipKeyframe> keys = {Keyframe(clip, 0)};
    const std::map<int, cv::Mat> frames = RunClip(clip, keys, 0, 23, 2);
    const cv::Scalar square =
        cv::mean(frames.at(18)(cv::Rect(CMemoryClip::SquareX(18) + 3, 33, 8, 8)));
    EXPECT_GT(square[2], square[0] + 40) << square;

    cv::Mat solved(clip.m_size, CV_8UC3, cv::Scalar::all(0));
    CBlendSolver solver;
    solver.Run(solved, clip.m_frames[0], keys[0].mask, 1, {0, 0, 0, 0});
    cv::Mat scribbled;
    cv::cvtColor(keys[0].mask, scribbled, cv::COLOR_BGR2GRAY);
    cv::Mat differs;
    cv::compare(frames.at(0), solved, differs, cv::CMP_NE);
    cv::Mat anyChannel;
    cv::cvtColor(differs, anyChannel, cv::COLOR_BGR2GRAY);
    EXPECT_EQ(cv::countNonZero(anyChannel & (scribbled > 0)), 0);
}

// Colour never crosses a scene cut: the shot after it has no keyframe and stays grey, and the
// report says where the cut is and which frames no keyframe reaches.
TEST(Engine_Clip, ScenesCutsStopTheColour)
{
    CMemoryClip clip(20, {96, 72}, 10);
    CClipColorizer colorizer;
    const std::map<int, cv::Mat> frames = RunClip(clip, {Keyframe(clip, 0)}, 0, 19, 2, &colorizer);
    EXPECT_EQ(colorizer.Report().cuts, std::vector<int>{9});
    ASSERT_EQ(colorizer.Report().unreached.size(), 1u);
    EXPECT_EQ(colorizer.Report().unreached[0], cv::Range(10, 20));
    cv::Mat channels[3];
    cv::split(frames.at(15), channels);
    EXPECT_EQ(cv::norm(channels[0], channels[2], cv::NORM_INF), 0.0);
}

// A long clip is read once, in a window that does not grow with the clip.
TEST(Engine_Clip, ReadsEachFrameOnceInABoundedWindow)
{
    CMemoryClip clip(400, {64, 64});
    CClipColorizer colorizer;
    const std::map<int, cv::Mat> frames =
        RunClip(clip, {Keyframe(clip, 0), Keyframe(clip, 390)}, 0, 399, 2, &colorizer);
    EXPECT_EQ(frames.size(), 400u);
    EXPECT_EQ(clip.m_reads.size(), 400u);
    for (const auto& [index, reads] : clip.m_reads)
        ASSERT_EQ(reads, 1) << "frame " << index;
    EXPECT_LE(colorizer.Report().peakFrames,
              CClipColorizer::kReach + 2 * 2 * 2 + 2 * CClipColorizer::kFilterPasses + 8);
}

// A cancelled run hands over no frame after the flag; a frame that cannot be read fails the run
// with the source's reason.
TEST(Engine_Clip, CancelAndReadFailuresStopTheRun)
{
    CMemoryClip clip(30, {64, 64});
    std::atomic<bool> cancel{false};
    CClipColorizer colorizer;
    colorizer.SetCancelFlag(&cancel);
    int handed = 0;
    colorizer.SetProgressCallback(
        [&](int done, int total)
        {
            EXPECT_EQ(total, 30);
            handed = done;
            if (done == 3)
                cancel = true;
        });
    std::map<int, cv::Mat> frames;
    EXPECT_EQ(colorizer.Run(clip, {Keyframe(clip, 0)}, 0, 29,
                            [&](const ClipFrame& frame, std::string&)
                            {
                                frames[frame.index] = frame.colour->clone();
                                return true;
                            }),
              CClipColorizer::kCancelled);
    EXPECT_EQ(frames.size(), 3u);
    EXPECT_EQ(handed, 3);

    clip.m_failAt = 12;
    CClipColorizer failing;
    EXPECT_EQ(failing.Run(clip, {Keyframe(clip, 0)}, 0, 29,
                          [](const ClipFrame&, std::string&) { return true; }),
              CClipColorizer::kFailed);
    EXPECT_EQ(failing.Report().error, "frame 12 is damaged");
}

// Where the picture holds still, a keyframe's points hold too: a small drift of the flow does not
// move them, and a point lost while something passed over it comes back once its place looks
// as on the keyframe again.
TEST(Engine_CarriedScribbles, PointsOnStillPartsKeepOrRegainTheirKeyframePlace)
{
    CMemoryClip clip(1, {32, 32});
    const cv::Mat& key = clip.m_frames.front();
    cv::Mat mask = cv::Mat::zeros(key.size(), CV_8UC3);
    mask.at<cv::Vec3b>(10, 12) = cv::Vec3b(30, 30, 220);
    CCarriedScribbles carried = CCarriedScribbles::FromMask(mask, key, 0);
    ASSERT_EQ(carried.Points().size(), 1u);

    // The flows agree on a motion of 0.6 pixels that the picture does not show.
    const cv::Mat drift(key.size(), CV_32FC2, cv::Scalar(0.6f, 0.0f));
    const cv::Mat driftBack(key.size(), CV_32FC2, cv::Scalar(-0.6f, 0.0f));
    for (int step = 0; step < 5; ++step)
        carried.Step(drift, driftBack, 1, key);
    ASSERT_EQ(carried.Points().size(), 1u);
    EXPECT_EQ(carried.Points()[0].x, 12.0f);
    EXPECT_EQ(carried.Points()[0].y, 10.0f);

    // Something bright covers the place and the flows disagree there: the point is lost ...
    cv::Mat covered = key.clone();
    cv::rectangle(covered, {8, 6, 9, 9}, cv::Scalar(255), cv::FILLED);
    const cv::Mat still(key.size(), CV_32FC2, cv::Scalar(0.0f, 0.0f));
    const cv::Mat away(key.size(), CV_32FC2, cv::Scalar(4.0f, 0.0f));
    carried.Step(still, away, 1, covered);
    EXPECT_TRUE(carried.Empty());
    // ... and back where it was painted once the place is uncovered, with its colour.
    carried.Step(still, away, 1, key);
    ASSERT_EQ(carried.Points().size(), 1u);
    EXPECT_EQ(carried.Points()[0].x, 12.0f);
    EXPECT_EQ(carried.Points()[0].y, 10.0f);
    EXPECT_EQ(carried.Points()[0].colour, cv::Vec3b(30, 30, 220));
}
} // namespace
