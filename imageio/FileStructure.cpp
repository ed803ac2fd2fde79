#include "imageio/FileStructure.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <libdeflate.h>

namespace
{

constexpr const char* kEndsEarly = "the file is incomplete: it ends before its picture does";

// Reads the file front to back.
class CByteReader
{
public:
    explicit CByteReader(const std::string& path) : m_in(path, std::ios::binary) {}

    bool Read(void* data, std::size_t count)
    {
        m_in.read(static_cast<char*>(data), static_cast<std::streamsize>(count));
        return static_cast<std::size_t>(m_in.gcount()) == count;
    }
    // The next byte, or -1 at the end.
    int Byte() { return m_in.get(); }
    bool Seek(std::uint64_t offset)
    {
        m_in.clear();
        m_in.seekg(static_cast<std::streamoff>(offset));
        return static_cast<bool>(m_in);
    }
    bool Skip(std::uint64_t count)
    {
        char buffer[4096];
        while (count > 0)
        {
            const std::size_t part = count < sizeof buffer ? count : sizeof buffer;
            if (!Read(buffer, part))
                return false;
            count -= part;
        }
        return true;
    }
    std::uint64_t Size()
    {
        const std::streampos here = m_in.tellg();
        m_in.seekg(0, std::ios::end);
        const std::streampos end = m_in.tellg();
        m_in.seekg(here);
        return end < 0 ? 0 : static_cast<std::uint64_t>(end);
    }

private:
    std::ifstream m_in;
};

std::uint32_t BigEndian32(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

std::uint32_t LittleEndian32(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[3]) << 24 | static_cast<std::uint32_t>(p[2]) << 16 |
           static_cast<std::uint32_t>(p[1]) << 8 | p[0];
}

std::uint32_t LittleEndian16(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[1]) << 8 | p[0];
}

// CRC-32 as PNG defines it, kept inverted between the parts (as the chunk loop starts it);
// libdeflate's, many times faster than a table a byte, so that the check costs little beside the
// decoding.
class CCrc32
{
public:
    std::uint32_t Update(std::uint32_t crc, const unsigned char* data, std::size_t count) const
    {
        return ~libdeflate_crc32(~crc, data, count);
    }
};

// The image library's limit on a picture's pixels, read as the library reads it: a whole number,
// optionally with KB, MB or GB (powers of 1024). Refused here with the size, before a decoder
// allocates anything.
std::uint64_t PixelLimit()
{
    std::uint64_t limit = std::uint64_t{1} << 30;
    const char* setting = std::getenv("OPENCV_IO_MAX_IMAGE_PIXELS");
    if (!setting || !*setting)
        return limit;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(setting, &end, 10);
    if (end == setting)
        return limit;
    const std::string unit(end);
    const int shift = unit.empty()   ? 0
                      : unit == "KB" ? 10
                      : unit == "MB" ? 20
                      : unit == "GB" ? 30
                                     : -1;
    if (shift < 0)
        return limit;
    return value > (UINT64_MAX >> shift) ? UINT64_MAX : static_cast<std::uint64_t>(value) << shift;
}

bool OverPixelLimit(std::uint64_t width, std::uint64_t height)
{
    const std::uint64_t limit = PixelLimit();
    return width > 0 && height > limit / width;
}

bool Refuse(std::string* reason, const std::string& text)
{
    *reason = text;
    return false;
}

std::string SizeText(std::uint64_t width, std::uint64_t height)
{
    return std::to_string(width) + " x " + std::to_string(height);
}

// A header may claim any size: products of its numbers saturate instead of wrapping round.
std::uint64_t Product(std::uint64_t a, std::uint64_t b)
{
    return a != 0 && b > UINT64_MAX / a ? UINT64_MAX : a * b;
}

// For data (coded, or of the pixels) that cannot hold the picture the header claims.
std::string TooShortFor(const std::string& data, std::uint64_t width, std::uint64_t height)
{
    return "the file is incomplete: its " + data + " is too short for the " +
           SizeText(width, height) + " pixels its header claims";
}

// Notes what the header claims; refuses a claim over the pixel limit.
bool Claim(ClaimedPicture* claimed, std::uint64_t width, std::uint64_t height, std::string* reason)
{
    claimed->width = width;
    claimed->height = height;
    if (OverPixelLimit(width, height))
        return Refuse(reason,
                      "the image is too large: its header claims " + SizeText(width, height) +
                          " pixels, more than the image library accepts (" +
                          std::to_string(PixelLimit()) + ", set by OPENCV_IO_MAX_IMAGE_PIXELS)");
    return true;
}

