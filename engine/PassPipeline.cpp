#include "engine/PassPipeline.h"

#include "engine/WorkerPool.h"

#include <algorithm>
#include <climits>
#include <ctime>

#include <linux/futex.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
inline unsigned AbsDiff(unsigned a, unsigned b)
{
    return a > b ? a - b : b - a;
}

inline void CpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Tiles of 64 to 512 columns, about 8 to a row where the row is wide enough: narrower tiles
// let more rows of a pass work at once, wider ones cost less waiting per visit.
int TileWordsFor(int width)
{
    return std::clamp(width / (64 * 8), 1, 8);
}

// Sleeps while *word holds expected, for at most the timeout; a ring (FUTEX_WAKE) ends it early.
void SleepWhile(std::atomic<std::uint32_t>& word, std::uint32_t expected)
{
    // Short, so that a sleeper sees a cancel or the end of the run soon without being rung.
    const timespec timeout = {0, 1000000};
    syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAIT_PRIVATE, expected,
            &timeout, nullptr, 0);
}

void WakeAll(std::atomic<std::uint32_t>& word)
{
    syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAKE_PRIVATE, INT_MAX,
            nullptr, nullptr, 0);
}

// How a wait passes its time before it sleeps on its band's doorbell: kSpins pauses (some
// 25 ns each), then kYields offers of the core (under half a microsecond each when nothing else
// wants the core), some 35 microseconds in all on an idle machine, about what a sleeper takes to
// wake. On a loaded machine, where a waited-for thread may have lost its core, the yields hand
// the core over and the sleep frees it; endless spinning there made a run slower than the
// serial solver.
constexpr int kSpins = 256;
constexpr int kYields = 64;

// Bands of kBandRows to 2 kBandRows - 1 rows, or one band of the whole height.
int BandCountFor(int height)
{
    return std::max(1, height / CPassPipeline::kBandRows);
}
} // namespace

int CPassPipeline::UsefulWorkers(int width, int height, int workers)
{
    // At least three bands a worker: with fewer, the waits at the band edges outweigh the
    // work (a 288 x 216 region was slower on 15 threads than on 8).
    if (workers < 2 || width < kMinWidth)
        return 1;
    const int useful = std::min(workers, BandCountFor(height) / 3);
    return useful < 2 ? 1 : useful;
}

void CPassPipeline::Reset(int width, int height, int workers)
{
    m_width = width;
    m_height = height;
    m_workers = workers;
    m_tileWords = TileWordsFor(width);
    m_tiles = (width + 64 * m_tileWords - 1) / (64 * m_tileWords);
    m_tail.Reset(width, height);
    m_progress.reset(new RowProgress[static_cast<std::size_t>(height)]);
    m_bandCount = BandCountFor(height);
    m_bands.reset(new Band[static_cast<std::size_t>(m_bandCount)]);
    m_incoming.reset(new Incoming[static_cast<std::size_t>(m_bandCount)]);
    m_doorbells.reset(new Doorbell[static_cast<std::size_t>(m_bandCount)]);
    m_started.reset(new StartedPass[static_cast<std::size_t>(workers)]);
    m_tailVisitsPerPass =
        static_cast<std::uint64_t>(static_cast<double>(width) * height * kTailVisitsPerCell);
    for (int k = 0; k < m_bandCount; ++k)
    {
        m_bands[k].firstRow = static_cast<int>(static_cast<long long>(height) * k / m_bandCount);
        m_bands[k].endRow =
            static_cast<int>(static_cast<long long>(height) * (k + 1) / m_bandCount);
    }
    // A band works at most one pass ahead of the band below it, so no more passes than bands
    // (and one) are in work at once.
    m_passSlots = static_cast<std::size_t>(m_bandCount) + 2;
    m_passVisits.reset(new std::atomic<std::uint64_t>[m_passSlots]);
}

void CPassPipeline::Release()
{
    m_tail.Release();
    m_progress.reset();
    m_bands.reset();
    m_incoming.reset();
    m_doorbells.reset();
    m_started.reset();
    m_passVisits.reset();
    m_bandCount = 0;
    m_passSlots = 0;
    m_width = m_height = m_workers = 0;
}

