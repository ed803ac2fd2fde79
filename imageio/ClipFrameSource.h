#pragma once
// A clip's frames for a viewer: opened at once whatever the clip's length (a video counted by
// its header), read on demand and kept in a small cache of the frames seen last, so that
// stepping back and forth over a few frames decodes each once. Safe to read from several
// threads (a background run beside the user's stepping); reads take turns.

#include "imageio/ClipFiles.h"

#include <opencv2/core.hpp>

#include <cstddef>
#include <list>
#include <mutex>
#include <string>
#include <utility>

class CClipFrameSource
{
public:
    // Frames kept: some 200 MB at 1080p.
    static constexpr std::size_t kDefaultCacheFrames = 32;

    explicit CClipFrameSource(std::size_t cacheFrames = kDefaultCacheFrames);

    // A video file, a folder of numbered frames or a pattern, as CClipReader takes them.
    bool Open(const std::string& input, std::string* reason);

    const std::string& Path() const { return m_path; }
    int FrameCount() const { return m_reader.FrameCount(); }
    cv::Size FrameSize() const { return m_reader.FrameSize(); }
    double FramesPerSecond() const { return m_reader.FramesPerSecond(); }
    int NumberOf(int index) const { return m_reader.NumberOf(index); }
    int IndexOf(long long number) const { return m_reader.IndexOf(number); }
    const CClipReader& Reader() const { return m_reader; }

    // Frame index as 8-bit BGR, shared with the cache (never written to by it afterwards).
    // False with a reason that names the file and the frame.
    bool Read(int index, cv::Mat* frame, std::string* reason);
    // Frame index as grey, converted as a photo's grey image is.
    bool ReadGrey(int index, cv::Mat* grey, std::string* reason);

    std::size_t CachedFrames() const;

private:
    std::string m_path;
    std::size_t m_cacheFrames;
    mutable std::mutex m_mutex;
    CClipReader m_reader;
    // Most recently read first.
    std::list<std::pair<int, cv::Mat>> m_cache;
};
