#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// A fixed set of threads that run one job at a time together with the calling thread. The
// helpers wait on a condition variable between jobs, so an idle pool costs nothing but its
// stacks; it lives as long as its owner and is joined by the destructor.
class CWorkerPool
{
public:
    // Size() workers in all: the calling thread and size - 1 helpers (none for a size of 1).
    // Throws std::system_error when the system cannot start a helper; none is left running.
    explicit CWorkerPool(int size);
    ~CWorkerPool();
    CWorkerPool(const CWorkerPool&) = delete;
    CWorkerPool& operator=(const CWorkerPool&) = delete;

    int Size() const { return static_cast<int>(m_helpers.size()) + 1; }

    // Calls job(worker) once for every worker 0 .. Size() - 1, worker 0 on the calling thread,
    // and returns when all calls have returned. The job must not throw. Not reentrant: one job
    // at a time per pool.
    void Run(const std::function<void(int worker)>& job);

    // The number of cores the machine offers, at least 1.
    static int CoreCount();

private:
    void HelperLoop(int worker);
    void StopHelpers();

    std::vector<std::thread> m_helpers;
    std::mutex m_mutex;
    std::condition_variable m_start;
    std::condition_variable m_finished;
    const std::function<void(int)>* m_job = nullptr;
    unsigned m_generation = 0; // counts jobs, so a helper runs each job once
    int m_running = 0;         // helpers still in the current job
    bool m_stopping = false;
};
