// Reading image files: every decodable file arrives as 8-bit BGR, and files that are no image
// file are refused without touching the caller's image and without blocking. (Missing,
// unreadable, undecodable and oversized files are covered through the batch tool and the view.)

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <iostream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <opencv2/imgcodecs.hpp>

#include "imageio/ImageFiles.h"
#include "tests/imageio/ImageIoFixture.h"
#include "tests/imageio/StderrCapture.h"

namespace fs = std::filesystem;

namespace
{

struct ColourCase
{
    const char* name;
    std::function<cv::Mat()> file; // the picture written to the file, in its own depth
    cv::Vec3b firstPixel;          // what reading gives for pixel (0, 0)
};

void PrintTo(const ColourCase& c, std::ostream* os)
{
    *os << c.name;
}

class ImageIo_Read : public ImageIoTest
{
};

class ImageIo_ReadColour : public ImageIoTest, public testing::WithParamInterface<ColourCase>
{
};

// The view takes only 8-bit three-channel masks; every file must arrive in that form.
TEST_P(ImageIo_ReadColour, GivesEightBitBgr)
{
    const ColourCase& c = GetParam();
    const std::string path = PathOf("picture.png");
    ASSERT_TRUE(cv::imwrite(path, c.file()));

    cv::Mat image;
    std::string reason;
    ASSERT_TRUE(ReadColourImage(path, &image, &reason)) << reason;
    EXPECT_EQ(image.type(), CV_8UC3);
    EXPECT_EQ(image.size(), cv::Size(3, 2));
    EXPECT_EQ(image.at<cv::Vec3b>(0, 0), c.firstPixel);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ImageIo_ReadColour,
    testing::Values(ColourCase{"Colour", MakePicture, cv::Vec3b(10, 100, 250)},
                    ColourCase{"Grey", [] { return cv::Mat(2, 3, CV_8UC1, cv::Scalar(77)); },
                               cv::Vec3b(77, 77, 77)},
                    ColourCase{"WithAlpha",
                               [] { return cv::Mat(2, 3, CV_8UC4, cv::Scalar(10, 20, 30, 40)); },
                               cv::Vec3b(10, 20, 30)},
                    ColourCase{"SixteenBit",
                               []
                               { return cv::Mat(2, 3, CV_16UC3, cv::Scalar(1000, 20000, 65535)); },
                               cv::Vec3b(3, 78, 255)}),
    [](const testing::TestParamInfo<ColourCase>& paramInfo)
    { return std::string(paramInfo.param.name); });

struct RefusedCase
{
    const char* name;
    // Makes the file to read in folder and returns its path.
    std::function<std::string(const fs::path& folder)> make;
    const char* reason; // the start of the reason
};

void PrintTo(const RefusedCase& c, std::ostream* os)
{
    *os << c.name;
}

class ImageIo_ReadRefused : public ImageIoTest, public testing::WithParamInterface<RefusedCase>
{
};

TEST_P(ImageIo_ReadRefused, SaysWhyAndLeavesTheImageAlone)
{
    const RefusedCase& c = GetParam();
    const std::string path = c.make(m_dir);
    // Should the reader open a named pipe, a writer that comes and goes ends its wait, so that
    // the test fails instead of hanging.
    std::atomic<bool> done{false};
    std::thread unblocker(
        [&]
        {
            while (!done)
            {
                const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0)
                    close(fd);
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });

    cv::Mat image = MakePicture();
    const uchar* pixels = image.data;
    std::string reason;
    const bool read = ReadColourImage(path, &image, &reason);
    done = true;
    unblocker.join();

    EXPECT_FALSE(read);
    EXPECT_EQ(reason.rfind(c.reason, 0), 0u) << reason;
    EXPECT_EQ(image.data, pixels);
    EXPECT_EQ(cv::norm(image, MakePicture(), cv::NORM_INF), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ImageIo_ReadRefused,
    testing::Values(RefusedCase{"NamedPipe",
                                [](const fs::path& folder)
                                {
                                    std::string path = (folder / "pipe.png").string();
                                    EXPECT_EQ(mkfifo(path.c_str(), 0600), 0)
                                        << std::strerror(errno);
                                    return path;
                                },
                                "it is not a regular file"},
                    RefusedCase{"Device", [](const fs::path&) { return std::string("/dev/zero"); },
                                "it is not a regular file"},
                    RefusedCase{"DanglingLink",
                                [](const fs::path& folder)
                                {
                                    fs::create_symlink(folder / "gone.png", folder / "link.png");
                                    return (folder / "link.png").string();
                                },
                                "the file does not exist"},
                    RefusedCase{"LinkLoop",
                                [](const fs::path& folder)
                                {
                                    fs::create_symlink(folder / "b.png", folder / "a.png");
                                    fs::create_symlink(folder / "a.png", folder / "b.png");
                                    return (folder / "a.png").string();
                                },
                                "the file cannot be reached: "}),
    [](const testing::TestParamInfo<RefusedCase>& paramInfo)
    { return std::string(paramInfo.param.name); });

TEST_F(ImageIo_Read, ReadsThroughALink)
{
    ASSERT_TRUE(cv::imwrite(PathOf("picture.png"), MakePicture()));
    fs::create_symlink(m_dir / "picture.png", m_dir / "link.png");

    cv::Mat image;
    std::string reason;
    ASSERT_TRUE(ReadColourImage(PathOf("link.png"), &image, &reason)) << reason;
    EXPECT_EQ(cv::norm(image, MakePicture(), cv::NORM_INF), 0);
}

} // namespace

namespace
{
// A picture big enough that its coded data spans many bytes, in the format of `extension`.
std::string Encoded(const std::string& extension)
{
    cv::Mat picture(120, 160, CV_8UC3);
    cv::RNG random(1234); // the same picture, and so the same damage, every time
    random.fill(picture, cv::RNG::UNIFORM, 0, 256);
    std::vector<uchar> bytes;
    EXPECT_TRUE(cv::imencode(extension, picture, bytes)) << extension;
    return std::string(bytes.begin(), bytes.end());
}

struct DamagedCase
{
    const char* name;
    const char* file;
    std::function<std::string()> bytes;
    const char* reason; // the start of the reason
};

void PrintTo(const DamagedCase& c, std::ostream* os)
{
    *os << c.name;
}

class ImageIo_ReadDamaged : public ImageIoTest, public testing::WithParamInterface<DamagedCase>
{
};

std::string Cut(const std::string& bytes, std::size_t keep)
{
    return bytes.substr(0, keep);
}

// The bytes with the middle ones scrambled but no 0xFF made, so that the damage makes no JPEG
// marker, which the file's structure would show: only the decoder can tell.
std::string Scrambled(std::string bytes)
{
    for (std::size_t i = bytes.size() / 2; i < bytes.size() / 2 + 40; ++i)
    {
        const unsigned char scrambled = static_cast<unsigned char>(bytes[i]) ^ 0x5A;
        bytes[i] = static_cast<char>(scrambled == 0xFF ? 0xFE : scrambled);
    }
    return bytes;
}

std::uint32_t Crc32(const std::string& bytes, std::size_t from, std::size_t count)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = from; i < from + count; ++i)
    {
        crc ^= static_cast<unsigned char>(bytes[i]);
        for (int k = 0; k < 8; ++k)
            crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    return crc ^ 0xFFFFFFFFu;
}

// A PNG whose compressed picture data is scrambled under a checksum that matches it: only the
// decoder can tell.
std::string PngDamagedUnderAValidChecksum()
{
    std::string bytes = Encoded(".png");
    const std::size_t idat = bytes.find("IDAT") - 4;
    const std::uint32_t length = static_cast<unsigned char>(bytes[idat]) << 24 |
                                 static_cast<unsigned char>(bytes[idat + 1]) << 16 |
                                 static_cast<unsigned char>(bytes[idat + 2]) << 8 |
                                 static_cast<unsigned char>(bytes[idat + 3]);
    for (std::size_t i = idat + 8 + 2; i < idat + 8 + 60; ++i)
        bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
    const std::uint32_t crc = Crc32(bytes, idat + 4, 4 + length);
    for (int k = 0; k < 4; ++k)
        bytes[idat + 8 + length + k] = static_cast<char>(crc >> (24 - 8 * k));
    return bytes;
}
} // namespace

