#include "imageio/CodecMessages.h"

#include <csetjmp>
#include <cstdarg>
#include <cstdio>
#include <dlfcn.h>
#include <iostream>
#include <mutex>
#include <streambuf>
#include <tiffio.h>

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

// libtiff: one pair of handlers for the whole process, which the image library sets; ours take
// its place and pass on what comes from threads without a CCodecMessages.
TIFFErrorHandler g_libraryTiffError = nullptr;
TIFFErrorHandler g_libraryTiffWarning = nullptr;

std::string TiffText(const char* module, const char* format, va_list arguments)
{
    char text[512];
    std::vsnprintf(text, sizeof text, format, arguments);
    return module && *module ? std::string(module) + ": " + text : std::string(text);
}

void TiffError(const char* module, const char* format, va_list arguments)
{
    if (t_pMessages)
        t_pMessages->Record(TiffText(module, format, arguments), true);
    else if (g_libraryTiffError)
        g_libraryTiffError(module, format, arguments);
}

void TiffWarning(const char* module, const char* format, va_list arguments)
{
    if (t_pMessages)
        t_pMessages->Record(TiffText(module, format, arguments), false);
    else if (g_libraryTiffWarning)
        g_libraryTiffWarning(module, format, arguments);
}

// std::cerr's place in the process: a thread inside a CCodecMessages writes into it, the others
// into the buffer that was there before.
class CRoutedErrorBuffer : public std::streambuf
{
public:
    explicit CRoutedErrorBuffer(std::streambuf* original) : m_pOriginal(original) {}

protected:
    int overflow(int c) override
    {
        if (c == traits_type::eof())
            return traits_type::not_eof(c);
        const char byte = traits_type::to_char_type(c);
        return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
    }
    std::streamsize xsputn(const char* text, std::streamsize count) override
    {
        if (!t_pMessages)
            return m_pOriginal ? m_pOriginal->sputn(text, count) : count;
        t_line.append(text, static_cast<std::size_t>(count));
        for (std::size_t end; (end = t_line.find('\n')) != std::string::npos;)
        {
            t_pMessages->RecordPrinted(t_line.substr(0, end));
            t_line.erase(0, end + 1);
        }
        return count;
    }
    int sync() override { return t_pMessages || !m_pOriginal ? 0 : m_pOriginal->pubsync(); }

private:
    std::streambuf* m_pOriginal;
    static thread_local std::string t_line;
};

thread_local std::string CRoutedErrorBuffer::t_line;

void RouteStandardErrorStream()
{
    static std::once_flag s_once;
    // Never freed: std::cerr may be written to until the very end of the process.
    std::call_once(s_once, [] { std::cerr.rdbuf(new CRoutedErrorBuffer(std::cerr.rdbuf())); });
}

} // namespace

extern "C" TIFFErrorHandler TIFFSetErrorHandler(TIFFErrorHandler handler)
{
    using Own = TIFFErrorHandler (*)(TIFFErrorHandler);
    static const Own s_own = LibraryOwn<Own>("TIFFSetErrorHandler");
    const TIFFErrorHandler previous = g_libraryTiffError;
    g_libraryTiffError = handler;
    s_own(TiffError);
    return previous;
}

extern "C" TIFFErrorHandler TIFFSetWarningHandler(TIFFErrorHandler handler)
{
    using Own = TIFFErrorHandler (*)(TIFFErrorHandler);
    static const Own s_own = LibraryOwn<Own>("TIFFSetWarningHandler");
    const TIFFErrorHandler previous = g_libraryTiffWarning;
    g_libraryTiffWarning = handler;
    s_own(TiffWarning);
    return previous;
}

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
    RouteStandardErrorStream();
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

void CCodecMessages::RecordPrinted(const std::string& text)
{
    // "imread_('file'): can't read header: OpenCV(4.6.0) file:line: error: ..." and the like:
    // the decoder's own wording would tell a user nothing.
    if (text.find("can't read header") != std::string::npos)
        Record("its header cannot be read", true);
    else if (!text.empty())
        Record("its picture data cannot be read", true);
}