bool CPassPipeline::IsSizedFor(int width, int height, int workers) const
{
    return m_tail.IsSizedFor(width, height) && workers == m_workers;
}

std::size_t CPassPipeline::MemoryBytes() const
{
    if (!m_progress)
        return 0;
    return m_tail.MemoryBytes() + static_cast<std::size_t>(m_height) * sizeof(RowProgress) +
           static_cast<std::size_t>(m_bandCount) *
               (sizeof(Band) + sizeof(Incoming) + sizeof(Doorbell)) +
           static_cast<std::size_t>(m_workers) * sizeof(StartedPass) +
           m_passSlots * sizeof(std::atomic<std::uint64_t>);
}

bool CPassPipeline::Run(CWorkerPool& pool, BlendCell* cells, const unsigned char* grey,
                        std::size_t greyStep, const std::atomic<bool>* cancel,
                        const std::function<void(double)>& report)
{
    m_cells = cells;
    m_grey = grey;
    m_greyStep = greyStep;
    m_cancel = cancel;
    m_report = &report;
    m_stop.store(false);
    m_cancelled.store(false);
    m_lastVisitedPass.store(-1);
    m_visits.store(0);
    m_finishedPassVisits.store(0);
    m_remainingAfterFinished.store(-1.0);
    m_reported = 0.0;
    m_estimate.Start();
    for (int y = 0; y < m_height; ++y)
        m_progress[y].value.store(0, std::memory_order_relaxed);
    for (int k = 0; k < m_bandCount; ++k)
    {
        m_incoming[k].count.store(0, std::memory_order_relaxed);
        m_doorbells[k].sleepers.store(0, std::memory_order_relaxed);
    }
    for (std::size_t i = 0; i < m_passSlots; ++i)
        m_passVisits[i].store(0, std::memory_order_relaxed);
    for (int i = 0; i < m_workers; ++i)
        m_started[i].pass.store(-1, std::memory_order_relaxed);
    m_passLimit.store(kNoLimit);

    pool.Run([this](int worker) { WorkerLoop(worker); });
    m_passes = static_cast<std::uint64_t>(m_lastVisitedPass.load() + 1);
    m_tailVisits = 0;
    const std::int64_t limit = m_passLimit.load();
    bool solved = !m_cancelled.load();
    if (solved && limit != kNoLimit)
    {
        // Every pass before the limit is made in every row and none after it: the frontier holds
        // what the serial loop's holds after pass limit - 1.
        const double start = m_reported;
        std::function<void(double)> tailReport;
        if (report)
            tailReport = [&](double done) { report(start + (1.0 - start) * done); };
        solved = m_tail.Run(cells, grey, greyStep, cancel, tailReport);
        m_tailVisits = m_tail.Visits();
        if (m_tailVisits != 0)
            m_passes = static_cast<std::uint64_t>(limit) + m_tail.Passes();
    }
    m_cells = nullptr;
    m_grey = nullptr;
    m_report = nullptr;
    return solved;
}

void CPassPipeline::WorkerLoop(int worker)
{
    if (worker >= m_workers)
        return; // the pool is larger than this region can use
    CRowFrontier& frontier = m_tail.Frontier();
    int lastBand = worker;
    for (int k = worker; k < m_bandCount; k += m_workers)
    {
        lastBand = k;
        std::int64_t members = 0;
        for (int y = m_bands[k].firstRow; y < m_bands[k].endRow; ++y)
        {
            const std::uint64_t* row = frontier.Row(static_cast<std::size_t>(y));
            for (std::size_t w = 0; w < frontier.WordsPerRow(); ++w)
                members += __builtin_popcountll(CRowFrontier::Load(row + w));
        }
        m_bands[k].own = members;
    }
    // Units in the order band + 2 pass.
    for (std::int64_t order = 0;; ++order)
    {
        for (int k = worker; k < m_bandCount && k <= order; k += m_workers)
        {
            if ((order - k) & 1)
                continue;
            const std::int64_t pass = (order - k) / 2;
            if (!MayStart(worker, pass))
                continue; // the band has made the pipeline's last pass
            if (ShouldStop() || !ProcessUnit(pass, k, worker))
                return;
        }
        if (ShouldStop())
            return;
        // Every band of this worker has made the passes before the limit.
        const std::int64_t limit = m_passLimit.load(std::memory_order_acquire);
        if (limit != kNoLimit && limit != kLimitPending && order >= lastBand + 2 * limit)
            return;
        if (worker == 0)
            Report();
    }
}

