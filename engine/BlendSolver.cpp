#include "engine/BlendSolver.h"

#include "engine/ColourModel.h"
#include "engine/WorkerPool.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include <sys/mman.h>

namespace
{
inline unsigned char ClampToByte(double v)
{
    if (v < 0.0)
        return 0;
    if (v > 255.0)
        return 255;
    return static_cast<unsigned char>(static_cast<int>(v));
}

// Terms of the YCbCr to BGR conversion. Each double entry is the very product the per-pixel
// formula computes, and red and blue, which depend on one chroma byte and the luminance only,
// are tabulated as the finished bytes; looking them up changes no bit of the result.
struct ChromaTerms
{
    double greenFromCr[256];      // (Cr - 128) * 0.714
    double greenFromCb[256];      // (Cb - 128) * 0.344
    unsigned char red[256][256];  // [Cr][Y]: (Cr - 128) * 1.403 + Y, clamped and truncated
    unsigned char blue[256][256]; // [Cb][Y]: (Cb - 128) * 1.773 + Y, clamped and truncated

    ChromaTerms()
    {
        for (int v = 0; v < 256; ++v)
        {
            const double c = v - 128;
            greenFromCr[v] = c * colour_model::kGreenFromCr;
            greenFromCb[v] = c * colour_model::kGreenFromCb;
            const double redTerm = c * colour_model::kRedFromCr;
            const double blueTerm = c * colour_model::kBlueFromCb;
            for (int lum = 0; lum < 256; ++lum)
            {
                red[v][lum] = ClampToByte(redTerm + lum);
                blue[v][lum] = ClampToByte(blueTerm + lum);
            }
        }
    }
};

const ChromaTerms& Terms()
{
    static const ChromaTerms terms;
    return terms;
}

inline unsigned AbsDiff(unsigned a, unsigned b)
{
    return a > b ? a - b : b - a;
}

// Clips the rectangle to [0, width) x [0, height); an empty result has width or height 0.
SolveRegion ClipToImage(const SolveRegion& r, int width, int height)
{
    const long long x0 = std::max<long long>(r.x, 0);
    const long long y0 = std::max<long long>(r.y, 0);
    const long long x1 = std::min<long long>(static_cast<long long>(r.x) + r.width, width);
    const long long y1 = std::min<long long>(static_cast<long long>(r.y) + r.height, height);
    if (x1 <= x0 || y1 <= y0)
        return {0, 0, 0, 0};
    return {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
            static_cast<int>(y1 - y0)};
}

// The image positions that cv::resize's nearest-neighbour reduction from `from` to `to` pixels
// samples for the reduced positions first .. first + count - 1: floor(i / (to / from)) in double
// precision, as the library computes it, and at most from - 1. Sampling through these gives the
// library's reduced pixels without reducing the whole image.
std::vector<int> NearestSources(int from, int to, int first, int count)
{
    const double inverse = 1.0 / (static_cast<double>(to) / from);
    std::vector<int> sources(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        sources[static_cast<std::size_t>(i)] = std::min(cvFloor((first + i) * inverse), from - 1);
    return sources;
}

constexpr std::size_t kHugePage = std::size_t(1) << 21;

// Asks for huge pages over the whole 2 MiB pages inside a buffer not yet touched: the buffers
// of a large run then cost a fault every 2 MiB instead of every 4 KiB.
void UseHugePages(void* start, std::size_t size)
{
    const std::uintptr_t from =
        (reinterpret_cast<std::uintptr_t>(start) + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t to = (reinterpret_cast<std::uintptr_t>(start) + size) & ~(kHugePage - 1);
    if (to > from)
        madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

// How far a run has come at the end of its stages, for the progress fraction.
constexpr double kSeededFraction = 0.02;
constexpr double kPropagatedFraction = 0.97;
constexpr double kBlendedFraction = 0.99;

// Below this many pixels a stage runs on the calling thread: waking the helpers would cost
// more than they save.
constexpr std::size_t kThreadedPixels = std::size_t(1) << 16;
// Pixels of one chunk of a row loop: small enough to balance the threads and to answer a
// cancel soon, large enough that taking a chunk costs nothing.
constexpr std::size_t kChunkPixels = std::size_t(1) << 15;
} // namespace

CBlendSolver::CBlendSolver() = default;

SolveOutcome CBlendSolver::Run(cv::Mat& result, const cv::Mat& grey, const cv::Mat& scribble,
                               int scale, SolveRegion region)
{
    if (!AcceptsInputs(result, grey, scribble, scale))
        return SolveOutcome::Refused;
    StartProgress();
    m_step = SolveStep{};
    const SolveOutcome solved = SolveChromaPlanes(grey, scribble, scale, region);
    if (solved != SolveOutcome::Solved)
        return solved;
    if (m_region.width == 0 || m_region.height == 0)
    {
        ReportFraction(1.0);
        return SolveOutcome::Solved;
    }
    // The last point at which a cancel is taken: the result is written whole or not at all.
    if (IsCancelled())
    {
        m_region = {0, 0, 0, 0};
        return SolveOutcome::Cancelled;
    }
    if (m_nScale == 1)
    {
        m_pResultImage = &result;
        ForEachRowChunk(m_region.height, m_region.width, PoolForPixels(m_region), false,
                        [&](int firstRow, int endRow)
                        { ComposeResult(result, grey, firstRow, endRow); });
        m_pResultImage = nullptr;
    }
    else
    {
        m_region.x *= m_nScale;
        m_region.y *= m_nScale;
        m_region.width *= m_nScale;
        m_region.height *= m_nScale;
        ForEachRowChunk(m_region.height, m_region.width, PoolForPixels(m_region), false,
                        [&](int firstRow, int endRow)
                        { ExpandResult(result, grey, firstRow, endRow); });
    }
    ReportFraction(1.0);
    return SolveOutcome::Solved;
}

SolveOutcome CBlendSolver::SolveChroma(const cv::Mat& grey, const cv::Mat& scribble, int scale,
                                       SolveRegion region)
{
    StartProgress();
    return SolveChromaStep(grey, scribble, scale, region, SolveStep{});
}

SolveOutcome CBlendSolver::SolveChromaStep(const cv::Mat& grey, const cv::Mat& scribble, int scale,
                                           SolveRegion region, const SolveStep& step)
{
    m_step = step;
    const SolveOutcome solved = SolveChromaPlanes(grey, scribble, scale, region);
    if (solved == SolveOutcome::Solved)
        ReportSolveFraction(1.0);
    m_step = SolveStep{};
    return solved;
}

SolveOutcome CBlendSolver::SolveChromaPlanes(const cv::Mat& grey, const cv::Mat& scribble,
                                             int scale, SolveRegion region)
{
    if (scale < 1 || grey.empty() || scribble.empty() || grey.type() != CV_8UC1 ||
        scribble.type() != CV_8UC3 || grey.dims != 2 || scribble.size() != grey.size())
        return SolveOutcome::Refused;
    m_lastCounts = PropagationCounts{};
    m_region = region;
    m_nScale = scale;
    m_pResultImage = nullptr;
    if (m_region.width == 0)
        m_region.width = grey.cols;
    if (m_region.height == 0)
        m_region.height = grey.rows;
    m_region = ClipToImage(m_region, grey.cols, grey.rows);
    if (m_region.width == 0)
        return SolveOutcome::Solved;
    // An image smaller than one reduction block cannot be reduced; solve it at full size.
    if (m_nScale > 1 && (grey.cols / m_nScale == 0 || grey.rows / m_nScale == 0))
        m_nScale = 1;

    m_pGreyImage = &grey;
    m_pScribbleImage = &scribble;
    if (m_nScale == 1)
    {
        m_pWorkingGrey = grey.ptr<unsigned char>(m_region.y) + m_region.x;
        m_nWorkingGreyStep = grey.step[0];
    }
    else
    {
        ReduceInputs(grey);
        if (m_region.width == 0 || m_region.height == 0)
        {
            EndOfRun();
            m_region = {0, 0, 0, 0};
            return SolveOutcome::Solved;
        }
    }

    const int w = m_region.width;
    const int h = m_region.height;
    const int threads = ResolvedThreadCount();
    const int pipelineWorkers = CPassPipeline::UsefulWorkers(w, h, threads);
    m_mode = pipelineWorkers > 1 ? Propagation::Pipelined : Propagation::Serial;
    if (m_bBuffersReady && (m_pPlaneY.cols != w || m_pPlaneY.rows != h))
        ReleaseWorkingMemory();
    if (!m_bBuffersReady)
        AllocateBuffers();
    if (m_mode == Propagation::Pipelined)
    {
        m_wavefront.Release();
        if (m_pipeline.IsSizedFor(w, h, pipelineWorkers))
            m_pipeline.Frontier().Clear();
        else
            m_pipeline.Reset(w, h, pipelineWorkers);
    }
    else
    {
        m_pipeline.Release();
        if (m_wavefront.IsSizedFor(w, h))
            m_wavefront.Frontier().Clear();
        else
            m_wavefront.Reset(w, h);
    }
    CWorkerPool* pool =
        m_mode == Propagation::Pipelined ? PoolFor(threads) : PoolForPixels(m_region);

    bool going = ForEachRowChunk(
        h, w, pool, true, [this](int firstRow, int endRow) { ConvertToPlanes(firstRow, endRow); });
    // Every row of the frontier has words of its own, so rows seed on any thread.
    std::atomic<int> seeds{0};
    going = going && ForEachRowChunk(h, w, pool, true,
                                     [&](int firstRow, int endRow) {
                                         seeds.fetch_add(PlantSeeds(firstRow, endRow),
                                                         std::memory_order_relaxed);
                                     });
    if (going)
    {
        m_nSeedCount = seeds.load();
        ReportStatus();
        ReportSolveFraction(kSeededFraction);
        going = Propagate();
    }
    going = going &&
            ForEachRowChunk(h, w, pool, true,
                            [this](int firstRow, int endRow) { BlendChroma(firstRow, endRow); });
    if (m_mode == Propagation::Pipelined)
        m_pipeline.Frontier().Clear();
    else
        m_wavefront.Frontier().Clear();
    EndOfRun();
    if (!going)
    {
        m_region = {0, 0, 0, 0};
        return SolveOutcome::Cancelled;
    }
    ReportSolveFraction(kBlendedFraction);
    return SolveOutcome::Solved;
}

void CBlendSolver::CopyCandidateRow(int y, BlendCell* out) const
{
    CV_Assert(m_pCells && out && y >= 0 && y < m_region.height);
    const std::size_t w = static_cast<std::size_t>(m_region.width);
    std::memcpy(out, m_pCells.get() + static_cast<std::size_t>(y) * w, w * sizeof(BlendCell));
}

void CBlendSolver::EndOfRun()
{
    // The chroma planes are all a run still needs of its inputs.
    m_pReducedGrey.release();
    std::vector<int>().swap(m_sourceColumns);
    std::vector<int>().swap(m_sourceRows);
    m_pWorkingGrey = nullptr;
    m_pGreyImage = nullptr;
    m_pScribbleImage = nullptr;
}

void CBlendSolver::ReleaseBuffers()
{
    ReleaseWorkingMemory();
    m_pool.reset();
}

void CBlendSolver::ReleaseWorkingMemory()
{
    CChromaSolver::ReleaseBuffers();
    m_pCells.reset();
    m_wavefront.Release();
    m_pipeline.Release();
    m_bBuffersReady = 0;
}

CBlendSolver::~CBlendSolver()
{
    CBlendSolver::ReleaseBuffers();
}

std::size_t CBlendSolver::GetWorkingMemoryBytes() const
{
    if (!m_bBuffersReady)
        return 0;
    const std::size_t cells = static_cast<std::size_t>(m_pPlaneY.cols) * m_pPlaneY.rows;
    return 3 * cells + cells * sizeof(BlendCell) + m_wavefront.MemoryBytes() +
           m_pipeline.MemoryBytes();
}

void CBlendSolver::SetThreadCount(int threads)
{
    m_nThreads = std::max(threads, 0);
}

void CBlendSolver::AllocateBuffers()
{
    const int w = m_region.width;
    const int h = m_region.height;
    const std::size_t cells = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    m_pPlaneY.create(h, w, CV_8UC1);
    m_pPlaneCb.create(h, w, CV_8UC1);
    m_pPlaneCr.create(h, w, CV_8UC1);
    for (cv::Mat* plane : {&m_pPlaneY, &m_pPlaneCb, &m_pPlaneCr})
        UseHugePages(plane->data, plane->total());
    // Left unset here: seeding puts every cell into its starting state on each run. Whole huge
    // pages, so that a 12 MP run's cells fault a few dozen times, not 35,000, and are given back
    // as fast.
    const std::size_t bytes = (cells * sizeof(BlendCell) + kHugePage - 1) / kHugePage * kHugePage;
    m_pCells.reset(static_cast<BlendCell*>(std::aligned_alloc(kHugePage, bytes)));
    if (!m_pCells)
        throw std::bad_alloc();
    UseHugePages(m_pCells.get(), bytes);
    m_bBuffersReady = 1;
}

int CBlendSolver::ResolvedThreadCount() const
{
    return m_nThreads > 0 ? m_nThreads : CWorkerPool::CoreCount();
}

CWorkerPool* CBlendSolver::PoolFor(int threads)
{
    if (threads < 2)
        return nullptr;
    if (!m_pool || m_pool->Size() != threads)
    {
        m_pool.reset();
        m_pool = std::make_unique<CWorkerPool>(threads);
    }
    return m_pool.get();
}

CWorkerPool* CBlendSolver::PoolForPixels(const SolveRegion& region)
{
    const std::size_t pixels =
        static_cast<std::size_t>(region.width) * static_cast<std::size_t>(region.height);
    return pixels < kThreadedPixels ? nullptr : PoolFor(ResolvedThreadCount());
}

CBandRunner CBlendSolver::RowLoopsFor(std::size_t pixels, bool cancellable)
{
    CWorkerPool* pool = pixels < kThreadedPixels ? nullptr : PoolFor(ResolvedThreadCount());
    return CBandRunner(pool, cancellable ? m_pCancel : nullptr);
}

bool CBlendSolver::IsCancelled() const
{
    return m_pCancel && m_pCancel->load(std::memory_order_relaxed);
}

bool CBlendSolver::ForEachRowChunk(int rows, int columns, CWorkerPool* pool, bool cancellable,
                                   const std::function<void(int, int)>& work)
{
    const int chunkRows =
        static_cast<int>(std::max<std::size_t>(1, kChunkPixels / std::max(columns, 1)));
    CBandRunner runner(pool, cancellable ? m_pCancel : nullptr);
    runner.ForEachBandOf(rows, chunkRows, work);
    return !runner.Cancelled();
}

void CBlendSolver::ConvertToPlanes(int firstRow, int endRow)
{
    const cv::Mat& mask = *m_pScribbleImage;
    const bool reduced = m_nScale > 1;
    for (int y = firstRow; y < endRow; ++y)
    {
        const unsigned char* maskRow = nullptr;
        const unsigned char* greyRow = nullptr;
        unsigned char* reducedGrey = nullptr;
        if (reduced)
        {
            const int sourceRow = m_sourceRows[static_cast<std::size_t>(y)];
            maskRow = mask.ptr<unsigned char>(sourceRow);
            greyRow = m_pGreyImage->ptr<unsigned char>(sourceRow);
            reducedGrey = m_pReducedGrey.ptr<unsigned char>(y);
        }
        else
        {
            maskRow = mask.ptr<unsigned char>(m_region.y + y) + 3 * m_region.x;
        }
        unsigned char* py = m_pPlaneY.ptr<unsigned char>(y);
        unsigned char* pcb = m_pPlaneCb.ptr<unsigned char>(y);
        unsigned char* pcr = m_pPlaneCr.ptr<unsigned char>(y);
        for (int x = 0; x < m_region.width; ++x)
        {
            const unsigned char* src = maskRow + 3 * x;
            if (reduced)
            {
                const int sourceColumn = m_sourceColumns[static_cast<std::size_t>(x)];
                src = maskRow + 3 * sourceColumn;
                reducedGrey[x] = greyRow[sourceColumn];
            }
            const int b = src[0];
            const int g = src[1];
            const int r = src[2];
            if ((b | g | r) == 0)
            {
                // Black, the unscribbled mask, converts to exactly (0, 128, 128).
                py[x] = 0;
                pcb[x] = 128;
                pcr[x] = 128;
                continue;
            }
            const double lum = colour_model::Luminance(b, g, r);
            py[x] = static_cast<unsigned char>(static_cast<int>(lum));
            pcb[x] = static_cast<unsigned char>(colour_model::CbOf(b, lum));
            pcr[x] = static_cast<unsigned char>(colour_model::CrOf(r, lum));
        }
    }
}

bool CBlendSolver::IsInteriorSeed(int x, int y) const
{
    const int x0 = std::max(x - 1, 0);
    const int x1 = std::min(x + 1, m_region.width - 1);
    const int y0 = std::max(y - 1, 0);
    const int y1 = std::min(y + 1, m_region.height - 1);
    for (int ny = y0; ny <= y1; ++ny)
    {
        const unsigned char* row = m_pPlaneY.ptr<unsigned char>(ny);
        for (int nx = x0; nx <= x1; ++nx)
        {
            if (row[nx] == 0)
                return false;
        }
    }
    return true;
}

int CBlendSolver::PlantSeeds(int firstRow, int endRow)
{
    // m_pPlaneY keeps the luminance until blending, which turns it into the seed mask; only
    // zero against non-zero matters for the interior test, so the rows seeded by other threads
    // read the same either way.
    int seeds = 0;
    const int w = m_region.width;
    BlendCell* cells = m_pCells.get();
    for (int y = firstRow; y < endRow; ++y)
    {
        const unsigned char* py = m_pPlaneY.ptr<unsigned char>(y);
        const unsigned char* pcb = m_pPlaneCb.ptr<unsigned char>(y);
        const unsigned char* pcr = m_pPlaneCr.ptr<unsigned char>(y);
        CRowFrontier& frontier =
            m_mode == Propagation::Pipelined ? m_pipeline.Frontier() : m_wavefront.Frontier();
        std::uint64_t* frontierRow = frontier.Row(static_cast<std::size_t>(y));
        std::size_t index = static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
        for (int x = 0; x < w; ++x, ++index)
        {
            BlendCell& cell = cells[index];
            cell = kNewCell;
            if (py[x] == 0)
                continue;
            // All three slots hold the seed's own key at distance 0: every offer then fails the
            // slot scan, so a seed never changes, and as a source the copies in slots 1 and 2
            // stop at once where slot 0 arrived, as empty slots would.
            const std::uint16_t key = static_cast<std::uint16_t>((pcr[x] << 8) | pcb[x]);
            cell = BlendCell{{key, key, key}, {0, 0, 0}};
            if (!IsInteriorSeed(x, y))
                CRowFrontier::Insert(frontierRow, static_cast<std::size_t>(x));
            ++seeds;
        }
    }
    return seeds;
}

void CBlendSolver::ReportStatus() const
{
    if (!Reports().status)
        return;
    // The rectangle described, in working coordinates, and its seeds: those planted in it,
    // which until blending are the non-zero luminances of m_pPlaneY.
    SolveRegion described = {0, 0, m_region.width, m_region.height};
    int seeds = m_nSeedCount;
    const SolveRegion& asked = m_step.statusRegion;
    if (asked.width > 0 && asked.height > 0)
    {
        described = ClipToImage(asked, m_region.width, m_region.height);
        seeds = 0;
        for (int y = described.y; y < described.y + described.height; ++y)
        {
            const unsigned char* row = m_pPlaneY.ptr<unsigned char>(y) + described.x;
            for (int x = 0; x < described.width; ++x)
                seeds += row[x] != 0;
        }
    }
    if (described.width == 0)
        return;
    const double percent =
        100.0 * seeds / (static_cast<double>(described.width) * described.height);
    char text[160];
    if (m_nScale == 1)
        std::snprintf(text, sizeof text, "%4d pixels are colored %3.2f percent in %3d X %3d image",
                      seeds, percent, described.width, described.height);
    else
        std::snprintf(text, sizeof text,
                      "Fast process %3.2f percent of pixels are colored in %3d X %3d image",
                      percent, m_nScale * described.width, m_nScale * described.height);
    Reports().status(text);
}

void CBlendSolver::ReportSolveFraction(double fraction)
{
    ReportFraction(m_step.fractionBegin + (m_step.fractionEnd - m_step.fractionBegin) * fraction);
}

void CBlendSolver::ReportFraction(double fraction)
{
    if (!Reports().fraction)
        return;
    fraction = std::min(fraction, 1.0);
    // Only noticeable steps, and always the final 1.
    if (fraction <= m_fractionReported || (fraction < 1.0 && fraction < m_fractionReported + 0.01))
        return;
    m_fractionReported = fraction;
    Reports().fraction(fraction);
}

bool CBlendSolver::Propagate()
{
    const double span = kPropagatedFraction - kSeededFraction;
    std::function<void(double)> report;
    if (Reports().fraction)
        report = [this, span](double done) { ReportSolveFraction(kSeededFraction + span * done); };
    if (m_mode == Propagation::Pipelined)
    {
        const bool done = m_pipeline.Run(*m_pool, m_pCells.get(), m_pWorkingGrey,
                                         m_nWorkingGreyStep, m_pCancel, report);
        m_lastCounts = {m_pipeline.Passes(), m_pipeline.Visits()};
        return done;
    }
    const bool done =
        m_wavefront.Run(m_pCells.get(), m_pWorkingGrey, m_nWorkingGreyStep, m_pCancel, report);
    m_lastCounts = {m_wavefront.Passes(), m_wavefront.Visits()};
    return done;
}

void CBlendSolver::BlendChroma(int firstRow, int endRow)
{
    const std::size_t w = static_cast<std::size_t>(m_region.width);
    const std::size_t begin = static_cast<std::size_t>(firstRow) * w;
    const std::size_t end = static_cast<std::size_t>(endRow) * w;
    unsigned char* seed = m_pPlaneY.ptr<unsigned char>();
    unsigned char* pcb = m_pPlaneCb.ptr<unsigned char>();
    unsigned char* pcr = m_pPlaneCr.ptr<unsigned char>();
    const BlendCell* cell = m_pCells.get();
    for (std::size_t i = begin; i < end; ++i)
    {
        if (seed[i])
        {
            // From here on the plane is the seed mask: 1 at every seed.
            seed[i] = 1;
            continue;
        }
        const BlendCell& c = cell[i];
        double total = 0.0;
        double sumCb = 0.0;
        double sumCr = 0.0;
        for (int k = 0; k < 3; ++k)
        {
            if (c.dist[k] == BlendCell::kEmptyDistance)
                continue;
            const double d = c.dist[k] == 0 ? 0.5 : static_cast<double>(c.dist[k]);
            const double weight = 1.0 / (((d * d) * d) * d);
            total += weight;
            sumCb += weight * (c.key[k] & 0xFF);
            sumCr += weight * (c.key[k] >> 8);
        }
        if (total == 0.0)
        {
            // Reached by no candidate: neutral chrominance, the pixel stays grey.
            pcb[i] = 128;
            pcr[i] = 128;
            continue;
        }
        pcb[i] = static_cast<unsigned char>(static_cast<int>(sumCb / total + 0.5));
        pcr[i] = static_cast<unsigned char>(static_cast<int>(sumCr / total + 0.5));
    }
}

void CBlendSolver::ComposeResult(cv::Mat& dest, const cv::Mat& grey, int firstRow, int endRow) const
{
    const ChromaTerms& t = Terms();
    for (int j = firstRow; j < endRow; ++j)
    {
        const unsigned char* py = grey.ptr<unsigned char>(m_region.y + j) + m_region.x;
        const unsigned char* pcb = m_pPlaneCb.ptr<unsigned char>(j);
        const unsigned char* pcr = m_pPlaneCr.ptr<unsigned char>(j);
        unsigned char* out = dest.ptr<unsigned char>(m_region.y + j) + 3 * m_region.x;
        for (int i = 0; i < m_region.width; ++i, out += 3)
        {
            const unsigned lum = py[i];
            const double g = lum - t.greenFromCr[pcr[i]] - t.greenFromCb[pcb[i]];
            out[0] = t.blue[pcb[i]][lum];
            out[1] = ClampToByte(g);
            out[2] = t.red[pcr[i]][lum];
        }
    }
}

void CBlendSolver::ReduceInputs(const cv::Mat& grey)
{
    m_region.x /= m_nScale;
    m_region.y /= m_nScale;
    m_region.width /= m_nScale;
    m_region.height /= m_nScale;
    if (m_region.width == 0 || m_region.height == 0)
        return;
    m_sourceColumns = NearestSources(grey.cols, grey.cols / m_nScale, m_region.x, m_region.width);
    m_sourceRows = NearestSources(grey.rows, grey.rows / m_nScale, m_region.y, m_region.height);
    // Only the working region of the reduced grey image: conversion fills it as it samples.
    m_pReducedGrey.create(m_region.height, m_region.width, CV_8UC1);
    m_pWorkingGrey = m_pReducedGrey.ptr<unsigned char>();
    m_nWorkingGreyStep = m_pReducedGrey.step[0];
}

void CBlendSolver::ExpandResult(cv::Mat& result, const cv::Mat& grey, int firstRow,
                                int endRow) const
{
    // Composes the written region (m_region, now at full size) with each working pixel's
    // chroma spread over an s x s block, as enlarging the planes to blocks and composing would.
    const ChromaTerms& t = Terms();
    const int s = m_nScale;
    const int workingWidth = m_region.width / s;
    for (int j = firstRow; j < endRow; ++j)
    {
        const unsigned char* py = grey.ptr<unsigned char>(m_region.y + j) + m_region.x;
        const unsigned char* pcb = m_pPlaneCb.ptr<unsigned char>(j / s);
        const unsigned char* pcr = m_pPlaneCr.ptr<unsigned char>(j / s);
        unsigned char* out = result.ptr<unsigned char>(m_region.y + j) + 3 * m_region.x;
        for (int x = 0; x < workingWidth; ++x)
        {
            const double greenCr = t.greenFromCr[pcr[x]];
            const double greenCb = t.greenFromCb[pcb[x]];
            const unsigned char* red = t.red[pcr[x]];
            const unsigned char* blue = t.blue[pcb[x]];
            for (int i = 0; i < s; ++i, ++py, out += 3)
            {
                const unsigned lum = *py;
                out[0] = blue[lum];
                out[1] = ClampToByte(lum - greenCr - greenCb);
                out[2] = red[lum];
            }
        }
    }
}
