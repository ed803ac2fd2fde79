#include "imageio/BmpPnmCodec.h"

#include <cstdint>
#include <cstring>

#include <opencv2/imgproc.hpp>

namespace
{
std::uint32_t LittleEndian32(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[3]) << 24 | static_cast<std::uint32_t>(p[2]) << 16 |
           static_cast<std::uint32_t>(p[1]) << 8 | p[0];
}

void PutLittleEndian32(unsigned char* at, std::uint32_t value)
{
    for (int k = 0; k < 4; ++k)
        at[k] = static_cast<unsigned char>(value >> (8 * k));
}

constexpr const char* kEndsEarly = "the file is incomplete: it ends before its picture does";

// One file row of 1, 3 or 4 bytes a pixel (grey, then BGR or RGB order, and a dropped fourth)
// into the picture's row, BGR or grey.
void ConvertRow(const unsigned char* from, int bytesPerPixel, bool rgb, bool grey, int width,
                unsigned char* out)
{
    if (bytesPerPixel == 1)
    {
        if (grey)
            std::memcpy(out, from, static_cast<std::size_t>(width));
        else
            for (int x = 0; x < width; ++x, out += 3)
                out[0] = out[1] = out[2] = from[x];
        return;
    }
    if (grey)
    {
        const int type = bytesPerPixel == 3 ? CV_8UC3 : CV_8UC4;
        const int code = bytesPerPixel == 3 ? (rgb ? cv::COLOR_RGB2GRAY : cv::COLOR_BGR2GRAY)
                                            : cv::COLOR_BGRA2GRAY;
        const cv::Mat row(1, width, type, const_cast<unsigned char*>(from));
        cv::Mat to(1, width, CV_8UC1, out);
        cv::cvtColor(row, to, code);
        return;
    }
    for (int x = 0; x < width; ++x, from += bytesPerPixel, out += 3)
    {
        out[0] = from[rgb ? 2 : 0];
        out[1] = from[1];
        out[2] = from[rgb ? 0 : 2];
    }
}

bool IsSpace(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}
} // namespace

