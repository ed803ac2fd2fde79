#include "imageio/ClipFiles.h"

#include "imageio/ImageFiles.h"
#include "imageio/PendingFiles.h"

#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <random>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
// A gap in a video's time stamps longer than this is taken for a fault of the stamps, not for a
// picture shown that long: the next picture then follows directly.
constexpr double kLongestHoldSeconds = 10.0;

bool Refuse(std::string* reason, const std::string& text)
{
    *reason = text;
    return false;
}

std::string SizeText(cv::Size size)
{
    return std::to_string(size.width) + "x" + std::to_string(size.height);
}

// A printf pattern with one %d or %0Nd: its text before and after, and the digits' width (0 for
// %d). False when the name has no conversion (then it is no pattern) or is malformed (reason
// set).
bool SplitPattern(const std::string& name, std::string& prefix, std::string& suffix, int& width,
                  bool& isPattern, std::string* reason)
{
    isPattern = false;
    std::string before;
    std::string after;
    std::string* part = &before;
    for (std::size_t i = 0; i < name.size(); ++i)
    {
        if (name[i] != '%')
        {
            *part += name[i];
            continue;
        }
        if (i + 1 < name.size() && name[i + 1] == '%')
        {
            *part += '%';
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        int digits = 0;
        if (j < name.size() && name[j] == '0')
        {
            ++j;
            while (j < name.size() && name[j] >= '0' && name[j] <= '9' && digits < 100)
                digits = digits * 10 + (name[j++] - '0');
            if (digits == 0)
                return Refuse(reason, "'%0' must give a width, as in %06d");
        }
        if (j >= name.size() || name[j] != 'd')
            return Refuse(reason, "only %d and %0Nd (and %% for a percent sign) may stand in the "
                                  "name of the frames");
        if (isPattern)
            return Refuse(reason, "the name of the frames holds more than one %d");
        isPattern = true;
        width = digits;
        part = &after;
        i = j;
    }
    prefix = before;
    suffix = after;
    return true;
}

// The number that a file name carries between prefix and suffix, as a pattern of that width
// would write it (no leading zeros for width 0, at least width digits otherwise).
bool NumberIn(const std::string& name, const std::string& prefix, const std::string& suffix,
              int width, long long& number)
{
    if (name.size() <= prefix.size() + suffix.size() ||
        name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    const std::string digits =
        name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    if (width == 0 ? (digits.size() > 1 && digits[0] == '0')
                   : (static_cast<int>(digits.size()) < width ||
                      (static_cast<int>(digits.size()) > width && digits[0] == '0')))
        return false;
    number = std::stoll(digits);
    return true;
}

// Frame files in order of their numbers, which must follow each other; reason names a gap.
bool InOrder(const std::map<long long, std::string>& byNumber, const std::string& where,
             std::vector<std::string>& files, long long& firstNumber, std::string* reason)
{
    if (byNumber.empty())
        return Refuse(reason, "holds no numbered frames");
    long long expected = byNumber.begin()->first;
    firstNumber = expected;
    for (const auto& [number, file] : byNumber)
    {
        if (number != expected)
            return Refuse(reason, "has a gap in its frame numbers: frame " +
                                      std::to_string(expected) + " is missing (the next is '" +
                                      fs::path(file).filename().string() + "')" + where);
        files.push_back(file);
        ++expected;
    }
    return true;
}

bool ReadFrameFile(const std::string& path, cv::Mat* frame, std::string* reason)
{
    std::string why;
    if (!ReadColourImage(path, frame, &why))
        return Refuse(reason, "frame '" + path + "': " + why);
    return true;
}
} // namespace

CClipReader::CClipReader() = default;
CClipReader::~CClipReader() = default;

bool CClipReader::Open(const std::string& input, std::string* reason, Counting counting)
{
    m_path = input;
    m_bSeeking = counting == Counting::Header;
    std::error_code error;
    if (fs::is_directory(input, error))
        return OpenFiles(input, std::string(), reason);
    std::string prefix;
    std::string suffix;
    int width = 0;
    bool isPattern = false;
    const fs::path path(input);
    if (!SplitPattern(path.filename().string(), prefix, suffix, width, isPattern, reason))
        return false;
    if (isPattern)
        return OpenFiles(path.parent_path().empty() ? "." : path.parent_path().string(),
                         path.filename().string(), reason);
    return OpenVideo(input, reason);
}

bool CClipReader::OpenFiles(const std::string& folder, const std::string& pattern,
                            std::string* reason)
{
    std::error_code error;
    if (!fs::is_directory(folder, error))
        return Refuse(reason, "the folder '" + folder + "' does not exist");
    // In a plain folder every name of the form PREFIX DIGITS .EXT is a frame; the frames must
    // share one prefix and extension.
    std::string prefix;
    std::string suffix;
    int width = 0;
    bool isPattern = false;
    if (!pattern.empty())
        SplitPattern(pattern, prefix, suffix, width, isPattern, reason);
    std::map<long long, std::string> byNumber;
    std::string kind;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    {
        const std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.')
            continue;
        long long number = 0;
        if (!pattern.empty())
        {
            if (!NumberIn(name, prefix, suffix, width, number))
                continue;
        }
        else
        {
            const std::string stem = it->path().stem().string();
            const std::size_t digitsEnd = stem.find_last_not_of("0123456789") + 1;
            if (digitsEnd == stem.size() || stem.size() - digitsEnd > 9)
                continue;
            const std::string thisKind =
                stem.substr(0, digitsEnd) + "*" + it->path().extension().string();
            if (kind.empty())
                kind = thisKind;
            else if (thisKind != kind)
                return Refuse(reason, "holds frames of two kinds, '" + kind + "' and '" + thisKind +
                                          "' (name them alike, or give a pattern such "
                                          "as frames/f%06d.png)");
            number = std::stoll(stem.substr(digitsEnd));
        }
        const auto [place, added] = byNumber.emplace(number, it->path().string());
        if (!added)
            return Refuse(reason, "holds two files for frame " + std::to_string(number) + ": '" +
                                      fs::path(place->second).filename().string() + "' and '" +
                                      name + "'");
    }
    if (error)
        return Refuse(reason, "cannot list the folder '" + folder + "': " + error.message());
    long long firstNumber = 0;
    if (!InOrder(byNumber, "", m_files, firstNumber, reason))
        return false;
    if (firstNumber + static_cast<long long>(m_files.size()) > INT_MAX)
        return Refuse(reason, "numbers its frames beyond " + std::to_string(INT_MAX));
    m_nFirstNumber = static_cast<int>(firstNumber);
    m_nCount = static_cast<int>(m_files.size());
    cv::Mat frame;
    if (!ReadFrameFile(m_files.front(), &frame, reason))
        return false;
    m_size = frame.size();
    return true;
}

bool CClipReader::OpenVideo(const std::string& path, std::string* reason)
{
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (!fs::exists(status))
        return Refuse(reason, "no such file");
    if (!fs::is_regular_file(status))
        return Refuse(reason, "not a video file, a folder of frames or a pattern such as "
                              "frames/f%06d.png");
    if (access(path.c_str(), R_OK) != 0)
        return Refuse(reason, std::string("cannot be read: ") + std::strerror(errno));
    m_bVideo = true;
    if (!StartDecoding(reason))
        return false;
    m_dFps = m_capture->get(cv::CAP_PROP_FPS);
    if (!(m_dFps > 0.0) || !std::isfinite(m_dFps))
        m_dFps = 25.0;
    const double headerCount = m_capture->get(cv::CAP_PROP_FRAME_COUNT);
    // A header without a count leaves only the decoding to count the frames.
    m_bSeeking = m_bSeeking && headerCount >= 1.0 && headerCount < INT_MAX;
    if (m_bSeeking)
    {
        m_nCount = static_cast<int>(headerCount);
        m_nFirstNumber = 1;
        return true;
    }
    // Numbers from the time stamps: picture p shows from frame round(time * fps) + 1 on, never
    // before the frame after the previous picture's; a stamp that does not grow (some decoders
    // give none to their last pictures) follows the previous picture directly.
    double previousTime = -1.0;
    long long next = 1;
    while (m_capture->grab())
    {
        const double time = m_capture->get(cv::CAP_PROP_POS_MSEC) / 1000.0;
        long long start = next;
        if (time > previousTime && std::isfinite(time))
        {
            const long long stamped = std::llround(time * m_dFps) + 1;
            if (stamped > next && stamped - next <= kLongestHoldSeconds * m_dFps)
                start = stamped;
            previousTime = time;
        }
        if (start > INT_MAX - 1)
            return Refuse(reason, "holds more frames than can be numbered");
        m_pictureStarts.push_back(static_cast<int>(start));
        next = start + 1;
    }
    if (m_pictureStarts.empty())
        return Refuse(reason, "holds no frame that can be decoded");
    // The first picture also shows on the frames before its time stamp.
    m_pictureStarts.front() = 1;
    m_nCount = static_cast<int>(next - 1);
    m_nFirstNumber = 1;
    return StartDecoding(reason);
}

bool CClipReader::StartDecoding(std::string* reason)
{
    m_capture = std::make_unique<cv::VideoCapture>();
    if (!m_capture->open(m_path, cv::CAP_FFMPEG) || !m_capture->isOpened())
        return Refuse(reason, "cannot be read as a video (no demuxer or decoder of the FFmpeg "
                              "library takes it)");
    m_nDecoded = 0;
    m_lastPicture.release();
    const cv::Size size(static_cast<int>(m_capture->get(cv::CAP_PROP_FRAME_WIDTH)),
                        static_cast<int>(m_capture->get(cv::CAP_PROP_FRAME_HEIGHT)));
    if (size.width <= 0 || size.height <= 0)
        return Refuse(reason, "a video without a picture size");
    m_size = size;
    return true;
}

int CClipReader::IndexOf(long long number) const
{
    const long long index = number - m_nFirstNumber;
    return index >= 0 && index < m_nCount ? static_cast<int>(index) : -1;
}

std::string CClipReader::FileOf(int index) const
{
    return m_bVideo || index < 0 || index >= m_nCount ? m_path
                                                      : m_files[static_cast<std::size_t>(index)];
}

bool CClipReader::Read(int index, cv::Mat* frame, std::string* reason)
{
    if (index < 0 || index >= m_nCount)
        return Refuse(reason, "frame " + std::to_string(NumberOf(index)) + " is not in the clip");
    cv::Mat picture;
    if (!m_bVideo)
    {
        if (!ReadFrameFile(m_files[static_cast<std::size_t>(index)], &picture, reason))
            return false;
    }
    else if (m_bSeeking)
    {
        if (!ReadBySeeking(index, reason))
            return false;
        picture = m_lastPicture;
    }
    else
    {
        const int number = NumberOf(index);
        // The picture that shows on this frame: the last one starting at or before it.
        const int wanted = static_cast<int>(std::upper_bound(m_pictureStarts.begin(),
                                                             m_pictureStarts.end(), number) -
                                            m_pictureStarts.begin()) -
                           1;
        if (wanted < m_nDecoded - 1 && !StartDecoding(reason))
            return false;
        while (m_nDecoded <= wanted)
        {
            const bool last = m_nDecoded == wanted;
            if (!m_capture->grab() || (last && !m_capture->retrieve(m_lastPicture)))
                return Refuse(reason, "frame " + std::to_string(number) +
                                          " cannot be decoded (the video ends early or is "
                                          "damaged there)");
            ++m_nDecoded;
        }
        if (m_lastPicture.empty() || m_lastPicture.type() != CV_8UC3)
            return Refuse(reason, "frame " + std::to_string(number) +
                                      " is not decoded as an 8-bit colour picture");
        // A copy: the next picture is decoded into the same buffer, and the caller may keep
        // this frame beside the next ones.
        picture = m_lastPicture.clone();
    }
    if (picture.size() != m_size)
        return Refuse(reason, (m_bVideo ? "frame " + std::to_string(NumberOf(index))
                                        : "frame '" + FileOf(index) + "'") +
                                  " is " + SizeText(picture.size()) +
                                  " but the clip's frames are " + SizeText(m_size));
    *frame = picture;
    return true;
}

bool CClipReader::ReadBySeeking(int index, std::string* reason)
{
    // Decoding on from where the video is beats a seek (which decodes from the key picture
    // before the frame) for the next second or so.
    const int ahead = index - m_nDecoded;
    if (ahead < 0 || ahead > static_cast<int>(m_dFps) + 1)
    {
        if (!m_capture->set(cv::CAP_PROP_POS_FRAMES, index))
            return Refuse(reason, "frame " + std::to_string(NumberOf(index)) +
                                      " cannot be reached (the video does not seek)");
        m_nDecoded = index;
    }
    while (m_nDecoded <= index)
    {
        const bool last = m_nDecoded == index;
        if (!m_capture->grab() || (last && !m_capture->retrieve(m_lastPicture)))
        {
            // The next read starts from a seek again.
            m_nDecoded = INT_MAX;
            return Refuse(reason, "frame " + std::to_string(NumberOf(index)) +
                                      " cannot be decoded (the video ends early or is damaged "
                                      "there)");
        }
        ++m_nDecoded;
    }
    if (m_lastPicture.empty() || m_lastPicture.type() != CV_8UC3)
        return Refuse(reason, "frame " + std::to_string(NumberOf(index)) +
                                  " is not decoded as an 8-bit colour picture");
    return true;
}

bool IsVideoName(const std::string& path)
{
    std::string extension = fs::path(path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".mkv" || extension == ".avi" || extension == ".mov" || extension == ".nut";
}

CClipVideoWriter::CClipVideoWriter() = default;

CClipVideoWriter::~CClipVideoWriter()
{
    Discard();
}

void CClipVideoWriter::Discard()
{
    if (m_writer)
    {
        m_writer->release();
        m_writer.reset();
    }
    if (!m_tempPath.empty())
        unlink(m_tempPath.c_str());
    m_tempPath.clear();
}

bool CClipVideoWriter::Open(const std::string& path, cv::Size size, double fps, bool replace,
                            std::string* reason)
{
    Discard();
    m_path = path;
    m_bReplace = replace;
    m_size = size;
    m_nFrames = 0;
    std::error_code error;
    if (!replace && fs::exists(fs::symlink_status(path, error)))
        return Refuse(reason, "already exists; nothing is replaced without --force");
    const fs::path target(path);
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    if (!fs::is_directory(folder, error))
        return Refuse(reason, "the folder '" + folder.string() + "' does not exist");
    // Hidden beside the target, with its extension, which chooses the container.
    thread_local std::mt19937 t_random{std::random_device{}()};
    CPendingFile pending;
    for (int attempt = 0; attempt < 100 && m_tempPath.empty(); ++attempt)
    {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(t_random()));
        const std::string candidate = (folder / ("." + target.stem().string().substr(0, 200) + "." +
                                                 suffix + target.extension().string()))
                                          .string();
        const int fd = pending.Create(candidate, O_WRONLY | O_CLOEXEC);
        if (fd >= 0)
        {
            close(fd);
            m_tempPath = candidate;
        }
        else if (errno != EEXIST)
        {
            return Refuse(reason, std::string("cannot create a file in its folder: ") +
                                      std::strerror(errno));
        }
    }
    pending.Release();
    if (m_tempPath.empty())
        return Refuse(reason, "cannot create a temporary file in its folder");
    m_writer = std::make_unique<cv::VideoWriter>();
    if (!m_writer->open(m_tempPath, cv::CAP_FFMPEG, cv::VideoWriter::fourcc('F', 'F', 'V', '1'),
                        fps, size, true) ||
        !m_writer->isOpened())
    {
        Discard();
        return Refuse(reason, "the FFmpeg library cannot write an FFV1 video of this kind");
    }
    return true;
}

bool CClipVideoWriter::Write(const cv::Mat& frame, std::string* reason)
{
    if (!m_writer || frame.size() != m_size || frame.type() != CV_8UC3)
        return Refuse(reason, "a frame that does not fit the video");
    // The video library neither reports a failed write nor tells how much it has written (it
    // buffers), so the room is checked before each frame, taking every frame as large as a raw
    // one (FFV1 never makes them much larger): the disk must keep two such frames and some
    // megabytes of the library's buffers free, and a file size limit must hold all frames.
    const unsigned long long raw = frame.total() * frame.elemSize();
    struct statvfs disk;
    const fs::path folder = fs::path(m_tempPath).parent_path();
    if (statvfs(folder.c_str(), &disk) == 0 &&
        static_cast<unsigned long long>(disk.f_bavail) * disk.f_frsize < 2 * raw + (8ull << 20))
        return Refuse(reason, std::strerror(ENOSPC));
    struct rlimit limit;
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        (static_cast<unsigned long long>(m_nFrames) + 2) * raw > limit.rlim_cur)
        return Refuse(reason, std::strerror(EFBIG));
    m_writer->write(frame);
    ++m_nFrames;
    return true;
}

bool CClipVideoWriter::Finish(std::string* reason)
{
    if (!m_writer)
        return Refuse(reason, "no video was opened");
    m_writer->release();
    m_writer.reset();
    if (m_bReplace)
    {
        if (rename(m_tempPath.c_str(), m_path.c_str()) != 0)
        {
            const int code = errno;
            Discard();
            return Refuse(reason, std::string("cannot be replaced: ") + std::strerror(code));
        }
        m_tempPath.clear();
        return true;
    }
    // A hard link fails where the target appeared meanwhile: nothing is replaced.
    if (link(m_tempPath.c_str(), m_path.c_str()) != 0)
    {
        const int code = errno;
        Discard();
        return Refuse(reason, code == EEXIST
                                  ? "appeared while the clip ran; it is left as it is"
                                  : std::string("cannot be put in place: ") + std::strerror(code));
    }
    unlink(m_tempPath.c_str());
    m_tempPath.clear();
    return true;
}
