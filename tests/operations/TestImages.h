#pragma once
// Small images and the reference footprint for the edit tests.

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include "operations/ImageOp.h"
#include "tests/support/TestOutput.h"

// A colour mask with a different, reproducible colour in every pixel, so that any restore to the
// wrong place or with channels mixed up shows.
inline cv::Mat NoisyMask(cv::Size size, unsigned seed = 7)
{
    cv::Mat image(size, CV_8UC3);
    cv::RNG rng(seed);
    rng.fill(image, cv::RNG::UNIFORM, 0, 256);
    return image;
}

inline std::uint32_t PackBgr(const cv::Vec3b& px)
{
    return (std::uint32_t{px[2]} << 16) | (std::uint32_t{px[1]} << 8) | px[0];
}

// The records a footprint backup must produce: every pixel set in `drawn` (a one-channel mask
// the shape was drawn into on its own), row by row, each row left to right, with the value it
// has in `before`.
inline std::vector<PixelBackup> ReferenceRecords(const cv::Mat& drawn, const cv::Mat& before)
{
    std::vector<PixelBackup> records;
    for (int y = 0; y < drawn.rows; ++y)
        for (int x = 0; x < drawn.cols; ++x)
            if (drawn.at<std::uint8_t>(y, x) != 0)
                records.push_back({x, y, PackBgr(before.at<cv::Vec3b>(y, x))});
    return records;
}

inline bool SameImage(const cv::Mat& a, const cv::Mat& b)
{
    return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0;
}

// SameImage as an assertion that names the differing pixels and saves both pictures.
inline ::testing::AssertionResult ShowsExpected(const cv::Mat& actual, const cv::Mat& expected,
                                                const std::string& name)
{
    if (SameImage(actual, expected))
        return ::testing::AssertionSuccess();
    const std::filesystem::path dir = TestOutputArea("operations");
    const std::string stem = CurrentTestName() + "_" + name;
    cv::imwrite((dir / (stem + "_actual.png")).string(), actual);
    cv::imwrite((dir / (stem + "_expected.png")).string(), expected);
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    if (actual.size() != expected.size() || actual.type() != expected.type())
        failure << "the pictures differ in size or type";
    else
    {
        cv::Mat diff;
        cv::absdiff(actual, expected, diff);
        failure << cv::countNonZero(diff.reshape(1)) << " channel values differ";
    }
    return failure << "; pictures saved as " << (dir / stem).string() << "_*.png";
}

// State of the view's scratch mask when an edit starts: it may have never been sized, or hold
// leftovers of other work all over.
enum class ScratchState
{
    Empty,
    Dirty,
};

inline std::ostream& operator<<(std::ostream& os, ScratchState state)
{
    return os << (state == ScratchState::Empty ? "fresh scratch mask" : "dirty scratch mask");
}

inline cv::Mat ScratchMask(ScratchState state, cv::Size size)
{
    if (state == ScratchState::Empty)
        return cv::Mat();
    return cv::Mat(size, CV_8UC1, cv::Scalar(255));
}
