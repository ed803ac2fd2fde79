#pragma once
// A clip made in memory for the clip tests: a textured background with a bright square that
// moves across it, its keyframes' scribbles, and a run that keeps every frame it hands over.

#include "engine/clip/ClipColorizer.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <map>
#include <string>
#include <vector>

// A clip of grey frames in memory that counts its reads; frames from cutAt on show another
// scene.
class CMemoryClip : public CClipSource
{
public:
    CMemoryClip(int frames, cv::Size size, int cutAt = -1) : m_size(size)
    {
        cv::Mat background(size, CV_8UC1);
        cv::RNG rng(99);
        rng.fill(background, cv::RNG::NORMAL, 100, 40);
        cv::GaussianBlur(background, background, {0, 0}, 1.5);
        for (int i = 0; i < frames; ++i)
        {
            cv::Mat frame = background.clone();
            cv::rectangle(frame, {SquareX(i), 30, 14, 14}, cv::Scalar(230), cv::FILLED);
            if (cutAt >= 0 && i >= cutAt)
                cv::flip(255 - frame, frame, -1);
            m_frames.push_back(frame);
        }
    }
    static int SquareX(int index) { return 8 + 3 * index; }

    int FrameCount() const override { return static_cast<int>(m_frames.size()); }
    cv::Size FrameSize() const override { return m_size; }
    bool ReadGrey(int index, cv::Mat& grey, std::string& reason) override
    {
        ++m_reads[index];
        if (index == m_failAt)
        {
            reason = "frame " + std::to_string(index) + " is damaged";
            return false;
        }
        grey = m_frames[static_cast<std::size_t>(index)].clone();
        return true;
    }

    cv::Size m_size;
    std::vector<cv::Mat> m_frames;
    std::map<int, int> m_reads;
    int m_failAt = -1;
};

inline ClipKeyframe Keyframe(const CMemoryClip& clip, int index)
{
    ClipKeyframe key;
    key.index = index;
    key.mask = cv::Mat::zeros(clip.m_size, CV_8UC3);
    const int x = CMemoryClip::SquareX(index);
    cv::line(key.mask, {x + 3, 37}, {x + 10, 37}, cv::Scalar(30, 30, 220), 3);
    cv::line(key.mask, {2, 6}, {clip.m_size.width - 3, 8}, cv::Scalar(200, 120, 30), 3);
    cv::line(key.mask, {2, clip.m_size.height - 6}, {clip.m_size.width - 3, clip.m_size.height - 8},
             cv::Scalar(40, 200, 60), 3);
    return key;
}

// Runs frames first .. last and keeps what the sink got, by index.
inline std::map<int, cv::Mat> RunClip(CClipSource& clip, const std::vector<ClipKeyframe>& keys,
                                      int first, int last, int threads,
                                      CClipColorizer* colorizer = nullptr)
{
    CClipColorizer own;
    CClipColorizer& run = colorizer ? *colorizer : own;
    run.SetThreadCount(threads);
    std::map<int, cv::Mat> frames;
    const int outcome = run.Run(clip, keys, first, last,
                                [&](const ClipFrame& frame, std::string&)
                                {
                                    EXPECT_EQ(frames.count(frame.index), 0u);
                                    frames[frame.index] = frame.colour->clone();
                                    return true;
                                });
    EXPECT_EQ(outcome, colorizer ? outcome : CClipColorizer::kDone) << run.Report().error;
    return frames;
}
