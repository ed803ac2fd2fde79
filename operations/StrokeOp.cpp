#include "operations/StrokeOp.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include <opencv2/imgproc.hpp>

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

// The mask holds blue, green, red.
cv::Scalar ColourScalar(const Colour& colour)
{
    return cv::Scalar(colour.blue, colour.green, colour.red, 0);
}

} // namespace

CStrokeOp::CStrokeOp(cv::Mat* workMask, const StrokeParams& first)
    : CPaintOp(workMask), m_first(first)
{
}

int CStrokeOp::Apply(cv::Mat& target)
{
    if (m_nResult != 0)
        return 0;
    return Add(target, m_first);
}

int CStrokeOp::Extend(cv::Mat& target, const StrokeParams& next)
{
    if (!TakesShapes())
        return 0;
    return Add(target, next);
}

int CStrokeOp::Add(cv::Mat& target, const StrokeParams& params)
{
    if (!CanPaint(target) || params.thickness <= 0 || params.thickness > kMaxThickness)
        return 0;
    const StrokeSegment segment{
        MapDisplayToImage(params.from.x, params.from.y, params.ratio, params.viewport),
        MapDisplayToImage(params.to.x, params.to.y, params.ratio, params.viewport), params.colour,
        params.thickness};
    if (segment.thickness > 1 &&
        (TooFarForThickLine(segment.from) || TooFarForThickLine(segment.to)))
        return 0;
    m_segments.push_back(segment);
    PaintNewestShape(target);
    return 1;
}

cv::Rect CStrokeOp::ShapeBox(std::size_t index, cv::Size size) const
{
    const StrokeSegment& s = m_segments[index];
    // Every pixel cv::line sets lies within half the thickness (rounded up, plus the rounding of
    // the end caps) of the segment; a margin of the whole thickness plus one is safely beyond.
    const std::int64_t margin = std::int64_t{s.thickness} + 1;
    return footprint::ClipBox(std::int64_t{std::min(s.from.x, s.to.x)} - margin,
                              std::int64_t{std::min(s.from.y, s.to.y)} - margin,
                              std::int64_t{std::max(s.from.x, s.to.x)} + margin,
                              std::int64_t{std::max(s.from.y, s.to.y)} + margin, size);
}

void CStrokeOp::DrawShape(std::size_t index, cv::Mat& image, const cv::Scalar& value) const
{
    const StrokeSegment& s = m_segments[index];
    cv::line(image, s.from, s.to, value, s.thickness, cv::LINE_8, 0);
}

cv::Scalar CStrokeOp::ShapePaint(std::size_t index) const
{
    return ColourScalar(m_segments[index].colour);
}
