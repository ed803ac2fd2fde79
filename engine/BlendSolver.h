#pragma once

#include "engine/BandRunner.h"
#include "engine/BlendCell.h"
#include "engine/ChromaSolver.h"
#include "engine/PassPipeline.h"
#include "engine/PassWavefront.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CWorkerPool;

// The workbench's solver. Every scribbled pixel of the working region is a seed keeping its own
// chrominance; every other pixel blends the three nearest distinct scribble chrominances, the
// distance being the least sum of grey-level steps along a 4-connected path, with weights falling
// with the fourth power of the distance. The luminance stays the grey image's.
//
// Run(result, grey, scribble, scale, region): region {0, 0, 0, 0} is the whole image (a width or
// height of 0 is the image's, counted from x or y), clipped to the image; scale s > 1 solves on
// nearest-neighbour reductions by s and writes the region rounded down to multiples of s. Only the
// written region of result changes. The status line is reported once, after seeding.
//
// The planes and cells are kept from one run to the next while the working size stays the same;
// every run starts from new cells.
//
// Threads, cancelling and progress (none of them changes a result, a status line or what is
// written): a run uses SetThreadCount threads, all cores by default, and gives the serial
// solver's result bit for bit on any count. The reports (SetReports) come on the thread that
// called Run or SolveChroma. One solver runs one run at a time; separate solvers may run at once
// on separate threads.
class CBlendSolver : public CChromaSolver
{
public:
    CBlendSolver();

    SolveOutcome Run(cv::Mat& result, const cv::Mat& grey, const cv::Mat& scribble, int scale,
                     SolveRegion region) override;
    // Gives back the planes, cells and frontier, and ends the helper threads.
    void ReleaseBuffers() override;
    ~CBlendSolver() override;

    // The chrominance half of Run: converts, seeds (with the status line), propagates and blends,
    // but composes no result. Afterwards GetPlaneCb() / GetPlaneCr() hold the blended chroma of
    // the working region GetWorkingRegion(), which at a scale s > 1 is in the coordinates of the
    // images reduced by GetScale() (after a whole Run it is the written region, at full size);
    // an empty working region means there was nothing to solve. Returns Refused, solving
    // nothing, when grey or scribble is unusable or the scale is below 1, and Cancelled with an
    // empty working region when the cancel flag stopped it.
    SolveOutcome SolveChroma(const cv::Mat& grey, const cv::Mat& scribble, int scale,
                             SolveRegion region);
    const cv::Mat& GetPlaneCb() const { return m_pPlaneCb; }
    const cv::Mat& GetPlaneCr() const { return m_pPlaneCr; }
    SolveRegion GetWorkingRegion() const { return m_region; }
    int GetScale() const { return m_nScale; }
    // The propagation's candidates behind the blend of working row y (0 .. working height - 1)
    // after SolveChroma: for every pixel of the row, the three nearest distinct scribble
    // chrominances with their path distances, nearest first, in BlendCell's form (a seed holds
    // its own chrominance at distance 0 in every slot), copied into out[0 .. working width - 1].
    // Valid until the next run or ReleaseBuffers; reading them changes nothing.
    void CopyCandidateRow(int y, BlendCell* out) const;

    // What the last run's propagation did, the same on every thread count: its passes over the
    // waiting cells and its cell visits. For measurements; zero before the first run.
    struct PropagationCounts
    {
        std::uint64_t passes = 0;
        std::uint64_t visits = 0;
    };
    PropagationCounts GetLastPropagationCounts() const { return m_lastCounts; }

    // Bytes of working memory held between runs (planes, cells, frontier and the bookkeeping of
    // the threaded propagation); 0 when released. The helper threads' stacks are not counted.
    std::size_t GetWorkingMemoryBytes() const;

    // Threads a run may use: 0 (the default) for every core this process may run on, 1 for the
    // serial solver alone on the calling thread; a negative count counts as 0. Small working
    // regions run serially whatever the count, as threads would not pay there.
    void SetThreadCount(int threads);
    int GetThreadCount() const { return m_nThreads; }

    // A flag that later runs poll, from their own threads: once it reads true the run stops
    // within a small fraction of a second (well under 0.1 s at 24 megapixels), writes nothing
    // into the result and returns Cancelled. Set it from any thread; clear it before the next
    // run. nullptr (the default): runs are never cancelled. The flag must outlive the runs.
    void SetCancelFlag(const std::atomic<bool>* cancel) { m_pCancel = cancel; }

protected:
    // For a derived form whose run has steps of its own around the chroma solve; each takes
    // the run controls above as Run does.

