// A clip's frames read back as they were written, from a lossless video and from a frame folder.

#include "imageio/ClipFiles.h"
#include "ImageIoFixture.h"
#include "imageio/ImageFiles.h"

#include <opencv2/imgproc.hpp>

#include <string>
#include <vector>

namespace
{
// Frame number n (from 1): a gradient whose level and a bar's place change with n.
cv::Mat MakeFrame(int n)
{
    cv::Mat frame(24, 32, CV_8UC3);
    for (int y = 0; y < frame.rows; ++y)
        for (int x = 0; x < frame.cols; ++x)
            frame.at<cv::Vec3b>(y, x) =
                cv::Vec3b(static_cast<uchar>(20 * n + x), static_cast<uchar>(4 * y),
                          static_cast<uchar>(9 * n));
    cv::rectangle(frame, {3 * n, 4, 3, 12}, cv::Scalar(250, 250, 250), cv::FILLED);
    return frame;
}

struct ClipInput
{
    const char* name;
    bool video;
};

void PrintTo(const ClipInput& input, std::ostream* os)
{
    *os << input.name;
}

class Imageio_ClipReader : public ImageIoTest, public testing::WithParamInterface<ClipInput>
{
};

// Every frame read is the caller's own: frames kept from earlier reads stay as they were while
// the next ones are decoded.
TEST_P(Imageio_ClipReader, KeptFramesStayTheFramesWritten)
{
    constexpr int kFrames = 6;
    std::string input;
    std::string reason;
    if (GetParam().video)
    {
        input = PathOf("clip.mkv");
        CClipVideoWriter writer;
        ASSERT_TRUE(writer.Open(input, MakeFrame(1).size(), 25.0, false, &reason)) << reason;
        for (int n = 1; n <= kFrames; ++n)
            ASSERT_TRUE(writer.Write(MakeFrame(n), &reason)) << reason;
        ASSERT_TRUE(writer.Finish(&reason)) << reason;
    }
    else
    {
        input = PathOf("frames");
        std::filesystem::create_directory(input);
        for (int n = 1; n <= kFrames; ++n)
            ASSERT_TRUE(
                WriteImageFile(input + "/f" + std::to_string(n) + ".png", MakeFrame(n), &reason))
                << reason;
    }

    CClipReader reader;
    ASSERT_TRUE(reader.Open(input, &reason)) << reason;
    ASSERT_EQ(reader.FrameCount(), kFrames);
    std::vector<cv::Mat> kept(kFrames);
    for (int i = 0; i < kFrames; ++i)
        ASSERT_TRUE(reader.Read(i, &kept[static_cast<std::size_t>(i)], &reason)) << reason;
    for (int i = 0; i < kFrames; ++i)
        EXPECT_EQ(cv::norm(kept[static_cast<std::size_t>(i)], MakeFrame(i + 1), cv::NORM_INF), 0.0)
            << "frame " << i + 1;
}

INSTANTIATE_TEST_SUITE_P(Inputs, Imageio_ClipReader,
                         testing::Values(ClipInput{"LosslessVideo", true},
                                         ClipInput{"FrameFolder", false}),
                         [](const testing::TestParamInfo<ClipInput>& paramInfo)
                         { return std::string(paramInfo.param.name); });
} // namespace