DecodeResult DecodeBmp(const unsigned char* data, std::size_t size, bool grey, cv::Mat* image,
                       std::string* reason)
{
    if (size < 54 || data[0] != 'B' || data[1] != 'M')
        return DecodeResult::NotHandled;
    const std::uint32_t offset = LittleEndian32(data + 10);
    const std::uint32_t infoSize = LittleEndian32(data + 14);
    const std::int32_t width = static_cast<std::int32_t>(LittleEndian32(data + 18));
    const std::int32_t height = static_cast<std::int32_t>(LittleEndian32(data + 22));
    const int planes = data[26] | data[27] << 8;
    const int bits = data[28] | data[29] << 8;
    const std::uint32_t compression = LittleEndian32(data + 30);
    if (infoSize < 40 || planes != 1 || (bits != 24 && bits != 32) || compression != 0 ||
        width <= 0 || height == 0 || height == INT32_MIN || offset < 14 + infoSize)
        return DecodeResult::NotHandled;
    // The file's structure check has held the size to the library's pixel limit.
    const std::uint64_t rows = static_cast<std::uint64_t>(height < 0 ? -height : height);
    const std::uint64_t stride = (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
    if (offset + stride * rows > size)
    {
        *reason = kEndsEarly;
        return DecodeResult::Refused;
    }
    cv::Mat picture(static_cast<int>(rows), width, grey ? CV_8UC1 : CV_8UC3);
    for (std::uint64_t y = 0; y < rows; ++y)
    {
        // Rows run bottom up unless the height is negative.
        const std::uint64_t fileRow = height > 0 ? rows - 1 - y : y;
        ConvertRow(data + offset + stride * fileRow, bits / 8, false, grey, width,
                   picture.ptr<unsigned char>(static_cast<int>(y)));
    }
    *image = picture;
    return DecodeResult::Decoded;
}

DecodeResult DecodePnm(const unsigned char* data, std::size_t size, bool grey, cv::Mat* image,
                       std::string* reason)
{
    if (size < 3 || data[0] != 'P' || (data[1] != '5' && data[1] != '6'))
        return DecodeResult::NotHandled;
    std::size_t at = 2;
    std::uint64_t values[3] = {0, 0, 0};
    for (std::uint64_t& value : values)
    {
        // White space and comments before each number.
        for (;;)
        {
            while (at < size && IsSpace(data[at]))
                ++at;
            if (at < size && data[at] == '#')
            {
                while (at < size && data[at] != '\n' && data[at] != '\r')
                    ++at;
                continue;
            }
            break;
        }
        if (at >= size || data[at] < '0' || data[at] > '9')
            return DecodeResult::NotHandled;
        for (; at < size && data[at] >= '0' && data[at] <= '9'; ++at)
        {
            value = value * 10 + static_cast<std::uint64_t>(data[at] - '0');
            if (value > (std::uint64_t{1} << 32))
                return DecodeResult::NotHandled;
        }
    }
    // One white-space byte ends the header.
    if (at >= size || !IsSpace(data[at]) || values[2] != 255 || values[0] == 0 || values[1] == 0)
        return DecodeResult::NotHandled;
    ++at;
    const std::uint64_t width = values[0];
    const std::uint64_t height = values[1];
    if (width > (std::uint64_t{1} << 31) || height > (std::uint64_t{1} << 31))
        return DecodeResult::NotHandled;
    const int bytesPerPixel = data[1] == '5' ? 1 : 3;
    const std::uint64_t rowBytes = width * static_cast<std::uint64_t>(bytesPerPixel);
    if (at + rowBytes * height > size)
    {
        *reason = kEndsEarly;
        return DecodeResult::Refused;
    }
    cv::Mat picture(static_cast<int>(height), static_cast<int>(width), grey ? CV_8UC1 : CV_8UC3);
    for (std::uint64_t y = 0; y < height; ++y)
        ConvertRow(data + at + rowBytes * y, bytesPerPixel, true, grey, static_cast<int>(width),
                   picture.ptr<unsigned char>(static_cast<int>(y)));
    *image = picture;
    return DecodeResult::Decoded;
}

bool EncodeBmp(const cv::Mat& image, std::vector<unsigned char>* bytes)
{
    if (image.empty() || image.type() != CV_8UC3 || image.dims != 2)
        return false;
    const std::size_t stride = (static_cast<std::size_t>(image.cols) * 3 + 3) / 4 * 4;
    const std::size_t total = 54 + stride * static_cast<std::size_t>(image.rows);
    if (total > 0xFFFFFFFFu)
        return false;
    bytes->assign(total, 0);
    unsigned char* header = bytes->data();
    header[0] = 'B';
    header[1] = 'M';
    PutLittleEndian32(header + 2, static_cast<std::uint32_t>(total));
    PutLittleEndian32(header + 10, 54); // where the rows start
    PutLittleEndian32(header + 14, 40); // BITMAPINFOHEADER
    PutLittleEndian32(header + 18, static_cast<std::uint32_t>(image.cols));
    PutLittleEndian32(header + 22, static_cast<std::uint32_t>(image.rows)); // bottom up
    header[26] = 1;                                                         // one plane
    header[28] = 24; // bits a pixel, uncompressed
    for (int y = 0; y < image.rows; ++y)
        std::memcpy(header + 54 + stride * static_cast<std::size_t>(image.rows - 1 - y),
                    image.ptr<unsigned char>(y), static_cast<std::size_t>(image.cols) * 3);
    return true;
}

bool EncodePpm(const cv::Mat& image, std::vector<unsigned char>* bytes)
{
    if (image.empty() || image.type() != CV_8UC3 || image.dims != 2)
        return false;
    const std::string header =
        "P6\n" + std::to_string(image.cols) + " " + std::to_string(image.rows) + "\n255\n";
    const std::size_t rowBytes = static_cast<std::size_t>(image.cols) * 3;
    bytes->resize(header.size() + rowBytes * static_cast<std::size_t>(image.rows));
    std::memcpy(bytes->data(), header.data(), header.size());
    for (int y = 0; y < image.rows; ++y)
    {
        const unsigned char* from = image.ptr<unsigned char>(y);
        unsigned char* out = bytes->data() + header.size() + rowBytes * static_cast<std::size_t>(y);
        for (int x = 0; x < image.cols; ++x, from += 3, out += 3)
        {
            out[0] = from[2];
            out[1] = from[1];
            out[2] = from[0];
        }
    }
    return true;
}
