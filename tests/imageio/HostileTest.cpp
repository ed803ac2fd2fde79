// Hostile headers in every format read: each file is refused with a reason, the caller's image
// stays as it was, and the codecs print nothing.

#include <string>

#include "imageio/ImageFiles.h"
#include "tests/imageio/HostileFiles.h"
#include "tests/imageio/ImageIoFixture.h"
#include "tests/imageio/StderrCapture.h"

namespace
{

class ImageIo_Hostile : public ImageIoTest, public testing::WithParamInterface<hostile::HostileFile>
{
};

TEST_P(ImageIo_Hostile, IsRefusedWithAReasonAndNothingOnStderr)
{
    const hostile::HostileFile& file = GetParam();
    const std::string path = PathOf(file.name + file.extension);
    WriteBytes(path, file.bytes);

    cv::Mat image = MakePicture();
    std::string reason;
    CStderrCapture capture;
    const bool read = ReadColourImage(path, &image, &reason);
    const std::string printed = capture.Stop();

    EXPECT_FALSE(read) << "read as " << image.cols << " x " << image.rows;
    EXPECT_TRUE(reason.rfind("the file is ", 0) == 0 ||
                reason.rfind("the image is too large", 0) == 0)
        << reason;
    EXPECT_EQ(reason.find('\n'), std::string::npos) << reason;
    EXPECT_EQ(reason.find(path), std::string::npos) << "the reason repeats the path: " << reason;
    EXPECT_EQ(printed, "");
    EXPECT_EQ(cv::norm(image, MakePicture(), cv::NORM_INF), 0);
}

INSTANTIATE_TEST_SUITE_P(Files, ImageIo_Hostile, testing::ValuesIn(hostile::HostileFiles()),
                         [](const testing::TestParamInfo<hostile::HostileFile>& paramInfo)
                         { return paramInfo.param.name; });

} // namespace
