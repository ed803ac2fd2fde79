// The JPEG, BMP and PNM codecs that need no image library codecs: files of every kind they take
// decode to the pixels the image library's readers give (in colour and as grey), the kinds they
// leave to the library still read through it, and they encode the library's very bytes. Files
// written through WriteImageFile on several threads read back equal, also by the library.

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "imageio/BmpPnmCodec.h"
#include "imageio/CodecMessages.h"
#include "imageio/ImageFiles.h"
#include "imageio/JpegCodec.h"
#include "tests/imageio/ImageIoFixture.h"

namespace
{
// Smooth colour with noise, so that every codec has detail to keep: odd sizes leave partial
// blocks and padded rows.
cv::Mat Picture(int width, int height, int type = CV_8UC3)
{
    cv::Mat picture(height, width, type);
    cv::RNG random(static_cast<std::uint64_t>(width * 31 + height));
    random.fill(picture, cv::RNG::UNIFORM, 0, 60);
    for (int y = 0; y < height; ++y)
    {
        unsigned char* row = picture.ptr<unsigned char>(y);
        for (int i = 0; i < width * picture.channels(); ++i)
            row[i] = static_cast<unsigned char>(row[i] + (i * 3 + y * 5) % 190);
    }
    return picture;
}

std::vector<unsigned char> Encoded(const std::string& extension, const cv::Mat& picture,
                                   const std::vector<int>& parameters = {})
{
    std::vector<uchar> bytes;
    EXPECT_TRUE(cv::imencode(extension, picture, bytes, parameters)) << extension;
    return bytes;
}

// An APP1 Exif segment with the orientation, put right after the JPEG's start marker.
std::vector<unsigned char> WithExifOrientation(std::vector<unsigned char> jpeg, int orientation)
{
    const unsigned char segment[] = {
        0xFF, 0xE1, 0, 34, 'E', 'x', 'i', 'f', 0, 0,
        'M',  'M',  0, 42, 0,   0,   0,   8,   0, 1,
        0x01, 0x12, 0, 3,  0,   0,   0,   1,   0, static_cast<unsigned char>(orientation),
        0,    0,    0, 0,  0,   0};
    jpeg.insert(jpeg.begin() + 2, segment, segment + sizeof segment);
    return jpeg;
}

// A BMP whose rows run top down: the height negated and the rows reversed.
std::vector<unsigned char> TopDownBmp(const cv::Mat& picture)
{
    cv::Mat flipped;
    cv::flip(picture, flipped, 0);
    std::vector<unsigned char> bmp = Encoded(".bmp", flipped);
    const std::int32_t height = -picture.rows;
    for (int k = 0; k < 4; ++k)
        bmp[22 + k] = static_cast<unsigned char>(static_cast<std::uint32_t>(height) >> (8 * k));
    return bmp;
}

std::vector<unsigned char> PpmWithComment(const cv::Mat& picture)
{
    std::vector<unsigned char> ppm = Encoded(".ppm", picture);
    const std::string comment = "# made by hand\n";
    ppm.insert(ppm.begin() + 3, comment.begin(), comment.end());
    return ppm;
}

struct OwnCase
{
    const char* name;
    std::vector<unsigned char> (*file)();
    DecodeResult (*decode)(const unsigned char*, std::size_t, bool, cv::Mat*, std::string*);
};

void PrintTo(const OwnCase& c, std::ostream* os)
{
    *os << c.name;
}

class ImageIo_OwnDecoders : public testing::TestWithParam<OwnCase>
{
};

TEST_P(ImageIo_OwnDecoders, DecodeAsTheImageLibraryReadsInColourAndAsGrey)
{
    const OwnCase& c = GetParam();
    const std::vector<unsigned char> file = c.file();
    const cv::Mat expected = cv::imdecode(file, cv::IMREAD_COLOR);
    ASSERT_FALSE(expected.empty());
    cv::Mat expectedGrey;
    cv::cvtColor(expected, expectedGrey, cv::COLOR_BGR2GRAY);
    for (bool grey : {false, true})
    {
        SCOPED_TRACE(grey ? "as grey" : "in colour");
        const CCodecMessages quiet;
        cv::Mat decoded;
        std::string reason;
        ASSERT_EQ(c.decode(file.data(), file.size(), grey, &decoded, &reason),
                  DecodeResult::Decoded)
            << reason;
        const cv::Mat& want = grey ? expectedGrey : expected;
        ASSERT_EQ(decoded.type(), want.type());
        ASSERT_EQ(decoded.size(), want.size());
        EXPECT_EQ(cv::norm(decoded, want, cv::NORM_INF), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, ImageIo_OwnDecoders,
    testing::Values(
        OwnCase{"Jpeg", [] { return Encoded(".jpg", Picture(37, 23)); }, DecodeJpeg},
        OwnCase{"JpegGrey", [] { return Encoded(".jpg", Picture(40, 17, CV_8UC1)); }, DecodeJpeg},
        OwnCase{"JpegProgressive",
                [] {
                    return Encoded(".jpg", Picture(50, 33), {cv::IMWRITE_JPEG_PROGRESSIVE, 1});
                },
                DecodeJpeg},
        OwnCase{"JpegRestartsAndLowQuality",
                []
                {
                    return Encoded(
                        ".jpg", Picture(64, 48),
                        {cv::IMWRITE_JPEG_RST_INTERVAL, 2, cv::IMWRITE_JPEG_QUALITY, 40});
                },
                DecodeJpeg},
        OwnCase{"JpegTurnedByExif",
                [] { return WithExifOrientation(Encoded(".jpg", Picture(30, 20)), 6); },
                DecodeJpeg},
        OwnCase{"JpegMirroredByExif",
                [] { return WithExifOrientation(Encoded(".jpg", Picture(30, 20)), 4); },
                DecodeJpeg},
        OwnCase{"Bmp24", [] { return Encoded(".bmp", Picture(37, 11)); }, DecodeBmp},
        OwnCase{"Bmp32", [] { return Encoded(".bmp", Picture(9, 7, CV_8UC4)); }, DecodeBmp},
        OwnCase{"BmpTopDown", [] { return TopDownBmp(Picture(13, 6)); }, DecodeBmp},
        OwnCase{"Ppm", [] { return Encoded(".ppm", Picture(21, 8)); }, DecodePnm},
        OwnCase{"PpmWithAComment", [] { return PpmWithComment(Picture(5, 4)); }, DecodePnm},
        OwnCase{"Pgm", [] { return Encoded(".pgm", Picture(19, 6, CV_8UC1)); }, DecodePnm}),
    [](const testing::TestParamInfo<OwnCase>& paramInfo)
    { return std::string(paramInfo.param.name); });

// The encoders make the library's own files, so that saved files stay what they were.
TEST(ImageIo_OwnEncoders, GiveTheImageLibrarysBytes)
{
    for (const cv::Mat& picture : {Picture(37, 23), Picture(1, 1), Picture(640, 3)})
    {
        SCOPED_TRACE(std::to_string(picture.cols) + " x " + std::to_string(picture.rows));
        std::vector<unsigned char> bytes;
        ASSERT_TRUE(EncodeJpeg(picture, &bytes));
        EXPECT_TRUE(bytes == Encoded(".jpg", picture)) << "JPEG";
        ASSERT_TRUE(EncodeBmp(picture, &bytes));
        EXPECT_TRUE(bytes == Encoded(".bmp", picture)) << "BMP";
        ASSERT_TRUE(EncodePpm(picture, &bytes));
        EXPECT_TRUE(bytes == Encoded(".ppm", picture)) << "PPM";
    }
    std::vector<unsigned char> bytes;
    EXPECT_FALSE(EncodeJpeg(Picture(4, 4, CV_8UC1), &bytes));
    EXPECT_FALSE(EncodeBmp(Picture(4, 4, CV_8UC4), &bytes));
}

using ImageIo_ReadThroughEveryPath = ImageIoTest;

// Kinds that the own readers leave to the library read through it, and files that the own
// codecs write on several threads read back equal, by this library and by the image library.
TEST_F(ImageIo_ReadThroughEveryPath, LeftKindsAndWrittenFilesReadAsTheLibraryReadsThem)
{
    struct LeftKind
    {
        const char* file;
        cv::Mat picture;
    };
    const LeftKind left[] = {{"sixteen.ppm", cv::Mat(5, 7, CV_16UC3, cv::Scalar(300, 9000, 65535))},
                             {"palette.bmp", Picture(11, 5, CV_8UC1)},
                             {"picture.tif", Picture(12, 9)}};
    for (const LeftKind& kind : left)
    {
        SCOPED_TRACE(kind.file);
        ASSERT_TRUE(cv::imwrite(PathOf(kind.file), kind.picture));
        cv::Mat read;
        std::string reason;
        ASSERT_TRUE(ReadColourImage(PathOf(kind.file), &read, &reason)) << reason;
        EXPECT_EQ(cv::norm(read, cv::imread(PathOf(kind.file), cv::IMREAD_COLOR), cv::NORM_INF), 0);
    }

    const ParallelJobs threads = [](int count, const std::function<void(int)>& job)
    {
        std::vector<std::thread> workers;
        workers.reserve(4);
        for (int t = 0; t < 4; ++t)
            workers.emplace_back(
                [&, t]
                {
                    for (int i = t; i < count; i += 4)
                        job(i);
                });
        for (std::thread& worker : workers)
            worker.join();
    };
    const cv::Mat picture = Picture(1500, 700);
    for (const char* file : {"written.png", "written.bmp", "written.ppm", "written.jpg"})
    {
        SCOPED_TRACE(file);
        std::string reason;
        ASSERT_TRUE(WriteImageFile(PathOf(file), picture, &reason, threads)) << reason;
        const cv::Mat byLibrary = cv::imread(PathOf(file), cv::IMREAD_COLOR);
        if (std::string(file) != "written.jpg")
        {
            EXPECT_EQ(cv::norm(byLibrary, picture, cv::NORM_INF), 0);
        }
        cv::Mat colour;
        ASSERT_TRUE(ReadColourImage(PathOf(file), &colour, &reason, threads)) << reason;
        EXPECT_EQ(cv::norm(colour, byLibrary, cv::NORM_INF), 0);
        cv::Mat grey;
        cv::Mat expectedGrey;
        cv::cvtColor(byLibrary, expectedGrey, cv::COLOR_BGR2GRAY);
        ASSERT_TRUE(ReadGreyImage(PathOf(file), &grey, &reason)) << reason;
        EXPECT_EQ(cv::norm(grey, expectedGrey, cv::NORM_INF), 0);
    }
}
} // namespace
