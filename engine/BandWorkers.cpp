#include "engine/BandWorkers.h"

#include <algorithm>
#include <system_error>

namespace
{
// Bands of as equal lengths as whole numbers allow: each at least count / bands long.
int BandStart(int band, int count, int bands)
{
    return static_cast<int>(static_cast<long long>(band) * count / bands);
}
} // namespace

CBandWorkers::CBandWorkers(int threads)
{
    const int wanted =
        threads > 0 ? threads : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    m_workers.reserve(static_cast<std::size_t>(wanted - 1));
    for (int i = 0; i + 1 < wanted; ++i)
    {
        try
        {
            m_workers.emplace_back(&CBandWorkers::Work, this);
        }
        catch (const std::system_error&)
        {
            break; // the threads started so far share the loops
        }
    }
}

CBandWorkers::~CBandWorkers()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_bStop = true;
    }
    m_wake.notify_all();
    for (std::thread& worker : m_workers)
        worker.join();
}

void CBandWorkers::ForEachBand(int count, int minPerBand, const std::function<void(int, int)>& body)
{
    if (count <= 0)
        return;
    const int most = std::max(1, count / std::max(1, minPerBand));
    const int bands = std::min(GetThreadCount() * kBandsPerThread, most);
    if (bands == 1 || m_workers.empty())
    {
        body(0, count);
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_pBody = &body;
        m_nCount = count;
        m_nBands = bands;
        m_nNextBand = 0;
        m_nActive = static_cast<int>(m_workers.size());
        m_pFailure = nullptr;
        ++m_nLoop;
    }
    m_wake.notify_all();
    RunBands();
    std::unique_lock<std::mutex> lock(m_mutex);
    m_done.wait(lock, [this] { return m_nActive == 0; });
    m_pBody = nullptr;
    std::exception_ptr failure = m_pFailure;
    m_pFailure = nullptr;
    lock.unlock();
    if (failure)
        std::rethrow_exception(failure);
}

void CBandWorkers::RunBands()
{
    for (;;)
    {
        const int band = m_nNextBand.fetch_add(1);
        if (band >= m_nBands)
            return;
        try
        {
            (*m_pBody)(BandStart(band, m_nCount, m_nBands),
                       BandStart(band + 1, m_nCount, m_nBands));
        }
        catch (...)
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_pFailure)
                m_pFailure = std::current_exception();
        }
    }
}

void CBandWorkers::Work()
{
    unsigned seen = 0;
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;)
    {
        m_wake.wait(lock, [&] { return m_bStop || m_nLoop != seen; });
        if (m_bStop)
            return;
        seen = m_nLoop;
        lock.unlock();
        RunBands();
        lock.lock();
        if (--m_nActive == 0)
            m_done.notify_one();
    }
}