// After the 8-byte signature: chunks of length, type, data and CRC, up to IEND. The first is
// IHDR, with the width and height.
bool CheckPng(CByteReader& in, ClaimedPicture* claimed, std::string* reason)
{
    static const CCrc32 s_crc;
    std::vector<unsigned char> data;
    for (bool first = true;; first = false)
    {
        unsigned char head[8];
        if (!in.Read(head, sizeof head))
            return Refuse(reason, kEndsEarly);
        const std::uint32_t length = BigEndian32(head);
        if (length > 0x7FFFFFFFu)
            return Refuse(reason, "the file is damaged: a PNG chunk has an impossible length");
        const std::string type(reinterpret_cast<const char*>(head + 4), 4);
        std::uint32_t crc = s_crc.Update(0xFFFFFFFFu, head + 4, 4);
        // Read in parts, so that a damaged length costs no huge allocation.
        std::uint32_t left = length;
        while (left > 0)
        {
            data.resize(left < 65536 ? left : 65536);
            if (!in.Read(data.data(), data.size()))
                return Refuse(reason, kEndsEarly);
            if (first && type == "IHDR" && left == length && data.size() >= 8 &&
                !Claim(claimed, BigEndian32(data.data()), BigEndian32(data.data() + 4), reason))
                return false;
            crc = s_crc.Update(crc, data.data(), data.size());
            left -= static_cast<std::uint32_t>(data.size());
        }
        unsigned char stored[4];
        if (!in.Read(stored, sizeof stored))
            return Refuse(reason, kEndsEarly);
        if ((crc ^ 0xFFFFFFFFu) != BigEndian32(stored))
            return Refuse(reason,
                          "the file is damaged: its PNG chunk '" + type + "' fails its checksum");
        if (type == "IEND")
            return true;
    }
}

// What a JPEG frame header (SOFn) claims, and the least coded data that can hold it.
struct JpegFrame
{
    bool seen = false;
    bool huffman = false; // arithmetic coding can pack a block into less than a bit
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    // Every scan codes each of its blocks with at least one Huffman code, of at least one bit:
    // the blocks of the component that has the fewest.
    std::uint64_t leastBits = 0;
};

bool ReadJpegFrame(CByteReader& in, int marker, int length, JpegFrame& frame, std::string* reason)
{
    std::vector<unsigned char> body(static_cast<std::size_t>(length - 2));
    if (!in.Read(body.data(), body.size()))
        return Refuse(reason, kEndsEarly);
    if (body.size() < 6)
        return Refuse(reason, "the file is damaged: its JPEG frame header is too short");
    frame.seen = true;
    frame.huffman = marker <= 0xC7;
    frame.height = static_cast<std::uint64_t>(body[1]) << 8 | body[2];
    frame.width = static_cast<std::uint64_t>(body[3]) << 8 | body[4];
    const std::size_t components = body[5];
    if (body.size() < 6 + 3 * components)
        return Refuse(reason, "the file is damaged: its JPEG frame header is too short");
    int maxH = 1, maxV = 1;
    for (std::size_t c = 0; c < components; ++c)
    {
        maxH = std::max(maxH, body[7 + 3 * c] >> 4);
        maxV = std::max(maxV, body[7 + 3 * c] & 15);
    }
    frame.leastBits = UINT64_MAX;
    for (std::size_t c = 0; c < components; ++c)
    {
        const std::uint64_t h = std::max(1, body[7 + 3 * c] >> 4);
        const std::uint64_t v = std::max(1, body[7 + 3 * c] & 15);
        const std::uint64_t columns = (frame.width * h + maxH - 1) / maxH;
        const std::uint64_t rows = (frame.height * v + maxV - 1) / maxV;
        frame.leastBits = std::min(frame.leastBits, ((columns + 7) / 8) * ((rows + 7) / 8));
    }
    if (components == 0)
        frame.leastBits = 0;
    return true;
}

