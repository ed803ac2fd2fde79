#include "ImageFiles.h"

#include <opencv2/imgcodecs.hpp>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{

std::string SystemReason(int code)
{
    return std::strerror(code);
}

// The folder that receives path's file: its parent, or the current folder for a bare name.
fs::path FolderOf(const std::string& path)
{
    const fs::path parent = fs::path(path).parent_path();
    return parent.empty() ? fs::path(".") : parent;
}

// A hidden file in folder, next to the final name, created empty and exclusive.
int CreateTemporaryFile(const fs::path& folder, const std::string& baseName, std::string& tempPath)
{
    std::string pattern = (folder / ("." + baseName + ".XXXXXX")).string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const int fd = mkstemp(buffer.data());
    tempPath = buffer.data();
    return fd;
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

// The permissions a newly created file would get, or those of the file being replaced.
mode_t ModeFor(const std::string& path)
{
    struct stat existing;
    if (stat(path.c_str(), &existing) == 0)
        return existing.st_mode & 07777;
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

} // namespace

bool ReadColourImage(const std::string& path, cv::Mat& image, std::string& error)
{
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (!fs::exists(status))
    {
        error = "no such file";
        return false;
    }
    if (fs::is_directory(status))
    {
        error = "is a folder, not an image file";
        return false;
    }
    if (access(path.c_str(), R_OK) != 0)
    {
        error = SystemReason(errno);
        return false;
    }
    try
    {
        image = cv::imread(path, cv::IMREAD_COLOR);
    }
    catch (const cv::Exception& e)
    {
        // The decoders check the header's size against the library's pixel limit (and against
        // zero) before allocating anything, and throw when it fails.
        if (e.err.find("CV_IO_MAX_IMAGE_PIXELS") != std::string::npos)
            error = "the image is too large: it has more pixels than the image library accepts";
        else if (e.code == cv::Error::StsNoMem)
            error = "not enough memory to load the image";
        else
            error = "the file is damaged or not an image (" + e.err + ")";
        return false;
    }
    catch (const std::bad_alloc&)
    {
        error = "not enough memory to load the image";
        return false;
    }
    if (image.empty())
    {
        error = "not an image, or in a format that cannot be read";
        return false;
    }
    return true;
}

bool CheckOutputPath(const std::string& path, std::string& error)
{
    const std::string extension = fs::path(path).extension().string();
    if (!cv::haveImageWriter(path))
    {
        error = extension.empty()
                    ? "has no extension to choose the image format by"
                    : "no image format is written for the extension '" + extension + "'";
        return false;
    }
    // Some formats (PGM, PBM, EXR) have a writer but cannot take an 8-bit colour image; a small
    // trial refuses them now rather than after the solve.
    bool encodes = false;
    try
    {
        std::vector<uchar> bytes;
        encodes = cv::imencode(extension, cv::Mat(64, 64, CV_8UC3, cv::Scalar::all(0)), bytes);
    }
    catch (const cv::Exception&)
    {
    }
    if (!encodes)
    {
        error = "the '" + extension + "' format cannot hold an 8-bit colour image";
        return false;
    }

    std::error_code ec;
    const fs::file_status outStatus = fs::status(path, ec);
    if (fs::is_directory(outStatus))
    {
        error = "is a folder";
        return false;
    }
    // The rename would replace a write-protected file as well; protection is meant to keep it.
    if (fs::exists(outStatus) && access(path.c_str(), W_OK) != 0)
    {
        error = "the existing file cannot be replaced: " + SystemReason(errno);
        return false;
    }
    const fs::path folder = FolderOf(path);
    const fs::file_status folderStatus = fs::status(folder, ec);
    if (!fs::exists(folderStatus))
    {
        error = "its folder '" + folder.string() + "' does not exist";
        return false;
    }
    if (!fs::is_directory(folderStatus))
    {
        error = "'" + folder.string() + "' is not a folder";
        return false;
    }
    // Only creating a file shows whether the folder takes one (permissions, read-only mounts,
    // pseudo file systems).
    std::string probePath;
    const int fd = CreateTemporaryFile(folder, fs::path(path).filename().string(), probePath);
    if (fd < 0)
    {
        error = "cannot write in the folder '" + folder.string() + "': " + SystemReason(errno);
        return false;
    }
    close(fd);
    unlink(probePath.c_str());
    return true;
}

bool WriteImageReplacing(const std::string& path, const cv::Mat& image, std::string& error)
{
    std::vector<uchar> bytes;
    try
    {
        if (!cv::imencode(fs::path(path).extension().string(), image, bytes))
        {
            error = "the image could not be encoded in this format";
            return false;
        }
    }
    catch (const cv::Exception& e)
    {
        error = "the image could not be encoded in this format (" + e.err + ")";
        return false;
    }
    catch (const std::bad_alloc&)
    {
        error = "not enough memory to encode the image";
        return false;
    }

    const fs::path folder = FolderOf(path);
    std::string tempPath;
    const int fd = CreateTemporaryFile(folder, fs::path(path).filename().string(), tempPath);
    if (fd < 0)
    {
        error = "cannot write in the folder '" + folder.string() + "': " + SystemReason(errno);
        return false;
    }
    const bool written = WriteAll(fd, bytes) && fchmod(fd, ModeFor(path)) == 0 && fsync(fd) == 0;
    const int writeErrno = errno;
    const bool closed = close(fd) == 0;
    const int closeErrno = errno;
    if (!written || !closed)
    {
        unlink(tempPath.c_str());
        error = "cannot write the file: " + SystemReason(written ? closeErrno : writeErrno);
        return false;
    }
    if (rename(tempPath.c_str(), path.c_str()) != 0)
    {
        const int renameErrno = errno;
        unlink(tempPath.c_str());
        error = "cannot replace the file: " + SystemReason(renameErrno);
        return false;
    }
    return true;
}
