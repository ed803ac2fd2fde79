// The format lists the file dialogs offer: what they promise must hold for the files.

#include <algorithm>

#include <opencv2/core.hpp>

#include "imageio/ImageFiles.h"
#include "imageio/ImageFormats.h"
#include "tests/imageio/ImageIoFixture.h"

namespace
{
const ImageFormat* Find(const std::string& name)
{
    for (const ImageFormat& format : ImageFormats())
        if (format.name == name)
            return &format;
    return nullptr;
}

bool Has(const std::vector<std::string>& list, const std::string& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}
} // namespace

TEST(ImageIo_Formats, ListTheCommonFormatsPngFirst)
{
    ASSERT_FALSE(ImageFormats().empty());
    EXPECT_EQ(ImageFormats().front().name, "PNG");
    struct Expected
    {
        const char* name;
        const char* read;
        bool written, lossless;
    };
    for (const Expected& e :
         {Expected{"PNG", "png", true, true}, Expected{"BMP", "bmp", true, true},
          Expected{"TIFF", "tiff", true, true}, Expected{"JPEG", "jpeg", true, false},
          Expected{"OpenEXR", "exr", false, false}})
    {
        const ImageFormat* format = Find(e.name);
        ASSERT_NE(format, nullptr) << e.name;
        EXPECT_TRUE(Has(format->readExtensions, e.read)) << e.name;
        EXPECT_EQ(!format->writeExtensions.empty(), e.written) << e.name;
        EXPECT_EQ(format->lossless, e.lossless) << e.name;
    }
    // Grey and black-and-white anymaps are read, but cannot hold a colour result.
    const ImageFormat* anymap = Find("Portable Anymap");
    ASSERT_NE(anymap, nullptr);
    EXPECT_TRUE(Has(anymap->readExtensions, "pgm"));
    EXPECT_FALSE(Has(anymap->writeExtensions, "pgm"));
    EXPECT_FALSE(Has(anymap->writeExtensions, "pbm"));
    EXPECT_TRUE(Has(anymap->writeExtensions, "ppm"));
}

using ImageIo_FormatsFiles = ImageIoTest;

// Every extension offered for writing is one a save accepts, and what a lossless format writes
// reads back pixel for pixel.
TEST_F(ImageIo_FormatsFiles, EveryWrittenExtensionSavesAndLosslessOnesReadBack)
{
    // Large enough for every codec (JPEG 2000 refuses a few pixels), with every pixel different.
    cv::Mat picture(48, 64, CV_8UC3);
    cv::randu(picture, cv::Scalar::all(0), cv::Scalar::all(256));
    for (const ImageFormat& format : ImageFormats())
        for (const std::string& extension : format.writeExtensions)
        {
            const std::string path = PathOf("picture." + extension);
            std::string reason;
            ASSERT_TRUE(CheckOutputPath(path, &reason)) << extension << ": " << reason;
            ASSERT_TRUE(WriteImageFile(path, picture, &reason)) << extension << ": " << reason;
            cv::Mat read;
            ASSERT_TRUE(ReadColourImage(path, &read, &reason)) << extension << ": " << reason;
            EXPECT_TRUE(Has(format.readExtensions, extension)) << extension;
            if (format.lossless)
            {
                EXPECT_EQ(cv::norm(read, picture, cv::NORM_INF), 0) << extension;
            }
        }
}
