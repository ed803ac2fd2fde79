#pragma once

#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Threads that share the row loops of the quality steps: started once for a series of loops and
// joined when the object goes, so that a loop costs a wake-up, not a thread start (a fifth of a
// millisecond each). With one thread, or when no thread can be started, the caller does all.
class CBandWorkers
{
public:
    // Bands per thread: a thread that comes free takes the next band, so that a thread the
    // machine holds back for a while delays a loop by one short band, not by a whole share.
    static constexpr int kBandsPerThread = 4;

    // threads: how many run a loop's bands at once, the caller's among them; 0 (or less) means
    // all cores.
    explicit CBandWorkers(int threads);
    ~CBandWorkers();
    CBandWorkers(const CBandWorkers&) = delete;
    CBandWorkers& operator=(const CBandWorkers&) = delete;

    // Runs body(begin, end) over [0, count) cut into consecutive bands of nearly equal length,
    // at most kBandsPerThread per thread and none shorter than minPerBand (unless count is); the
    // caller takes bands too. Returns when every band is done; an exception that a band threw is
    // thrown again here, once all are done. Not to be called from inside a body.
    void ForEachBand(int count, int minPerBand, const std::function<void(int, int)>& body);

    // Threads that a loop may use, the caller's among them.
    int GetThreadCount() const { return static_cast<int>(m_workers.size()) + 1; }

private:
    void Work();
    // Takes bands of the current loop until none is left.
    void RunBands();

    std::vector<std::thread> m_workers;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    // The current loop, set under m_mutex before the workers wake: its body, count and bands, a
    // number that changes with every loop, and how many workers are still in it.
    const std::function<void(int, int)>* m_pBody = nullptr;
    int m_nCount = 0;
    int m_nBands = 0;
    unsigned m_nLoop = 0;
    int m_nActive = 0;
    std::atomic<int> m_nNextBand{0};
    std::exception_ptr m_pFailure;
    bool m_bStop = false;
};
