#pragma once
// Image files with hostile headers, made from small good files of every format the programs read:
// sizes of zero, of billions of pixels, or of millions with no data behind them; depths,
// channel counts, compressions and sample ranges no decoder takes; offsets and lengths past the
// end of the file; tables that are missing. Each must be refused with a reason, and nothing may
// reach stderr. The batch tool's tests, the image-file tests and the fuzz targets' seeds use them.

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

namespace hostile
{

struct HostileFile
{
    std::string name;      // a test name: letters and digits
    std::string extension; // with the dot
    std::string bytes;
};

inline void PrintTo(const HostileFile& file, std::ostream* os)
{
    *os << file.name;
}

inline std::string Encoded(const std::string& extension, const cv::Mat& picture)
{
    std::vector<uchar> bytes;
    cv::imencode(extension, picture, bytes);
    return std::string(bytes.begin(), bytes.end());
}

// A small picture with some structure, so that every codec has data to code.
inline cv::Mat SmallPicture(int type = CV_8UC3)
{
    cv::Mat picture(12, 16, type);
    cv::RNG random(99);
    random.fill(picture, cv::RNG::UNIFORM, 0, type == CV_32FC3 || type == CV_32FC1 ? 1 : 256);
    return picture;
}

inline void Put16(std::string& bytes, std::size_t at, std::uint32_t value, bool little)
{
    bytes[at + (little ? 0 : 1)] = static_cast<char>(value & 0xFF);
    bytes[at + (little ? 1 : 0)] = static_cast<char>(value >> 8 & 0xFF);
}

inline void Put32(std::string& bytes, std::size_t at, std::uint32_t value, bool little)
{
    for (int k = 0; k < 4; ++k)
        bytes[at + static_cast<std::size_t>(little ? k : 3 - k)] =
            static_cast<char>(value >> (8 * k) & 0xFF);
}

inline std::uint32_t Get32(const std::string& bytes, std::size_t at, bool little)
{
    std::uint32_t value = 0;
    for (int k = 0; k < 4; ++k)
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(
                     bytes[at + static_cast<std::size_t>(little ? k : 3 - k)]))
                 << (8 * k);
    return value;
}

inline std::uint32_t Crc32(const std::string& bytes, std::size_t from, std::size_t count)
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

// PNG: the IHDR chunk's data starts at 16; its checksum is made to match again, so that only the
// decoder's own checks can refuse the values.
inline std::string PngWithHeader(std::uint32_t width, std::uint32_t height, int depth, int colour,
                                 int interlace = 0)
{
    std::string bytes = Encoded(".png", SmallPicture());
    Put32(bytes, 16, width, false);
    Put32(bytes, 20, height, false);
    bytes[24] = static_cast<char>(depth);
    bytes[25] = static_cast<char>(colour);
    bytes[28] = static_cast<char>(interlace);
    Put32(bytes, 29, Crc32(bytes, 12, 17), false);
    return bytes;
}

// JPEG: the offset of the first segment with this marker.
inline std::size_t JpegSegment(const std::string& bytes, unsigned char marker)
{
    for (std::size_t at = 2; at + 4 <= bytes.size();)
    {
        if (static_cast<unsigned char>(bytes[at + 1]) == marker)
            return at;
        at += 2 + (static_cast<unsigned char>(bytes[at + 2]) << 8 |
                   static_cast<unsigned char>(bytes[at + 3]));
    }
    return std::string::npos;
}

inline std::string JpegWithFrame(std::uint32_t width, std::uint32_t height, int precision = 8)
{
    std::string bytes = Encoded(".jpg", SmallPicture());
    const std::size_t frame = JpegSegment(bytes, 0xC0);
    bytes[frame + 4] = static_cast<char>(precision);
    Put16(bytes, frame + 5, height, false);
    Put16(bytes, frame + 7, width, false);
    return bytes;
}

inline std::string JpegWithoutSegment(unsigned char marker)
{
    std::string bytes = Encoded(".jpg", SmallPicture());
    for (std::size_t at; (at = JpegSegment(bytes, marker)) != std::string::npos;)
        bytes.erase(at, 2 + (static_cast<unsigned char>(bytes[at + 2]) << 8 |
                             static_cast<unsigned char>(bytes[at + 3])));
    return bytes;
}

// BMP: the 40-byte info header starts at 14.
inline std::string BmpWith(std::size_t at, std::uint32_t value, int size,
                           const cv::Mat& picture = SmallPicture())
{
    std::string bytes = Encoded(".bmp", picture);
    if (size == 2)
        Put16(bytes, at, value, true);
    else
        Put32(bytes, at, value, true);
    return bytes;
}

