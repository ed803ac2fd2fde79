#include "engine/QualitySolver.h"

#include "engine/BandRunner.h"
#include "engine/QualityFilters.h"

#include <algorithm>
#include <vector>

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

double Area(const cv::Rect& r)
{
    return static_cast<double>(r.width) * r.height;
}

// Costs of the steps on one thread, in nanoseconds per pixel that each covers (measured at
// 12 MP), which share out the progress fraction: the solve per working pixel at full size and
// in a reduced run (whose paths are shorter), the smoothing per smoothed pixel, the grain
// estimate and the fit per solved image pixel, the composition per written pixel.
constexpr double kFullSolveCost = 200.0;
constexpr double kReducedSolveCost = 90.0;
constexpr double kSmoothCost = 3.0;
constexpr double kGrainCost = 1.5;
constexpr double kFitCost = 1.5;
// The confidence blend and the global step per working pixel (the step's grid is small).
constexpr double kBlendCost = 4.0;
constexpr double kComposeCost = 7.0;
// The fingerprint per pixel read.
constexpr double kPrintCost = 0.3;
} // namespace

bool CQualitySolver::GreyPrint::operator==(const GreyPrint& other) const
{
    return image == other.image && read == other.read && lanes == other.lanes;
}

void CQualitySolver::ForgetKept()
{
    m_smoothedRect = cv::Rect();
    m_dKeptGrain = -1.0;
    m_grainRect = cv::Rect();
    m_keptPrint = GreyPrint{};
}

SolveOutcome CQualitySolver::Run(cv::Mat& result, const cv::Mat& grey, const cv::Mat& scribble,
                                 int scale, SolveRegion region)
{
    if (!AcceptsInputs(result, grey, scribble, scale))
        return SolveOutcome::Refused;
    StartProgress();
    m_dGrain = 0.0;
    // As in the exact run, an image smaller than one reduction block is solved at full size.
    const int s = scale > 1 && grey.cols / scale > 0 && grey.rows / scale > 0 ? scale : 1;
    // In the solver's coordinates (reduced at s > 1): the rectangle of the exact run, and the one
    // actually solved, which reaches past it by the filter's reach (within the image) so that the
    // filter treats the rectangle's edges as in a full run and shows no seam there.
    const cv::Rect clipped = ClipRegion(region, grey.cols, grey.rows);
    const cv::Rect working(clipped.x / s, clipped.y / s, clipped.width / s, clipped.height / s);
    if (working.empty())
    {
        ReportFraction(1.0);
        return SolveOutcome::Solved;
    }
    // Its edges are also moved out to the filter's grid as a whole-image run lays it, so that
    // the cells of both are the same and give the same chroma.
    const int radius = CChromaRefiner::RadiusFor(grey.size());
    const int margin = (CChromaRefiner::Reach(s, radius) + s - 1) / s;
    const int cell = CChromaRefiner::PlaneCellFor(s);
    const cv::Rect image(0, 0, grey.cols / s, grey.rows / s);
    const int x0 = std::max(0, (working.x - margin) / cell * cell);
    const int y0 = std::max(0, (working.y - margin) / cell * cell);
    const int x1 = std::min(image.width, (working.br().x + margin + cell - 1) / cell * cell);
    const int y1 = std::min(image.height, (working.br().y + margin + cell - 1) / cell * cell);
    const cv::Rect solved(x0, y0, x1 - x0, y1 - y0);
    const cv::Rect written = Scaled(working, s);
    const cv::Rect solvedPixels = Scaled(solved, s);
    // At full size the solver reads only its rectangle, so the smoothing covers only that (with
    // the real pixels around it); the reduction samples the whole image.
    const cv::Rect smoothed = s == 1 ? solved : cv::Rect(0, 0, grey.cols, grey.rows);
    // The pixels its smoothing reads.
    const int r = quality::kSmoothingRadius;
    const cv::Rect read =
        cv::Rect(smoothed.x - r, smoothed.y - r, smoothed.width + 2 * r, smoothed.height + 2 * r) &
        cv::Rect(0, 0, grey.cols, grey.rows);

    // The progress bar's shares of the steps, by their costs.
    const double printing = kPrintCost * Area(read);
    const double smoothing = kSmoothCost * Area(smoothed);
    const double solving = (s == 1 ? kFullSolveCost : kReducedSolveCost) * Area(solved);
    const double blending = kBlendCost * Area(solved);
    const double grainAndFit = (kGrainCost + kFitCost) * Area(solvedPixels);
    const double total =
        printing + smoothing + solving + blending + grainAndFit + kComposeCost * Area(written);
    const double printedAt = printing / total;
    const double smoothedAt = (printing + smoothing) / total;
    const double solvedAt = (printing + smoothing + solving) / total;
    const double blendedAt = (printing + smoothing + solving + blending) / total;
    const double fittedAt = (printing + smoothing + solving + blending + grainAndFit) / total;

    CBandRunner smoothingLoops = RowLoopsFor(static_cast<std::size_t>(Area(read)), true);
    GreyPrint print;
    print.image = grey.size();
    print.read = read;
    print.lanes = quality::Fingerprint(grey, read, smoothingLoops);
    if (smoothingLoops.Cancelled())
        return SolveOutcome::Cancelled;
    ReportFraction(printedAt);
    if (!(print == m_keptPrint))
        ForgetKept();
    if (m_smoothedRect != smoothed)
    {
        // An unfinished smoothing is not kept, nor a grain estimate without its smoothing.
        ForgetKept();
        quality::SmoothGrey(grey, smoothed, m_pSmoothGrey, smoothingLoops);
        if (smoothingLoops.Cancelled())
            return SolveOutcome::Cancelled;
        m_smoothedRect = smoothed;
        m_keptPrint = print;
    }
    const cv::Mat smooth = m_pSmoothGrey;
    ReportFraction(smoothedAt);

    SolveStep step;
    step.fractionBegin = smoothedAt;
    step.fractionEnd = solvedAt;
    // A wider solve would describe its own size; the status line is the exact run's.
    if (solved != working)
        step.statusRegion = {working.x - solved.x, working.y - solved.y, working.width,
                             working.height};
    cv::Mat guide;
    SolveOutcome outcome = SolveOutcome::Refused;
    if (s == 1)
    {
        // The solver is handed the solved rectangle alone.
        outcome = SolveChromaStep(smooth, scribble(solved), 1, {0, 0, 0, 0}, step);
        guide = smooth;
    }
    else
    {
        outcome = SolveChromaStep(
            smooth, scribble, s,
            {solvedPixels.x, solvedPixels.y, solvedPixels.width, solvedPixels.height}, step);
        guide = smooth(solvedPixels);
    }
    if (outcome != SolveOutcome::Solved)
        return outcome;

    CBandRunner loops = RowLoopsFor(static_cast<std::size_t>(Area(solvedPixels)), true);
    if (!BlendByConfidence(guide, s, loops))
        return SolveOutcome::Cancelled;
    ReportFraction(blendedAt);
    // The grain estimate reads pixels of the smoothed rectangle only, which the print covers.
    if (m_dKeptGrain < 0.0 || m_grainRect != solvedPixels)
    {
        m_dKeptGrain = -1.0;
        const double estimate = quality::EstimateGrain(grey(solvedPixels), loops);
        if (loops.Cancelled())
            return SolveOutcome::Cancelled;
        m_dKeptGrain = estimate;
        m_grainRect = solvedPixels;
    }
    const double grain = m_dKeptGrain;
    m_refiner.Fit(guide, GetPlaneCb(), GetPlaneCr(), s, radius, loops);
    if (loops.Cancelled())
        return SolveOutcome::Cancelled;
    ReportFraction(fittedAt);
    // The last point at which a cancel is taken: the result is written whole or not at all.
    if (IsCancelled())
        return SolveOutcome::Cancelled;

    m_dGrain = grain;
    CBandRunner composing = RowLoopsFor(static_cast<std::size_t>(Area(written)), false);
    cv::Mat dest = result(written);
    m_refiner.Compose(dest, grey(written), scribble(written), guide,
                      written.tl() - solvedPixels.tl(), kLumShiftPerGrain * grain, composing);
    ReportFraction(1.0);
    return SolveOutcome::Solved;
}

