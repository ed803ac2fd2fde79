#include "imageio/FileStructure.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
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

// The image library refuses a header of more pixels than its limit with a reason of its own,
// which tells a user more than "incomplete" would.
bool OverPixelLimit(std::uint64_t width, std::uint64_t height)
{
    std::uint64_t limit = std::uint64_t{1} << 30;
    if (const char* setting = std::getenv("CV_IO_MAX_IMAGE_PIXELS"))
        limit = std::strtoull(setting, nullptr, 10);
    return width > 0 && height > limit / width;
}

bool Refuse(std::string* reason, const std::string& text)
{
    *reason = text;
    return false;
}

// After the 8-byte signature: chunks of length, type, data and CRC, up to IEND.
bool CheckPng(CByteReader& in, std::string* reason)
{
    static const CCrc32 s_crc;
    std::vector<unsigned char> data;
    for (;;)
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

// After SOI: marker segments; the coded data after each SOS runs to the next marker that is
// neither a stuffed 0xFF00 nor a restart marker; the file is whole at EOI.
bool CheckJpeg(CByteReader& in, std::string* reason)
{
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
            return true;
        if ((current >= 0xD0 && current <= 0xD7) || current == 0x01 || current == 0x00)
            continue; // stand-alone markers
        unsigned char size[2];
        if (!in.Read(size, sizeof size))
            return Refuse(reason, kEndsEarly);
        const int length = size[0] << 8 | size[1];
        if (length < 2)
            return Refuse(reason, "the file is damaged: a JPEG segment has an impossible length");
        if (!in.Skip(static_cast<std::uint64_t>(length - 2)))
            return Refuse(reason, kEndsEarly);
        if (current != 0xDA)
            continue;
        for (;;)
        {
            int byte = in.Byte();
            if (byte < 0)
                return Refuse(reason, kEndsEarly);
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
bool CheckBmp(CByteReader& in, std::uint64_t fileSize, std::string* reason)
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
    if ((compression != 0 && compression != 3) || width <= 0 || bits == 0 || bits > 32)
        return true;
    if (OverPixelLimit(static_cast<std::uint64_t>(width),
                       static_cast<std::uint64_t>(height < 0 ? -height : height)))
        return true;
    const std::uint64_t stride = (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
    const std::uint64_t rows = static_cast<std::uint64_t>(height < 0 ? -height : height);
    if (fileSize < offset + stride * rows)
        return Refuse(reason, kEndsEarly);
    return true;
}

bool IsSpace(int byte)
{
    return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r' || byte == '\f' ||
           byte == '\v';
}

// Binary PBM, PGM and PPM ("P4" to "P6") and PFM ("PF" colour, "Pf" grey): a header of numbers
// (PFM: width, height and a scale written as a decimal fraction), one white-space byte, then
// the rows.
bool CheckPnm(CByteReader& in, char kind, std::uint64_t fileSize, std::string* reason)
{
    std::uint64_t headerSize = 2;
    const bool floats = kind == 'F' || kind == 'f';
    const int count = kind == '4' || floats ? 2 : 3;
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
            return byte < 0 ? Refuse(reason, kEndsEarly) : true; // a header the codec judges
        while (byte >= '0' && byte <= '9')
        {
            if (values[i] > (1u << 30))
                return true;
            values[i] = values[i] * 10 + static_cast<std::uint64_t>(byte - '0');
            byte = in.Byte();
            ++headerSize;
        }
    }
    if (floats)
    {
        while (IsSpace(byte))
        {
            byte = in.Byte();
            ++headerSize;
        }
        while (byte >= 0 && !IsSpace(byte))
        {
            byte = in.Byte();
            ++headerSize;
        }
    }
    // `byte` is the single white-space byte that ends the header.
    if (byte < 0)
        return Refuse(reason, kEndsEarly);
    const std::uint64_t width = values[0], height = values[1];
    if (OverPixelLimit(width, height))
        return true;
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

// A JP2 file is a row of boxes (length, type, content); the code stream is the content of the
// "jp2c" box, which may reach to the end of the file.
bool CheckJp2(CByteReader& in, std::uint64_t fileSize, std::string* reason)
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
            return EndsWithEoc(in, at + length, reason);
        at += length;
    }
    return Refuse(reason, kEndsEarly); // no code stream
}

} // namespace

bool CheckImageFileWhole(const std::string& path, std::string* reason)
{
    CByteReader in(path);
    const std::uint64_t fileSize = in.Size();
    unsigned char magic[8] = {};
    const bool full = in.Read(magic, sizeof magic);
    static const unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (full && std::equal(magic, magic + 8, kPngSignature))
        return CheckPng(in, reason);
    static const unsigned char kJp2Signature[8] = {0, 0, 0, 12, 'j', 'P', ' ', ' '};
    if (full && std::equal(magic, magic + 8, kJp2Signature))
        return CheckJp2(in, fileSize, reason);
    static const unsigned char kJ2kStart[4] = {0xFF, 0x4F, 0xFF, 0x51};
    if (full && std::equal(magic, magic + 4, kJ2kStart))
        return EndsWithEoc(in, fileSize, reason);

    // The other formats are told apart by their first two bytes: read again from there.
    CByteReader again(path);
    unsigned char first[2];
    if (!again.Read(first, sizeof first))
        return true;
    if (first[0] == 0xFF && first[1] == 0xD8)
        return CheckJpeg(again, reason);
    if (first[0] == 'B' && first[1] == 'M')
        return CheckBmp(again, fileSize, reason);
    if (first[0] == 'P' && (first[1] == '4' || first[1] == '5' || first[1] == '6' ||
                            first[1] == 'F' || first[1] == 'f'))
        return CheckPnm(again, static_cast<char>(first[1]), fileSize, reason);
    return true;
}
