#include "zoom/ZoomOp.h"

#include "zoom/ViewportMath.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace
{

constexpr int kChannels = 3;

void ClearPixels(std::uint8_t* row, int from, int to)
{
    if (to > from)
        std::memset(row + kChannels * static_cast<std::ptrdiff_t>(from), 0,
                    static_cast<std::size_t>(kChannels) * (to - from));
}

} // namespace

void CZoomOp::Reset()
{
    m_params = ZoomParams{};
    m_viewport = ZoomViewport{};
    m_sourceSize = cv::Size();
    m_destinationSize = cv::Size();
}

int CZoomOp::Render(cv::Mat& destination, const ZoomParams& params, const cv::Mat& source)
{
    m_nResult = 0;
    if (source.empty() || destination.empty())
        return 0;
    // Three bytes a pixel is all the renderer moves; other layouts are refused, not misread.
    if (source.type() != CV_8UC(kChannels) || destination.type() != CV_8UC(kChannels) ||
        source.dims != 2 || destination.dims != 2)
        return 0;
    // 0 and -1 are no zoom ratios: refuse rather than leave the destination stale.
    if (params.ratio == 0 || params.ratio == -1)
        return 0;

    m_params = params;
    m_sourceSize = source.size();
    m_destinationSize = destination.size();
    if (params.ratio >= 2)
        RenderMagnified(source, destination, params.ratio);
    else if (params.ratio <= -2)
        RenderReduced(source, destination);
    else if (source.size() == destination.size())
    {
        m_viewport = ZoomViewport{};
        source.copyTo(destination);
    }
    else
        RenderMagnified(source, destination, 1);
    m_nResult = 1;
    return 1;
}

bool CZoomOp::MapToImage(int x, int y, cv::Point* out) const
{
    if (m_sourceSize.empty())
    {
        *out = cv::Point(x, y);
        return true;
    }
    *out = MapDisplayToImage(x, y, m_params.ratio, m_viewport);
    return out->x >= 0 && out->x < m_sourceSize.width && out->y >= 0 &&
           out->y < m_sourceSize.height;
}

void CZoomOp::RenderMagnified(const cv::Mat& src, cv::Mat& dst, int factor)
{
    const int dw = dst.cols;
    const int dh = dst.rows;
    const int ww = dw / factor;
    const int wh = dh / factor;
    m_viewport = CViewportMath(src.size(), dst.size())
                     .Viewport(cv::Point(m_params.centreX, m_params.centreY), factor);

    const int offsetX = m_viewport.offsetX;
    const int offsetY = m_viewport.offsetY;
    const int originX = m_viewport.originX;
    const int originY = m_viewport.originY;
    // Columns and rows of the window that the source really has.
    const int cols = std::max(0, std::min(ww, src.cols - originX));
    const int rows = std::max(0, std::min(wh, src.rows - originY));
    const int blockEnd = offsetX + factor * cols;
    const std::size_t rowBytes = static_cast<std::size_t>(kChannels) * dw;

    for (int y = 0; y < offsetY; ++y)
        ClearPixels(dst.ptr<std::uint8_t>(y), 0, dw);
    for (int i = 0; i < rows; ++i)
    {
        const std::uint8_t* s =
            src.ptr<std::uint8_t>(originY + i) + kChannels * static_cast<std::ptrdiff_t>(originX);
        const int y0 = offsetY + factor * i;
        std::uint8_t* d = dst.ptr<std::uint8_t>(y0);
        ClearPixels(d, 0, offsetX);
        std::uint8_t* p = d + kChannels * static_cast<std::ptrdiff_t>(offsetX);
        if (factor == 1)
            std::memcpy(p, s, static_cast<std::size_t>(kChannels) * cols);
        else
            for (int j = 0; j < cols; ++j, s += kChannels)
                for (int r = 0; r < factor; ++r, p += kChannels)
                {
                    p[0] = s[0];
                    p[1] = s[1];
                    p[2] = s[2];
                }
        ClearPixels(d, blockEnd, dw);
        // The other rows of the block are the same as its first.
        for (int r = 1; r < factor; ++r)
            std::memcpy(dst.ptr<std::uint8_t>(y0 + r), d, rowBytes);
    }
    for (int y = offsetY + factor * rows; y < dh; ++y)
        ClearPixels(dst.ptr<std::uint8_t>(y), 0, dw);
}