bool CQualitySolver::BlendByConfidence(const cv::Mat& guide, int scale, CBandRunner& loops)
{
    const SolveRegion working = GetWorkingRegion();
    const cv::Size size(working.width, working.height);
    const int side = CAffinitySolver::CellSideFor(size);
    m_affinity.Start(size, side);
    const int gridRows = (working.height + side - 1) / side;
    // Bands of whole grid rows: each cell's sums are taken on one thread, in row order.
    loops.ForEachBand(gridRows, 1,
                      [&](int begin, int end)
                      {
                          std::vector<BlendCell> cells(static_cast<std::size_t>(working.width));
                          std::vector<float> confidence(static_cast<std::size_t>(working.width));
                          for (int y = begin * side; y < std::min(end * side, working.height); ++y)
                          {
                              CopyCandidateRow(y, cells.data());
                              const std::uint8_t* seed = m_pPlaneY.ptr<std::uint8_t>(y);
                              std::uint8_t* cb = m_pPlaneCb.ptr<std::uint8_t>(y);
                              std::uint8_t* cr = m_pPlaneCr.ptr<std::uint8_t>(y);
                              m_blend.BlendRow(cells.data(), seed, working.width, cb, cr,
                                               confidence.data());
                              m_affinity.AddRow(y, cb, cr, confidence.data(), seed);
                          }
                      });
    if (loops.Cancelled())
        return false;
    m_affinity.SetGuide(guide, scale, loops);
    // A grid loop's cells cost several times a pixel loop's pixels.
    const std::size_t gridCells = static_cast<std::size_t>((working.width + side - 1) / side) *
                                  static_cast<std::size_t>(gridRows);
    CBandRunner gridLoops = RowLoopsFor(4 * gridCells, true);
    return m_affinity.Solve(m_pPlaneCb, m_pPlaneCr, loops, gridLoops) && !gridLoops.Cancelled();
}

void CQualitySolver::ReleaseBuffers()
{
    CBlendSolver::ReleaseBuffers();
    m_pSmoothGrey.release();
    ForgetKept();
    m_refiner.Release();
    m_affinity.Release();
}

std::size_t CQualitySolver::GetRefineMemoryBytes() const
{
    return m_pSmoothGrey.total() * m_pSmoothGrey.elemSize() + m_refiner.GetMemoryBytes() +
           m_affinity.GetMemoryBytes();
}
