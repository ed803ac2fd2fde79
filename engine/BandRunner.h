#pragma once

#include <atomic>
#include <functional>

class CWorkerPool;

// Runs the row loops of a solve on a worker pool's threads: a loop over [0, count) is cut into
// consecutive bands that the threads, the calling one among them, take as they come free, so
// that a thread the machine holds back for a while delays the loop by one short band rather
// than by a whole share. Without a pool the calling thread runs every band.
//
// The cancel flag (when given) is read before every band: once it reads true, the bands not yet
// started are skipped, in this loop and in every later loop of the same runner, and Cancelled()
// tells. A loop's body must therefore give results that do not depend on how the loop is cut
// into bands nor on which thread takes a band; then every thread count gives the same result.
class CBandRunner
{
public:
    // At least this many bands for every thread of the pool, where the loop is long enough.
    static constexpr int kBandsPerThread = 4;
    // At least this many bands for any loop that is long enough, also on one thread: a band is
    // the longest stretch of a loop between two looks at the cancel flag.
    static constexpr int kLeastBands = 16;

    using Body = std::function<void(int begin, int end)>;

    // The pool and the flag must outlive the runner; both may be null.
    explicit CBandRunner(CWorkerPool* pool, const std::atomic<bool>* cancel = nullptr);

    // Both return once every band is done. An exception that a band throws stops the loop (the
    // bands not yet started are skipped) and is thrown again here once every thread has left
    // it; the runner stays usable. Not to be called from inside a body.

    // Runs body over max(kLeastBands, kBandsPerThread x threads) bands of nearly equal lengths,
    // or fewer, none shorter than minPerBand, where count is too small for that.
    void ForEachBand(int count, int minPerBand, const Body& body);
    // Runs body over bands of exactly bandLength items, the last one shorter.
    void ForEachBandOf(int count, int bandLength, const Body& body);

    // True once a loop has seen the cancel flag set and skipped bands.
    bool Cancelled() const { return m_bCancelled; }
    // Threads that run a loop's bands, the caller's among them.
    int GetThreadCount() const;

private:
    // Runs body over bands 0 .. bands - 1, band b from bandStart(b) to bandStart(b + 1).
    void RunBands(int bands, const Body& body, const std::function<int(int band)>& bandStart);

    CWorkerPool* m_pPool;
    const std::atomic<bool>* m_pCancel;
    bool m_bCancelled = false;
};
