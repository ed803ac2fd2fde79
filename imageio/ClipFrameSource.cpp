#include "imageio/ClipFrameSource.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>

CClipFrameSource::CClipFrameSource(std::size_t cacheFrames)
    : m_cacheFrames(std::max<std::size_t>(cacheFrames, 1))
{
}

bool CClipFrameSource::Open(const std::string& input, std::string* reason)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_path = input;
    m_cache.clear();
    std::string why;
    if (!m_reader.Open(input, &why, CClipReader::Counting::Header))
    {
        *reason = "The clip '" + input + "' cannot be opened: " + why;
        return false;
    }
    return true;
}

bool CClipFrameSource::Read(int index, cv::Mat* frame, std::string* reason)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    const auto cached = std::find_if(m_cache.begin(), m_cache.end(),
                                     [index](const auto& entry) { return entry.first == index; });
    if (cached != m_cache.end())
    {
        m_cache.splice(m_cache.begin(), m_cache, cached);
        *frame = cached->second;
        return true;
    }
    cv::Mat decoded;
    std::string why;
    if (!m_reader.Read(index, &decoded, &why))
    {
        *reason = "The clip '" + m_path + "': " + why;
        return false;
    }
    // The reader may hand over the decoder's own buffer.
    m_cache.emplace_front(index, decoded.clone());
    if (m_cache.size() > m_cacheFrames)
        m_cache.pop_back();
    *frame = m_cache.front().second;
    return true;
}

bool CClipFrameSource::ReadGrey(int index, cv::Mat* grey, std::string* reason)
{
    cv::Mat colour;
    if (!Read(index, &colour, reason))
        return false;
    cv::cvtColor(colour, *grey, cv::COLOR_BGR2GRAY);
    return true;
}

std::size_t CClipFrameSource::CachedFrames() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_cache.size();
}
