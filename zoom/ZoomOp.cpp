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

CZoomOp::CZoomOp()
{
    Reset();
}

void CZoomOp::Reset()
{
    m_params = ZoomParams{};
    m_pDst = nullptr;
    m_pSrc = nullptr;
    m_viewport = ZoomViewport{};
}

int CZoomOp::Apply(cv::Mat& target, const void* params, const cv::Mat* source)
{
    if (params != nullptr)
        m_params = *static_cast<const ZoomParams*>(params);
    m_pSrc = source;
    m_pDst = &target;
    m_nResult = params != nullptr ? Render() : 0;
    return m_nResult;
}

int CZoomOp::Undo(cv::Mat&)
{
    return 0;
}

int CZoomOp::Redo(cv::Mat& target)
{
    m_pDst = &target;
    m_nResult = Render();
    return m_nResult;
}

void CZoomOp::SetSource(const cv::Mat* source)
{
    m_pSrc = source;
}

bool CZoomOp::MapToImage(int x, int y, cv::Point* out) const
{
    if (m_pSrc == nullptr)
    {
        *out = cv::Point(x, y);
        return true;
    }
    *out = MapDisplayToImage(x, y, m_params.ratio, m_viewport);
    return out->x >= 0 && out->x < m_pSrc->cols && out->y >= 0 && out->y < m_pSrc->rows;
}

int CZoomOp::Render()
{
    if (m_pSrc == nullptr || m_pDst == nullptr || m_pSrc->empty() || m_pDst->empty())
        return 0;
    // Three bytes a pixel is all the renderer moves; other layouts are refused, not misread.
    if (m_params.channels != kChannels || m_pSrc->type() != CV_8UC(kChannels) ||
        m_pDst->type() != CV_8UC(kChannels) || m_pSrc->dims != 2 || m_pDst->dims != 2)
        return 0;
    // 0 and -1 are no zoom ratios: refuse rather than leave the destination stale.
    if (m_params.ratio == 0 || m_params.ratio == -1)
        return 0;

    if (m_params.ratio >= 2)
        RenderMagnified(m_params.ratio);
    else if (m_params.ratio <= -2)
        RenderReduced();
    else if (m_pSrc->size() == m_pDst->size())
    {
        m_viewport = ZoomViewport{};
        m_pSrc->copyTo(*m_pDst);
    }
    else
        RenderMagnified(1);
    return 1;
}

void CZoomOp::ComputeOrigin(int factor, int dw, int dh)
{
    const std::int64_t sw = m_pSrc->cols;
    const std::int64_t sh = m_pSrc->rows;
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

void CZoomOp::RenderMagnified(int factor)
{
    const cv::Mat& src = *m_pSrc;
    cv::Mat& dst = *m_pDst;
    const int dw = dst.cols;
    const int dh = dst.rows;
    const int ww = dw / factor;
    const int wh = dh / factor;
    m_viewport.offsetX = (dw - factor * ww) / 2;
    m_viewport.offsetY = (dh - factor * wh) / 2;
    ComputeOrigin(factor, dw, dh);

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

void CZoomOp::RenderReduced()
{
    const cv::Mat& src = *m_pSrc;
    cv::Mat& dst = *m_pDst;
    const int dw = dst.cols;
    const int dh = dst.rows;
    const std::int64_t k = -std::int64_t{m_params.ratio};
    m_viewport.offsetX = 0;
    m_viewport.offsetY = 0;
    ComputeOrigin(m_params.ratio, dw, dh);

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