bool CPassPipeline::MayStart(int worker, std::int64_t pass)
{
    // The store before the look at the limit, and EndPipelineSoon's store of the limit before
    // its look at the started passes: one of the two sees the other, so that no pass at or
    // beyond the chosen limit has started anywhere.
    std::atomic<std::int64_t>& started = m_started[worker].pass;
    if (pass > started.load(std::memory_order_relaxed))
        started.store(pass, std::memory_order_seq_cst);
    std::int64_t limit = m_passLimit.load(std::memory_order_seq_cst);
    while (limit == kLimitPending)
    {
        CpuRelax();
        limit = m_passLimit.load(std::memory_order_acquire);
    }
    return pass < limit;
}

void CPassPipeline::EndPipelineSoon()
{
    std::int64_t limit = kNoLimit;
    if (!m_passLimit.compare_exchange_strong(limit, kLimitPending, std::memory_order_seq_cst))
        return;
    std::int64_t highest = -1;
    for (int i = 0; i < m_workers; ++i)
        highest = std::max(highest, m_started[i].pass.load(std::memory_order_seq_cst));
    m_passLimit.store(highest + 1, std::memory_order_release);
}

bool CPassPipeline::ProcessUnit(std::int64_t pass, int band, int worker)
{
    Band& b = m_bands[band];
    const int rows = b.endRow - b.firstRow;
    const std::int64_t base = pass * m_tiles;
    const bool bottomBand = band == m_bandCount - 1;

    auto members = [&] { return b.own + m_incoming[band].count.load(std::memory_order_acquire); };
    if (members() == 0)
    {
        // Nothing waits in the band yet: wait until the neighbours are done with what could
        // bring members for this pass, then skip the pass in one step if none came.
        if (!WaitFor(band, worker, [&] { return PassIsClearFor(pass, band) || members() != 0; }))
            return false;
        if (members() == 0)
        {
            if (bottomBand)
                FinishPassAtBottom(pass);
            for (int y = b.firstRow; y < b.endRow; ++y)
                Publish(y, band, base + m_tiles);
            return true;
        }
    }

    Handover handover;
    std::uint64_t unitVisits = 0;
    bool noted = false;
    const int diagonals = m_tiles + 2 * (rows - 1);
    for (int d = 0; d < diagonals; ++d)
    {
        for (int r = 0; r < rows; ++r)
        {
            const int t = d - 2 * r;
            if (t < 0)
                break;
            if (t >= m_tiles)
                continue;
            const int y = b.firstRow + r;
            // The neighbours outside the band that this tile's visits may meet.
            const std::int64_t above = base + std::min(t + 2, m_tiles);
            const std::int64_t below = base - m_tiles + std::min(t + 2, m_tiles);
            const std::int64_t twoBelow = base - m_tiles + t + 1;
            const bool waitAbove = y == b.firstRow && y > 0;
            const bool waitBelow = y + 1 >= b.endRow && y + 1 < m_height;
            const bool waitTwoBelow = y + 2 >= b.endRow && y + 2 < m_height;
            if ((waitAbove || waitBelow || waitTwoBelow) &&
                !WaitFor(band, worker,
                         [&]
                         {
                             return (!waitAbove || ProgressOf(y - 1) >= above) &&
                                    (!waitBelow || ProgressOf(y + 1) >= below) &&
                                    (!waitTwoBelow || ProgressOf(y + 2) >= twoBelow);
                         }))
                return false;

            const std::size_t visits = VisitTile(y, t, band, handover);
            if (visits != 0 && !noted)
            {
                NotePassVisited(pass);
                noted = true;
            }
            unitVisits += visits;
            HandOver(band, handover);
            if (d == diagonals - 1)
            {
                if (unitVisits != 0)
                {
                    m_passVisits[static_cast<std::size_t>(pass) % m_passSlots].fetch_add(
                        unitVisits, std::memory_order_relaxed);
                    m_visits.fetch_add(unitVisits, std::memory_order_relaxed);
                }
                if (bottomBand)
                    FinishPassAtBottom(pass);
            }
            Publish(y, band, base + t + 1);
        }
    }
    b.own += handover.own;
    return true;
}