    // How the chroma solve fits into such a run: its progress fills [fractionBegin,
    // fractionEnd] of the run's fraction, and its status line describes statusRegion, a
    // rectangle of the working region in its own coordinates (reduced at a scale above 1),
    // instead of the whole working region ({0, 0, 0, 0}).
    struct SolveStep
    {
        double fractionBegin = 0.0;
        double fractionEnd = 1.0;
        SolveRegion statusRegion = {0, 0, 0, 0};
    };
    // SolveChroma as a step: the same work and answers, reported as the step says.
    SolveOutcome SolveChromaStep(const cv::Mat& grey, const cv::Mat& scribble, int scale,
                                 SolveRegion region, const SolveStep& step);

    // A runner for the row loops of a step over a rectangle of this many pixels: on the
    // solver's threads (on the calling thread alone for a small one), and polling the cancel
    // flag when cancellable.
    CBandRunner RowLoopsFor(std::size_t pixels, bool cancellable);
    bool IsCancelled() const;
    // A run's progress starts anew: the next fraction may be any.
    void StartProgress() { m_fractionReported = -1.0; }
    // Reports the run's fraction done, in noticeable steps.
    void ReportFraction(double fraction);

private:
    enum class Propagation
    {
        Serial,   // the wavefront of passes on the calling thread
        Pipelined // the pass pipeline on several threads
    };

    SolveOutcome SolveChromaPlanes(const cv::Mat& grey, const cv::Mat& scribble, int scale,
                                   SolveRegion region);
    void EndOfRun();
    void ReleaseWorkingMemory();
    void AllocateBuffers();
    int ResolvedThreadCount() const;
    CWorkerPool* PoolFor(int threads);
    CWorkerPool* PoolForPixels(const SolveRegion& region);
    // Calls work(firstRow, endRow) over chunks of rows that together cover 0 .. rows - 1, on
    // the pool's threads when given. Returns false, leaving chunks undone, when cancellable and
    // the cancel flag was seen.
    bool ForEachRowChunk(int rows, int columns, CWorkerPool* pool, bool cancellable,
                         const std::function<void(int firstRow, int endRow)>& work);
    void ConvertToPlanes(int firstRow, int endRow);
    int PlantSeeds(int firstRow, int endRow);
    bool IsInteriorSeed(int x, int y) const;
    bool Propagate();
    void BlendChroma(int firstRow, int endRow);
    void ComposeResult(cv::Mat& dest, const cv::Mat& grey, int firstRow, int endRow) const;
    void ReduceInputs(const cv::Mat& grey);
    void ExpandResult(cv::Mat& result, const cv::Mat& grey, int firstRow, int endRow) const;
    void ReportStatus() const;
    // The solve's own fraction done, placed into the current step's span of the run's.
    void ReportSolveFraction(double fraction);

    int m_bBuffersReady = 0;
    int m_nScale = 1;
    int m_nSeedCount = 0;
    CPassWavefront m_wavefront;
    // In huge pages where the system gives them (see AllocateBuffers).
    struct FreeCells
    {
        void operator()(BlendCell* cells) const { std::free(cells); }
    };
    std::unique_ptr<BlendCell, FreeCells> m_pCells;

    // Run settings.
    int m_nThreads = 0;
    const std::atomic<bool>* m_pCancel = nullptr;

    // The threads and the threaded propagation's bookkeeping, kept like the cells.
    std::unique_ptr<CWorkerPool> m_pool;
    CPassPipeline m_pipeline;
    Propagation m_mode = Propagation::Serial;

    // State of the current run. The grey levels of the working region: inside the caller's grey
    // image at scale 1, or the reduced copy of the region at a larger scale.
    const unsigned char* m_pWorkingGrey = nullptr;
    std::size_t m_nWorkingGreyStep = 0;
    cv::Mat m_pReducedGrey;
    // A reduced run's sampling: working column x (row y) is image column m_sourceColumns[x]
    // (row m_sourceRows[y]), the pixels cv::resize's nearest-neighbour reduction takes.
    std::vector<int> m_sourceColumns;
    std::vector<int> m_sourceRows;
    double m_fractionReported = -1.0;
    SolveStep m_step;
    PropagationCounts m_lastCounts;
};
