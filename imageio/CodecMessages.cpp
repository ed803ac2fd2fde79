#include "imageio/CodecMessages.h"

#include <csetjmp>
#include <cstdio>
#include <dlfcn.h>

// jpeglib.h wants the standard types first.
#include <cstddef>
#include <jerror.h>
#include <jpeglib.h>
#include <png.h>

namespace
{

thread_local CCodecMessages* t_pMessages = nullptr;

template <typename Function> Function LibraryOwn(const char* name)
{
    // The next definition after this program's own: the shared library's.
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// libjpeg: emit_message gets every warning (level -1) and trace line (level >= 0);
// output_message prints an error before error_exit gives up. Damaged coded data most often shows
// as bytes left over before the next marker once the decoder has lost its way, so those count
// as damage too; an odd colour transform, profile or version number does not.
bool IsPictureDamage(int code)
{
    switch (code)
    {
    case JWRN_EXTRANEOUS_DATA:
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_MUST_RESYNC:
    case JWRN_BOGUS_PROGRESSION:
    case JWRN_NOT_SEQUENTIAL:
        return true;
    default:
        return false;
    }
}

std::string JpegText(j_common_ptr info)
{
    char text[JMSG_LENGTH_MAX] = {};
    (*info->err->format_message)(info, text);
    return text;
}

void JpegEmitMessage(j_common_ptr info, int level)
{
    if (level >= 0)
        return; // trace lines
    ++info->err->num_warnings;
    if (t_pMessages)
        t_pMessages->Record(JpegText(info), IsPictureDamage(info->err->msg_code));
}

void JpegOutputMessage(j_common_ptr info)
{
    if (t_pMessages)
        t_pMessages->Record(JpegText(info), true);
}

// libpng: an error handler must not return (libpng would print and jump itself).
void PngError(png_structp png, png_const_charp text)
{
    if (t_pMessages)
        t_pMessages->Record(text ? text : "", true);
    png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp text)
{
    if (t_pMessages)
        t_pMessages->Record(text ? text : "", false);
}

} // namespace

extern "C" struct jpeg_error_mgr* jpeg_std_error(struct jpeg_error_mgr* err)
{
    using Own = struct jpeg_error_mgr* (*)(struct jpeg_error_mgr*);
    static const Own s_own = LibraryOwn<Own>("jpeg_std_error");
    struct jpeg_error_mgr* result = s_own(err);
    if (t_pMessages && result)
    {
        result->emit_message = JpegEmitMessage;
        result->output_message = JpegOutputMessage;
    }
    return result;
}

extern "C" png_structp png_create_read_struct(png_const_charp version, png_voidp errorData,
                                              png_error_ptr onError, png_error_ptr onWarning)
{
    using Own = png_structp (*)(png_const_charp, png_voidp, png_error_ptr, png_error_ptr);
    static const Own s_own = LibraryOwn<Own>("png_create_read_struct");
    // A caller with handlers of its own keeps them.
    if (t_pMessages && !onError && !onWarning)
        return s_own(version, errorData, PngError, PngWarning);
    return s_own(version, errorData, onError, onWarning);
}

CCodecMessages::CCodecMessages() : m_pOuter(t_pMessages)
{
    t_pMessages = this;
}

CCodecMessages::~CCodecMessages()
{
    t_pMessages = m_pOuter;
}

void CCodecMessages::Record(const std::string& text, bool damaged)
{
    if (damaged && m_strDamage.empty())
        m_strDamage = text.empty() ? std::string("the codec gave up") : text;
}
