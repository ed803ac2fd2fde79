#include "operations/EraseOp.h"

#include <algorithm>
#include <cstdint>

#include <opencv2/imgproc.hpp>

#include "operations/Footprint.h"

namespace
{

// Corners of the square, each coordinate kept within one pixel outside the image: a filled
// axis-aligned rectangle covers the same image pixels, and the drawing never sees a coordinate
// that the corner arithmetic would overflow.
cv::Point Corner(int cx, int cy, std::int64_t h, cv::Size size)
{
    const std::int64_t x = std::clamp<std::int64_t>(cx + h, -1, size.width);
    const std::int64_t y = std::clamp<std::int64_t>(cy + h, -1, size.height);
    return cv::Point(static_cast<int>(x), static_cast<int>(y));
}

} // namespace

CEraseOp::CEraseOp(cv::Mat* workMask) : m_pWorkMask(workMask) {}

int CEraseOp::Apply(cv::Mat& target, const void* params, const cv::Mat*)
{
    if (params == nullptr || m_pWorkMask == nullptr || !footprint::IsBgrImage(target))
        return 0;
    const EraseParams& given = *static_cast<const EraseParams*>(params);
    if (given.size <= 0)
        return 0;

    m_params = given;
    MapPoint(m_params.point.x, m_params.point.y, &m_params.point);
    Backup(target);
    Draw(target);
    m_nResult = 1;
    return 1;
}

int CEraseOp::Undo(cv::Mat& target)
{
    if (m_nResult != 0)
        Restore(target);
    return 1;
}

int CEraseOp::Redo(cv::Mat& target)
{
    if (m_nResult == 0 || !footprint::IsBgrImage(target))
        return 0;
    // The stored centre is an image point, valid whatever the zoom was: blacken again at every
    // ratio, so that a later Undo restores what this Redo covered.
    Backup(target);
    Draw(target);
    return 1;
}

void CEraseOp::Backup(cv::Mat& target)
{
    ClearBackups();
    const std::int64_t h = m_params.size / 2;
    const cv::Point c = m_params.point;
    // One pixel of margin round the square: the box only has to contain every pixel drawn.
    const cv::Rect box =
        footprint::ClipBox(std::int64_t{c.x} - h - 1, std::int64_t{c.y} - h - 1,
                           std::int64_t{c.x} + h + 1, std::int64_t{c.y} + h + 1, target.size());
    footprint::PrepareMask(*m_pWorkMask, target.size(), box);
    if (box.empty())
        return;
    cv::rectangle(*m_pWorkMask, Corner(c.x, c.y, h, target.size()),
                  Corner(c.x, c.y, -h, target.size()), cv::Scalar(255, 255, 255, 0), cv::FILLED,
                  cv::LINE_8, 0);
    footprint::Record(target, *m_pWorkMask, box, m_backups);
}

void CEraseOp::Restore(cv::Mat& target) const
{
    footprint::Restore(target, m_backups);
}

void CEraseOp::ClearBackups()
{
    m_backups.clear();
}

void CEraseOp::MapPoint(int x, int y, cv::Point* out) const
{
    *out = MapDisplayToImage(x, y, m_params.ratio, m_params.viewport);
}

void CEraseOp::Draw(cv::Mat& target) const
{
    const std::int64_t h = m_params.size / 2;
    const cv::Point c = m_params.point;
    cv::rectangle(target, Corner(c.x, c.y, h, target.size()), Corner(c.x, c.y, -h, target.size()),
                  cv::Scalar(0, 0, 0, 0), cv::FILLED, cv::LINE_8, 0);
}
