#include "operations/Footprint.h"

#include <algorithm>

namespace footprint
{

cv::Rect ClipBox(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1, cv::Size size)
{
    const std::int64_t left = std::max<std::int64_t>(x0, 0);
    const std::int64_t top = std::max<std::int64_t>(y0, 0);
    const std::int64_t right = std::min<std::int64_t>(x1, size.width - 1);
    const std::int64_t bottom = std::min<std::int64_t>(y1, size.height - 1);
    if (left > right || top > bottom)
        return cv::Rect();
    return cv::Rect(static_cast<int>(left), static_cast<int>(top),
                    static_cast<int>(right - left + 1), static_cast<int>(bottom - top + 1));
}

void PrepareMask(cv::Mat& mask, cv::Size size, const cv::Rect& box)
{
    if (mask.size() != size || mask.type() != CV_8UC1)
        mask.create(size, CV_8UC1);
    if (!box.empty())
        mask(box).setTo(cv::Scalar::all(0));
}

bool SavedPixels::Mark(int x, int y)
{
    const std::uint64_t key = (std::uint64_t{static_cast<std::uint32_t>(y >> 6)} << 32) |
                              static_cast<std::uint32_t>(x >> 6);
    if (m_pLastTile == nullptr || key != m_lastKey)
    {
        m_pLastTile = &m_tiles[key]; // a new tile starts all clear; node addresses stay put
        m_lastKey = key;
    }
    std::uint64_t& row = (*m_pLastTile)[static_cast<std::size_t>(y & 63)];
    const std::uint64_t bit = std::uint64_t{1} << (x & 63);
    if (row & bit)
        return false;
    row |= bit;
    return true;
}

void SavedPixels::Clear()
{
    m_tiles.clear();
    m_tiles.rehash(0);
    m_pLastTile = nullptr;
}

void Record(const cv::Mat& target, const cv::Mat& mask, const cv::Rect& box, SavedPixels& saved,
            std::vector<PixelBackup>& backups)
{
    for (int i = box.y; i < box.y + box.height; ++i)
    {
        const std::uint8_t* m = mask.ptr<std::uint8_t>(i);
        const std::uint8_t* t = target.ptr<std::uint8_t>(i);
        for (int j = box.x; j < box.x + box.width; ++j)
        {
            if (m[j] == 0 || !saved.Mark(j, i))
                continue;
            const std::uint8_t* px = t + 3 * static_cast<std::ptrdiff_t>(j);
            const std::uint32_t bgr =
                (std::uint32_t{px[2]} << 16) | (std::uint32_t{px[1]} << 8) | std::uint32_t{px[0]};
            backups.push_back(PixelBackup{j, i, bgr});
        }
    }
}

void Restore(cv::Mat& target, const std::vector<PixelBackup>& backups)
{
    if (!IsBgrImage(target))
        return;
    for (auto b = backups.rbegin(); b != backups.rend(); ++b)
    {
        if (b->x < 0 || b->y < 0 || b->x >= target.cols || b->y >= target.rows)
            continue;
        std::uint8_t* px = target.ptr<std::uint8_t>(b->y) + 3 * static_cast<std::ptrdiff_t>(b->x);
        px[0] = static_cast<std::uint8_t>(b->bgr & 0xFF);
        px[1] = static_cast<std::uint8_t>((b->bgr >> 8) & 0xFF);
        px[2] = static_cast<std::uint8_t>((b->bgr >> 16) & 0xFF);
    }
}

} // namespace footprint
