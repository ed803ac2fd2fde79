#include "engine/QualitySolver.h"

#include "engine/QualityFilters.h"

#include <algorithm>

namespace
{
// The solve region as the blend solver takes it: a width or height of 0 reaches to the image's
// edge, and the rectangle is clipped to the image (empty when nothing is left).
cv::Rect ClipRegion(const SolveRegion& region, int width, int height)
{
    const long long x0 = std::max<long long>(region.x, 0);
    const long long y0 = std::max<long long>(region.y, 0);
    const long long x1 = std::min<long long>(
        static_cast<long long>(region.x) + (region.width == 0 ? width : region.width), width);
    const long long y1 = std::min<long long>(
        static_cast<long long>(region.y) + (region.height == 0 ? height : region.height), height);
    if (x1 <= x0 || y1 <= y0)
        return {};
    return {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
            static_cast<int>(y1 - y0)};
}
} // namespace

int CQualitySolver::Run(cv::Mat& result, const cv::Mat& grey, const cv::Mat& scribble, int scale,
                        SolveRegion region)
{
    if (!AcceptsInputs(result, grey, scribble, scale))
        return 0;
    const int threads = m_nRefineThreads;
    // The solver releases its buffers, ours among them, when the working size changes; this
    // header keeps the smoothed image alive for the whole run.
    cv::Mat smooth;
    cv::Rect written;
    cv::Mat guide;
    // As in the exact run, an image smaller than one reduction block is solved at full size.
    const bool reduced = scale > 1 && grey.cols / scale > 0 && grey.rows / scale > 0;
    if (!reduced)
    {
        // At full size the solver reads only the region, so the smoothing covers only it (with
        // the real pixels around it) and the solver is handed the region alone.
        written = ClipRegion(region, grey.cols, grey.rows);
        if (written.empty())
            return 1;
        quality::SmoothGrey(grey, written, m_pSmoothGrey, threads);
        smooth = m_pSmoothGrey;
        if (!SolveChroma(smooth, scribble(written), 1, {0, 0, 0, 0}))
            return 0;
        guide = smooth;
    }
    else
    {
        // The reduction samples the whole image.
        quality::SmoothGrey(grey, cv::Rect(0, 0, grey.cols, grey.rows), m_pSmoothGrey, threads);
        smooth = m_pSmoothGrey;
        if (!SolveChroma(smooth, scribble, scale, region))
            return 0;
        const SolveRegion working = GetWorkingRegion();
        if (working.width == 0 || working.height == 0)
            return 1;
        const int s = GetScale();
        written = cv::Rect(working.x * s, working.y * s, working.width * s, working.height * s);
        guide = smooth(written);
    }
    m_pSmoothGrey = smooth;

    const cv::Mat lum = grey(written);
    m_dGrain = quality::EstimateGrain(lum, threads);
    m_refiner.Fit(guide, GetPlaneCb(), GetPlaneCr(), GetScale(), threads);
    cv::Mat dest = result(written);
    m_refiner.Compose(dest, lum, guide, kLumShiftPerGrain * m_dGrain, threads);
    return 1;
}

void CQualitySolver::ReleaseBuffers()
{
    CBlendSolver::ReleaseBuffers();
    m_pSmoothGrey.release();
    m_refiner.Release();
}

std::size_t CQualitySolver::GetRefineMemoryBytes() const
{
    return m_pSmoothGrey.total() * m_pSmoothGrey.elemSize() + m_refiner.GetMemoryBytes();
}