std::size_t CPassPipeline::VisitTile(int y, int tile, int band, Handover& handover)
{
    const std::size_t w = static_cast<std::size_t>(m_width);
    const std::size_t x0 = static_cast<std::size_t>(tile) * 64 * m_tileWords;
    const std::size_t x1 = std::min(w, x0 + 64 * static_cast<std::size_t>(m_tileWords));
    const std::size_t uy = static_cast<std::size_t>(y);
    CRowFrontier& frontier = m_tail.Frontier();
    std::uint64_t* row = frontier.Row(uy);
    std::uint64_t* above = y > 0 ? frontier.Row(uy - 1) : nullptr;
    std::uint64_t* below = y + 1 < m_height ? frontier.Row(uy + 1) : nullptr;
    const bool aboveIsOwn = y > m_bands[band].firstRow;
    const bool belowIsOwn = y + 1 < m_bands[band].endRow;
    BlendCell* rowCells = m_cells + uy * w;
    const unsigned char* greyRow = m_grey + uy * m_greyStep;

    std::size_t visits = 0;
    for (std::size_t x = CRowFrontier::NextInRange(row, x0, x1); x < x1;
         x = CRowFrontier::NextInRange(row, x + 1, x1))
    {
        CRowFrontier::Erase(row, x);
        --handover.own;
        ++visits;
        // A copy: the compiler then knows that no neighbour's update changes it.
        const BlendCell source = rowCells[x];
        const unsigned level = greyRow[x];
        if (above && Relax(rowCells[x - w], source, AbsDiff(level, (greyRow - m_greyStep)[x])))
            (aboveIsOwn ? handover.own : handover.above) += CRowFrontier::Insert(above, x);
        if (x > 0 && Relax(rowCells[x - 1], source, AbsDiff(level, greyRow[x - 1])))
            handover.own += CRowFrontier::Insert(row, x - 1);
        if (x + 1 < w && Relax(rowCells[x + 1], source, AbsDiff(level, greyRow[x + 1])))
            handover.own += CRowFrontier::Insert(row, x + 1);
        if (below && Relax(rowCells[x + w], source, AbsDiff(level, (greyRow + m_greyStep)[x])))
            (belowIsOwn ? handover.own : handover.below) += CRowFrontier::Insert(below, x);
    }
    return visits;
}

void CPassPipeline::HandOver(int band, Handover& handover)
{
    // Before the tile's progress is published, so that a neighbour that sees the progress also
    // sees the members it brought.
    if (handover.above != 0)
    {
        m_incoming[band - 1].count.fetch_add(handover.above, std::memory_order_relaxed);
        handover.above = 0;
    }
    if (handover.below != 0)
    {
        m_incoming[band + 1].count.fetch_add(handover.below, std::memory_order_relaxed);
        handover.below = 0;
    }
}

template <class Ready> bool CPassPipeline::WaitFor(int band, int worker, Ready ready)
{
    for (int spins = 0;; ++spins)
    {
        if (ready())
            return true;
        if ((spins & 63) == 63)
        {
            if (ShouldStop())
                return false;
            if (worker == 0)
                Report();
        }
        if (spins < kSpins)
        {
            CpuRelax();
            continue;
        }
        if (spins < kSpins + kYields)
        {
            sched_yield();
            continue;
        }
        // Announce the sleep before the last look, and the publisher looks for sleepers after
        // its store: one of the two then sees the other, so no ring is lost.
        Doorbell& bell = m_doorbells[band];
        bell.sleepers.fetch_add(1, std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_seq_cst);
        const std::uint32_t rings = bell.rings.load(std::memory_order_acquire);
        if (!ready() && !ShouldStop())
            SleepWhile(bell.rings, rings);
        bell.sleepers.fetch_sub(1, std::memory_order_relaxed);
        spins = 0;
    }
}

