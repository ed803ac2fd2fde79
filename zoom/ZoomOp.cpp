#include "zoom/ZoomOp.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace
{

constexpr int kChannels = 3;

void ClearPixels(std::uint8_t* row, int from, int to)
{
    if (to > from)
        std::memset(row + kChannels * from, 0, static_cast<std::size_t>(kChannels) * (to - from));
}

} // namespace

void CZoomOp::Reset()
{
    m_params = ZoomParams{};
    m_viewport = ZoomViewport{};
    m_sourceSize = cv::Size();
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

void CZoomOp::ComputeOrigin(const cv::Mat& src, int factor, int dw, int dh)
{
    const std::int64_t sw = src.cols;
    const std::int64_t sh = src.rows;
    std::int64_t originX = 0;
    std::int64_t originY = 0;
    if (factor >= 1)
    {
        // Pushed against the right or bottom edge, the window stops one pixel short of it.
        const std::int64_t ww = dw / factor;
        const std::int64_t wh = dh / factor;
        originX = std::max<std::int64_t>(0, m_params.centreX - ww / 2);
        if (originX + ww >= sw)
            originX = sw - ww - 1;
        originY = std::max<std::int64_t>(0, m_params.centreY - wh / 2);
        if (originY + wh >= sh)
            originY = sh - wh - 1;
    }
    else
    {
        const std::int64_t k = -std::int64_t{factor};
        const std::int64_t ww = k * dw;
        const std::int64_t wh = k * dh;
        originX = std::max<std::int64_t>(0, m_params.centreX - ww / 2);
        if (originX + ww > sw)
            originX = sw - ww;
        originY = std::max<std::int64_t>(0, m_params.centreY - wh / 2);
        if (originY + wh > sh)
            originY = sh - wh;
    }
    // A window wider or taller than the source would start before it; the renderers show what
    // the source has from its first pixel on and leave the rest black.
    m_viewport.originX = static_cast<int>(std::max<std::int64_t>(originX, 0));
    m_viewport.originY = static_cast<int>(std::max<std::int64_t>(originY, 0));
}

void CZoomOp::RenderMagnified(const cv::Mat& src, cv::Mat& dst, int factor)
{
    const int dw = dst.cols;
    const int dh = dst.rows;
    const int ww = dw / factor;
    const int wh = dh / factor;
    m_viewport.offsetX = (dw - factor * ww) / 2;
    m_viewport.offsetY = (dh - factor * wh) / 2;
    ComputeOrigin(src, factor, dw, dh);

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
        const std::uint8_t* s = src.ptr<std::uint8_t>(originY + i) + kChannels * originX;
        const int y0 = offsetY + factor * i;
        std::uint8_t* d = dst.ptr<std::uint8_t>(y0);
        ClearPixels(d, 0, offsetX);
        std::uint8_t* p = d + kChannels * offsetX;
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
    m_viewport.offsetX = 0;
    m_viewport.offsetY = 0;
    ComputeOrigin(src, m_params.ratio, dw, dh);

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
        const std::uint8_t* s =
            src.ptr<std::uint8_t>(static_cast<int>(originY + k * i)) + kChannels * originX;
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
