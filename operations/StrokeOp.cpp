#include "operations/StrokeOp.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include <opencv2/imgproc.hpp>

#include "operations/Footprint.h"

namespace
{

// Thickest line cv::line accepts.
constexpr int kMaxThickness = 32767;

// cv::line's thick lines divide by zero or run for minutes once an end point lies about 2^29
// pixels away; no canvas point maps that far.
constexpr int kFarthestThickLinePoint = 1 << 28;

bool TooFarForThickLine(cv::Point p)
{
    return std::abs(std::int64_t{p.x}) > kFarthestThickLinePoint ||
           std::abs(std::int64_t{p.y}) > kFarthestThickLinePoint;
}

// Every pixel cv::line sets lies within half the thickness (rounded up, plus the rounding of the
// end caps) of the segment; a margin of the whole thickness plus one is safely beyond that.
cv::Rect LineBox(cv::Point from, cv::Point to, int thickness, cv::Size size)
{
    const std::int64_t margin = std::int64_t{thickness} + 1;
    return footprint::ClipBox(std::int64_t{std::min(from.x, to.x)} - margin,
                              std::int64_t{std::min(from.y, to.y)} - margin,
                              std::int64_t{std::max(from.x, to.x)} + margin,
                              std::int64_t{std::max(from.y, to.y)} + margin, size);
}

cv::Scalar ColourScalar(std::uint32_t colour)
{
    // COLORREF holds red in the low byte; the mask holds blue, green, red.
    return cv::Scalar((colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF, 0);
}

} // namespace

CStrokeOp::CStrokeOp(cv::Mat* workMask, cv::Mat* auxMask)
    : m_pWorkMask(workMask), m_pAuxMask(auxMask)
{
}

int CStrokeOp::Apply(cv::Mat& target, const void* params, const cv::Mat*)
{
    if (params == nullptr || m_pWorkMask == nullptr || !footprint::IsBgrImage(target))
        return 0;
    const StrokeParams& given = *static_cast<const StrokeParams*>(params);
    if (given.thickness <= 0 || given.thickness > kMaxThickness)
        return 0;
    if (given.thickness > 1 && (TooFarForThickLine(MapDisplayToImage(
                                    given.from.x, given.from.y, given.ratio, given.viewport)) ||
                                TooFarForThickLine(MapDisplayToImage(given.to.x, given.to.y,
                                                                     given.ratio, given.viewport))))
        return 0;

    m_params = given;
    MapPoint(m_params.to.x, m_params.to.y, &m_params.to);
    MapPoint(m_params.from.x, m_params.from.y, &m_params.from);
    Backup(target);
    Draw(target);
    m_nResult = 1;
    return 1;
}

int CStrokeOp::Undo(cv::Mat& target)
{
    if (m_nResult != 0)
        Restore(target);
    return 1;
}

int CStrokeOp::Redo(cv::Mat& target)
{
    if (m_nResult == 0 || !footprint::IsBgrImage(target))
        return 0;
    // The stored end points are image points, valid whatever the zoom was: draw again at every
    // ratio, so that a later Undo restores what this Redo covered.
    Backup(target);
    Draw(target);
    return 1;
}

void CStrokeOp::Backup(cv::Mat& target)
{
    ClearBackups();
    const cv::Rect box = LineBox(m_params.from, m_params.to, m_params.thickness, target.size());
    footprint::PrepareMask(*m_pWorkMask, target.size(), box);
    if (box.empty())
        return;
    cv::line(*m_pWorkMask, m_params.from, m_params.to, cv::Scalar(255, 255, 255, 0),
             m_params.thickness, cv::LINE_8, 0);
    footprint::Record(target, *m_pWorkMask, box, m_backups);
}

void CStrokeOp::Restore(cv::Mat& target) const
{
    footprint::Restore(target, m_backups);
}

void CStrokeOp::ClearBackups()
{
    m_backups.clear();
}

void CStrokeOp::MapPoint(int x, int y, cv::Point* out) const
{
    *out = MapDisplayToImage(x, y, m_params.ratio, m_params.viewport);
}

void CStrokeOp::Draw(cv::Mat& target) const
{
    cv::line(target, m_params.from, m_params.to, ColourScalar(m_params.colour), m_params.thickness,
             cv::LINE_8, 0);
}