// After SOI: marker segments; the coded data after each SOS runs to the next marker that is
// neither a stuffed 0xFF00 nor a restart marker; the file is whole at EOI.
bool CheckJpeg(CByteReader& in, ClaimedPicture* claimed, std::string* reason)
{
    JpegFrame frame;
    std::uint64_t codedBytes = 0;
    int marker = -1; // a marker already read from the coded data
    for (;;)
    {
        if (marker < 0)
        {
            int byte = in.Byte();
            if (byte != 0xFF)
                return byte < 0 ? Refuse(reason, kEndsEarly)
                                : Refuse(reason, "the file is damaged: a JPEG segment is missing "
                                                 "its marker");
            while ((byte = in.Byte()) == 0xFF)
                ;
            if (byte < 0)
                return Refuse(reason, kEndsEarly);
            marker = byte;
        }
        const int current = marker;
        marker = -1;
        if (current == 0xD9)
        {
            // A frame of a few kilobytes that claims millions of pixels would take the decoder
            // seconds and gigabytes before it found the data missing.
            if (frame.seen && frame.huffman && codedBytes * 8 < frame.leastBits)
                return Refuse(reason, TooShortFor("coded data", frame.width, frame.height));
            return true;
        }
        if ((current >= 0xD0 && current <= 0xD7) || current == 0x01 || current == 0x00)
            continue; // stand-alone markers
        unsigned char size[2];
        if (!in.Read(size, sizeof size))
            return Refuse(reason, kEndsEarly);
        const int length = size[0] << 8 | size[1];
        if (length < 2)
            return Refuse(reason, "the file is damaged: a JPEG segment has an impossible length");
        const bool isFrame = current >= 0xC0 && current <= 0xCF && current != 0xC4 &&
                             current != 0xC8 && current != 0xCC;
        if (isFrame && !frame.seen)
        {
            if (!ReadJpegFrame(in, current, length, frame, reason))
                return false;
            if (frame.width > 0 && frame.height > 0 &&
                !Claim(claimed, frame.width, frame.height, reason))
                return false;
        }
        else if (!in.Skip(static_cast<std::uint64_t>(length - 2)))
            return Refuse(reason, kEndsEarly);
        if (current != 0xDA)
            continue;
        for (;;)
        {
            int byte = in.Byte();
            if (byte < 0)
                return Refuse(reason, kEndsEarly);
            ++codedBytes;
            if (byte != 0xFF)
                continue;
            while ((byte = in.Byte()) == 0xFF)
                ;
            if (byte < 0)
                return Refuse(reason, kEndsEarly);
            if (byte == 0x00 || (byte >= 0xD0 && byte <= 0xD7))
                continue;
            marker = byte;
            break;
        }
    }
}

