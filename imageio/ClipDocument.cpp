#include "imageio/ClipDocument.h"

#include "imageio/ImageFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
constexpr const char* kHeaderLine = "Mirel clip scribbles 1";

std::string Named(const std::string& role, const std::string& path)
{
    return role + " '" + path + "'";
}

std::string SizeText(cv::Size size)
{
    return std::to_string(size.width) + "x" + std::to_string(size.height);
}

std::string RangeText(int first, int last)
{
    return first == last ? std::to_string(first)
                         : std::to_string(first) + "-" + std::to_string(last);
}

// Writes text to path through a temporary file in its folder, flushed, then renamed over it.
bool WriteTextFile(const std::string& path, const std::string& text, std::string& why)
{
    const std::string temp = path + ".tmp-" + std::to_string(getpid());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
    {
        why = std::strerror(errno);
        return false;
    }
    std::size_t written = 0;
    while (written < text.size())
    {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            why = std::strerror(errno);
            ::close(fd);
            ::unlink(temp.c_str());
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0 || std::rename(temp.c_str(), path.c_str()) != 0)
    {
        why = std::strerror(errno);
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}
} // namespace

std::string KeyframeFileName(long long number)
{
    char name[32];
    std::snprintf(name, sizeof name, "%06lld.png", number);
    return name;
}

bool ListKeyframeFiles(const std::string& folder, const std::string& role,
                       std::map<long long, std::string>& files, std::string& error)
{
    const std::string named = Named(role, folder);
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
    {
        error = named + (fs::exists(folder, ec) ? " is not a folder" : ": no such folder");
        return false;
    }
    std::map<long long, std::string> byNumber;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    {
        const std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.' || name == kClipDocumentFileName)
            continue;
        const std::string stem = it->path().stem().string();
        if (stem.empty() || stem.size() > 9 ||
            stem.find_first_not_of("0123456789") != std::string::npos)
        {
            error = named + ": '" + name +
                    "' is not named by a frame number (as 000120.png or 120.bmp)";
            return false;
        }
        const long long number = std::stoll(stem);
        const auto [place, added] = byNumber.emplace(number, it->path().string());
        if (!added)
        {
            error = named + " holds two masks for frame " + std::to_string(number) + ": '" +
                    fs::path(place->second).filename().string() + "' and '" + name + "'";
            return false;
        }
    }
    if (ec)
    {
        error = named + ": cannot be listed: " + ec.message();
        return false;
    }
    files = std::move(byNumber);
    return true;
}

bool ReadKeyframeMasks(const std::map<long long, std::string>& files, const KeyframeFrames& clip,
                       const std::string& role, std::vector<KeyframeMask>& masks,
                       std::string& error)
{
    std::vector<KeyframeMask> read;
    for (const auto& [number, path] : files)
    {
        const long long index = number - clip.firstNumber;
        if (index < 0 || index >= clip.count)
        {
            error = Named(role, path) + " is named for frame " + std::to_string(number) +
                    ", but the clip has frames " +
                    RangeText(clip.firstNumber, clip.firstNumber + clip.count - 1);
            return false;
        }
    }
    for (const auto& [number, path] : files)
    {
        KeyframeMask key;
        key.index = static_cast<int>(number - clip.firstNumber);
        key.number = static_cast<int>(number);
        key.path = path;
        std::string reason;
        if (!ReadColourImage(path, &key.mask, &reason))
        {
            error = Named(role, path) + ": " + reason;
            return false;
        }
        if (key.mask.size() != clip.size)
        {
            error = Named(role, path) + " is " + SizeText(key.mask.size()) +
                    " but the clip's frames are " + SizeText(clip.size);
            return false;
        }
        read.push_back(std::move(key));
    }
    masks = std::move(read);
    return true;
}

bool ReadClipDocumentHeader(const std::string& folder, ClipDocumentHeader& header,
                            std::string& error)
{
    const fs::path file = fs::path(folder) / kClipDocumentFileName;
    std::error_code ec;
    if (!fs::is_regular_file(file, ec))
    {
        error = "The folder '" + folder + "' holds no clip scribbles (no " + kClipDocumentFileName +
                ")";
        return false;
    }
    std::ifstream in(file);
    std::string line;
    if (!std::getline(in, line) || line != kHeaderLine)
    {
        error = "The file '" + file.string() + "' is not a clip document of Mirel";
        return false;
    }
    ClipDocumentHeader read;
    std::string relative;
    while (std::getline(in, line))
    {
        const std::size_t colon = line.find(": ");
        if (colon == std::string::npos)
            continue;
        const std::string key = line.substr(0, colon);
        const std::string value = line.substr(colon + 2);
        if (key == "clip")
            read.clip = value;
        else if (key == "clip-relative")
            relative = value;
        else if (key == "frame")
        {
            char* end = nullptr;
            read.lastFrame = std::strtoll(value.c_str(), &end, 10);
            if (end == value.c_str() || *end != '\0')
                read.lastFrame = 1;
        }
    }
    if (read.clip.empty())
    {
        error = "The file '" + file.string() + "' names no clip";
        return false;
    }
    if (fs::exists(read.clip, ec))
        read.clipFound = true;
    else if (!relative.empty())
    {
        const fs::path moved = fs::path(folder) / relative;
        if (fs::exists(moved, ec))
        {
            read.clip = moved.lexically_normal().string();
            read.clipFound = true;
        }
    }
    header = std::move(read);
    return true;
}

bool WriteClipDocument(const std::string& folder, const std::string& clip, long long lastFrame,
                       const std::map<long long, cv::Mat>& masks, std::string& error)
{
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (!fs::is_directory(folder, ec))
    {
        error = "The folder '" + folder + "' cannot be made" + (ec ? ": " + ec.message() : "");
        return false;
    }
    std::map<long long, std::string> before;
    if (!ListKeyframeFiles(folder, "The folder", before, error))
        return false;
    for (const auto& [number, mask] : masks)
    {
        const std::string path = (fs::path(folder) / KeyframeFileName(number)).string();
        std::string reason;
        if (!WriteImageFile(path, mask, &reason))
        {
            error = "The keyframe '" + path + "' (frame " + std::to_string(number) +
                    ") cannot be saved: " + reason;
            return false;
        }
    }
    const fs::path absoluteClip = fs::absolute(clip, ec).lexically_normal();
    const fs::path absoluteFolder = fs::absolute(folder, ec).lexically_normal();
    std::ostringstream text;
    text << kHeaderLine << "\n"
         << "clip: " << absoluteClip.string() << "\n"
         << "clip-relative: " << absoluteClip.lexically_relative(absoluteFolder).string() << "\n"
         << "frame: " << lastFrame << "\n";
    const std::string file = (fs::path(folder) / kClipDocumentFileName).string();
    std::string why;
    if (!WriteTextFile(file, text.str(), why))
    {
        error = "The file '" + file + "' cannot be saved: " + why;
        return false;
    }
    // A frame's mask under another name (120.bmp) or of a frame no longer a keyframe.
    for (const auto& [number, path] : before)
    {
        const auto kept = masks.find(number);
        if (kept != masks.end() && fs::path(path).filename() == KeyframeFileName(number))
            continue;
        if (!fs::remove(path, ec) && ec)
        {
            error = "The old keyframe '" + path + "' cannot be removed: " + ec.message();
            return false;
        }
    }
    return true;
}
