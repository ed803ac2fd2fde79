#include "imageio/LibraryCodecs.h"

#include <dlfcn.h>
#include <mutex>

#ifndef MIREL_IMGCODECS_LIBRARY
#error "the build names the image library's codecs' shared library in MIREL_IMGCODECS_LIBRARY"
#endif

namespace
{
// The functions of the library's C++ interface, found by their (Itanium ABI) symbol names in the
// library of the same OpenCV version as the core library this program links.
using ReadFn = cv::Mat (*)(const std::string&, int);
using EncodeFn = bool (*)(const std::string&, const cv::_InputArray&, std::vector<uchar>&,
                          const std::vector<int>&);
using DecodeFn = cv::Mat (*)(const cv::_InputArray&, int);
using HasCodecFn = bool (*)(const std::string&);

struct Codecs
{
    bool loaded = false;
    std::string failure;
    ReadFn read = nullptr;
    EncodeFn encode = nullptr;
    DecodeFn decode = nullptr;
    HasCodecFn hasWriter = nullptr;
    HasCodecFn hasReader = nullptr;
};

const Codecs& Loaded()
{
    static Codecs codecs;
    static std::once_flag once;
    std::call_once(
        once,
        []
        {
            // Global, so that CodecMessages' stand-ins for libjpeg's and libpng's set-up calls
            // find the libraries' own (the next definition) also in a program that does not
            // link them itself.
            void* library = dlopen(MIREL_IMGCODECS_LIBRARY, RTLD_NOW | RTLD_GLOBAL);
            if (!library)
            {
                const char* error = dlerror();
                codecs.failure = "the image library's codecs cannot be loaded: " +
                                 std::string(error ? error : MIREL_IMGCODECS_LIBRARY);
                return;
            }
            codecs.read = reinterpret_cast<ReadFn>(dlsym(
                library, "_ZN2cv6imreadERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEEi"));
            codecs.encode = reinterpret_cast<EncodeFn>(dlsym(
                library, "_ZN2cv8imencodeERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEERK"
                         "NS_11_InputArrayERSt6vectorIhSaIhEERKSB_IiSaIiEE"));
            codecs.decode =
                reinterpret_cast<DecodeFn>(dlsym(library, "_ZN2cv8imdecodeERKNS_11_InputArrayEi"));
            codecs.hasWriter = reinterpret_cast<HasCodecFn>(dlsym(
                library,
                "_ZN2cv15haveImageWriterERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE"));
            codecs.hasReader = reinterpret_cast<HasCodecFn>(dlsym(
                library,
                "_ZN2cv15haveImageReaderERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE"));
            if (!codecs.read || !codecs.encode || !codecs.decode || !codecs.hasWriter ||
                !codecs.hasReader)
            {
                codecs.failure = "the image library's codecs in " +
                                 std::string(MIREL_IMGCODECS_LIBRARY) +
                                 " lack the functions this program calls";
                return;
            }
            codecs.loaded = true;
        });
    return codecs;
}
} // namespace

bool LoadLibraryCodecs(std::string* reason)
{
    const Codecs& codecs = Loaded();
    if (!codecs.loaded)
        *reason = codecs.failure;
    return codecs.loaded;
}

cv::Mat LibraryRead(const std::string& path, int flags)
{
    return Loaded().read(path, flags);
}

bool LibraryEncode(const std::string& extension, const cv::Mat& image,
                   std::vector<unsigned char>* bytes)
{
    return Loaded().encode(extension, image, *bytes, std::vector<int>());
}

cv::Mat LibraryDecode(const std::vector<unsigned char>& bytes, int flags)
{
    return Loaded().decode(bytes, flags);
}

bool LibraryHasWriter(const std::string& fileName)
{
    return Loaded().hasWriter(fileName);
}

bool LibraryHasReader(const std::string& fileName)
{
    return Loaded().hasReader(fileName);
}
