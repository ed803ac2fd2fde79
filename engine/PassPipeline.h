#pragma once

#include "engine/BlendCell.h"
#include "engine/PassProgress.h"
#include "engine/PassWavefront.h"
#include "engine/RowFrontier.h"

#include <atomic>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CWorkerPool;

// The propagation on several threads, with the result of the serial pass loop bit for bit.
//
// The serial loop makes passes over the waiting cells in cell order (row by row); a visit reads
// its cell and relaxes its four neighbours. Two visits touch a common cell only when their
// cells are at most two steps apart, so any order that keeps each such pair of visits in the
// serial order (pass, row, column) gives the serial result. The pipeline keeps that order at
// the grain of tiles, a row's stretch of whole 64-column words: tile t of row y in pass p runs
// once row y - 1 has finished tiles up to t + 1 of pass p, and rows y + 1 and y + 2 have
// finished tiles up to t + 1 and t of pass p - 1. A pass thus runs down the image as a
// wavefront, each row two tiles behind the row above, and each pass follows the one before it
// about two rows behind: many passes, and many rows of one pass, are in work at once.
//
// The rows form bands of a few rows; band k belongs to worker k mod T, which takes its
// (pass, band) units in the order k + 2 pass. Every unit comes after the units it waits for in
// that order, so the workers never wait in a circle. Inside a unit the tiles go by diagonals
// (tile + 2 row), which hands the band below its first tiles early. A band without waiting
// cells skips a pass in one step once its neighbours allow it.
//
// Waiting cells of all passes share one bit set: a member behind its row's position in the
// current pass waits for the next pass, as in the serial loop. The run ends once a pass has
// finished in every row without a visit.
//
// A worker that has to wait spins a little, then offers its core, then sleeps on its band's
// doorbell, which the neighbours ring (only while someone sleeps) as they publish progress: a
// loaded machine takes cores from some workers, and the others must not burn theirs meanwhile.
//
// The last passes visit few cells each, but every one of them still has to travel through all
// bands, a wait at every band edge: at 12 MP the last 3% of the visits took a fifth of the run.
// Once a finished pass has fewer than kTailVisitsPerCell visits a cell, the pipeline stops at a
// pass that no band has started yet, after all bands have finished the passes before it, and the
// calling thread makes the remaining passes with the serial wavefront, which costs a sparse
// pass little more than its visits. Both keep the serial order, so where the switch falls
// changes nothing in the result.
class CPassPipeline
{
public:
    // Bookkeeping and an empty frontier for a width x height working region and the worker
    // count. UsefulWorkers tells when a region is worth it; any region of one or more rows and
    // columns gives the serial result.
    void Reset(int width, int height, int workers);
    void Release();
    bool IsSizedFor(int width, int height, int workers) const;
    std::size_t MemoryBytes() const;

    // Workers a region of this size can keep busy (1 when the pipeline would not pay).
    static int UsefulWorkers(int width, int height, int workers);

    CRowFrontier& Frontier() { return m_tail.Frontier(); }

    // Propagates from the frontier's members until no cell waits. cells holds width x height
    // cells row by row; grey points at the working region's first grey byte, greyStep bytes
    // per row. The pool must have at least the worker count of Reset. Worker 0, the calling thread,
    // calls report now and then with the estimated fraction of the propagation done. Returns
    // false as soon as *cancel (when given) is seen true, the cells then half propagated.
    bool Run(CWorkerPool& pool, BlendCell* cells, const unsigned char* grey, std::size_t greyStep,
             const std::atomic<bool>* cancel, const std::function<void(double)>& report);

    // Passes and visits of the last Run.
    std::uint64_t Passes() const { return m_passes; }
    std::uint64_t Visits() const { return m_visits.load() + m_tailVisits; }

