#include "engine/WorkerPool.h"

#include <algorithm>

#include <sched.h>

CWorkerPool::CWorkerPool(int size)
{
    const int helpers = std::max(size, 1) - 1;
    m_helpers.reserve(static_cast<std::size_t>(helpers));
    try
    {
        for (int i = 0; i < helpers; ++i)
            m_helpers.emplace_back(&CWorkerPool::HelperLoop, this, i + 1);
    }
    catch (...)
    {
        // The system would start no more threads: end those that did start, so that the
        // failure reaches the caller as the exception instead of terminating the process.
        StopHelpers();
        throw;
    }
}

CWorkerPool::~CWorkerPool()
{
    StopHelpers();
}

void CWorkerPool::StopHelpers()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_start.notify_all();
    for (std::thread& helper : m_helpers)
        helper.join();
}

void CWorkerPool::Run(const std::function<void(int)>& job)
{
    if (m_helpers.empty())
    {
        job(0);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_job = &job;
        m_running = static_cast<int>(m_helpers.size());
        ++m_generation;
    }
    m_start.notify_all();
    job(0);
    std::unique_lock<std::mutex> lock(m_mutex);
    m_finished.wait(lock, [this] { return m_running == 0; });
    m_job = nullptr;
}

int CWorkerPool::CoreCount()
{
    // The cores this process may run on: fewer than the machine's under taskset, a container's
    // CPU set or a scheduler's allocation.
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        return std::max(1, CPU_COUNT(&allowed));
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

void CWorkerPool::HelperLoop(int worker)
{
    unsigned seen = 0;
    for (;;)
    {
        const std::function<void(int)>* job = nullptr;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_start.wait(lock, [&] { return m_stopping || m_generation != seen; });
            if (m_stopping)
                return;
            seen = m_generation;
            job = m_job;
        }
        (*job)(worker);
        bool last = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            last = --m_running == 0;
        }
        if (last)
            m_finished.notify_one();
    }
}
