#include "view/ImageFile.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <opencv2/imgcodecs.hpp>

namespace fs = std::filesystem;

namespace
{
void SetReason(std::string* reason, const std::string& text)
{
    if (reason)
        *reason = text;
}

// A name next to the target that keeps its extension, because the encoder is chosen by it.
fs::path TemporaryPathFor(const fs::path& target)
{
    static std::atomic<unsigned> s_nCounter{0};
    fs::path temp = target;
    temp.replace_filename(target.stem().string() + ".mirel-tmp" +
                          std::to_string(s_nCounter.fetch_add(1)) + target.extension().string());
    return temp;
}
} // namespace

bool ReadColourImage(const std::string& path, cv::Mat* image, std::string* reason)
{
    std::error_code ec;
    if (!fs::exists(path, ec))
    {
        SetReason(reason, "the file does not exist");
        return false;
    }
    if (fs::is_directory(path, ec))
    {
        SetReason(reason, "it is a folder, not a file");
        return false;
    }
    {
        std::ifstream probe(path, std::ios::binary);
        if (!probe)
        {
            SetReason(reason,
                      std::string("the file cannot be read (") + std::strerror(errno) + ")");
            return false;
        }
    }
    cv::Mat loaded;
    try
    {
        loaded = cv::imread(path, cv::IMREAD_COLOR);
    }
    catch (const cv::Exception& e)
    {
        SetReason(reason, "the image cannot be decoded (" + e.err + ")");
        return false;
    }
    if (loaded.empty())
    {
        SetReason(reason, "the file is not an image in a format that can be read");
        return false;
    }
    *image = loaded;
    return true;
}

bool WriteImageFile(const std::string& path, const cv::Mat& image, std::string* reason)
{
    if (image.empty())
    {
        SetReason(reason, "there is no picture to write");
        return false;
    }
    const fs::path target(path);
    if (target.filename().empty() || target.extension().empty())
    {
        SetReason(reason, "the file name has no extension to choose the image format");
        return false;
    }
    bool hasWriter = false;
    try
    {
        hasWriter = cv::haveImageWriter(path);
    }
    catch (const cv::Exception&)
    {
        hasWriter = false;
    }
    if (!hasWriter)
    {
        SetReason(reason,
                  "no image format is known for the extension " + target.extension().string());
        return false;
    }
    std::error_code ec;
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    if (!fs::is_directory(folder, ec))
    {
        SetReason(reason, "the folder " + folder.string() + " does not exist");
        return false;
    }
    if (fs::is_directory(target, ec))
    {
        SetReason(reason, "a folder of that name exists");
        return false;
    }
    // Replacing the file by renaming would get past its write protection.
    const fs::file_status existing = fs::status(target, ec);
    if (!ec && fs::exists(existing) &&
        (existing.permissions() & fs::perms::owner_write) == fs::perms::none)
    {
        SetReason(reason, "the file is read-only");
        return false;
    }

    const fs::path temp = TemporaryPathFor(target);
    bool written = false;
    std::string failure = "the image could not be written (no permission or no space left)";
    try
    {
        written = cv::imwrite(temp.string(), image);
    }
    catch (const cv::Exception& e)
    {
        failure = "the image could not be encoded (" + e.err + ")";
    }
    if (!written)
    {
        fs::remove(temp, ec);
        SetReason(reason, failure);
        return false;
    }
    fs::rename(temp, target, ec);
    if (ec)
    {
        SetReason(reason, "the file could not be replaced (" + ec.message() + ")");
        std::error_code ignored;
        fs::remove(temp, ignored);
        return false;
    }
    return true;
}
