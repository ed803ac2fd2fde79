#include "engine/BandRunner.h"

#include "engine/WorkerPool.h"

#include <algorithm>
#include <exception>
#include <mutex>

CBandRunner::CBandRunner(CWorkerPool* pool, const std::atomic<bool>* cancel)
    : m_pPool(pool), m_pCancel(cancel)
{
}

int CBandRunner::GetThreadCount() const
{
    return m_pPool ? m_pPool->Size() : 1;
}

void CBandRunner::ForEachBand(int count, int minPerBand, const Body& body)
{
    if (count <= 0)
        return;
    const int most = std::max(1, count / std::max(1, minPerBand));
    const int bands = std::min(std::max(kLeastBands, GetThreadCount() * kBandsPerThread), most);
    // Lengths as equal as whole numbers allow, so that each is at least count / bands.
    RunBands(bands, body,
             [count, bands](int band)
             { return static_cast<int>(static_cast<long long>(band) * count / bands); });
}

void CBandRunner::ForEachBandOf(int count, int bandLength, const Body& body)
{
    if (count <= 0)
        return;
    const int length = std::max(1, bandLength);
    RunBands((count + length - 1) / length, body,
             [count, length](int band)
             { return static_cast<int>(std::min<long long>(count, 1LL * band * length)); });
}

void CBandRunner::RunBands(int bands, const Body& body, const std::function<int(int)>& bandStart)
{
    if (m_bCancelled)
        return;
    std::atomic<int> next{0};
    std::atomic<bool> stopped{false};
    std::atomic<bool> cancelled{false};
    std::mutex failing;
    std::exception_ptr failure;
    auto takeBands = [&](int)
    {
        for (int band = next.fetch_add(1); band < bands; band = next.fetch_add(1))
        {
            if (stopped.load(std::memory_order_relaxed))
                return;
            if (m_pCancel && m_pCancel->load(std::memory_order_relaxed))
            {
                cancelled.store(true);
                stopped.store(true);
                return;
            }
            try
            {
                body(bandStart(band), bandStart(band + 1));
            }
            catch (...)
            {
                const std::lock_guard<std::mutex> lock(failing);
                if (!failure)
                    failure = std::current_exception();
                stopped.store(true);
                return;
            }
        }
    };
    if (m_pPool && bands > 1)
        m_pPool->Run(takeBands);
    else
        takeBands(0);
    m_bCancelled = cancelled.load();
    if (failure)
        std::rethrow_exception(failure);
}
