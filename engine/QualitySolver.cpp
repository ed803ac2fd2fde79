#include "engine/QualitySolver.h"

#include "engine/BandRunner.h"
#include "engine/QualityFilters.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdio>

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

cv::Rect Scaled(const cv::Rect& r, int s)
{
    return {r.x * s, r.y * s, r.width * s, r.height * s};
}

// Scribbled pixels of the mask that seed a solve, by the blend solver's rule: not black, and a
// luminance (computed as the solver converts colours) of at least 1.
int CountSeeds(const cv::Mat& mask)
{
    int seeds = 0;
    for (int y = 0; y < mask.rows; ++y)
    {
        const unsigned char* p = mask.ptr<unsigned char>(y);
        for (int x = 0; x < mask.cols; ++x, p += 3)
        {
            const int b = p[0];
            const int g = p[1];
            const int r = p[2];
            if ((b | g | r) == 0)
                continue;
            double lum = 0.587 * g + 0.299 * r;
            lum = lum + 0.114 * b;
            seeds += static_cast<int>(lum) != 0;
        }
    }
    return seeds;
}
} // namespace

int CQualitySolver::Run(cv::Mat& result, const cv::Mat& grey, const cv::Mat& scribble, int scale,
                        SolveRegion region)
{
    if (!AcceptsInputs(result, grey, scribble, scale))
        return 0;
    m_dGrain = 0.0;
    // As in the exact run, an image smaller than one reduction block is solved at full size.
    const int s = scale > 1 && grey.cols / scale > 0 && grey.rows / scale > 0 ? scale : 1;
    // In the solver's coordinates (reduced at s > 1): the rectangle of the exact run, and the one
    // actually solved, which reaches past it by the filter's reach (within the image) so that the
    // filter treats the rectangle's edges as in a full run and shows no seam there.
    const cv::Rect clipped = ClipRegion(region, grey.cols, grey.rows);
    const cv::Rect working(clipped.x / s, clipped.y / s, clipped.width / s, clipped.height / s);
    if (working.empty())
        return 1;
    // Its edges are also moved out to the filter's grid as a whole-image run lays it, so that
    // the cells of both are the same and give the same chroma.
    const int margin = (CChromaRefiner::Reach(s) + s - 1) / s;
    const int cell = CChromaRefiner::PlaneCellFor(s);
    const cv::Rect image(0, 0, grey.cols / s, grey.rows / s);
    const int x0 = std::max(0, (working.x - margin) / cell * cell);
    const int y0 = std::max(0, (working.y - margin) / cell * cell);
    const int x1 = std::min(image.width, (working.br().x + margin + cell - 1) / cell * cell);
    const int y1 = std::min(image.height, (working.br().y + margin + cell - 1) / cell * cell);
    const cv::Rect solved(x0, y0, x1 - x0, y1 - y0);
    const cv::Rect written = Scaled(working, s);
    const cv::Rect solvedPixels = Scaled(solved, s);

    // The solver releases its buffers, ours among them, when the working size changes; this
    // header keeps the smoothed image alive for the whole run.
    cv::Mat smooth;
    cv::Mat guide;
    // A wider solve would report its own size; the status line is the exact run's, made below.
    struct RestoreReport
    {
        SolverProgressFn& slot;
        SolverProgressFn kept;
        ~RestoreReport() { slot = kept; }
    } restore{m_pfnProgress, m_pfnProgress};
    if (solved != working)
        m_pfnProgress = nullptr;
    int solvedOk = 0;
    if (s == 1)
    {
        // At full size the solver reads only its region, so the smoothing covers only that
        // (with the real pixels around it) and the solver is handed that part alone.
        CBandRunner loops = RowLoopsFor(static_cast<std::size_t>(solved.area()), false);
        quality::SmoothGrey(grey, solved, m_pSmoothGrey, loops);
        smooth = m_pSmoothGrey;
        solvedOk = SolveChroma(smooth, scribble(solved), 1, {0, 0, 0, 0});
        guide = smooth;
    }
    else
    {
        // The reduction samples the whole image.
        CBandRunner loops = RowLoopsFor(grey.total(), false);
        quality::SmoothGrey(grey, cv::Rect(0, 0, grey.cols, grey.rows), m_pSmoothGrey, loops);
        smooth = m_pSmoothGrey;
        solvedOk =
            SolveChroma(smooth, scribble, s,
                        {solvedPixels.x, solvedPixels.y, solvedPixels.width, solvedPixels.height});
        guide = smooth(solvedPixels);
    }
    m_pfnProgress = restore.kept;
    if (!solvedOk)
        return 0;
    m_pSmoothGrey = smooth;
    if (solved != working)
        ReportStatus(scribble, working, s);

    CBandRunner loops = RowLoopsFor(static_cast<std::size_t>(solvedPixels.area()), false);
    m_dGrain = quality::EstimateGrain(grey(solvedPixels), loops);
    m_refiner.Fit(guide, GetPlaneCb(), GetPlaneCr(), s, loops);
    cv::Mat dest = result(written);
    m_refiner.Compose(dest, grey(written), guide, written.tl() - solvedPixels.tl(),
                      kLumShiftPerGrain * m_dGrain, loops);
    return 1;
}

void CQualitySolver::ReportStatus(const cv::Mat& scribble, const cv::Rect& working, int s) const
{
    if (!m_pfnProgress)
        return;
    // The seeds of the working rectangle, counted on the mask as the solver reduces it.
    cv::Mat reduced = scribble;
    if (s > 1)
        cv::resize(scribble, reduced, cv::Size(scribble.cols / s, scribble.rows / s), 0, 0,
                   cv::INTER_NEAREST);
    const int seeds = CountSeeds(reduced(working));
    const double percent = 100.0 * seeds / (static_cast<double>(working.width) * working.height);
    char text[160];
    if (s == 1)
        std::snprintf(text, sizeof text, "%4d pixels are colored %3.2f percent in %3d X %3d image",
                      seeds, percent, working.width, working.height);
    else
        std::snprintf(text, sizeof text,
                      "Fast process %3.2f percent of pixels are colored in %3d X %3d image",
                      percent, s * working.width, s * working.height);
    m_pfnProgress(0, text);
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