// A damaged file is refused with one reason, and the codecs print nothing of their own.
TEST_P(ImageIo_ReadDamaged, IsRefusedWithAReasonAndNothingOnStderr)
{
    const DamagedCase& c = GetParam();
    const std::string path = PathOf(c.file);
    WriteBytes(path, c.bytes());
    cv::Mat image = MakePicture();
    std::string reason;
    CStderrCapture capture;
    const bool read = ReadColourImage(path, &image, &reason);
    const std::string printed = capture.Stop();
    EXPECT_FALSE(read);
    EXPECT_EQ(reason.rfind(c.reason, 0), 0u) << reason;
    EXPECT_EQ(printed, "");
    EXPECT_EQ(cv::norm(image, MakePicture(), cv::NORM_INF), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ImageIo_ReadDamaged,
    testing::Values(DamagedCase{"JpegCutInHalf", "half.jpg",
                                []
                                {
                                    const std::string b = Encoded(".jpg");
                                    return Cut(b, b.size() / 2);
                                },
                                "the file is incomplete"},
                    DamagedCase{"JpegWithoutItsEndMarker", "short.jpg",
                                []
                                {
                                    const std::string b = Encoded(".jpg");
                                    return Cut(b, b.size() - 2);
                                },
                                "the file is incomplete"},
                    DamagedCase{"JpegHeaderOnly", "head.jpg",
                                [] { return Cut(Encoded(".jpg"), 30); }, "the file is incomplete"},
                    DamagedCase{"PngCutShort", "short.png",
                                []
                                {
                                    const std::string b = Encoded(".png");
                                    return Cut(b, b.size() - 10);
                                },
                                "the file is incomplete"},
                    DamagedCase{"PngDataDamaged", "damaged.png",
                                []
                                {
                                    std::string b = Encoded(".png");
                                    b[b.size() / 2] = static_cast<char>(b[b.size() / 2] ^ 0x5A);
                                    return b;
                                },
                                "the file is damaged: its PNG chunk 'IDAT' fails its checksum"},
                    DamagedCase{"JpegDataScrambled", "scrambled.jpg",
                                [] { return Scrambled(Encoded(".jpg")); },
                                "the file is damaged: Corrupt JPEG data"},
                    DamagedCase{"PngDataDamagedUnderAValidChecksum", "decoder.png",
                                PngDamagedUnderAValidChecksum, "the file is damaged: "},
                    DamagedCase{"BmpCutShort", "short.bmp",
                                []
                                {
                                    const std::string b = Encoded(".bmp");
                                    return Cut(b, b.size() - 1);
                                },
                                "the file is incomplete"},
                    DamagedCase{"PpmCutShort", "short.ppm",
                                []
                                {
                                    const std::string b = Encoded(".ppm");
                                    return Cut(b, b.size() / 3);
                                },
                                "the file is incomplete"},
                    DamagedCase{"PfmCutShort", "short.pfm",
                                []
                                {
                                    cv::Mat picture(20, 30, CV_32FC3, cv::Scalar(0.25, 0.5, 0.75));
                                    std::vector<uchar> bytes;
                                    EXPECT_TRUE(cv::imencode(".pfm", picture, bytes));
                                    return std::string(bytes.begin(), bytes.end() - 4);
                                },
                                "the file is incomplete"},
                    DamagedCase{"Jpeg2000CutShort", "short.jp2",
                                []
                                {
                                    const std::string b = Encoded(".jp2");
                                    return Cut(b, b.size() - 3);
                                },
                                "the file is incomplete"},
                    DamagedCase{"TiffCutShort", "short.tif",
                                []
                                {
                                    const std::string b = Encoded(".tif");
                                    return Cut(b, b.size() / 2);
                                },
                                "the file is incomplete"},
                    // Its compressed strips no longer decode: libtiff says so, OpenCV did not.
                    DamagedCase{"TiffDataScrambled", "scrambled.tif",
                                [] { return Scrambled(Encoded(".tif")); }, "the file is damaged: "},
                    DamagedCase{"WebpCutShort", "short.webp",
                                []
                                {
                                    const std::string b = Encoded(".webp");
                                    return Cut(b, b.size() - 7);
                                },
                                "the file is incomplete"},
                    DamagedCase{"PgmOneByteShort", "short.pgm",
                                [] { return "P5\n4 3\n255\n" + std::string(11, '\x40'); },
                                "the file is incomplete"},
                    DamagedCase{"PpmOneByteShort", "short6.ppm",
                                [] { return "P6\n4 3\n255\n" + std::string(35, '\x40'); },
                                "the file is incomplete"},
                    DamagedCase{"RasterOneByteShort", "short.ras",
                                []
                                {
                                    const std::string b = Encoded(".ras");
                                    return Cut(b, b.size() - 1);
                                },
                                "the file is incomplete"},
                    DamagedCase{"TextWithAnImageName", "text.png",
                                [] { return std::string("not a picture"); },
                                "the file is not an image"}),
    [](const testing::TestParamInfo<DamagedCase>& paramInfo)
    { return std::string(paramInfo.param.name); });

// The codecs' messages belong to the thread that reads: a damaged file read on one thread
// refuses that read only, and nothing reaches stderr from any of them.
TEST_F(ImageIo_Read, CodecMessagesStayWithTheThreadThatReads)
{
    const std::string damaged = PathOf("damaged.jpg");
    const std::string whole = PathOf("whole.jpg");
    WriteBytes(damaged, Scrambled(Encoded(".jpg")));
    WriteBytes(whole, Encoded(".jpg"));
    std::atomic<int> wrong{0};
    CStderrCapture capture;
    {
        std::vector<std::thread> readers;
        readers.reserve(4);
        for (int t = 0; t < 4; ++t)
            readers.emplace_back(
                [&, t]
                {
                    for (int i = 0; i < 20; ++i)
                    {
                        cv::Mat image;
                        std::string reason;
                        const bool read = ReadColourImage(t % 2 ? damaged : whole, &image, &reason);
                        if (read != (t % 2 == 0))
                            ++wrong;
                    }
                });
        for (std::thread& reader : readers)
            reader.join();
    }
    EXPECT_EQ(capture.Stop(), "");
    EXPECT_EQ(wrong, 0);
}

// What the checks read must let every whole file through, also with bytes after its end.
TEST_F(ImageIo_Read, WholeFilesOfEveryCheckedKindAreRead)
{
    for (const char* extension :
         {".jpg", ".png", ".bmp", ".ppm", ".pgm", ".pbm", ".pfm", ".jp2", ".ras", ".hdr", ".exr"})
    {
        const std::string path = PathOf(std::string("whole") + extension);
        std::string bytes;
        if (std::string(extension) == ".pfm" || std::string(extension) == ".exr")
        {
            std::vector<uchar> encoded;
            ASSERT_TRUE(
                cv::imencode(extension, cv::Mat(7, 13, CV_32FC3, cv::Scalar(0.5)), encoded));
            bytes.assign(encoded.begin(), encoded.end());
        }
        else if (std::string(extension) == ".pbm" || std::string(extension) == ".pgm")
        {
            std::vector<uchar> encoded;
            ASSERT_TRUE(cv::imencode(extension, cv::Mat(7, 13, CV_8UC1, cv::Scalar(255)), encoded));
            bytes.assign(encoded.begin(), encoded.end());
        }
        else
            bytes = Encoded(extension);
        WriteBytes(path, bytes + "trailing bytes");
        cv::Mat image;
        std::string reason;
        EXPECT_TRUE(ReadColourImage(path, &image, &reason)) << extension << ": " << reason;
    }
}

namespace
{
struct ClaimCase
{
    const char* name;
    const char* file;
    std::function<std::string()> bytes; // a file whose header claims 70 x 45 pixels
    bool decoded = true;                // the image library reads it once the limit allows
};

void PrintTo(const ClaimCase& c, std::ostream* os)
{
    *os << c.name;
}

class ImageIo_ReadClaimedSize : public ImageIoTest, public testing::WithParamInterface<ClaimCase>
{
};

std::string Encoded70By45(const std::string& extension, int type = CV_8UC3)
{
    cv::Mat picture(45, 70, type);
    cv::RNG random(45);
    random.fill(picture, cv::RNG::UNIFORM, 0, CV_MAT_DEPTH(type) == CV_32F ? 1 : 256);
    std::vector<uchar> bytes;
    EXPECT_TRUE(cv::imencode(extension, picture, bytes)) << extension;
    return std::string(bytes.begin(), bytes.end());
}

std::string Replaced(std::string bytes, const std::string& from, const std::string& to)
{
    const std::size_t at = bytes.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? bytes : bytes.replace(at, from.size(), to);
}

// The header's own width and height, in that order, are what the pixel limit is held against:
// every format's header is read before a decoder allocates anything.
TEST_P(ImageIo_ReadClaimedSize, TheHeadersSizeMeetsThePixelLimitBeforeTheDecoder)
{
    const ClaimCase& c = GetParam();
    const std::string path = PathOf(c.file);
    WriteBytes(path, c.bytes());
    setenv("OPENCV_IO_MAX_IMAGE_PIXELS", "3149", 1); // one pixel fewer than 70 x 45
    cv::Mat image = MakePicture();
    std::string reason;
    const bool read = ReadColourImage(path, &image, &reason);
    unsetenv("OPENCV_IO_MAX_IMAGE_PIXELS");
    EXPECT_FALSE(read);
    EXPECT_EQ(reason, "the image is too large: its header claims 70 x 45 pixels, more than the "
                      "image library accepts (3149, set by OPENCV_IO_MAX_IMAGE_PIXELS)");
    EXPECT_EQ(cv::norm(image, MakePicture(), cv::NORM_INF), 0);
    if (c.decoded)
    {
        EXPECT_TRUE(ReadColourImage(path, &image, &reason)) << reason;
        EXPECT_EQ(image.size(), cv::Size(70, 45));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, ImageIo_ReadClaimedSize,
    testing::Values(
        ClaimCase{"Png", "claim.png", [] { return Encoded70By45(".png"); }},
        ClaimCase{"Jpeg", "claim.jpg", [] { return Encoded70By45(".jpg"); }},
        ClaimCase{"Bmp", "claim.bmp", [] { return Encoded70By45(".bmp"); }},
        ClaimCase{"Ppm", "claim.ppm", [] { return Encoded70By45(".ppm"); }},
        ClaimCase{"Pfm", "claim.pfm", [] { return Encoded70By45(".pfm", CV_32FC3); }},
        ClaimCase{"Tiff", "claim.tif", [] { return Encoded70By45(".tif"); }},
        ClaimCase{"Webp", "claim.webp", [] { return Encoded70By45(".webp"); }},
        ClaimCase{"SunRaster", "claim.ras", [] { return Encoded70By45(".ras"); }},
        ClaimCase{"RadianceHdr", "claim.hdr", [] { return Encoded70By45(".hdr"); }},
        // The resolution line may give the axes in either order: the X count is the width. The
        // image library's decoder takes only rows first.
        ClaimCase{"RadianceHdrColumnsFirst", "columns.hdr",
                  [] { return Replaced(Encoded70By45(".hdr"), "-Y 45 +X 70", "+X 70 -Y 45"); },
                  false},
        ClaimCase{"OpenExr", "claim.exr", [] { return Encoded70By45(".exr", CV_32FC3); }},
        ClaimCase{"Jpeg2000", "claim.jp2", [] { return Encoded70By45(".jp2"); }},
        // The bare code stream, without the JP2 boxes around it.
        ClaimCase{"Jpeg2000CodeStream", "claim.j2k",
                  []
                  {
                      const std::string jp2 = Encoded70By45(".jp2");
                      return jp2.substr(jp2.find("\xFF\x4F\xFF\x51"));
                  }}),
    [](const testing::TestParamInfo<ClaimCase>& paramInfo)
    { return std::string(paramInfo.param.name); });

// A Radiance HDR of `width` x `height` whose pixel data is `data`.
std::string Hdr(int width, int height, const std::string& data)
{
    return "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y " + std::to_string(height) + " +X " +
           std::to_string(width) + "\n" + data;
}

// A Radiance HDR's scanlines take at least four bytes a pixel, or, 8 to 32767 pixels long and
// coded in runs, four bytes and then two for every 127 pixels of each of the four channels: a
// file of that least data is read, one byte less is refused as incomplete before the decoder.
TEST_F(ImageIo_Read, RadianceHdrScanlinesTakeTheLeastTheirCodingAllows)
{
    const std::string white("\x80\x80\x80\x81", 4); // 1.0 in each colour
    // A coded scanline: its four bytes, then in each channel the runs of these lengths.
    const auto inRuns = [&](std::initializer_list<int> runs)
    {
        int length = 0;
        for (const int run : runs)
            length += run;
        std::string scanline{'\x02', '\x02', static_cast<char>(length >> 8),
                             static_cast<char>(length & 0xFF)};
        for (int channel = 0; channel < 4; ++channel)
            for (const int run : runs)
                scanline += std::string{static_cast<char>(128 + run), white[channel]};
        return scanline;
    };
    const std::string fullRuns = inRuns({127, 127}), lastRunShort = inRuns({127, 127, 2});
    std::string flatShort, flatLong;
    for (int x = 0; x < 5; ++x)
        flatShort += white;
    for (int x = 0; x < 32768; ++x)
        flatLong += white;
    struct Case
    {
        const char* name;
        int width, height;
        std::string data;
    };
    for (const Case& c : {Case{"runs", 254, 3, fullRuns + fullRuns + fullRuns},
                          Case{"runs, the last short", 256, 2, lastRunShort + lastRunShort},
                          Case{"flat, too short for runs", 5, 3, flatShort + flatShort + flatShort},
                          Case{"flat, too long for runs", 32768, 1, flatLong}})
    {
        SCOPED_TRACE(c.name);
        const std::string path = PathOf("scanlines.hdr");
        WriteBytes(path, Hdr(c.width, c.height, c.data));
        cv::Mat image;
        std::string reason;
        ASSERT_TRUE(ReadColourImage(path, &image, &reason)) << reason;
        EXPECT_EQ(image.size(), cv::Size(c.width, c.height));
        EXPECT_EQ(image.at<cv::Vec3b>(c.height - 1, c.width - 1), cv::Vec3b(255, 255, 255));

        WriteBytes(path, Hdr(c.width, c.height, Cut(c.data, c.data.size() - 1)));
        EXPECT_FALSE(ReadColourImage(path, &image, &reason));
        EXPECT_EQ(reason, "the file is incomplete: its pixel data is too short for the " +
                              std::to_string(c.width) + " x " + std::to_string(c.height) +
                              " pixels its header claims");
    }
}
} // namespace