    // Narrower regions stay serial: the bookkeeping of some 90 bytes a row would outgrow the
    // 16 bytes a pixel the solver may hold, and a row of one or two words has little to share.
    static constexpr int kMinWidth = 128;
    static constexpr int kBandRows = 8;
    // A pass with fewer visits a cell than this hands the rest of the run to the serial
    // wavefront (see above).
    static constexpr double kTailVisitsPerCell = 1.0 / 4096;

private:
    struct alignas(64) RowProgress
    {
        // pass * tiles + tiles finished in that pass; only grows during a run.
        std::atomic<std::int64_t> value{0};
    };
    // What the band's owner alone writes.
    struct alignas(64) Band
    {
        int firstRow = 0;
        int endRow = 0;
        // Members the owner inserted, less every member it visited.
        std::int64_t own = 0;
    };
    // Members that neighbouring bands inserted into a band; it only grows during a run.
    struct alignas(64) Incoming
    {
        std::atomic<std::int64_t> count{0};
    };
    // Where the band's owner sleeps when a wait lasts: its neighbours ring it, only when it
    // sleeps, as they publish the rows it waits for.
    struct alignas(64) Doorbell
    {
        std::atomic<std::uint32_t> rings{0};
        std::atomic<std::int32_t> sleepers{0};
    };
    // Members that a tile's visits put into the neighbouring bands, handed over in one add.
    struct Handover
    {
        std::int64_t above = 0;
        std::int64_t below = 0;
        std::int64_t own = 0;
    };

    // The highest pass any worker has started, published by each before it starts a pass.
    struct alignas(64) StartedPass
    {
        std::atomic<std::int64_t> pass{-1};
    };

    void WorkerLoop(int worker);
    bool MayStart(int worker, std::int64_t pass);
    void EndPipelineSoon();
    bool ProcessUnit(std::int64_t pass, int band, int worker);
    std::size_t VisitTile(int y, int tile, int band, Handover& handover);
    void HandOver(int band, Handover& handover);
    template <class Ready> bool WaitFor(int band, int worker, Ready ready);
    void Publish(int row, int band, std::int64_t value);
    void Ring(int band);
    bool PassIsClearFor(std::int64_t pass, int band) const;
    void NotePassVisited(std::int64_t pass);
    void FinishPassAtBottom(std::int64_t pass);
    bool ShouldStop();
    void Stop();
    std::int64_t ProgressOf(int row) const
    {
        return m_progress[row].value.load(std::memory_order_acquire);
    }
    void Report();

    int m_width = 0;
    int m_height = 0;
    int m_workers = 0;
    int m_tileWords = 1;
    int m_tiles = 0;
    // Holds the frontier, and makes the passes after the pipeline's last.
    CPassWavefront m_tail;
    std::unique_ptr<RowProgress[]> m_progress;
    std::unique_ptr<Band[]> m_bands;
    std::unique_ptr<Incoming[]> m_incoming;
    std::unique_ptr<Doorbell[]> m_doorbells;
    std::unique_ptr<StartedPass[]> m_started;
    int m_bandCount = 0;
    // Visits per pass, a ring over the passes that can be in work at once.
    std::unique_ptr<std::atomic<std::uint64_t>[]> m_passVisits;
    std::size_t m_passSlots = 0;

    // State of one run.
    BlendCell* m_cells = nullptr;
    const unsigned char* m_grey = nullptr;
    std::size_t m_greyStep = 0;
    const std::atomic<bool>* m_cancel = nullptr;
    const std::function<void(double)>* m_report = nullptr;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_cancelled{false};
    std::atomic<std::int64_t> m_lastVisitedPass{-1};
    std::atomic<std::uint64_t> m_visits{0};
    // The first pass the pipeline does not make: kNoLimit, kLimitPending while the pass that
    // ends it is being chosen, then that pass.
    static constexpr std::int64_t kNoLimit = INT64_MAX;
    static constexpr std::int64_t kLimitPending = -1;
    std::atomic<std::int64_t> m_passLimit{kNoLimit};
    std::uint64_t m_tailVisitsPerPass = 0;
    std::uint64_t m_passes = 0;
    std::uint64_t m_tailVisits = 0;
    // Published by the bottom band's owner as passes finish: their visits, and the estimate of
    // the visits after them (negative while unknown).
    std::atomic<std::uint64_t> m_finishedPassVisits{0};
    std::atomic<double> m_remainingAfterFinished{-1.0};
    double m_reported = 0.0;  // worker 0's last report
    CPassProgress m_estimate; // the bottom band's owner's alone
};
