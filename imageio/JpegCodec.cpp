#include "imageio/JpegCodec.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

// jpeglib.h wants the standard types first.
#include <cstddef>
#include <jerror.h>
#include <jpeglib.h>

#include <opencv2/imgproc.hpp>

#include "imageio/CodecMessages.h"
#include "imageio/ExifOrientation.h"

namespace
{
// libjpeg gives up through error_exit, which must not return: it jumps back to the call.
struct ErrorJump
{
    jpeg_error_mgr manager;
    std::jmp_buf back;
    char text[JMSG_LENGTH_MAX];
};

void JumpBack(j_common_ptr info)
{
    ErrorJump* jump = reinterpret_cast<ErrorJump*>(info->err);
    (*info->err->format_message)(info, jump->text);
    // The routed handler records the message as the file's damage.
    (*info->err->output_message)(info);
    std::longjmp(jump->back, 1);
}

// The orientation of the first Exif APP1 segment that libjpeg kept.
int OrientationOf(j_decompress_ptr info)
{
    for (jpeg_saved_marker_ptr marker = info->marker_list; marker; marker = marker->next)
    {
        if (marker->marker != JPEG_APP0 + 1 || marker->data_length < 6 ||
            std::memcmp(marker->data, "Exif\0\0", 6) != 0)
            continue;
        return ExifOrientation(marker->data + 6, marker->data_length - 6);
    }
    return 1;
}

// What a decode makes, apart from the function that may jump: the objects stay where they are
// whatever the jump skips.
struct Decoding
{
    jpeg_decompress_struct info{};
    ErrorJump error{};
    cv::Mat picture;
    std::unique_ptr<unsigned char[]> row;
    bool created = false;
};

struct Encoding
{
    jpeg_compress_struct info{};
    ErrorJump error{};
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    bool created = false;
};
} // namespace

DecodeResult DecodeJpeg(const unsigned char* data, std::size_t size, bool grey, cv::Mat* image,
                        std::string* reason)
{
    const CCodecMessages messages;
    const std::unique_ptr<Decoding> d(new Decoding);
    d->info.err = jpeg_std_error(&d->error.manager);
    d->error.manager.error_exit = JumpBack;
    if (setjmp(d->error.back))
    {
        if (d->created)
            jpeg_destroy_decompress(&d->info);
        *reason = "the file is damaged: " +
                  (messages.Damage().empty() ? std::string(d->error.text) : messages.Damage());
        return DecodeResult::Refused;
    }
    jpeg_create_decompress(&d->info);
    d->created = true;
    jpeg_mem_src(&d->info, data, static_cast<unsigned long>(size));
    jpeg_save_markers(&d->info, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&d->info, TRUE);
    const int components = d->info.num_components;
    if (components != 1 && components != 3)
    {
        jpeg_destroy_decompress(&d->info);
        return DecodeResult::NotHandled;
    }
    const bool greyFile = components == 1;
    d->info.out_color_space = greyFile ? JCS_GRAYSCALE : JCS_EXT_BGR;
    jpeg_start_decompress(&d->info);
    const int width = static_cast<int>(d->info.output_width);
    const int height = static_cast<int>(d->info.output_height);
    d->picture.create(height, width, grey ? CV_8UC1 : CV_8UC3);
    // A colour file read as grey decodes a row of BGR first, which the library's conversion
    // turns grey; a grey file read in colour decodes grey and spreads it over the channels.
    const bool direct = grey == greyFile;
    if (!direct)
        d->row.reset(new unsigned char[static_cast<std::size_t>(width) * 3]);
    while (d->info.output_scanline < d->info.output_height)
    {
        const int y = static_cast<int>(d->info.output_scanline);
        unsigned char* out = d->picture.ptr<unsigned char>(y);
        JSAMPROW target = direct ? out : d->row.get();
        jpeg_read_scanlines(&d->info, &target, 1);
        if (direct)
            continue;
        if (grey)
        {
            const cv::Mat bgr(1, width, CV_8UC3, d->row.get());
            cv::Mat to(1, width, CV_8UC1, out);
            cv::cvtColor(bgr, to, cv::COLOR_BGR2GRAY);
        }
        else
        {
            const unsigned char* from = d->row.get();
            for (int x = 0; x < width; ++x, out += 3)
                out[0] = out[1] = out[2] = from[x];
        }
    }
    const int orientation = OrientationOf(&d->info);
    jpeg_finish_decompress(&d->info);
    jpeg_destroy_decompress(&d->info);
    d->created = false;
    if (!messages.Damage().empty())
    {
        *reason = "the file is damaged: " + messages.Damage();
        return DecodeResult::Refused;
    }
    TurnUpright(orientation, &d->picture);
    *image = d->picture;
    return DecodeResult::Decoded;
}

bool EncodeJpeg(const cv::Mat& image, std::vector<unsigned char>* bytes)
{
    if (image.empty() || image.type() != CV_8UC3 || image.dims != 2)
        return false;
    const CCodecMessages messages;
    const std::unique_ptr<Encoding> e(new Encoding);
    e->info.err = jpeg_std_error(&e->error.manager);
    e->error.manager.error_exit = JumpBack;
    if (setjmp(e->error.back))
    {
        if (e->created)
            jpeg_destroy_compress(&e->info);
        std::free(e->buffer);
        return false;
    }
    jpeg_create_compress(&e->info);
    e->created = true;
    jpeg_mem_dest(&e->info, &e->buffer, &e->size);
    e->info.image_width = static_cast<JDIMENSION>(image.cols);
    e->info.image_height = static_cast<JDIMENSION>(image.rows);
    e->info.input_components = 3;
    e->info.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&e->info);
    // The image library's default quality, held to baseline tables.
    constexpr int kQuality = 95;
    jpeg_set_quality(&e->info, kQuality, TRUE);
    jpeg_start_compress(&e->info, TRUE);
    while (e->info.next_scanline < e->info.image_height)
    {
        JSAMPROW row =
            const_cast<JSAMPROW>(image.ptr<unsigned char>(static_cast<int>(e->info.next_scanline)));
        jpeg_write_scanlines(&e->info, &row, 1);
    }
    jpeg_finish_compress(&e->info);
    jpeg_destroy_compress(&e->info);
    e->created = false;
    bytes->assign(e->buffer, e->buffer + e->size);
    std::free(e->buffer);
    return true;
}