// Uncompressed and bit-field BMPs: the header's offset plus the rows it promises.
bool CheckBmp(CByteReader& in, std::uint64_t fileSize, ClaimedPicture* claimed, std::string* reason)
{
    unsigned char header[34]; // after "BM": up to the compression field of an info header
    if (!in.Read(header, 16))
        return Refuse(reason, kEndsEarly);
    const std::uint64_t offset = LittleEndian32(header + 8);
    const std::uint32_t infoSize = LittleEndian32(header + 12);
    std::int64_t width = 0, height = 0;
    std::uint32_t bits = 0, compression = 0;
    if (infoSize == 12)
    {
        if (!in.Read(header + 16, 8))
            return Refuse(reason, kEndsEarly);
        width = LittleEndian16(header + 16);
        height = LittleEndian16(header + 18);
        bits = LittleEndian16(header + 22);
    }
    else if (infoSize >= 40)
    {
        if (!in.Read(header + 16, 16))
            return Refuse(reason, kEndsEarly);
        width = static_cast<std::int32_t>(LittleEndian32(header + 16));
        height = static_cast<std::int32_t>(LittleEndian32(header + 20));
        bits = LittleEndian16(header + 26);
        compression = LittleEndian32(header + 28);
    }
    else
        return true; // a header the codec judges
    const std::uint64_t rows = static_cast<std::uint64_t>(height < 0 ? -height : height);
    if (width > 0 && !Claim(claimed, static_cast<std::uint64_t>(width), rows, reason))
        return false;
    if ((compression != 0 && compression != 3) || width <= 0 || bits == 0 || bits > 32)
        return true;
    const std::uint64_t stride = (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
    if (fileSize < offset + stride * rows)
        return Refuse(reason, kEndsEarly);
    return true;
}

bool IsSpace(int byte)
{
    return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r' || byte == '\f' ||
           byte == '\v';
}

// PBM, PGM and PPM ("P1" to "P6") and PFM ("PF" colour, "Pf" grey): a header of numbers (PFM:
// width, height and a scale written as a decimal fraction), one white-space byte, then the rows,
// which are checked for the binary kinds.
bool CheckPnm(CByteReader& in, char kind, std::uint64_t fileSize, ClaimedPicture* claimed,
              std::string* reason)
{
    std::uint64_t headerSize = 2;
    const bool floats = kind == 'F' || kind == 'f';
    const bool bitmap = kind == '1' || kind == '4';
    const int count = bitmap || floats ? 2 : 3;
    std::uint64_t values[3] = {0, 0, 0};
    int byte = in.Byte();
    ++headerSize;
    for (int i = 0; i < count; ++i)
    {
        // White space and comments before each number.
        for (;;)
        {
            if (byte == '#')
                while (byte >= 0 && byte != '\n' && byte != '\r')
                {
                    byte = in.Byte();
                    ++headerSize;
                }
            if (!IsSpace(byte))
                break;
            byte = in.Byte();
            ++headerSize;
        }
        if (byte < '0' || byte > '9')
            return byte < 0 ? Refuse(reason, kEndsEarly)
                            : Refuse(reason, "the file is damaged: its header is not the numbers "
                                             "of a PNM or PFM header");
        while (byte >= '0' && byte <= '9')
        {
            if (values[i] > (1u << 30))
                return Refuse(reason, "the file is damaged: its header holds a number too large "
                                      "for a picture");
            values[i] = values[i] * 10 + static_cast<std::uint64_t>(byte - '0');
            byte = in.Byte();
            ++headerSize;
        }
    }
    if (floats)
        claimed->floatChannels = kind == 'F' ? 3 : 1;
    if (!Claim(claimed, values[0], values[1], reason))
        return false;
    // The decoder reads the rows into floats of its own, then copies them scaled into the
    // picture it gives.
    if (floats)
        claimed->decoderCopyBytes =
            Product(Product(values[0], values[1]), claimed->floatChannels * sizeof(float));
    if (count == 3 && (values[2] < 1 || values[2] > 65535))
        return Refuse(reason, "the file is damaged: its header gives the largest sample as " +
                                  std::to_string(values[2]) + ", not 1 to 65535");
    if (floats)
    {
        std::string scale;
        while (IsSpace(byte))
        {
            byte = in.Byte();
            ++headerSize;
        }
        while (byte >= 0 && !IsSpace(byte) && scale.size() < 64)
        {
            scale += static_cast<char>(byte);
            byte = in.Byte();
            ++headerSize;
        }
        // Its sign gives the byte order; it must be a number other than 0.
        char* end = nullptr;
        const double value = std::strtod(scale.c_str(), &end);
        if (byte >= 0 && (scale.empty() || *end != '\0' || !std::isfinite(value) || value == 0))
            return Refuse(reason, "the file is damaged: its PFM scale '" + scale +
                                      "' is not a number other than 0");
    }
    // `byte` is the single white-space byte that ends the header.
    if (byte < 0)
        return Refuse(reason, kEndsEarly);
    if (kind >= '1' && kind <= '3')
        return true; // text rows: the codec reads them as far as they go
    const std::uint64_t width = values[0], height = values[1];
    const std::uint64_t sampleBytes = floats ? 4 : kind != '4' && values[2] > 255 ? 2 : 1;
    const std::uint64_t rowBytes = kind == '4'                  ? (width + 7) / 8
                                   : kind == '5' || kind == 'f' ? width * sampleBytes
                                                                : 3 * width * sampleBytes;
    if (fileSize < headerSize + rowBytes * height)
        return Refuse(reason, kEndsEarly);
    return true;
}

// A JPEG 2000 code stream ends with its EOC marker, 0xFFD9.
bool EndsWithEoc(CByteReader& in, std::uint64_t end, std::string* reason)
{
    unsigned char last[2];
    if (end < 2 || !in.Seek(end - 2) || !in.Read(last, sizeof last))
        return Refuse(reason, kEndsEarly);
    if (last[0] != 0xFF || last[1] != 0xD9)
        return Refuse(reason, kEndsEarly);
    return true;
}

// A JPEG 2000 code stream starts with its SOC marker and SIZ segment: the size of the reference
// grid and the picture's offset on it, the tiles, then each component's depth and sub-sampling.
// The decoder holds every component's samples as 32-bit integers. A start of another kind is
// left to the codec.
bool ClaimCodestreamSize(CByteReader& in, std::uint64_t start, ClaimedPicture* claimed,
                         std::string* reason)
{
    unsigned char siz[42];
    if (!in.Seek(start) || !in.Read(siz, sizeof siz) || BigEndian32(siz) != 0xFF4FFF51u)
        return true;
    const std::uint64_t gridWidth = BigEndian32(siz + 8), gridHeight = BigEndian32(siz + 12);
    const std::uint64_t left = BigEndian32(siz + 16), top = BigEndian32(siz + 20);
    if (gridWidth <= left || gridHeight <= top)
        return true;
    if (!Claim(claimed, gridWidth - left, gridHeight - top, reason))
        return false;
    const auto samplesAlong = [](std::uint64_t end, std::uint64_t begin, std::uint64_t step)
    { return (end + step - 1) / step - (begin + step - 1) / step; };
    const std::uint32_t components = static_cast<std::uint32_t>(siz[40] << 8 | siz[41]);
    std::uint64_t samples = 0;
    for (std::uint32_t c = 0; c < components; ++c)
    {
        unsigned char sampling[3]; // depth, horizontal and vertical sub-sampling
        if (!in.Read(sampling, sizeof sampling))
            break;
        const std::uint64_t component =
            Product(samplesAlong(gridWidth, left, std::max<std::uint64_t>(1, sampling[1])),
                    samplesAlong(gridHeight, top, std::max<std::uint64_t>(1, sampling[2])));
        samples = samples > UINT64_MAX - component ? UINT64_MAX : samples + component;
    }
    claimed->decoderCopyBytes = Product(samples, 4);
    return true;
}

// A JP2 file is a row of boxes (length, type, content); the code stream is the content of the
// "jp2c" box, which may reach to the end of the file.
bool CheckJp2(CByteReader& in, std::uint64_t fileSize, ClaimedPicture* claimed, std::string* reason)
{
    std::uint64_t at = 0;
    while (at < fileSize)
    {
        unsigned char head[16];
        if (!in.Seek(at) || !in.Read(head, 8))
            return Refuse(reason, kEndsEarly);
        std::uint64_t length = BigEndian32(head);
        std::uint64_t headSize = 8;
        if (length == 1)
        {
            if (!in.Read(head + 8, 8))
                return Refuse(reason, kEndsEarly);
            length = std::uint64_t{BigEndian32(head + 8)} << 32 | BigEndian32(head + 12);
            headSize = 16;
        }
        else if (length == 0)
            length = fileSize - at;
        if (length < headSize)
            return Refuse(reason, "the file is damaged: a JPEG 2000 box has an impossible length");
        if (length > fileSize - at)
            return Refuse(reason, kEndsEarly);
        if (std::string(reinterpret_cast<const char*>(head + 4), 4) == "jp2c")
            return ClaimCodestreamSize(in, at + headSize, claimed, reason) &&
                   EndsWithEoc(in, at + length, reason);
        at += length;
    }
    return Refuse(reason, kEndsEarly); // no code stream
}

// A classic TIFF (byte order, 42, the first directory's offset): the first directory's entries,
// and the strips or tiles they name, lie within the file.
bool CheckTiff(CByteReader& in, bool littleEndian, std::uint64_t fileSize, ClaimedPicture* claimed,
               std::string* reason)
{
    const auto read16 = [&](const unsigned char* p)
    { return littleEndian ? LittleEndian16(p) : static_cast<std::uint32_t>(p[0] << 8 | p[1]); };
    const auto read32 = [&](const unsigned char* p)
    { return littleEndian ? LittleEndian32(p) : BigEndian32(p); };
    unsigned char header[8];
    if (!in.Seek(0) || !in.Read(header, sizeof header))
        return Refuse(reason, kEndsEarly);
    const std::uint64_t directory = read32(header + 4);
    unsigned char countBytes[2];
    if (directory + 2 > fileSize || !in.Seek(directory) || !in.Read(countBytes, 2))
        return Refuse(reason, kEndsEarly);
    const std::uint32_t entries = read16(countBytes);
    if (directory + 2 + 12 * std::uint64_t{entries} > fileSize)
        return Refuse(reason, kEndsEarly);
    std::vector<unsigned char> table(12 * std::size_t{entries});
    if (!in.Read(table.data(), table.size()))
        return Refuse(reason, kEndsEarly);

    // A tag's values: inline when they fit in four bytes, else at the offset given there.
    const auto values = [&](const unsigned char* entry, std::vector<std::uint64_t>& out)
    {
        const std::uint32_t type = read16(entry + 2);
        const std::uint64_t count = read32(entry + 4);
        const std::uint64_t size = type == 3 ? 2 : type == 4 ? 4 : 0;
        if (size == 0 || count == 0)
            return true; // a type the codec judges
        if (count * size > fileSize)
            return false;
        std::vector<unsigned char> bytes(static_cast<std::size_t>(count * size));
        if (count * size <= 4)
            std::copy(entry + 8, entry + 8 + bytes.size(), bytes.begin());
        else if (!in.Seek(read32(entry + 8)) || !in.Read(bytes.data(), bytes.size()))
            return false;
        out.resize(static_cast<std::size_t>(count));
        for (std::size_t i = 0; i < out.size(); ++i)
            out[i] = size == 2 ? read16(&bytes[2 * i]) : read32(&bytes[4 * i]);
        return true;
    };
    std::vector<std::uint64_t> width, height, offsets, counts;
    for (std::uint32_t e = 0; e < entries; ++e)
    {
        const unsigned char* entry = &table[12 * std::size_t{e}];
        const std::uint32_t tag = read16(entry);
        std::vector<std::uint64_t>* into = tag == 256                 ? &width
                                           : tag == 257               ? &height
                                           : tag == 273 || tag == 324 ? &offsets
                                           : tag == 279 || tag == 325 ? &counts
                                                                      : nullptr;
        if (into && !values(entry, *into))
            return Refuse(reason, kEndsEarly);
    }
    if (!width.empty() && !height.empty() && !Claim(claimed, width[0], height[0], reason))
        return false;
    for (std::size_t i = 0; i < offsets.size() && i < counts.size(); ++i)
        if (offsets[i] + counts[i] > fileSize)
            return Refuse(reason, kEndsEarly);
    return true;
}

// RIFF, its size, "WEBP", then chunks; the first gives the picture's size.
bool CheckWebp(CByteReader& in, std::uint64_t fileSize, ClaimedPicture* claimed,
               std::string* reason)
{
    unsigned char head[30] = {};
    if (!in.Seek(0) || !in.Read(head, 20))
        return Refuse(reason, kEndsEarly);
    const std::uint64_t riffEnd = 8 + std::uint64_t{LittleEndian32(head + 4)};
    const std::uint64_t chunkEnd = 20 + std::uint64_t{LittleEndian32(head + 16)};
    if (riffEnd > fileSize || chunkEnd > riffEnd)
        return Refuse(reason, kEndsEarly);
    const std::string chunk(reinterpret_cast<const char*>(head + 12), 4);
    if (!in.Read(head + 20, 10))
        return Refuse(reason, kEndsEarly);
    std::uint64_t width = 0, height = 0;
    if (chunk == "VP8X")
    {
        width = 1 + (head[24] | head[25] << 8 | static_cast<std::uint64_t>(head[26]) << 16);
        height = 1 + (head[27] | head[28] << 8 | static_cast<std::uint64_t>(head[29]) << 16);
    }
    else if (chunk == "VP8 ")
    {
        width = LittleEndian16(head + 26) & 0x3FFF;
        height = LittleEndian16(head + 28) & 0x3FFF;
    }
    else if (chunk == "VP8L")
    {
        const std::uint32_t bits = LittleEndian32(head + 21);
        width = 1 + (bits & 0x3FFF);
        height = 1 + (bits >> 14 & 0x3FFF);
    }
    return width == 0 || height == 0 || Claim(claimed, width, height, reason);
}

// Sun raster: eight big-endian words (signature, width, height, bits a pixel, length of the data,
// type, colour map type and length), the colour map, then rows padded to 16 bits: as they are for
// types 0, 1 and 3, in runs for type 2.
bool CheckSunRaster(CByteReader& in, std::uint64_t fileSize, ClaimedPicture* claimed,
                    std::string* reason)
{
    unsigned char header[32];
    if (!in.Seek(0) || !in.Read(header, sizeof header))
        return Refuse(reason, kEndsEarly);
    const std::uint64_t width = BigEndian32(header + 4), height = BigEndian32(header + 8);
    const std::uint32_t depth = BigEndian32(header + 12), type = BigEndian32(header + 20);
    const std::uint64_t mapLength = BigEndian32(header + 28);
    if (!Claim(claimed, width, height, reason))
        return false;
    const bool uncompressed = type == 0 || type == 1 || type == 3;
    if (!uncompressed || (depth != 1 && depth != 8 && depth != 24 && depth != 32))
        return true; // runs, or a header the codec judges
    const std::uint64_t rowBytes = (width * depth + 15) / 16 * 2;
    if (fileSize < 32 + mapLength || fileSize - 32 - mapLength < Product(rowBytes, height))
        return Refuse(reason, kEndsEarly);
    return true;
}

// The count of a Radiance resolution line's half, as "-Y 12": a sign, an axis, a number.
bool ReadHdrAxis(const std::string& line, std::size_t& at, char& axis, std::uint64_t& count)
{
    while (at < line.size() && line[at] == ' ')
        ++at;
    if (at + 2 > line.size() || (line[at] != '+' && line[at] != '-') ||
        (line[at + 1] != 'X' && line[at + 1] != 'Y'))
        return false;
    axis = line[at + 1];
    at += 2;
    while (at < line.size() && line[at] == ' ')
        ++at;
    if (at == line.size() || line[at] < '0' || line[at] > '9')
        return false;
    count = 0;
    for (; at < line.size() && line[at] >= '0' && line[at] <= '9'; ++at)
        if (count < (std::uint64_t{1} << 40)) // larger is over any pixel limit all the same
            count = count * 10 + static_cast<std::uint64_t>(line[at] - '0');
    return true;
}

// Radiance HDR: lines of text up to an empty one, the first "#?RADIANCE" or "#?RGBE"; the
// resolution line ("-Y 12 +X 16": the scanlines' count, then their length); the scanlines, four
// bytes a pixel. A scanline 8 to 32767 pixels long may be coded in runs: four bytes of its own,
// then each of its four channels in pairs of bytes that give up to 127 pixels each. The decoder
// works on a floating-point copy of the whole picture. A header this does not read to its
// resolution line (one without its empty line, with a line longer than any decoder reads) is left
// to the codec, which names what it misses.
bool CheckHdr(CByteReader& in, std::uint64_t fileSize, ClaimedPicture* claimed, std::string* reason)
{
    constexpr std::size_t kLongestLine = 4096;
    std::uint64_t at = 0;
    std::string line;
    enum class LineRead
    {
        Whole,
        TooLong,
        AtTheEnd
    };
    const auto readLine = [&]
    {
        line.clear();
        for (int byte; (byte = in.Byte()) >= 0;)
        {
            ++at;
            if (byte == '\n')
                return LineRead::Whole;
            if (line.size() == kLongestLine)
                return LineRead::TooLong;
            line += static_cast<char>(byte);
        }
        return LineRead::AtTheEnd;
    };
    LineRead read = readLine();
    if (line.rfind("#?RADIANCE", 0) != 0 && line.rfind("#?RGBE", 0) != 0)
        return true; // not the signature the codec takes
    while (read == LineRead::Whole && !line.empty())
        read = readLine();
    if (read == LineRead::Whole)
        read = readLine();
    if (read != LineRead::Whole)
        return true;

    std::size_t position = 0;
    char firstAxis = 0, secondAxis = 0;
    std::uint64_t scanlines = 0, length = 0;
    if (!ReadHdrAxis(line, position, firstAxis, scanlines) ||
        !ReadHdrAxis(line, position, secondAxis, length) || firstAxis == secondAxis)
        return true;
    const std::uint64_t width = firstAxis == 'X' ? scanlines : length;
    const std::uint64_t height = firstAxis == 'X' ? length : scanlines;
    if (!Claim(claimed, width, height, reason))
        return false;
    claimed->decoderCopyBytes = Product(Product(width, height), 3 * sizeof(float));
    const std::uint64_t flat = Product(length, 4);
    const std::uint64_t inRuns =
        length >= 8 && length <= 0x7FFF ? 4 + 8 * ((length + 126) / 127) : flat;
    if (fileSize - at < Product(scanlines, std::min(flat, inRuns)))
        return Refuse(reason, TooShortFor("pixel data", width, height));
    return true;
}

// OpenEXR: after the signature and the version, the header's attributes (name, type name, size
// and value) up to an empty name; "dataWindow", four little-endian integers, holds the corners of
// the picture, and "channels" the channels' names (each followed by 16 bytes of its type and
// sampling, the list by an empty name). Only the size and whether there is colour are read: what
// else the header holds is the codec's to judge.
bool CheckExr(CByteReader& in, ClaimedPicture* claimed, std::string* reason)
{
    // Colour unless the channels say that there is only luminance: the decoder then gives one.
    claimed->floatChannels = 3;
    constexpr std::size_t kLongestName = 255;
    // A channel's type, linearity, reserved bytes and sampling after its name; a list of more
    // channels than any picture has is left to the codec.
    constexpr std::size_t kChannelFields = 16;
    constexpr std::uint32_t kLongestList = 1 << 16;
    const auto readName = [&](std::string& name)
    {
        name.clear();
        for (int byte; (byte = in.Byte()) >= 0;)
        {
            if (byte == 0)
                return true;
            if (name.size() == kLongestName)
                return false;
            name += static_cast<char>(byte);
        }
        return false;
    };
    std::int64_t width = 0, height = 0;
    for (std::string name, type; readName(name) && !name.empty() && readName(type);)
    {
        unsigned char size[4];
        if (!in.Read(size, sizeof size))
            break;
        const std::uint32_t valueSize = LittleEndian32(size);
        if (name == "dataWindow" && type == "box2i" && valueSize == 16)
        {
            unsigned char box[16];
            if (!in.Read(box, sizeof box))
                break;
            const auto corner = [&](int i)
            {
                return std::int64_t{static_cast<std::int32_t>(
                    LittleEndian32(box + 4 * static_cast<std::ptrdiff_t>(i)))};
            };
            width = corner(2) - corner(0) + 1;
            height = corner(3) - corner(1) + 1;
        }
        else if (name == "channels" && type == "chlist" && valueSize <= kLongestList)
        {
            std::string list(valueSize, '\0');
            if (!in.Read(list.data(), list.size()))
                break;
            bool colour = false;
            std::size_t at = 0;
            while (at < list.size() && list[at] != '\0')
            {
                const std::size_t end = list.find('\0', at);
                if (end == std::string::npos)
                    break;
                const std::string channel = list.substr(at, end - at);
                colour = colour || channel == "R" || channel == "G" || channel == "B" ||
                         channel == "RY" || channel == "BY";
                at = end + 1 + kChannelFields;
            }
            const bool whole = at < list.size() && list[at] == '\0';
            if (whole && !colour)
                claimed->floatChannels = 1;
        }
        else if (!in.Skip(valueSize))
            break;
    }
    return width <= 0 || height <= 0 ||
           Claim(claimed, static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height),
                 reason);
}

} // namespace

