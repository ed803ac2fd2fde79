// The PNG codec that needs no image library codecs: every kind of PNG file decodes to the pixels
// the image library's reader gives (in colour and as grey), also turned by an Exif orientation,
// and what it encodes is one byte sequence on any thread count that the library decodes to the
// picture encoded.

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <png.h>
#include <zlib.h>

#include "imageio/PngCodec.h"

namespace
{
struct PngKind
{
    const char* name;
    int colourType; // PNG_COLOR_TYPE_...
    int bitDepth;
    bool transparency = false; // a tRNS chunk
    bool interlaced = false;
};

void PrintTo(const PngKind& k, std::ostream* os)
{
    *os << k.name;
}

// A 37 x 11 file of the kind with random samples, written by libpng itself.
std::vector<unsigned char> WriteWithLibpng(const PngKind& kind)
{
    constexpr int kWidth = 37;
    constexpr int kHeight = 11;
    std::vector<unsigned char> file;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(
        png, &file,
        [](png_structp p, png_bytep data, png_size_t size)
        {
            auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(p));
            out->insert(out->end(), data, data + size);
        },
        nullptr);
    png_set_IHDR(png, info, kWidth, kHeight, kind.bitDepth, kind.colourType,
                 kind.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::mt19937 random(static_cast<unsigned>(kind.colourType * 17 + kind.bitDepth));
    png_color palette[256];
    png_byte alphas[256];
    for (int i = 0; i < 256; ++i)
    {
        palette[i] = {static_cast<png_byte>(random()), static_cast<png_byte>(random()),
                      static_cast<png_byte>(random())};
        alphas[i] = static_cast<png_byte>(random());
    }
    if (kind.colourType == PNG_COLOR_TYPE_PALETTE)
    {
        png_set_PLTE(png, info, palette, 1 << kind.bitDepth);
        if (kind.transparency)
            png_set_tRNS(png, info, alphas, 1 << kind.bitDepth, nullptr);
    }
    else if (kind.transparency)
    {
        png_color_16 key{};
        key.gray = 1;
        key.red = key.green = key.blue = 2;
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    png_write_info(png, info);
    const std::size_t rowBytes = png_get_rowbytes(png, info);
    std::vector<std::vector<png_byte>> rows(kHeight, std::vector<png_byte>(rowBytes));
    std::vector<png_bytep> pointers;
    for (auto& row : rows)
    {
        for (png_byte& b : row)
            b = static_cast<png_byte>(random());
        pointers.push_back(row.data());
    }
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return file;
}

class ImageIo_PngKinds : public testing::TestWithParam<PngKind>
{
};

TEST_P(ImageIo_PngKinds, DecodeAsTheImageLibraryReadsInColourAndAsGrey)
{
    const std::vector<unsigned char> file = WriteWithLibpng(GetParam());
    const cv::Mat expected = cv::imdecode(file, cv::IMREAD_COLOR);
    ASSERT_FALSE(expected.empty());

    cv::Mat colour;
    std::string reason;
    ASSERT_TRUE(DecodePng(file.data(), file.size(), false, &colour, &reason)) << reason;
    ASSERT_EQ(colour.type(), CV_8UC3);
    ASSERT_EQ(colour.size(), expected.size());
    EXPECT_EQ(cv::norm(colour, expected, cv::NORM_INF), 0);

    cv::Mat expectedGrey;
    cv::cvtColor(expected, expectedGrey, cv::COLOR_BGR2GRAY);
    cv::Mat grey;
    ASSERT_TRUE(DecodePng(file.data(), file.size(), true, &grey, &reason)) << reason;
    ASSERT_EQ(grey.type(), CV_8UC1);
    EXPECT_EQ(cv::norm(grey, expectedGrey, cv::NORM_INF), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ImageIo_PngKinds,
    testing::Values(
        PngKind{"Grey1", PNG_COLOR_TYPE_GRAY, 1}, PngKind{"Grey2", PNG_COLOR_TYPE_GRAY, 2},
        PngKind{"Grey4", PNG_COLOR_TYPE_GRAY, 4}, PngKind{"Grey8", PNG_COLOR_TYPE_GRAY, 8},
        PngKind{"Grey16", PNG_COLOR_TYPE_GRAY, 16},
        PngKind{"Grey8Transparent", PNG_COLOR_TYPE_GRAY, 8, true},
        PngKind{"GreyAlpha8", PNG_COLOR_TYPE_GRAY_ALPHA, 8},
        PngKind{"GreyAlpha16", PNG_COLOR_TYPE_GRAY_ALPHA, 16},
        PngKind{"Rgb8", PNG_COLOR_TYPE_RGB, 8}, PngKind{"Rgb16", PNG_COLOR_TYPE_RGB, 16},
        PngKind{"Rgb8Transparent", PNG_COLOR_TYPE_RGB, 8, true},
        PngKind{"Rgba8", PNG_COLOR_TYPE_RGB_ALPHA, 8},
        PngKind{"Rgba16", PNG_COLOR_TYPE_RGB_ALPHA, 16},
        PngKind{"Palette1", PNG_COLOR_TYPE_PALETTE, 1},
        PngKind{"Palette4", PNG_COLOR_TYPE_PALETTE, 4},
        PngKind{"Palette8", PNG_COLOR_TYPE_PALETTE, 8},
        PngKind{"Palette8Transparent", PNG_COLOR_TYPE_PALETTE, 8, true},
        PngKind{"InterlacedRgb8", PNG_COLOR_TYPE_RGB, 8, false, true},
        PngKind{"InterlacedGrey4", PNG_COLOR_TYPE_GRAY, 4, false, true},
        PngKind{"InterlacedPalette2", PNG_COLOR_TYPE_PALETTE, 2, false, true}),
    [](const testing::TestParamInfo<PngKind>& paramInfo)
    { return std::string(paramInfo.param.name); });

void Put32(std::string& s, std::uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        s += static_cast<char>(v >> shift);
}

// A PNG of a picture whose every pixel differs, with an eXIf chunk of the orientation before
// or after the picture data, in either byte order.
std::vector<unsigned char> PngWithOrientation(int orientation, bool littleEndian, bool atEnd)
{
    cv::Mat picture(3, 5, CV_8UC3);
    for (int i = 0; i < 15; ++i)
        picture.at<cv::Vec3b>(i / 5, i % 5) = cv::Vec3b(static_cast<uchar>(i), 100, 200);
    std::vector<uchar> encoded;
    EXPECT_TRUE(cv::imencode(".png", picture, encoded));
    std::string png(encoded.begin(), encoded.end());
    std::string tiff = littleEndian ? std::string("II*\0\x08\0\0\0\x01\0", 10)
                                    : std::string("MM\0*\0\0\0\x08\0\x01", 10);
    const char tag[2] = {'\x01', '\x12'};
    const char type[2] = {'\0', '\x03'};
    const auto put16 = [&](const char* bigEndian)
    {
        tiff += littleEndian ? bigEndian[1] : bigEndian[0];
        tiff += littleEndian ? bigEndian[0] : bigEndian[1];
    };
    put16(tag);
    put16(type);
    tiff += littleEndian ? std::string("\x01\0\0\0", 4) : std::string("\0\0\0\x01", 4);
    const char value[2] = {'\0', static_cast<char>(orientation)};
    put16(value);
    tiff += std::string("\0\0\0\0\0\0", 6);
    std::string chunk;
    Put32(chunk, static_cast<std::uint32_t>(tiff.size()));
    const std::string body = "eXIf" + tiff;
    chunk += body;
    Put32(chunk, static_cast<std::uint32_t>(
                     crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size())));
    png.insert(atEnd ? png.size() - 12 : 33, chunk);
    return std::vector<unsigned char>(png.begin(), png.end());
}

TEST(ImageIo_PngOrientation, EveryExifOrientationTurnsThePictureAsTheImageLibraryDoes)
{
    for (int orientation = 1; orientation <= 8; ++orientation)
        for (bool littleEndian : {false, true})
            for (bool atEnd : {false, true})
            {
                SCOPED_TRACE("orientation " + std::to_string(orientation) +
                             (littleEndian ? ", little-endian" : ", big-endian") +
                             (atEnd ? ", after the picture" : ", before the picture"));
                const std::vector<unsigned char> file =
                    PngWithOrientation(orientation, littleEndian, atEnd);
                const cv::Mat expected = cv::imdecode(file, cv::IMREAD_COLOR);
                cv::Mat decoded;
                std::string reason;
                ASSERT_TRUE(DecodePng(file.data(), file.size(), false, &decoded, &reason))
                    << reason;
                ASSERT_EQ(decoded.size(), expected.size());
                EXPECT_EQ(cv::norm(decoded, expected, cv::NORM_INF), 0);
            }
}

// Runs the jobs on `threads` threads, each taking every threads-th job, so that the strips of
// one file are made in another order on every count.
ParallelJobs OnThreads(int threads)
{
    return [threads](int count, const std::function<void(int)>& job)
    {
        std::vector<std::thread> workers;
        workers.reserve(static_cast<std::size_t>(threads));
        for (int t = 0; t < threads; ++t)
            workers.emplace_back(
                [&, t]
                {
                    for (int i = count - 1 - t; i >= 0; i -= threads)
                        job(i);
                });
        for (std::thread& worker : workers)
            worker.join();
    };
}

struct EncodeCase
{
    const char* name;
    int width;
    int height;
    int type;
};

void PrintTo(const EncodeCase& c, std::ostream* os)
{
    *os << c.name;
}

class ImageIo_PngEncode : public testing::TestWithParam<EncodeCase>
{
};

// A picture with smooth parts, noise and flat black, as photos and masks have.
cv::Mat PictureFor(const EncodeCase& c)
{
    cv::Mat picture(c.height, c.width, c.type);
    cv::RNG random(static_cast<std::uint64_t>(c.width) * 7 + static_cast<std::uint64_t>(c.height));
    random.fill(picture, cv::RNG::UNIFORM, 0, 256);
    for (int y = 0; y < c.height; ++y)
    {
        unsigned char* row = picture.ptr<unsigned char>(y);
        const int bytes = c.width * picture.channels();
        for (int i = 0; i < bytes; ++i)
            if (y % 5 == 0)
                row[i] = 0;
            else if (y % 5 == 1)
                row[i] = static_cast<unsigned char>(i / 7 + y);
    }
    return picture;
}

TEST_P(ImageIo_PngEncode, GivesTheSameBytesOnEveryThreadCountAndDecodesToThePicture)
{
    const EncodeCase& c = GetParam();
    const cv::Mat picture = PictureFor(c);
    std::vector<unsigned char> serial;
    ASSERT_TRUE(EncodePng(picture, &serial, nullptr));
    for (int threads : {2, 3, 8})
    {
        std::vector<unsigned char> threaded;
        ASSERT_TRUE(EncodePng(picture, &threaded, OnThreads(threads)));
        EXPECT_TRUE(threaded == serial) << threads << " threads";
    }
    // libpng, through the image library, and libspng read the picture back.
    const cv::Mat byLibpng = cv::imdecode(serial, cv::IMREAD_UNCHANGED);
    ASSERT_EQ(byLibpng.size(), picture.size());
    ASSERT_EQ(byLibpng.type(), picture.type());
    EXPECT_EQ(cv::norm(byLibpng, picture, cv::NORM_INF), 0);
    cv::Mat bySpng;
    std::string reason;
    ASSERT_TRUE(DecodePng(serial.data(), serial.size(), false, &bySpng, &reason)) << reason;
    cv::Mat colour = picture;
    if (c.type == CV_8UC1)
        cv::cvtColor(picture, colour, cv::COLOR_GRAY2BGR);
    else if (c.type == CV_8UC4)
        cv::cvtColor(picture, colour, cv::COLOR_BGRA2BGR);
    EXPECT_EQ(cv::norm(bySpng, colour, cv::NORM_INF), 0);
}

INSTANTIATE_TEST_SUITE_P(Pictures, ImageIo_PngEncode,
                         testing::Values(EncodeCase{"ManyStrips", 700, 900, CV_8UC3},
                                         EncodeCase{"OneRow", 1000, 1, CV_8UC3},
                                         EncodeCase{"OneColumn", 1, 300, CV_8UC3},
                                         EncodeCase{"RowsLongerThanAStrip", 100000, 3, CV_8UC3},
                                         EncodeCase{"Grey", 513, 700, CV_8UC1},
                                         EncodeCase{"WithAlpha", 300, 500, CV_8UC4}),
                         [](const testing::TestParamInfo<EncodeCase>& paramInfo)
                         { return std::string(paramInfo.param.name); });

TEST(ImageIo_PngEncodeKinds, RefusesPicturesItCannotHold)
{
    std::vector<unsigned char> bytes;
    EXPECT_FALSE(EncodePng(cv::Mat(), &bytes, nullptr));
    EXPECT_FALSE(EncodePng(cv::Mat(4, 4, CV_16UC3, cv::Scalar::all(7)), &bytes, nullptr));
    EXPECT_FALSE(EncodePng(cv::Mat(4, 4, CV_8UC2, cv::Scalar::all(7)), &bytes, nullptr));
}
} // namespace
