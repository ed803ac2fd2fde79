// Floating-point files (PFM, OpenEXR): samples from 0 to 1 read as 0 to 255, in either byte order,
// grey files as three channels; a PFM written holds the same range. And the pixel limit is read
// from the image library's own setting.

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include <opencv2/imgcodecs.hpp>

#include "imageio/FileStructure.h"
#include "imageio/ImageFiles.h"
#include "tests/imageio/ImageIoFixture.h"

namespace
{

// A PFM file by hand: rows bottom to top, as the format stores them, in the byte order that the
// scale's sign gives (negative: little-endian).
std::string Pfm(bool colour, int width, int height, const std::vector<float>& topDown,
                bool littleEndian)
{
    std::string bytes = std::string(colour ? "PF" : "Pf") + "\n" + std::to_string(width) + " " +
                        std::to_string(height) + "\n" + (littleEndian ? "-1.0" : "1.0") + "\n";
    const int channels = colour ? 3 : 1;
    for (int y = height - 1; y >= 0; --y)
        for (int i = 0; i < width * channels; ++i)
        {
            const float value = topDown[static_cast<std::size_t>(y) * width * channels + i];
            unsigned char raw[4];
            std::memcpy(raw, &value, 4);
            if (!littleEndian)
                std::swap(raw[0], raw[3]), std::swap(raw[1], raw[2]);
            bytes.append(reinterpret_cast<const char*>(raw), 4);
        }
    return bytes;
}

using ImageIo_Float = ImageIoTest;

TEST_F(ImageIo_Float, PfmSamplesFromZeroToOneReadAsEightBitsInEitherByteOrder)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Two rows of two pixels, RGB in the file: black, white, mid grey, and out of range.
    const std::vector<float> colour = {0.0f, 0.0f,  0.0f, 1.0f, 1.0f,  1.0f,
                                       0.5f, 0.25f, 0.1f, 2.0f, -1.0f, nan};
    const cv::Vec3b expected[4] = {{0, 0, 0}, {255, 255, 255}, {26, 64, 128}, {0, 0, 255}};
    for (const bool little : {true, false})
    {
        const std::string path = PathOf(little ? "little.pfm" : "big.pfm");
        WriteBytes(path, Pfm(true, 2, 2, colour, little));
        cv::Mat image;
        std::string reason;
        ASSERT_TRUE(ReadColourImage(path, &image, &reason)) << reason;
        ASSERT_EQ(image.type(), CV_8UC3);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(image.at<cv::Vec3b>(i / 2, i % 2), expected[i])
                << (little ? "little" : "big") << "-endian, pixel " << i;
    }
}

TEST_F(ImageIo_Float, AGreyPfmGivesThreeEqualChannels)
{
    const std::string path = PathOf("grey.pfm");
    WriteBytes(path, Pfm(false, 3, 2, {0.0f, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f}, true));
    cv::Mat image;
    std::string reason;
    ASSERT_TRUE(ReadColourImage(path, &image, &reason)) << reason;
    ASSERT_EQ(image.type(), CV_8UC3);
    EXPECT_EQ(image.at<cv::Vec3b>(0, 1), cv::Vec3b(51, 51, 51));
    EXPECT_EQ(image.at<cv::Vec3b>(1, 2), cv::Vec3b(255, 255, 255));
}

TEST_F(ImageIo_Float, AWrittenPfmHoldsZeroToOneAndReadsBackUnchanged)
{
    cv::Mat picture(48, 64, CV_8UC3);
    cv::randu(picture, cv::Scalar::all(0), cv::Scalar::all(256));
    const std::string path = PathOf("result.pfm");
    std::string reason;
    ASSERT_TRUE(WriteImageFile(path, picture, &reason)) << reason;

    const cv::Mat raw = cv::imread(path, cv::IMREAD_UNCHANGED);
    ASSERT_EQ(raw.depth(), CV_32F);
    double lowest = 0, highest = 0;
    cv::minMaxLoc(raw.reshape(1), &lowest, &highest);
    EXPECT_GE(lowest, 0.0);
    EXPECT_LE(highest, 1.0);
    cv::Mat read;
    ASSERT_TRUE(ReadColourImage(path, &read, &reason)) << reason;
    EXPECT_EQ(cv::norm(read, picture, cv::NORM_INF), 0);
}

TEST_F(ImageIo_Float, OpenExrSamplesAreScaledToo)
{
    const std::string path = PathOf("half.exr");
    ASSERT_TRUE(cv::imwrite(path, cv::Mat(4, 5, CV_32FC3, cv::Scalar(0.2, 0.5, 1.0))));
    cv::Mat image;
    std::string reason;
    ASSERT_TRUE(ReadColourImage(path, &image, &reason)) << reason;
    EXPECT_EQ(image.at<cv::Vec3b>(3, 4), cv::Vec3b(51, 128, 255));
}

// Reading a float file holds the floats the decoder gives beside a whole copy: the PFM decoder's
// own while it decodes, the one whose NaNs are made 0 while the 8-bit picture is made; 9 bytes a
// float channel in all (measured: the peak grew by 27.0 bytes a pixel for colour PFM and OpenEXR
// of 4000 x 3000, 9.0 for grey ones). The check before decoding must count as much.
TEST_F(ImageIo_Float, TheMemoryCountedBeforeDecodingIsWhatReadingAFloatFileTakes)
{
    struct Case
    {
        const char* name;
        cv::Mat picture;
        std::uint64_t bytesAPixel;
    };
    const Case cases[] = {
        {"colour.pfm", cv::Mat(12, 16, CV_32FC3, cv::Scalar(0.5, 0.2, 0.1)), 27},
        {"grey.pfm", cv::Mat(12, 16, CV_32FC1, cv::Scalar(0.5)), 9},
        {"colour.exr", cv::Mat(12, 16, CV_32FC3, cv::Scalar(0.5, 0.2, 0.1)), 27},
        {"grey.exr", cv::Mat(12, 16, CV_32FC1, cv::Scalar(0.5)), 9},
        // The 8-bit picture alone.
        {"colour.png", cv::Mat(12, 16, CV_8UC3, cv::Scalar(9, 99, 199)), 3},
    };
    for (const Case& c : cases)
    {
        const std::string path = PathOf(c.name);
        ASSERT_TRUE(cv::imwrite(path, c.picture)) << c.name;
        ClaimedPicture claimed;
        std::string reason;
        ASSERT_TRUE(CheckImageFileWhole(path, &reason, &claimed)) << c.name << ": " << reason;
        EXPECT_EQ(DecodingBytes(claimed), c.bytesAPixel * 12 * 16) << c.name;
    }
}

// OpenCV 4.6 reads OPENCV_IO_MAX_IMAGE_PIXELS; the check before the decoder must read the same.
TEST_F(ImageIo_Float, ThePixelLimitIsTheImageLibrarysSetting)
{
    const std::string path = PathOf("picture.png");
    ASSERT_TRUE(cv::imwrite(path, MakePicture()));
    setenv("OPENCV_IO_MAX_IMAGE_PIXELS", "5", 1);
    cv::Mat image;
    std::string reason;
    const bool read = ReadColourImage(path, &image, &reason);
    unsetenv("OPENCV_IO_MAX_IMAGE_PIXELS");
    EXPECT_FALSE(read);
    EXPECT_EQ(reason, "the image is too large: its header claims 3 x 2 pixels, more than the "
                      "image library accepts (5, set by OPENCV_IO_MAX_IMAGE_PIXELS)");
    EXPECT_TRUE(ReadColourImage(path, &image, &reason)) << reason;
}

} // namespace