bool CheckImageFileWhole(const std::string& path, std::string* reason, ClaimedPicture* claimed)
{
    ClaimedPicture ignored;
    if (!claimed)
        claimed = &ignored;
    *claimed = ClaimedPicture();
    CByteReader in(path);
    const std::uint64_t fileSize = in.Size();
    unsigned char magic[12] = {};
    const bool full = in.Read(magic, 8);
    static const unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (full && std::equal(magic, magic + 8, kPngSignature))
        return CheckPng(in, claimed, reason);
    static const unsigned char kJp2Signature[8] = {0, 0, 0, 12, 'j', 'P', ' ', ' '};
    if (full && std::equal(magic, magic + 8, kJp2Signature))
        return CheckJp2(in, fileSize, claimed, reason);
    static const unsigned char kJ2kStart[4] = {0xFF, 0x4F, 0xFF, 0x51};
    if (full && std::equal(magic, magic + 4, kJ2kStart))
        return ClaimCodestreamSize(in, 0, claimed, reason) && EndsWithEoc(in, fileSize, reason);
    static const unsigned char kExrMagic[4] = {0x76, 0x2F, 0x31, 0x01};
    if (full && std::equal(magic, magic + 4, kExrMagic))
        return CheckExr(in, claimed, reason);
    static const unsigned char kSunRasterMagic[4] = {0x59, 0xA6, 0x6A, 0x95};
    if (full && std::equal(magic, magic + 4, kSunRasterMagic))
        return CheckSunRaster(in, fileSize, claimed, reason);
    if (full && (std::equal(magic, magic + 4, "II*\0") || std::equal(magic, magic + 4, "MM\0*")))
        return CheckTiff(in, magic[0] == 'I', fileSize, claimed, reason);
    if (in.Read(magic + 8, 4) && std::equal(magic, magic + 4, "RIFF") &&
        std::equal(magic + 8, magic + 12, "WEBP"))
        return CheckWebp(in, fileSize, claimed, reason);

    // The other formats are told apart by their first two bytes: read again from there.
    CByteReader again(path);
    unsigned char first[2];
    if (!again.Read(first, sizeof first))
        return true;
    if (first[0] == 0xFF && first[1] == 0xD8)
        return CheckJpeg(again, claimed, reason);
    if (first[0] == 'B' && first[1] == 'M')
        return CheckBmp(again, fileSize, claimed, reason);
    if (first[0] == 'P' &&
        ((first[1] >= '1' && first[1] <= '6') || first[1] == 'F' || first[1] == 'f'))
        return CheckPnm(again, static_cast<char>(first[1]), fileSize, claimed, reason);
    if (first[0] == '#' && first[1] == '?')
    {
        CByteReader fromStart(path);
        return CheckHdr(fromStart, fileSize, claimed, reason);
    }
    return true;
}

std::uint64_t DecodingBytes(const ClaimedPicture& claimed)
{
    // Claims pass the pixel limit (2^30 at most by default) but may be any size below it, so the
    // sums saturate too.
    const auto sum = [](std::uint64_t a, std::uint64_t b)
    { return a > UINT64_MAX - b ? UINT64_MAX : a + b; };
    const std::uint64_t pixels = Product(claimed.width, claimed.height);
    if (claimed.floatChannels == 0)
        return sum(Product(pixels, 3), claimed.decoderCopyBytes);
    // The floats the decoder gives, beside its own copy while it decodes; then beside the copy
    // whose NaNs are made 0 and the 8-bit picture of as many channels made from that (a grey
    // one's three channels come once the copy has gone).
    const std::uint64_t channels = static_cast<std::uint64_t>(claimed.floatChannels);
    const std::uint64_t floats = Product(pixels, channels * sizeof(float));
    const std::uint64_t converting = sum(floats, Product(pixels, channels));
    return sum(floats, std::max(claimed.decoderCopyBytes, converting));
}
