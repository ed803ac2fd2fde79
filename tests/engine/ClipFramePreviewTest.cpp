// A clip frame's live preview: the keyframe its fast form takes, and the full form, which must
// be the clip run's own frame.

#include "engine/clip/ClipFramePreview.h"
#include "tests/engine/MemoryClip.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <atomic>
#include <string>
#include <vector>

namespace
{
struct NearestCase
{
    const char* name;
    int index;
    int expected; // place in the keyframes at 10, 30 and 200; -1 for none
};

class Engine_ClipNearestKeyframe : public testing::TestWithParam<NearestCase>
{
};

TEST_P(Engine_ClipNearestKeyframe, IsTheNearerWithinReach)
{
    std::vector<ClipKeyframe> keys(3);
    keys[0].index = 10;
    keys[1].index = 30;
    keys[2].index = 200;
    EXPECT_EQ(NearestKeyframe(keys, GetParam().index), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Places, Engine_ClipNearestKeyframe,
                         testing::Values(NearestCase{"AKeyframeItself", 30, 1},
                                         NearestCase{"BeforeTheFirst", 2, 0},
                                         NearestCase{"NearerTheEarlier", 15, 0},
                                         NearestCase{"AsNearTakesTheEarlier", 20, 0},
                                         NearestCase{"NearerTheLater", 21, 1},
                                         NearestCase{"TheEarlierOutOfReach", 150, 2},
                                         NearestCase{"AfterTheLastWithinReach", 290, 2},
                                         NearestCase{"AfterTheLastOutOfReach", 301, -1}),
                         [](const testing::TestParamInfo<NearestCase>& paramInfo)
                         { return std::string(paramInfo.param.name); });

TEST(Engine_ClipPreview, TheFullFormIsTheClipRunsFrame)
{
    CMemoryClip clip(36, {96, 72});
    const std::vector<ClipKeyframe> keys = {Keyframe(clip, 4), Keyframe(clip, 24)};
    const std::map<int, cv::Mat> whole = RunClip(clip, keys, 0, 35, 3);
    for (const int index : {0, 4, 13, 30})
    {
        cv::Mat colour;
        std::string reason;
        ASSERT_EQ(PreviewFrame(clip, keys, index, {2, false, nullptr}, colour, reason),
                  CClipColorizer::kDone)
            << reason;
        EXPECT_EQ(cv::norm(colour, whole.at(index), cv::NORM_INF), 0) << "frame index " << index;
    }
}

TEST(Engine_ClipPreview, TheFastFormColoursFromTheNearestKeyframesScribbles)
{
    CMemoryClip clip(30, {96, 72});
    const std::vector<ClipKeyframe> keys = {Keyframe(clip, 2)};
    cv::Mat colour;
    std::string reason;
    ASSERT_EQ(PreviewFrameFast(clip, keys, 5, {2, false, nullptr}, colour, reason),
              CClipColorizer::kDone)
        << reason;
    ASSERT_EQ(colour.size(), clip.m_size);
    ASSERT_EQ(colour.type(), CV_8UC3);
    // The top band was scribbled blue-ish, the bottom green: the frame's rows there follow.
    const cv::Scalar top = cv::mean(colour.rowRange(4, 10));
    const cv::Scalar bottom =
        cv::mean(colour.rowRange(clip.m_size.height - 10, clip.m_size.height - 4));
    EXPECT_GT(top[0], top[2] + 20) << top;
    EXPECT_GT(bottom[1], bottom[2] + 20) << bottom;
    // Every pixel written, the strips the blocks leave too (72 and 96 are whole blocks; the
    // grey's luminance kept means no black pixel on this bright clip).
    cv::Mat grey;
    cv::cvtColor(colour, grey, cv::COLOR_BGR2GRAY);
    EXPECT_EQ(cv::countNonZero(grey == 0), 0);

    // With no keyframe in reach the preview is the grey frame.
    ASSERT_EQ(PreviewFrameFast(clip, {}, 5, {2, false, nullptr}, colour, reason),
              CClipColorizer::kDone);
    cv::Mat expected;
    cv::cvtColor(clip.m_frames[5], expected, cv::COLOR_GRAY2BGR);
    EXPECT_EQ(cv::norm(colour, expected, cv::NORM_INF), 0);
}

TEST(Engine_ClipPreview, CancelAndAFrameThatCannotBeReadEndBothForms)
{
    CMemoryClip clip(20, {64, 48});
    const std::vector<ClipKeyframe> keys = {Keyframe(clip, 0)};
    const std::atomic<bool> cancel{true};
    cv::Mat colour;
    std::string reason;
    EXPECT_EQ(PreviewFrameFast(clip, keys, 3, {1, false, &cancel}, colour, reason),
              CClipColorizer::kCancelled);
    EXPECT_EQ(PreviewFrame(clip, keys, 3, {1, false, &cancel}, colour, reason),
              CClipColorizer::kCancelled);
    clip.m_failAt = 3;
    for (const bool fast : {true, false})
    {
        reason.clear();
        const int outcome =
            fast ? PreviewFrameFast(clip, keys, 3, {1, false, nullptr}, colour, reason)
                 : PreviewFrame(clip, keys, 3, {1, false, nullptr}, colour, reason);
        EXPECT_EQ(outcome, CClipColorizer::kFailed) << (fast ? "fast" : "full");
        EXPECT_NE(reason.find("frame 3 is damaged"), std::string::npos) << reason;
    }
}
} // namespace
