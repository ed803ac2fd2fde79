#include "imageio/ImageFiles.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <mutex>
#include <new>
#include <random>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

#include <opencv2/core/utils/logger.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "imageio/AvailableMemory.h"
#include "imageio/BmpPnmCodec.h"
#include "imageio/CodecMessages.h"
#include "imageio/FileStructure.h"
#include "imageio/JpegCodec.h"
#include "imageio/LibraryCodecs.h"
#include "imageio/PendingFiles.h"
#include "imageio/PngCodec.h"

namespace fs = std::filesystem;

namespace
{

std::string SystemReason(int code)
{
    return std::strerror(code);
}

// The file a save replaces: the one a symbolic link points to, so that the link stays a link and
// its file gets the new picture, or path itself. A link to a file that does not exist yet leads
// to that file's name, which the save then creates. A chain of links longer than the system
// follows leads to the last link, whose replacement the checks refuse.
fs::path Destination(const std::string& path)
{
    constexpr int kMostLinks = 40; // as the system's own limit on following links
    fs::path target(path);
    std::error_code ec;
    for (int hop = 0; hop < kMostLinks && fs::is_symlink(fs::symlink_status(target, ec)); ++hop)
    {
        const fs::path next = fs::read_symlink(target, ec);
        if (ec)
            break;
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    return target.lexically_normal();
}

// The folder that receives the file: its parent, or the current folder for a bare name.
fs::path FolderOf(const fs::path& target)
{
    const fs::path parent = target.parent_path();
    return parent.empty() ? fs::path(".") : parent;
}

// A new, empty, hidden file next to target, opened for writing and held for removal should a
// signal end the process. The mode 0666 lets the process's umask (and a default ACL of the
// folder) give it the permissions of any new file.
int CreateTemporaryFile(const fs::path& target, CPendingFile* pending, std::string* tempPath)
{
    // One generator a thread: the batch tool writes its photos from several threads at once.
    thread_local std::mt19937 t_random{std::random_device{}()};
    // Short enough that the suffix still fits the longest file name.
    const std::string base =
        (FolderOf(target) / ("." + target.filename().string().substr(0, 200) + ".")).string();
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(t_random()));
        *tempPath = base + suffix;
        const int fd = pending->Create(*tempPath, O_WRONLY | O_CLOEXEC);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// The formats written here without the image library, by lower-case extension.
enum class OwnFormat
{
    None,
    Png,
    Jpeg,
    Bmp,
    Ppm
};

OwnFormat OwnFormatFor(std::string extension)
{
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension == ".png")
        return OwnFormat::Png;
    if (extension == ".jpg" || extension == ".jpeg" || extension == ".jpe")
        return OwnFormat::Jpeg;
    if (extension == ".bmp" || extension == ".dib")
        return OwnFormat::Bmp;
    if (extension == ".ppm" || extension == ".pnm")
        return OwnFormat::Ppm;
    return OwnFormat::None;
}

// Encodes with the format's own encoder where there is one for the image, else with the
// library's; false when neither encodes it. Throws as the library's encoder does.
bool Encode(OwnFormat format, const std::string& extension, const cv::Mat& image,
            const ParallelJobs& parallel, std::vector<uchar>* bytes)
{
    switch (format)
    {
    case OwnFormat::Png:
        if (EncodePng(image, bytes, parallel))
            return true;
        break;
    case OwnFormat::Jpeg:
        if (EncodeJpeg(image, bytes))
            return true;
        break;
    case OwnFormat::Bmp:
        if (EncodeBmp(image, bytes))
            return true;
        break;
    case OwnFormat::Ppm:
        if (EncodePpm(image, bytes))
            return true;
        break;
    case OwnFormat::None:
        break;
    }
    std::string reason;
    return LoadLibraryCodecs(&reason) && LibraryEncode(extension, image, bytes);
}

bool WriteAll(int fd, const std::vector<uchar>& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size())
    {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool Refuse(std::string* reason, const std::string& text)
{
    *reason = text;
    return false;
}

// What the image library writes for an extension, found out once an extension under a lock:
// its look-up of the encoders and its encoders' first runs are not safe on several threads at
// once (ThreadSanitizer saw two batch workers race in them while checking their outputs).
struct WriterAnswer
{
    bool writes = false;
    bool encodesEightBitColour = false; // some (PGM, PBM, EXR) cannot take an 8-bit colour image
};

WriterAnswer WriterFor(const std::string& extension)
{
    // The formats written here take 8-bit colour images, without asking the library.
    if (OwnFormatFor(extension) != OwnFormat::None)
        return WriterAnswer{true, true};
    static std::mutex s_mutex;
    static std::map<std::string, WriterAnswer> s_known;
    const std::lock_guard<std::mutex> lock(s_mutex);
    const auto known = s_known.find(extension);
    if (known != s_known.end())
        return known->second;
    WriterAnswer answer;
    try
    {
        std::string unloaded;
        answer.writes = LoadLibraryCodecs(&unloaded) && LibraryHasWriter("x" + extension);
        std::vector<uchar> bytes;
        answer.encodesEightBitColour =
            answer.writes &&
            LibraryEncode(extension, cv::Mat(64, 64, CV_8UC3, cv::Scalar::all(0)), &bytes);
    }
    catch (const cv::Exception&)
    {
    }
    s_known.emplace(extension, answer);
    return answer;
}

bool HasWriterFor(const fs::path& target)
{
    return WriterFor(target.extension().string()).writes;
}

// What a write to target and its folder needs, short of creating a file there.
bool CheckTarget(const fs::path& target, std::string* reason)
{
    const std::string extension = target.extension().string();
    if (extension.empty())
        return Refuse(reason, "the file name has no extension to choose the image format by");
    if (!HasWriterFor(target))
        return Refuse(reason, "no image format is written for the extension '" + extension + "'");

    std::error_code ec;
    const fs::file_status status = fs::status(target, ec);
    if (fs::is_directory(status))
        return Refuse(reason, "it is a folder");
    if (fs::is_symlink(fs::symlink_status(target, ec)))
        return Refuse(reason, "it leads through too many symbolic links");
    // The rename would replace a write-protected file as well; protection is meant to keep it.
    // A file that nobody may write counts as protected also for a user whom permissions do not
    // bind.
    if (fs::exists(status))
    {
        if ((status.permissions() & (fs::perms::owner_write | fs::perms::group_write |
                                     fs::perms::others_write)) == fs::perms::none)
            return Refuse(reason, "the existing file is read-only");
        if (access(target.c_str(), W_OK) != 0)
            return Refuse(reason, "the existing file cannot be replaced: " + SystemReason(errno));
    }
    const fs::path folder = FolderOf(target);
    const fs::file_status folderStatus = fs::status(folder, ec);
    if (!fs::exists(folderStatus))
        return Refuse(reason, "its folder '" + folder.string() + "' does not exist");
    if (!fs::is_directory(folderStatus))
        return Refuse(reason, "'" + folder.string() + "' is not a folder");
    // The temporary file's name is shortened to fit; only the rename at the end would find a
    // name too long for the folder's file system.
    const long longestName = pathconf(folder.c_str(), _PC_NAME_MAX);
    const std::string name = target.filename().string();
    if (longestName > 0 && name.size() > static_cast<std::size_t>(longestName))
        return Refuse(reason, "the file name is " + std::to_string(name.size()) +
                                  " bytes long, more than the " + std::to_string(longestName) +
                                  " its folder's file system takes");
    if (target.string().size() >= PATH_MAX)
        return Refuse(reason, "the path is " + std::to_string(target.string().size()) +
                                  " bytes long, more than the system takes");
    return true;
}

// PFM holds floating-point samples, 0 for black and 1 for white, as the reader takes them.
bool HoldsFloatSamples(const fs::path& target)
{
    std::string extension = target.extension().string();
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".pfm";
}

cv::Mat InFileSamples(const fs::path& target, const cv::Mat& image)
{
    if (!HoldsFloatSamples(target) || image.depth() != CV_8U)
        return image;
    cv::Mat floats;
    image.convertTo(floats, CV_32F, 1.0 / 255);
    return floats;
}

// The image library's own log lines (a decoder's complaints) would stand beside the reason this
// library gives; a user who asks for them with OPENCV_LOG_LEVEL still gets them.
void SilenceLibraryLog()
{
    static std::once_flag s_once;
    std::call_once(s_once,
                   []
                   {
                       if (!std::getenv("OPENCV_LOG_LEVEL"))
                           cv::utils::logging::setLogLevel(cv::utils::logging::LOG_LEVEL_SILENT);
                   });
}

std::string CannotWriteInFolder(const fs::path& target, int code)
{
    return "cannot write in the folder '" + FolderOf(target).string() + "': " + SystemReason(code);
}

} // namespace

namespace
{

std::string MebibytesText(std::uint64_t bytes)
{
    return std::to_string((bytes + (1u << 20) - 1) >> 20) + " MiB";
}

// The decoded picture as 8-bit BGR: floating-point samples (0 to 1) and deeper ones scaled, a
// grey or four-channel picture brought to three channels. Some decoders (PFM) give one channel
// for a grey file whatever they are asked for.
cv::Mat ToEightBitColour(const cv::Mat& decoded)
{
    cv::Mat eight = decoded;
    if (decoded.depth() == CV_32F || decoded.depth() == CV_64F)
    {
        // Not a number reads as black, as the conversion leaves it undefined.
        cv::Mat finite = decoded.clone();
        cv::patchNaNs(finite, 0);
        finite.convertTo(eight, CV_8U, 255);
    }
    else if (decoded.depth() != CV_8U)
        decoded.convertTo(eight, CV_8U, decoded.depth() == CV_16U ? 1.0 / 256 : 1.0);
    if (eight.channels() == 1)
        cv::cvtColor(eight, eight, cv::COLOR_GRAY2BGR);
    else if (eight.channels() == 4)
        cv::cvtColor(eight, eight, cv::COLOR_BGRA2BGR);
    return eight;
}

} // namespace

namespace
{
// The whole file, read once for the decoder.
bool ReadWholeFile(const std::string& path, std::vector<unsigned char>* bytes, std::string* reason)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return Refuse(reason, "the file cannot be read: " + SystemReason(errno));
    struct stat info;
    bool read = fstat(fd, &info) == 0;
    int code = errno;
    if (read)
    {
        try
        {
            bytes->resize(static_cast<std::size_t>(info.st_size));
        }
        catch (...)
        {
            close(fd);
            throw;
        }
        std::size_t done = 0;
        while (read && done < bytes->size())
        {
            const ssize_t n = ::read(fd, bytes->data() + done, bytes->size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            read = n > 0;
            code = n < 0 ? errno : EIO;
            done += n > 0 ? static_cast<std::size_t>(n) : 0;
        }
    }
    close(fd);
    if (!read)
        return Refuse(reason, "the file cannot be read: " + SystemReason(code));
    return true;
}

const unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Whether the file's first bytes are those of a format read here, so that a file of another
// format (a TIFF of a gigabyte) is not read whole for nothing.
bool StartsAsOwnFormat(const std::string& path)
{
    unsigned char start[8] = {};
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return true; // the whole read says why
    const std::size_t got = std::fread(start, 1, sizeof start, file);
    std::fclose(file);
    return (got == 8 && std::equal(kPngSignature, kPngSignature + 8, start)) ||
           (got >= 2 &&
            ((start[0] == 0xFF && start[1] == 0xD8) || (start[0] == 'B' && start[1] == 'M') ||
             (start[0] == 'P' && (start[1] == '5' || start[1] == '6'))));
}

// Decodes the file's bytes with this library's reader of its format, by its signature.
DecodeResult DecodeOwn(const std::vector<unsigned char>& bytes, bool grey,
                       const ParallelJobs& parallel, cv::Mat* image, std::string* reason)
{
    const unsigned char* data = bytes.data();
    const std::size_t size = bytes.size();
    if (size >= 8 && std::equal(kPngSignature, kPngSignature + 8, data))
        return DecodePng(data, size, grey, image, reason, parallel) ? DecodeResult::Decoded
                                                                    : DecodeResult::Refused;
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xD8)
        return DecodeJpeg(data, size, grey, image, reason);
    if (size >= 2 && data[0] == 'B' && data[1] == 'M')
        return DecodeBmp(data, size, grey, image, reason);
    if (size >= 2 && data[0] == 'P')
        return DecodePnm(data, size, grey, image, reason);
    return DecodeResult::NotHandled;
}

// Reads the file through the image library's codecs, as 8-bit colour.
bool ReadThroughLibrary(const std::string& path, const ClaimedPicture& claimed, cv::Mat* image,
                        std::string* reason)
{
    if (!LoadLibraryCodecs(reason))
        return false;
    SilenceLibraryLog();

    cv::Mat loaded;
    const CCodecMessages messages;
    try
    {
        loaded =
            LibraryRead(path, claimed.floatChannels > 0 ? cv::IMREAD_ANYDEPTH | cv::IMREAD_ANYCOLOR
                                                        : cv::IMREAD_COLOR);
        if (!loaded.empty() && messages.Damage().empty())
            loaded = ToEightBitColour(loaded);
    }
    catch (const cv::Exception& e)
    {
        // The decoders check the header's size against the library's pixel limit (and against
        // zero) before allocating anything, and throw when it fails.
        if (e.err.find("CV_IO_MAX_IMAGE_PIXELS") != std::string::npos)
            return Refuse(reason, "the image is too large: it has more pixels than the image "
                                  "library accepts (OPENCV_IO_MAX_IMAGE_PIXELS)");
        if (e.code == cv::Error::StsNoMem)
            return Refuse(reason, "not enough memory to load the image");
        return Refuse(reason, "the file is damaged or not an image");
    }
    catch (const std::bad_alloc&)
    {
        return Refuse(reason, "not enough memory to load the image");
    }
    if (!messages.Damage().empty())
    {
        // libtiff names the file in its messages; the caller names it already.
        std::string damage = messages.Damage();
        for (std::size_t at; (at = damage.find(path + ": ")) != std::string::npos;)
            damage.erase(at, path.size() + 2);
        return Refuse(reason, "the file is damaged: " + damage);
    }
    if (loaded.empty())
    {
        // A format's signature that its decoder then gives up on: damaged, not unknown.
        bool known = false;
        try
        {
            known = LibraryHasReader(path);
        }
        catch (const cv::Exception&)
        {
        }
        return Refuse(reason, known ? "the file is damaged: its picture cannot be decoded"
                                    : "the file is not an image in a format that can be read");
    }
    *image = loaded;
    return true;
}

bool ReadImage(const std::string& path, bool grey, cv::Mat* image, std::string* reason,
               const ParallelJobs& parallel)
{
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (!fs::status_known(status))
        return Refuse(reason, "the file cannot be reached: " + ec.message());
    if (!fs::exists(status))
        return Refuse(reason, "the file does not exist");
    if (fs::is_directory(status))
        return Refuse(reason, "it is a folder, not an image file");
    if (!fs::is_regular_file(status))
        return Refuse(reason, "it is not a regular file");
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return Refuse(reason, "the file cannot be read: " + SystemReason(errno));
    close(fd);
    ClaimedPicture claimed;
    if (!CheckImageFileWhole(path, reason, &claimed))
        return false;
    const std::uint64_t needed = DecodingBytes(claimed);
    const std::uint64_t available = needed > 0 ? AvailableMemoryBytes() : 0;
    if (needed > available)
        return Refuse(reason, "the image is too large for the memory available: its header "
                              "claims " +
                                  std::to_string(claimed.width) + " x " +
                                  std::to_string(claimed.height) + " pixels, which take " +
                                  MebibytesText(needed) + ", and " + MebibytesText(available) +
                                  " are free");
    cv::Mat decoded;
    DecodeResult own = DecodeResult::NotHandled;
    try
    {
        std::vector<unsigned char> bytes;
        if (StartsAsOwnFormat(path))
        {
            if (!ReadWholeFile(path, &bytes, reason))
                return false;
            own = DecodeOwn(bytes, grey, parallel, &decoded, reason);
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
    if (own == DecodeResult::Refused)
        return false;
    if (own == DecodeResult::NotHandled)
    {
        if (!ReadThroughLibrary(path, claimed, &decoded, reason))
            return false;
        if (grey)
            cv::cvtColor(decoded, decoded, cv::COLOR_BGR2GRAY);
    }
    *image = decoded;
    return true;
}
} // namespace

bool ReadColourImage(const std::string& path, cv::Mat* image, std::string* reason,
                     const ParallelJobs& parallel)
{
    return ReadImage(path, false, image, reason, parallel);
}

bool ReadGreyImage(const std::string& path, cv::Mat* grey, std::string* reason,
                   const ParallelJobs& parallel)
{
    return ReadImage(path, true, grey, reason, parallel);
}

std::string FileIdentity(const std::string& path)
{
    struct stat file;
    if (stat(path.c_str(), &file) == 0)
        return std::to_string(file.st_dev) + ":" + std::to_string(file.st_ino);
    const fs::path target = Destination(path);
    struct stat folder;
    if (stat(FolderOf(target).c_str(), &folder) == 0)
        return std::to_string(folder.st_dev) + ":" + std::to_string(folder.st_ino) + "/" +
               target.filename().string();
    std::error_code ec;
    const fs::path absolute = fs::absolute(target, ec);
    return (ec ? target : absolute).lexically_normal().string();
}

bool CheckOutputPath(const std::string& path, std::string* reason)
{
    const fs::path target = Destination(path);
    if (!CheckTarget(target, reason))
        return false;
    // Some formats (PGM, PBM, EXR) have a writer but cannot take an 8-bit colour image.
    const std::string extension = target.extension().string();
    if (!WriterFor(extension).encodesEightBitColour)
        return Refuse(reason, "the '" + extension + "' format cannot hold an 8-bit colour image");
    // Only creating a file shows whether the folder takes one (permissions, read-only mounts,
    // pseudo file systems).
    std::string probePath;
    CPendingFile pending;
    const int fd = CreateTemporaryFile(target, &pending, &probePath);
    if (fd < 0)
        return Refuse(reason, CannotWriteInFolder(target, errno));
    close(fd);
    unlink(probePath.c_str());
    return true;
}

bool WriteImageFile(const std::string& path, const cv::Mat& image, std::string* reason,
                    const ParallelJobs& parallel)
{
    if (image.empty())
        return Refuse(reason, "there is no picture to write");
    const fs::path target = Destination(path);
    if (!CheckTarget(target, reason))
        return false;

    const std::string extension = target.extension().string();
    const std::string notEncoded =
        "the image could not be encoded in the '" + extension + "' format";
    std::vector<uchar> bytes;
    try
    {
        if (!Encode(OwnFormatFor(extension), extension, InFileSamples(target, image), parallel,
                    &bytes))
            return Refuse(reason, notEncoded);
    }
    catch (const cv::Exception& e)
    {
        return Refuse(reason, notEncoded + " (" + e.err + ")");
    }
    catch (const std::bad_alloc&)
    {
        return Refuse(reason, "not enough memory to encode the image");
    }

    std::string tempPath;
    CPendingFile pending; // released once the file is renamed or removed, when it goes away
    const int fd = CreateTemporaryFile(target, &pending, &tempPath);
    if (fd < 0)
        return Refuse(reason, CannotWriteInFolder(target, errno));
    // A replaced file keeps its permissions.
    struct stat existing;
    const bool replaces = stat(target.c_str(), &existing) == 0;
    const bool written = WriteAll(fd, bytes) &&
                         (!replaces || fchmod(fd, existing.st_mode & 0777) == 0) && fsync(fd) == 0;
    const int writeErrno = errno;
    const bool closed = close(fd) == 0;
    const int closeErrno = errno;
    if (!written || !closed)
    {
        unlink(tempPath.c_str());
        return Refuse(reason,
                      "cannot write the file: " + SystemReason(written ? closeErrno : writeErrno));
    }
    if (rename(tempPath.c_str(), target.c_str()) != 0)
    {
        const int renameErrno = errno;
        unlink(tempPath.c_str());
        return Refuse(reason, "cannot replace the file: " + SystemReason(renameErrno));
    }
    return true;
}