// TIFF: the first directory's entry for a tag, rewritten to one value of type LONG (or SHORT).
inline std::string TiffWithTag(std::uint32_t tag, std::uint32_t value)
{
    std::string bytes = Encoded(".tif", SmallPicture());
    const bool little = bytes[0] == 'I';
    const std::size_t directory = Get32(bytes, 4, little);
    const std::uint32_t entries = static_cast<unsigned char>(bytes[directory]) |
                                  static_cast<unsigned char>(bytes[directory + 1]) << 8;
    for (std::uint32_t e = 0; e < entries; ++e)
    {
        const std::size_t entry = directory + 2 + std::size_t{12} * e;
        const std::uint32_t entryTag = static_cast<unsigned char>(bytes[entry]) |
                                       static_cast<unsigned char>(bytes[entry + 1]) << 8;
        if (entryTag != tag)
            continue;
        Put16(bytes, entry + 2, 4, little);
        Put32(bytes, entry + 4, 1, little);
        Put32(bytes, entry + 8, value, little);
    }
    return bytes;
}

// Sun raster: a 32-byte header of big-endian words; the width at 4, the height at 8, the type
// (1 plain rows, 2 rows in runs) at 20. Only the header changes: the data stays that of 16 x 12.
inline std::string SunRasterWith(std::uint32_t width, std::uint32_t height, std::uint32_t type = 1)
{
    std::string bytes = Encoded(".ras", SmallPicture());
    Put32(bytes, 4, width, false);
    Put32(bytes, 8, height, false);
    Put32(bytes, 20, type, false);
    return bytes;
}

// OpenEXR: the header attribute "dataWindow" holds the picture's corners, four little-endian
// integers.
inline std::string ExrWithDataWindow(std::int32_t left, std::int32_t top, std::int32_t right,
                                     std::int32_t bottom)
{
    std::string bytes = Encoded(".exr", SmallPicture(CV_32FC3));
    const std::string attribute("dataWindow\0box2i\0\x10\0\0\0", 21);
    const std::size_t at = bytes.find(attribute) + attribute.size();
    const std::int32_t corners[4] = {left, top, right, bottom};
    for (int i = 0; i < 4; ++i)
        Put32(bytes, at + 4 * static_cast<std::size_t>(i), static_cast<std::uint32_t>(corners[i]),
              true);
    return bytes;
}

// JPEG 2000 (JP2) of 64 x 48: the codec needs more than a few pixels to code at all.
inline std::string Jpeg2000File()
{
    return Encoded(".jp2", cv::Mat(48, 64, CV_8UC3, cv::Scalar(10, 90, 200)));
}

// The size twice, as the header box's height and width and as the code stream's grid width and
// height (its SIZ segment after the SOC marker); the data stays that of 64 x 48.
inline std::string Jpeg2000WithSize(std::uint32_t width, std::uint32_t height)
{
    std::string bytes = Jpeg2000File();
    const std::size_t header = bytes.find("ihdr") + 4;
    Put32(bytes, header, height, false);
    Put32(bytes, header + 4, width, false);
    const std::size_t siz = bytes.find("\xFF\x4F\xFF\x51");
    Put32(bytes, siz + 8, width, false);
    Put32(bytes, siz + 12, height, false);
    return bytes;
}

inline std::string Pnm(const std::string& header, std::size_t dataBytes)
{
    return header + std::string(dataBytes, '\x40');
}

inline std::string Pfm(const std::string& header, std::size_t floats)
{
    std::string bytes = header;
    const float half = 0.5f;
    for (std::size_t i = 0; i < floats; ++i)
        bytes.append(reinterpret_cast<const char*>(&half), sizeof half);
    return bytes;
}

inline std::string Cut(std::string bytes, std::size_t drop)
{
    bytes.resize(bytes.size() > drop ? bytes.size() - drop : 0);
    return bytes;
}

