#include "engine/BandRunner.h"
#include "engine/WorkerPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

namespace
{
// A pool of the count, none for one thread, as the solver gives its runners.
std::unique_ptr<CWorkerPool> PoolOf(int threads)
{
    return threads > 1 ? std::make_unique<CWorkerPool>(threads) : nullptr;
}

TEST(Engine_BandRunner, EveryLoopCoversEachIndexOnceInBandsOfTheAskedLength)
{
    // Loop after loop on the same pool, with counts below, at and above the band counts: a
    // thread that missed a loop, ran a band twice or ran a band of an earlier loop would show.
    for (int threads : {1, 2, 3, 8})
    {
        const std::unique_ptr<CWorkerPool> pool = PoolOf(threads);
        CBandRunner runner(pool.get());
        EXPECT_EQ(runner.GetThreadCount(), threads);
        for (int loop = 0; loop < 200; ++loop)
        {
            const int count = loop % 71;
            const int minPerBand = 1 + loop % 4;
            std::vector<int> visits(static_cast<std::size_t>(count), 0);
            std::vector<std::pair<int, int>> bands;
            std::mutex guard;
            auto body = [&](int begin, int end)
            {
                for (int i = begin; i < end; ++i)
                    ++visits[static_cast<std::size_t>(i)];
                const std::lock_guard<std::mutex> lock(guard);
                bands.emplace_back(begin, end);
            };
            if (loop % 2 == 0)
            {
                runner.ForEachBand(count, minPerBand, body);
                const int most =
                    std::max(CBandRunner::kLeastBands, threads * CBandRunner::kBandsPerThread);
                EXPECT_LE(static_cast<int>(bands.size()), most);
                for (const auto& band : bands)
                    EXPECT_TRUE(band.second - band.first >= minPerBand || bands.size() == 1u)
                        << band.first << ".." << band.second << " of " << count;
            }
            else
            {
                runner.ForEachBandOf(count, minPerBand, body);
                for (const auto& band : bands)
                    EXPECT_TRUE(band.second - band.first == minPerBand || band.second == count)
                        << band.first << ".." << band.second << " of " << count;
            }
            EXPECT_EQ(std::count(visits.begin(), visits.end(), 1), count)
                << threads << " threads, count " << count;
        }
        EXPECT_FALSE(runner.Cancelled());
    }
}

TEST(Engine_BandRunner, EvenOneThreadLooksAtTheCancelFlagBetweenBands)
{
    // The flag, set in the middle of a loop, stops it after the bands already started, and
    // every later loop of the runner does nothing.
    for (int threads : {1, 4})
    {
        const std::unique_ptr<CWorkerPool> pool = PoolOf(threads);
        std::atomic<bool> cancel{false};
        CBandRunner runner(pool.get(), &cancel);
        std::atomic<int> bands{0};
        runner.ForEachBand(1000, 1,
                           [&](int, int)
                           {
                               if (++bands == 3)
                                   cancel.store(true);
                           });
        EXPECT_TRUE(runner.Cancelled());
        EXPECT_GE(bands.load(), 3);
        EXPECT_LT(bands.load(), 3 + threads) << threads << " threads";
        cancel.store(false);
        bool ran = false;
        runner.ForEachBandOf(10, 1, [&](int, int) { ran = true; });
        EXPECT_FALSE(ran);
    }
}

TEST(Engine_BandRunner, PassesOnAFailingBandAndStaysUsable)
{
    // A band that fails on a helper thread must not end the program: the loop throws on the
    // caller once every thread has left it, and the next loop runs as usual.
    const std::unique_ptr<CWorkerPool> pool = PoolOf(4);
    CBandRunner runner(pool.get());
    for (int failing : {0, 3})
    {
        EXPECT_THROW(runner.ForEachBandOf(40, 10,
                                          [&](int begin, int)
                                          {
                                              if (begin / 10 == failing)
                                                  throw std::runtime_error("band failed");
                                          }),
                     std::runtime_error);
        std::atomic<int> after{0};
        runner.ForEachBandOf(40, 10, [&](int begin, int end) { after += end - begin; });
        EXPECT_EQ(after.load(), 40) << "failing band " << failing;
    }
    EXPECT_FALSE(runner.Cancelled());
}
} // namespace
