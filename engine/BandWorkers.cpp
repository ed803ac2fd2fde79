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
            m_workers.emplace_back(&CBandWorkers::Work, this, i);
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
    const int bands = std::min(GetThreadCount(), most);
    if (bands == 1)
    {
        body(0, count);
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_pBody = &body;
        m_nCount = count;
        m_nBands = bands;
        m_nRunning = bands - 1;
        ++m_nLoop;
    }
    m_wake.notify_all();
    std::exception_ptr failure;
    try
    {
        body(0, BandStart(1, count, bands));
    }
    catch (...)
    {
        failure = std::current_exception();
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    m_done.wait(lock, [this] { return m_nRunning == 0; });
    m_pBody = nullptr;
    if (!failure)
        failure = m_pFailure;
    m_pFailure = nullptr;
    if (failure)
        std::rethrow_exception(failure);
}

void CBandWorkers::Work(int index)
{
    // Worker index runs band index + 1 of every loop that has one.
    unsigned seen = 0;
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;)
    {
        m_wake.wait(lock, [&] { return m_bStop || m_nLoop != seen; });
        if (m_bStop)
            return;
        seen = m_nLoop;
        const int band = index + 1;
        if (band >= m_nBands)
            continue;
        const std::function<void(int, int)>& body = *m_pBody;
        const int begin = BandStart(band, m_nCount, m_nBands);
        const int end = BandStart(band + 1, m_nCount, m_nBands);
        lock.unlock();
        std::exception_ptr failure;
        try
        {
            body(begin, end);
        }
        catch (...)
        {
            failure = std::current_exception();
        }
        lock.lock();
        if (failure && !m_pFailure)
            m_pFailure = failure;
        if (--m_nRunning == 0)
            m_done.notify_one();
    }
}
