#include "imageio/PngCodec.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <libdeflate.h>
#include <opencv2/imgproc.hpp>
#include <spng.h>
#include <sys/mman.h>
#include <zlib.h>

#include "imageio/ExifOrientation.h"

namespace
{
constexpr const char* kDamaged = "the file is damaged: ";

bool Refuse(std::string* reason, const std::string& text)
{
    *reason = text;
    return false;
}

struct SpngFree
{
    void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};

// One decoded row, RGB or grey, into the picture's row: BGR, or grey as BGR-to-grey converts.
void RgbRowToBgr(const unsigned char* rgb, unsigned char* bgr, int width)
{
    for (int x = 0; x < width; ++x, rgb += 3, bgr += 3)
    {
        // Eight black pixels at a time, as a mask has them.
        if (x + 8 <= width)
        {
            std::uint64_t words[3];
            std::memcpy(words, rgb, 24);
            if ((words[0] | words[1] | words[2]) == 0)
            {
                std::memset(bgr, 0, 24);
                x += 7;
                rgb += 21;
                bgr += 21;
                continue;
            }
        }
        const unsigned char red = rgb[0];
        bgr[0] = rgb[2];
        bgr[1] = rgb[1];
        bgr[2] = red;
    }
}

void GreyRowToBgr(const unsigned char* grey, unsigned char* bgr, int width)
{
    for (int x = 0; x < width; ++x, bgr += 3)
        bgr[0] = bgr[1] = bgr[2] = grey[x];
}

void RgbRowToGrey(const unsigned char* rgb, unsigned char* grey, int width)
{
    // The library's own conversion, so that every grey level is the one it gives.
    const cv::Mat from(1, width, CV_8UC3, const_cast<unsigned char*>(rgb));
    cv::Mat to(1, width, CV_8UC1, grey);
    cv::cvtColor(from, to, cv::COLOR_RGB2GRAY);
}

int Orientation(spng_ctx* context)
{
    spng_exif exif{};
    if (spng_get_exif(context, &exif) != 0)
        return 1;
    return ExifOrientation(reinterpret_cast<const unsigned char*>(exif.data), exif.length);
}

// The row's filtered bytes for the strip: the filter type Sub and each byte less the byte of
// the pixel to its left, with BGR turned to PNG's RGB order.
void FilterRow(const unsigned char* pixels, int width, int channels, unsigned char* out)
{
    *out++ = 1; // Sub
    const int bytes = width * channels;
    if (channels == 3)
    {
        unsigned char left[3] = {0, 0, 0};
        for (int i = 0; i < bytes; i += 3)
        {
            const unsigned char r = pixels[i + 2];
            const unsigned char g = pixels[i + 1];
            const unsigned char b = pixels[i];
            out[i] = static_cast<unsigned char>(r - left[0]);
            out[i + 1] = static_cast<unsigned char>(g - left[1]);
            out[i + 2] = static_cast<unsigned char>(b - left[2]);
            left[0] = r;
            left[1] = g;
            left[2] = b;
        }
    }
    else if (channels == 4)
    {
        unsigned char left[4] = {0, 0, 0, 0};
        for (int i = 0; i < bytes; i += 4)
        {
            const unsigned char rgba[4] = {pixels[i + 2], pixels[i + 1], pixels[i], pixels[i + 3]};
            for (int k = 0; k < 4; ++k)
            {
                out[i + k] = static_cast<unsigned char>(rgba[k] - left[k]);
                left[k] = rgba[k];
            }
        }
    }
    else
    {
        unsigned char left = 0;
        for (int i = 0; i < bytes; ++i)
        {
            out[i] = static_cast<unsigned char>(pixels[i] - left);
            left = pixels[i];
        }
    }
}

void PutBigEndian32(unsigned char* at, std::uint32_t value)
{
    at[0] = static_cast<unsigned char>(value >> 24);
    at[1] = static_cast<unsigned char>(value >> 16);
    at[2] = static_cast<unsigned char>(value >> 8);
    at[3] = static_cast<unsigned char>(value);
}

void AppendChunk(std::vector<unsigned char>* bytes, const char* type, const unsigned char* data,
                 std::size_t size)
{
    unsigned char head[8];
    PutBigEndian32(head, static_cast<std::uint32_t>(size));
    std::memcpy(head + 4, type, 4);
    bytes->insert(bytes->end(), head, head + 8);
    bytes->insert(bytes->end(), data, data + size);
    std::uint32_t crc = crc32(0, head + 4, 4);
    // crc32 with no data starts a checksum anew instead of leaving it as it is.
    if (size > 0)
        crc = crc32(crc, data, static_cast<uInt>(size));
    unsigned char tail[4];
    PutBigEndian32(tail, crc);
    bytes->insert(bytes->end(), tail, tail + 4);
}

// A strip of the file: its IDAT chunk without the length and checksum yet, the checksum of its
// type and data so far, and the zlib checksum of its filtered rows.
struct Strip
{
    // "IDAT" and the compressed data, left uncleared: the compression writes what counts, and
    // room for the stream's checksum after it.
    std::unique_ptr<unsigned char[]> chunk;
    std::size_t chunkSize = 0;
    std::uint32_t crc = 0;
    std::uint32_t adler = 0;
    std::size_t rawBytes = 0;
    bool failed = false;
};

// The zlib stream's header: deflate with a 32 KiB window, the fastest compression level.
constexpr unsigned char kZlibHeader[2] = {0x78, 0x01};

void EncodeStrip(const cv::Mat& image, int firstRow, int endRow, bool first, bool last,
                 Strip* strip)
{
    const int channels = image.channels();
    const std::size_t rowBytes = 1 + static_cast<std::size_t>(image.cols) * channels;
    strip->rawBytes = rowBytes * static_cast<std::size_t>(endRow - firstRow);
    const std::unique_ptr<unsigned char[]> raw(new unsigned char[strip->rawBytes]);
    for (int y = firstRow; y < endRow; ++y)
        FilterRow(image.ptr<unsigned char>(y), image.cols, channels,
                  raw.get() + rowBytes * static_cast<std::size_t>(y - firstRow));
    // libdeflate's checksums are zlib's, several times faster.
    strip->adler = libdeflate_adler32(1, raw.get(), strip->rawBytes);

    z_stream z{};
    // Raw deflate: the zlib header and checksum are the whole stream's, written once.
    // Run-length matching only, as fast as deflate goes, and it suits filtered rows.
    if (deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, -15, 8, Z_RLE) != Z_OK)
    {
        strip->failed = true;
        return;
    }
    const std::size_t bound = deflateBound(&z, static_cast<uLong>(strip->rawBytes)) + 16;
    const std::size_t head = 4 + (first ? sizeof kZlibHeader : 0);
    strip->chunk.reset(new unsigned char[head + bound + 4]);
    std::memcpy(strip->chunk.get(), "IDAT", 4);
    if (first)
        std::memcpy(strip->chunk.get() + 4, kZlibHeader, sizeof kZlibHeader);
    z.next_in = raw.get();
    z.avail_in = static_cast<uInt>(strip->rawBytes);
    z.next_out = strip->chunk.get() + head;
    z.avail_out = static_cast<uInt>(bound);
    // A strip other than the last ends on a byte boundary with its blocks open to the next
    // strip's, which starts afresh and so refers to nothing before it.
    const int result = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
    strip->failed = last ? result != Z_STREAM_END : result != Z_OK || z.avail_in != 0;
    strip->chunkSize = head + (bound - z.avail_out);
    deflateEnd(&z);
    strip->crc = libdeflate_crc32(0, strip->chunk.get(), strip->chunkSize);
}
std::uint32_t BigEndian32(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

struct DeflateFree
{
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// Asks for huge pages over a large buffer not yet touched: its first writes then fault a few
// dozen times instead of once every 4 KiB, which for a 12 MP picture cost more than decoding it.
void PreferHugePages(void* start, std::size_t size)
{
    constexpr std::uintptr_t kHuge = std::uintptr_t(1) << 21;
    const std::uintptr_t first =
        (reinterpret_cast<std::uintptr_t>(start) + kHuge - 1) & ~(kHuge - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(start) + size) & ~(kHuge - 1);
    if (end > first)
        // Rounding to whole pages takes the address as a number.
        madvise(reinterpret_cast<void*>(first), end - first, // NOLINT(performance-no-int-to-ptr)
                MADV_HUGEPAGE);
}

bool IsZero(const unsigned char* bytes, std::size_t count)
{
    if (count == 8)
    {
        std::uint64_t word;
        std::memcpy(&word, bytes, 8);
        return word == 0;
    }
    for (std::size_t i = 0; i < count; ++i)
        if (bytes[i] != 0)
            return false;
    return true;
}

inline unsigned char Paeth(int left, int up, int upLeft)
{
    const int estimate = left + up - upLeft;
    const int toLeft = std::abs(estimate - left);
    const int toUp = std::abs(estimate - up);
    const int toUpLeft = std::abs(estimate - upLeft);
    if (toLeft <= toUp && toLeft <= toUpLeft)
        return static_cast<unsigned char>(left);
    return static_cast<unsigned char>(toUp <= toUpLeft ? up : upLeft);
}

// Undoes the row's filter in place; prior is the row above, already unfiltered (zeros for the
// first row). Returns false for a filter type that PNG does not have.
bool Unfilter(unsigned char type, unsigned char* row, const unsigned char* prior, std::size_t bytes,
              std::size_t bpp)
{
    switch (type)
    {
    case 0:
        return true;
    case 1:
        for (std::size_t i = bpp; i < bytes;)
        {
            // Zero differences after a black pixel stay black: a mask's black rows and
            // stretches go a word at a time.
            if (i + 8 <= bytes && IsZero(row + i, 8) && IsZero(row + i - bpp, bpp))
            {
                i += 8;
                continue;
            }
            row[i] = static_cast<unsigned char>(row[i] + row[i - bpp]);
            ++i;
        }
        return true;
    case 2:
        for (std::size_t i = 0; i < bytes; ++i)
            row[i] = static_cast<unsigned char>(row[i] + prior[i]);
        return true;
    case 3:
        for (std::size_t i = 0; i < bpp; ++i)
            row[i] = static_cast<unsigned char>(row[i] + (prior[i] >> 1));
        for (std::size_t i = bpp; i < bytes; ++i)
            row[i] = static_cast<unsigned char>(row[i] + ((row[i - bpp] + prior[i]) >> 1));
        return true;
    case 4:
        for (std::size_t i = 0; i < bpp; ++i)
            row[i] = static_cast<unsigned char>(row[i] + prior[i]);
        for (std::size_t i = bpp; i < bytes; ++i)
            row[i] =
                static_cast<unsigned char>(row[i] + Paeth(row[i - bpp], prior[i], prior[i - bpp]));
        return true;
    default:
        return false;
    }
}

// One unfiltered row of the file (grey, RGB or RGBA samples) into the picture's row: BGR, or
// grey as the library's BGR-to-grey conversion gives it.
void ConvertRow(const unsigned char* samples, int channels, bool grey, int width,
                unsigned char* out)
{
    if (channels == 1)
    {
        if (grey)
            std::memcpy(out, samples, static_cast<std::size_t>(width));
        else
            GreyRowToBgr(samples, out, width);
        return;
    }
    if (channels == 3)
    {
        if (grey)
            RgbRowToGrey(samples, out, width);
        else
            RgbRowToBgr(samples, out, width);
        return;
    }
    // RGBA: the alpha channel goes.
    const cv::Mat from(1, width, CV_8UC4, const_cast<unsigned char*>(samples));
    cv::Mat to(1, width, grey ? CV_8UC1 : CV_8UC3, out);
    cv::cvtColor(from, to, grey ? cv::COLOR_RGBA2GRAY : cv::COLOR_RGBA2BGR);
}

enum class FastDecode
{
    Decoded,
    Refused,
    NotHandled // another kind of file, or one to be judged by libspng
};

// The files that nearly all programs write, 8-bit grey, RGB and RGBA without interlacing,
// decoded here: every chunk's checksum, the picture data inflated in one go by libdeflate (with
// the stream's own checksum), rows unfiltered and turned into the picture. Rows filtered
// without their row above, as this codec writes them, are unfiltered on the given threads.
FastDecode DecodePlain(const unsigned char* data, std::size_t size, bool grey,
                       const ParallelJobs& parallel, cv::Mat* image, std::string* reason)
{
    if (size < 8 + 25)
        return FastDecode::NotHandled;
    const unsigned char* ihdr = data + 8;
    if (BigEndian32(ihdr) != 13 || std::memcmp(ihdr + 4, "IHDR", 4) != 0)
        return FastDecode::NotHandled;
    const std::uint32_t width = BigEndian32(ihdr + 8);
    const std::uint32_t height = BigEndian32(ihdr + 12);
    const int depth = ihdr[16];
    const int colourType = ihdr[17];
    const int channels = colourType == 0 ? 1 : colourType == 2 ? 3 : colourType == 6 ? 4 : 0;
    if (depth != 8 || channels == 0 || ihdr[18] != 0 || ihdr[19] != 0 || ihdr[20] != 0 ||
        width == 0 || height == 0 || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu)
        return FastDecode::NotHandled;

    std::vector<unsigned char> stream;
    int orientation = 1;
    std::size_t at = 8;
    for (;;)
    {
        if (size - at < 12)
            return FastDecode::NotHandled;
        const std::uint32_t length = BigEndian32(data + at);
        if (length > size - at - 12)
            return FastDecode::NotHandled;
        const unsigned char* type = data + at + 4;
        const unsigned char* body = type + 4;
        if (libdeflate_crc32(0, type, 4 + static_cast<std::size_t>(length)) !=
            BigEndian32(body + length))
        {
            Refuse(reason, kDamaged + std::string("its PNG chunk '") +
                               std::string(reinterpret_cast<const char*>(type), 4) +
                               "' fails its checksum");
            return FastDecode::Refused;
        }
        if (std::memcmp(type, "IDAT", 4) == 0)
            stream.insert(stream.end(), body, body + length);
        else if (std::memcmp(type, "eXIf", 4) == 0)
            orientation = ExifOrientation(body, length);
        else if (std::memcmp(type, "IEND", 4) == 0)
            break;
        else if (!(type[0] & 0x20) && std::memcmp(type, "IHDR", 4) != 0)
            return FastDecode::NotHandled; // a critical chunk such as PLTE: libspng judges it
        at += 12 + static_cast<std::size_t>(length);
    }

    const std::size_t rowBytes = 1 + static_cast<std::size_t>(width) * channels;
    // Not cleared first: the inflation writes every byte or fails.
    const std::unique_ptr<unsigned char[]> rows(new unsigned char[rowBytes * height]);
    PreferHugePages(rows.get(), rowBytes * height);
    std::unique_ptr<libdeflate_decompressor, DeflateFree> inflater(libdeflate_alloc_decompressor());
    if (!inflater)
    {
        Refuse(reason, "not enough memory to load the image");
        return FastDecode::Refused;
    }
    std::size_t used = 0;
    const libdeflate_result inflated =
        libdeflate_zlib_decompress_ex(inflater.get(), stream.data(), stream.size(), rows.get(),
                                      rowBytes * height, &used, nullptr);
    if (inflated == LIBDEFLATE_INSUFFICIENT_SPACE)
        return FastDecode::NotHandled; // more data than the picture: libspng decides
    if (inflated != LIBDEFLATE_SUCCESS)
    {
        Refuse(reason, kDamaged + std::string(inflated == LIBDEFLATE_SHORT_OUTPUT
                                                  ? "the picture data ends early"
                                                  : "the compressed picture data is corrupt"));
        return FastDecode::Refused;
    }
    std::vector<unsigned char>().swap(stream);

    cv::Mat picture(static_cast<int>(height), static_cast<int>(width), grey ? CV_8UC1 : CV_8UC3);
    PreferHugePages(picture.data, picture.total() * picture.elemSize());
    const std::size_t bytes = rowBytes - 1;
    const std::size_t bpp = static_cast<std::size_t>(channels);
    bool rowsAlone = true; // no row refers to the one above
    for (std::uint32_t y = 0; y < height && rowsAlone; ++y)
        rowsAlone = rows[rowBytes * y] <= 1;
    bool badFilter = false;
    if (rowsAlone)
    {
        constexpr int kRowsPerJob = 64;
        const int jobs = static_cast<int>((height + kRowsPerJob - 1) / kRowsPerJob);
        RunJobs(parallel, jobs,
                [&](int job)
                {
                    const std::uint32_t end = std::min<std::uint32_t>(
                        height, static_cast<std::uint32_t>(job + 1) * kRowsPerJob);
                    for (std::uint32_t y = static_cast<std::uint32_t>(job) * kRowsPerJob; y < end;
                         ++y)
                    {
                        unsigned char* row = rows.get() + rowBytes * y;
                        Unfilter(row[0], row + 1, nullptr, bytes, bpp);
                        ConvertRow(row + 1, channels, grey, static_cast<int>(width),
                                   picture.ptr<unsigned char>(static_cast<int>(y)));
                    }
                });
    }
    else
    {
        const std::vector<unsigned char> zeros(bytes, 0);
        const unsigned char* prior = zeros.data();
        for (std::uint32_t y = 0; y < height && !badFilter; ++y)
        {
            unsigned char* row = rows.get() + rowBytes * y;
            badFilter = !Unfilter(row[0], row + 1, prior, bytes, bpp);
            ConvertRow(row + 1, channels, grey, static_cast<int>(width),
                       picture.ptr<unsigned char>(static_cast<int>(y)));
            prior = row + 1;
        }
    }
    if (badFilter)
    {
        Refuse(reason, kDamaged + std::string("a row has an unknown filter type"));
        return FastDecode::Refused;
    }
    TurnUpright(orientation, &picture);
    *image = picture;
    return FastDecode::Decoded;
}
} // namespace

bool DecodePng(const unsigned char* data, std::size_t size, bool grey, cv::Mat* image,
               std::string* reason, const ParallelJobs& parallel)
{
    try
    {
        const FastDecode fast = DecodePlain(data, size, grey, parallel, image, reason);
        if (fast != FastDecode::NotHandled)
            return fast == FastDecode::Decoded;
    }
    catch (const std::bad_alloc&)
    {
        return Refuse(reason, "not enough memory to load the image");
    }
    catch (const cv::Exception&)
    {
        return Refuse(reason, "not enough memory to load the image");
    }
    std::unique_ptr<spng_ctx, SpngFree> context(spng_ctx_new(0));
    if (!context)
        return Refuse(reason, "not enough memory to load the image");
    spng_ctx* ctx = context.get();
    spng_set_png_buffer(ctx, data, size);
    spng_ihdr ihdr{};
    int error = spng_get_ihdr(ctx, &ihdr);
    if (error != 0)
        return Refuse(reason, kDamaged + std::string(spng_strerror(error)));
    const int width = static_cast<int>(ihdr.width);
    const int height = static_cast<int>(ihdr.height);
    // Grey files of up to 8 bits decode as grey; every other kind as 8-bit RGB, which for 16-bit
    // samples keeps their high byte.
    const bool greyFile = ihdr.color_type == SPNG_COLOR_TYPE_GRAYSCALE && ihdr.bit_depth <= 8;
    const int format = greyFile ? SPNG_FMT_G8 : SPNG_FMT_RGB8;
    const int fileChannels = greyFile ? 1 : 3;

    cv::Mat picture;
    try
    {
        picture.create(height, width, grey ? CV_8UC1 : CV_8UC3);
        std::vector<unsigned char> rows;
        if (ihdr.interlace_method != SPNG_INTERLACE_NONE)
        {
            // Each pass of an interlaced file fills in every row: decode the whole picture.
            rows.resize(static_cast<std::size_t>(width) * height * fileChannels);
            error = spng_decode_image(ctx, rows.data(), rows.size(), format, 0);
            if (error != 0)
                return Refuse(reason, kDamaged + std::string(spng_strerror(error)));
        }
        else
        {
            rows.resize(static_cast<std::size_t>(width) * fileChannels);
            error = spng_decode_image(ctx, nullptr, 0, format, SPNG_DECODE_PROGRESSIVE);
            if (error != 0)
                return Refuse(reason, kDamaged + std::string(spng_strerror(error)));
        }
        for (int y = 0; y < height; ++y)
        {
            const unsigned char* row = rows.data();
            if (ihdr.interlace_method != SPNG_INTERLACE_NONE)
                row += static_cast<std::size_t>(y) * width * fileChannels;
            else
            {
                error = spng_decode_row(ctx, rows.data(), rows.size());
                if (error != 0 && !(error == SPNG_EOI && y == height - 1))
                    return Refuse(reason, kDamaged + std::string(spng_strerror(error)));
            }
            unsigned char* out = picture.ptr<unsigned char>(y);
            if (grey && greyFile)
                std::memcpy(out, row, static_cast<std::size_t>(width));
            else if (grey)
                RgbRowToGrey(row, out, width);
            else if (greyFile)
                GreyRowToBgr(row, out, width);
            else
                RgbRowToBgr(row, out, width);
        }
    }
    catch (const std::bad_alloc&)
    {
        return Refuse(reason, "not enough memory to load the image");
    }
    catch (const cv::Exception&)
    {
        return Refuse(reason, "not enough memory to load the image");
    }
    // The chunks after the picture may hold the Exif data.
    spng_decode_chunks(ctx);
    TurnUpright(Orientation(ctx), &picture);
    *image = picture;
    return true;
}

bool EncodePng(const cv::Mat& image, std::vector<unsigned char>* bytes,
               const ParallelJobs& parallel)
{
    const int channels = image.channels();
    if (image.empty() || image.depth() != CV_8U || image.dims != 2 ||
        (channels != 1 && channels != 3 && channels != 4))
        return false;
    const std::size_t rowBytes = 1 + static_cast<std::size_t>(image.cols) * channels;
    // zlib counts a strip's bytes in 32 bits.
    if (rowBytes > (std::size_t(1) << 30))
        return false;
    const int stripRows = static_cast<int>(std::max<std::size_t>(1, kPngStripBytes / rowBytes));
    const int strips = (image.rows + stripRows - 1) / stripRows;
    std::vector<Strip> encoded(static_cast<std::size_t>(strips));
    RunJobs(parallel, strips,
            [&](int s)
            {
                const int firstRow = s * stripRows;
                const int endRow = std::min(image.rows, firstRow + stripRows);
                EncodeStrip(image, firstRow, endRow, s == 0, s == strips - 1,
                            &encoded[static_cast<std::size_t>(s)]);
            });

    std::uint32_t adler = adler32(0, nullptr, 0);
    std::size_t total = 8 + 25 + 12;
    for (const Strip& strip : encoded)
    {
        if (strip.failed)
            return false;
        adler = adler32_combine(adler, strip.adler, static_cast<z_off_t>(strip.rawBytes));
        total += strip.chunkSize + 8;
    }
    // The stream's checksum closes the last strip.
    Strip& last = encoded.back();
    unsigned char trailer[4];
    PutBigEndian32(trailer, adler);
    std::memcpy(last.chunk.get() + last.chunkSize, trailer, 4);
    last.chunkSize += 4;
    last.crc = libdeflate_crc32(last.crc, trailer, 4);

    bytes->clear();
    bytes->reserve(total + 4);
    PreferHugePages(bytes->data(), total + 4);
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    bytes->insert(bytes->end(), kSignature, kSignature + 8);
    unsigned char header[13];
    PutBigEndian32(header, static_cast<std::uint32_t>(image.cols));
    PutBigEndian32(header + 4, static_cast<std::uint32_t>(image.rows));
    header[8] = 8;                                         // bits a sample
    header[9] = channels == 1 ? 0 : channels == 3 ? 2 : 6; // grey, RGB, RGBA
    header[10] = header[11] = header[12] = 0; // deflate, adaptive filters, not interlaced
    AppendChunk(bytes, "IHDR", header, sizeof header);
    for (const Strip& strip : encoded)
    {
        unsigned char length[4];
        PutBigEndian32(length, static_cast<std::uint32_t>(strip.chunkSize - 4));
        bytes->insert(bytes->end(), length, length + 4);
        bytes->insert(bytes->end(), strip.chunk.get(), strip.chunk.get() + strip.chunkSize);
        unsigned char crc[4];
        PutBigEndian32(crc, strip.crc);
        bytes->insert(bytes->end(), crc, crc + 4);
    }
    AppendChunk(bytes, "IEND", nullptr, 0);
    return true;
}