void CPassPipeline::Publish(int row, int band, std::int64_t value)
{
    m_progress[row].value.store(value, std::memory_order_release);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    // The band above waits on this band's first two rows, the band below on its last row.
    const Band& b = m_bands[band];
    if (band > 0 && row < b.firstRow + 2)
        Ring(band - 1);
    if (band + 1 < m_bandCount && row == b.endRow - 1)
        Ring(band + 1);
}

void CPassPipeline::Ring(int band)
{
    Doorbell& bell = m_doorbells[band];
    if (bell.sleepers.load(std::memory_order_relaxed) == 0)
        return;
    // Released: a sleeper that reads the new count also sees the progress published before it.
    bell.rings.fetch_add(1, std::memory_order_release);
    WakeAll(bell.rings);
}

bool CPassPipeline::PassIsClearFor(std::int64_t pass, int band) const
{
    const Band& b = m_bands[band];
    const std::int64_t base = pass * m_tiles;
    if (b.firstRow > 0 &&
        m_progress[b.firstRow - 1].value.load(std::memory_order_acquire) < base + m_tiles)
        return false;
    for (int y = b.endRow; y < std::min(b.endRow + 2, m_height); ++y)
    {
        if (m_progress[y].value.load(std::memory_order_acquire) < base)
            return false;
    }
    return true;
}

void CPassPipeline::NotePassVisited(std::int64_t pass)
{
    std::int64_t last = m_lastVisitedPass.load(std::memory_order_relaxed);
    while (last < pass &&
           !m_lastVisitedPass.compare_exchange_weak(last, pass, std::memory_order_relaxed))
    {
    }
}

void CPassPipeline::FinishPassAtBottom(std::int64_t pass)
{
    // Every other unit of the pass is done (the bottom row's last tile waits for them all), so
    // the slot holds the pass's visits; it is free again for the pass m_passSlots later.
    const std::uint64_t visits =
        m_passVisits[static_cast<std::size_t>(pass) % m_passSlots].exchange(
            0, std::memory_order_relaxed);
    m_estimate.AfterPass(visits);
    if (visits < m_tailVisitsPerPass)
        EndPipelineSoon();
    m_finishedPassVisits.store(m_estimate.Visits(), std::memory_order_relaxed);
    m_remainingAfterFinished.store(m_estimate.RemainingVisits(), std::memory_order_relaxed);
}

bool CPassPipeline::ShouldStop()
{
    if (m_stop.load(std::memory_order_relaxed))
        return true;
    if (m_cancel && m_cancel->load(std::memory_order_relaxed))
    {
        m_cancelled.store(true);
        Stop();
        return true;
    }
    // Passes that every row has finished; the last row finishes a pass only after all others.
    const std::int64_t finished =
        m_progress[m_height - 1].value.load(std::memory_order_acquire) / m_tiles;
    if (finished >= m_lastVisitedPass.load(std::memory_order_relaxed) + 2)
    {
        // The pass after the last one with a visit is done and found no member: none is left.
        Stop();
        return true;
    }
    return false;
}

void CPassPipeline::Stop()
{
    m_stop.store(true);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    for (int k = 0; k < m_bandCount; ++k)
        Ring(k);
}

void CPassPipeline::Report()
{
    if (!m_report || !*m_report)
        return;
    const double done = CPassProgress::FractionWithVisitsMade(
        m_visits.load(std::memory_order_relaxed),
        m_finishedPassVisits.load(std::memory_order_relaxed),
        m_remainingAfterFinished.load(std::memory_order_relaxed),
        static_cast<double>(m_width) * m_height);
    if (done < m_reported + 0.01)
        return;
    m_reported = done;
    (*m_report)(done);
}
