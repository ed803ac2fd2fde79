#include "operations/EraseOp.h"

#include <algorithm>
#include <cstdint>

#include <opencv2/imgproc.hpp>

namespace
{

// Largest eraser size, as for the line tools' thickness: it bounds how far beyond the image the
// squares of a segment are walked.
constexpr int kMaxSize = 32767;

// The part of the segment whose squares of half side h can reach an image of `size`: the segment
// clipped, in 64 bits, to the image widened by h on every side. False when no square reaches it.
// Far-off ends thus never make a long walk, and the clipped ends fit an int. (A clipped segment's
// steps may differ by a rounding from the unclipped one's; the view's points, pulled into the
// display, lie no farther off than its edge.)
bool ClipToReach(const EraseSegment& s, cv::Size size, cv::Point* a, cv::Point* b)
{
    const std::int64_t h = s.size / 2;
    cv::Point2l p(s.from.x + h, s.from.y + h);
    cv::Point2l q(s.to.x + h, s.to.y + h);
    if (!cv::clipLine(cv::Size2l(size.width + 2 * h, size.height + 2 * h), p, q))
        return false;
    *a = cv::Point(static_cast<int>(p.x - h), static_cast<int>(p.y - h));
    *b = cv::Point(static_cast<int>(q.x - h), static_cast<int>(q.y - h));
    return true;
}

} // namespace

CEraseOp::CEraseOp(cv::Mat* workMask, const EraseParams& first) : CPaintOp(workMask), m_first(first)
{
}

int CEraseOp::Apply(cv::Mat& target)
{
    if (m_nResult != 0)
        return 0;
    return Add(target, m_first);
}

int CEraseOp::Extend(cv::Mat& target, const EraseParams& next)
{
    if (!TakesShapes())
        return 0;
    return Add(target, next);
}

int CEraseOp::Add(cv::Mat& target, const EraseParams& params)
{
    if (!CanPaint(target) || params.size <= 0 || params.size > kMaxSize)
        return 0;
    m_segments.push_back(EraseSegment{
        MapDisplayToImage(params.from.x, params.from.y, params.ratio, params.viewport),
        MapDisplayToImage(params.to.x, params.to.y, params.ratio, params.viewport), params.size});
    PaintNewestShape(target);
    return 1;
}

cv::Rect CEraseOp::ShapeBox(std::size_t index, cv::Size size) const
{
    const EraseSegment& s = m_segments[index];
    cv::Point a, b;
    if (!ClipToReach(s, size, &a, &b))
        return cv::Rect();
    const std::int64_t h = s.size / 2;
    return footprint::ClipBox(
        std::int64_t{std::min(a.x, b.x)} - h, std::int64_t{std::min(a.y, b.y)} - h,
        std::int64_t{std::max(a.x, b.x)} + h, std::int64_t{std::max(a.y, b.y)} + h, size);
}

void CEraseOp::DrawShape(std::size_t index, cv::Mat& image, const cv::Scalar& value) const
{
    const EraseSegment& s = m_segments[index];
    cv::Point a, b;
    if (!ClipToReach(s, image.size(), &a, &b))
        return;
    const int h = s.size / 2;
    const cv::Rect whole(0, 0, image.cols, image.rows);
    // Walked left to right as cv::line walks a thin line: an eraser of size 1 takes exactly the
    // pixels a line of thickness 1 along the same drag paints.
    cv::LineIterator step(a, b, 8, true);
    for (int n = 0; n < step.count; ++n, ++step)
    {
        const cv::Point c = step.pos();
        const cv::Rect square = cv::Rect(c.x - h, c.y - h, 2 * h + 1, 2 * h + 1) & whole;
        if (!square.empty())
            image(square).setTo(value);
    }
}

cv::Scalar CEraseOp::ShapePaint(std::size_t) const
{
    return cv::Scalar(0, 0, 0, 0);
}
