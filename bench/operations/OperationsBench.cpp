// Cost of one stroke segment on small and large colour masks (it should follow the segment,
// not the image), and the memory that a full history of typical strokes holds.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <memory>

#include <opencv2/core.hpp>

#include "operations/OperationHistory.h"
#include "operations/StrokeOp.h"

namespace
{

// A typical mouse-move segment: a few display pixels long, line tool of thickness 3.
StrokeParams TypicalSegment(cv::Size size, int n)
{
    const int x = size.width / 2 + (n % 64) * 5 - 160;
    const int y = size.height / 2 + (n / 64 % 64) * 3 - 96;
    return StrokeParams{{x, y}, {x + 6, y + 3}, 0x0000FF, 3, 1, {}};
}

void BM_StrokeApply(benchmark::State& state)
{
    const cv::Size size(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    cv::Mat mask = cv::Mat::zeros(size, CV_8UC3);
    cv::Mat work(size, CV_8UC1, cv::Scalar(0));
    cv::Mat aux(size, CV_8UC1, cv::Scalar(0));
    int n = 0;
    for (auto _ : state)
    {
        CStrokeOp op(&work, &aux);
        StrokeParams params = TypicalSegment(size, n++);
        benchmark::DoNotOptimize(op.Apply(mask, &params, nullptr));
    }
    state.counters["megapixels"] = size.area() / 1e6;
}
BENCHMARK(BM_StrokeApply)->Args({1000, 1000})->Args({6000, 4000})->Unit(benchmark::kMicrosecond);

void BM_StrokeUndoRedo(benchmark::State& state)
{
    const cv::Size size(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    cv::Mat mask = cv::Mat::zeros(size, CV_8UC3);
    cv::Mat work, aux;
    CStrokeOp op(&work, &aux);
    StrokeParams params = TypicalSegment(size, 0);
    op.Apply(mask, &params, nullptr);
    for (auto _ : state)
    {
        op.Undo(mask);
        benchmark::DoNotOptimize(op.Redo(mask));
    }
}
BENCHMARK(BM_StrokeUndoRedo)->Args({1000, 1000})->Args({6000, 4000})->Unit(benchmark::kMicrosecond);

// 1000 typical segments through the history: what their records hold.
void BM_HistoryOfThousandStrokes(benchmark::State& state)
{
    const cv::Size size(6000, 4000);
    cv::Mat mask = cv::Mat::zeros(size, CV_8UC3);
    cv::Mat work, aux;
    std::size_t records = 0;
    std::size_t bytes = 0;
    for (auto _ : state)
    {
        COperationHistory history;
        for (int n = 0; n < static_cast<int>(COperationHistory::kMaxUndo); ++n)
        {
            StrokeParams params = TypicalSegment(size, n);
            history.ApplyOperation(std::make_unique<CStrokeOp>(&work, &aux), mask, &params);
        }
        state.PauseTiming();
        records = 0;
        bytes = 0;
        for (const auto& op : history.GetUndoList())
        {
            const auto& stroke = static_cast<const CStrokeOp&>(*op);
            records += stroke.GetBackups().size();
            bytes += sizeof(CStrokeOp) + stroke.GetBackups().capacity() * sizeof(PixelBackup);
        }
        state.ResumeTiming();
    }
    state.counters["records"] = static_cast<double>(records);
    state.counters["recordsPerStroke"] = static_cast<double>(records) / COperationHistory::kMaxUndo;
    state.counters["KiB"] = static_cast<double>(bytes) / 1024.0;
}
BENCHMARK(BM_HistoryOfThousandStrokes)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