inline std::vector<HostileFile> HostileFiles()
{
    std::vector<HostileFile> files;
    const auto add = [&](const char* name, const char* extension, std::string bytes) {
        files.push_back({name, extension, std::move(bytes)});
    };

    // PNG
    add("PngWidthZero", ".png", PngWithHeader(0, 12, 8, 2));
    add("PngHeightZero", ".png", PngWithHeader(16, 0, 8, 2));
    add("PngWidthHuge", ".png", PngWithHeader(0x7FFFFFFF, 12, 8, 2));
    add("PngBillionsOfPixels", ".png", PngWithHeader(100000, 100000, 8, 2));
    add("PngMillionsOfPixelsNoData", ".png", PngWithHeader(30000, 30000, 8, 2));
    add("PngDepthThree", ".png", PngWithHeader(16, 12, 3, 2));
    add("PngColourTypeFive", ".png", PngWithHeader(16, 12, 8, 5));
    add("PngInterlaceSeven", ".png", PngWithHeader(16, 12, 8, 2, 7));
    add("PngPaletteWithoutPlte", ".png", PngWithHeader(16, 12, 8, 3));
    {
        std::string bytes = Encoded(".png", SmallPicture());
        const std::size_t idat = bytes.find("IDAT") - 4;
        const std::size_t iend = bytes.find("IEND") - 4;
        bytes.erase(idat, iend - idat);
        add("PngWithoutData", ".png", bytes);
    }
    // JPEG
    add("JpegWidthZero", ".jpg", JpegWithFrame(0, 12));
    add("JpegHeightZero", ".jpg", JpegWithFrame(16, 0));
    add("JpegBillionsOfPixels", ".jpg", JpegWithFrame(65535, 65535));
    add("JpegMillionsOfPixelsNoData", ".jpg", JpegWithFrame(30000, 30000));
    add("JpegPrecisionSeven", ".jpg", JpegWithFrame(16, 12, 7));
    add("JpegWithoutQuantisationTables", ".jpg", JpegWithoutSegment(0xDB));
    add("JpegWithoutFrame", ".jpg", JpegWithoutSegment(0xC0));
    {
        std::string bytes = Encoded(".jpg", SmallPicture());
        bytes[JpegSegment(bytes, 0xC0) + 9] = 9; // no such component in the scan
        add("JpegComponentsNine", ".jpg", bytes);
    }
    {
        std::string bytes = Encoded(".jpg", SmallPicture());
        bytes[JpegSegment(bytes, 0xC0) + 11] = 0; // sampling factors of 0
        add("JpegSamplingZero", ".jpg", bytes);
    }
    // BMP
    add("BmpWidthZero", ".bmp", BmpWith(18, 0, 4));
    add("BmpHeightZero", ".bmp", BmpWith(22, 0, 4));
    add("BmpWidthNegative", ".bmp", BmpWith(18, 0xFFFFFFF0u, 4));
    add("BmpHeightMost", ".bmp", BmpWith(22, 0x80000000u, 4));
    add("BmpBillionsOfPixels", ".bmp", BmpWith(18, 0x7FFFFFFF, 4));
    add("BmpBitsSeven", ".bmp", BmpWith(28, 7, 2));
    add("BmpEightBitsWithoutPalette", ".bmp",
        BmpWith(28, 8, 2, cv::Mat(12, 16, CV_8UC3, cv::Scalar::all(7))));
    add("BmpCompressionNine", ".bmp", BmpWith(30, 9, 4));
    add("BmpDataPastTheEnd", ".bmp", BmpWith(10, 0x7FFFFFF0u, 4));
    add("BmpCutByOneByte", ".bmp", Cut(Encoded(".bmp", SmallPicture()), 1));
    // PNM and PFM
    add("PgmLargestSampleZero", ".pgm", Pnm("P5\n16 12\n0\n", 192));
    add("PgmLargestSampleTooLarge", ".pgm", Pnm("P5\n16 12\n65536\n", 384));
    add("PpmLargestSampleHuge", ".ppm", Pnm("P6\n16 12\n999999999\n", 1152));
    add("PgmWidthZero", ".pgm", Pnm("P5\n0 12\n255\n", 0));
    add("PgmBillionsOfPixels", ".pgm", Pnm("P5\n100000 100000\n255\n", 16));
    add("PgmOneByteShort", ".pgm", Pnm("P5\n16 12\n255\n", 191));
    add("PpmOneByteShort", ".ppm", Pnm("P6\n16 12\n255\n", 575));
    add("PpmWithoutLargestSample", ".ppm", Pnm("P6\n16 12\n", 576));
    add("PbmWidthZero", ".pbm", Pnm("P4\n0 12\n", 24));
    add("TextPgmLargestSampleZero", ".pgm", "P2\n2 2\n0\n0 0 0 0\n");
    add("TextPpmLetters", ".ppm", "P3\n2 2\n255\nred green blue\n");
    add("PfmScaleNotANumber", ".pfm", Pfm("PF\n16 12\nnan\n", 576));
    add("PfmScaleZero", ".pfm", Pfm("PF\n16 12\n0\n", 576));
    add("PfmScaleInfinite", ".pfm", Pfm("PF\n16 12\ninf\n", 576));
    add("PfmScaleWord", ".pfm", Pfm("Pf\n16 12\nbig\n", 192));
    add("PfmWidthZero", ".pfm", Pfm("PF\n0 12\n-1.0\n", 0));
    add("PfmOneByteShort", ".pfm", Cut(Pfm("PF\n16 12\n-1.0\n", 576), 1));
    add("PfmBillionsOfPixels", ".pfm", Pfm("Pf\n100000 100000\n-1.0\n", 4));
    // TIFF
    {
        std::string bytes = Encoded(".tif", SmallPicture());
        Put32(bytes, 4, 0x7FFFFFF0u, bytes[0] == 'I');
        add("TiffDirectoryPastTheEnd", ".tif", bytes);
    }
    add("TiffWidthZero", ".tif", TiffWithTag(256, 0));
    add("TiffBillionsOfPixels", ".tif", TiffWithTag(256, 0x7FFFFFFF));
    add("TiffBitsThree", ".tif", TiffWithTag(258, 3));
    add("TiffSamplesZero", ".tif", TiffWithTag(277, 0));
    add("TiffCompressionUnknown", ".tif", TiffWithTag(259, 12345));
    add("TiffPhotometricUnknown", ".tif", TiffWithTag(262, 99));
    add("TiffStripPastTheEnd", ".tif", TiffWithTag(273, 0x7FFFFFF0u));
    add("TiffStripBytesHuge", ".tif", TiffWithTag(279, 0x7FFFFFF0u));
    add("TiffRowsPerStripZero", ".tif", TiffWithTag(278, 0));
    add("TiffCutInHalf", ".tif",
        []
        {
            const std::string b = Encoded(".tif", SmallPicture());
            return b.substr(0, b.size() / 2);
        }());
    // WebP
    {
        std::string bytes = Encoded(".webp", SmallPicture());
        Put32(bytes, 4, 0x7FFFFFF0u, true);
        add("WebpRiffPastTheEnd", ".webp", bytes);
    }
    {
        std::string bytes = Encoded(".webp", SmallPicture());
        Put32(bytes, 16, 0x7FFFFFF0u, true);
        add("WebpChunkPastTheEnd", ".webp", bytes);
    }
    add("WebpCutInHalf", ".webp",
        []
        {
            const std::string b = Encoded(".webp", SmallPicture());
            return b.substr(0, b.size() / 2);
        }());
    // Sun raster: a 32-byte header of big-endian words
    {
        const std::string good = Encoded(".ras", SmallPicture());
        std::string depth = good;
        Put32(depth, 12, 7, false);
        add("RasterDepthSeven", ".ras", depth);
        std::string width = good;
        Put32(width, 4, 0, false);
        add("RasterWidthZero", ".ras", width);
        std::string map = good;
        Put32(map, 24, 9, false);
        add("RasterMapTypeNine", ".ras", map);
        add("RasterCutInHalf", ".ras", good.substr(0, good.size() / 2));
    }
    add("RasterBillionsOfPixels", ".ras", SunRasterWith(100000, 100000));
    add("RasterMillionsOfPixelsNoData", ".ras", SunRasterWith(30000, 30000));
    add("RasterInRunsMillionsOfPixelsNoData", ".ras", SunRasterWith(30000, 30000, 2));
    // Radiance HDR
    add("HdrSizeZero", ".hdr", "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 0 +X 0\n");
    add("HdrBillionsOfPixels", ".hdr",
        "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 100000 +X 100000\n" + std::string(64, '\x02'));
    // A billion pixels, under the image library's limit, in a hundred bytes: the decoder took 12 GB
    // for it before it found the data missing.
    add("HdrBillionPixelsNoData", ".hdr",
        "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 10000 +X 100000\n" + std::string(64, '\x02'));
    add("HdrCutInHalf", ".hdr",
        []
        {
            const std::string b = Encoded(".hdr", SmallPicture());
            return b.substr(0, b.size() / 2);
        }());
    // OpenEXR
    add("ExrBillionsOfPixels", ".exr", ExrWithDataWindow(0, 0, 99999, 99999));
    add("ExrMillionsOfPixelsNoData", ".exr", ExrWithDataWindow(0, 0, 29999, 29999));
    add("ExrDataWindowInsideOut", ".exr", ExrWithDataWindow(15, 11, 0, 0));
    // JPEG 2000
    add("Jpeg2000BillionsOfPixels", ".jp2", Jpeg2000WithSize(100000, 100000));
    add("Jpeg2000MillionsOfPixelsNoData", ".jp2", Jpeg2000WithSize(30000, 30000));
    add("Jpeg2000CutInHalf", ".jp2",
        []
        {
            const std::string b = Jpeg2000File();
            return b.substr(0, b.size() / 2);
        }());
    return files;
}

} // namespace hostile