void CZoomOp::RenderReduced(const cv::Mat& src, cv::Mat& dst)
{
    const int dw = dst.cols;
    const int dh = dst.rows;
    const std::int64_t k = -std::int64_t{m_params.ratio};
    m_viewport = CViewportMath(src.size(), dst.size())
                     .Viewport(cv::Point(m_params.centreX, m_params.centreY), m_params.ratio);

    const int originX = m_viewport.originX;
    const int originY = m_viewport.originY;
    // Display columns and rows whose source pixel lies inside the source.
    const std::int64_t spanX = std::max(0, src.cols - originX);
    const std::int64_t spanY = std::max(0, src.rows - originY);
    const int cols = static_cast<int>(std::min<std::int64_t>(dw, (spanX + k - 1) / k));
    const int rows = static_cast<int>(std::min<std::int64_t>(dh, (spanY + k - 1) / k));
    const std::size_t step = static_cast<std::size_t>(kChannels) * k;

    for (int i = 0; i < rows; ++i)
    {
        const std::uint8_t* s = src.ptr<std::uint8_t>(static_cast<int>(originY + k * i)) +
                                kChannels * static_cast<std::ptrdiff_t>(originX);
        std::uint8_t* d = dst.ptr<std::uint8_t>(i);
        for (int j = 0; j < cols; ++j, s += step, d += kChannels)
        {
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
        }
        ClearPixels(dst.ptr<std::uint8_t>(i), cols, dw);
    }
    for (int i = rows; i < dh; ++i)
        ClearPixels(dst.ptr<std::uint8_t>(i), 0, dw);
}

int CZoomOp::RenderArea(cv::Mat& destination, const cv::Mat& source, const cv::Rect& area) const
{
    if (m_sourceSize.empty() || source.size() != m_sourceSize ||
        destination.size() != m_destinationSize || source.type() != CV_8UC(kChannels) ||
        destination.type() != CV_8UC(kChannels))
        return 0;
    const cv::Rect clipped = area & cv::Rect(0, 0, destination.cols, destination.rows);
    if (clipped.empty())
        return 1;
    const int ratio = m_params.ratio;
    const ZoomViewport& vp = m_viewport;
    if (ratio == 1 && source.size() == destination.size())
    {
        source(clipped).copyTo(destination(clipped));
        return 1;
    }
    // The source pixel a display column or row shows, or -1 for the black strips and for what
    // lies past the source: the mapping of Render, one coordinate at a time.
    const auto sourceIndex = [ratio](int d, int offset, int origin, int window, int side)
    {
        if (ratio >= 1)
        {
            if (d < offset || d >= offset + ratio * window)
                return -1;
            const int s = origin + (d - offset) / ratio;
            return s < side ? s : -1;
        }
        const std::int64_t s = origin + std::int64_t{-ratio} * d;
        return s < side ? static_cast<int>(s) : -1;
    };
    const int windowX = ratio >= 1 ? destination.cols / ratio : destination.cols;
    const int windowY = ratio >= 1 ? destination.rows / ratio : destination.rows;
    for (int y = clipped.y; y < clipped.br().y; ++y)
    {
        std::uint8_t* d = destination.ptr<std::uint8_t>(y);
        const int sy = sourceIndex(y, vp.offsetY, vp.originY, windowY, source.rows);
        if (sy < 0)
        {
            ClearPixels(d, clipped.x, clipped.br().x);
            continue;
        }
        const std::uint8_t* s = source.ptr<std::uint8_t>(sy);
        for (int x = clipped.x; x < clipped.br().x; ++x)
        {
            const int sx = sourceIndex(x, vp.offsetX, vp.originX, windowX, source.cols);
            std::uint8_t* p = d + kChannels * static_cast<std::ptrdiff_t>(x);
            if (sx < 0)
                p[0] = p[1] = p[2] = 0;
            else
                std::memcpy(p, s + kChannels * static_cast<std::ptrdiff_t>(sx), kChannels);
        }
    }
    return 1;
}
