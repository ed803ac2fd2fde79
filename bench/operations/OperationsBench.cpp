// What painting costs in the colour mask: the edit's part of one mouse move of a stroke or an
// eraser drag on small and large masks (it should follow the segment, not the image), the undo
// and redo of a whole stroke, and the memory that a full history of long strokes holds.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <memory>
#include <vector>

#include <opencv2/core.hpp>

#include "operations/EraseOp.h"
#include "operations/OperationHistory.h"
#include "operations/StrokeOp.h"

namespace
{

// A long stroke as a mouse reports it: 200 image pixels along a gentle curve, one point every
// `step` pixels, somewhere on the mask chosen by `seed`.
std::vector<cv::Point> StrokePath(cv::Size size, int step, unsigned seed)
{
    cv::RNG rng(seed);
    const cv::Point start(rng.uniform(250, size.width - 250), rng.uniform(250, size.height - 250));
    const double heading = rng.uniform(0.0, 2 * CV_PI);
    std::vector<cv::Point> path;
    for (int travelled = 0; travelled <= 200; travelled += step)
    {
        const double a = heading + travelled / 200.0; // bends by one radian over the stroke
        path.emplace_back(start.x + static_cast<int>(std::lround(travelled * std::cos(a))),
                          start.y + static_cast<int>(std::lround(travelled * std::sin(a))));
    }
    return path;
}

// Paints `path` as one stroke, as the view does during a drag, and ends its gesture.
std::unique_ptr<CStrokeOp> PaintStroke(cv::Mat& mask, cv::Mat& work,
                                       const std::vector<cv::Point>& path, int thickness)
{
    auto stroke = std::make_unique<CStrokeOp>(
        &work, StrokeParams{path[0], path[1], Colour::FromStored(0x0000FF), thickness, 1, {}});
    stroke->Apply(mask);
    for (std::size_t i = 2; i < path.size(); ++i)
        stroke->Extend(
            mask,
            StrokeParams{path[i - 1], path[i], Colour::FromStored(0x0000FF), thickness, 1, {}});
    stroke->EndGesture();
    return stroke;
}

cv::Size SizeOf(const benchmark::State& state)
{
    return cv::Size(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
}

// One mouse move of a stroke: the segment's saving and painting in the open stroke. Each
// iteration paints a whole 200-pixel stroke of 5-pixel moves; the figure per move is the
// counter "move".
void BM_StrokeMove(benchmark::State& state)
{
    const cv::Size size = SizeOf(state);
    const int thickness = static_cast<int>(state.range(2));
    cv::Mat mask = cv::Mat::zeros(size, CV_8UC3);
    cv::Mat work(size, CV_8UC1, cv::Scalar(0));
    const std::vector<cv::Point> path = StrokePath(size, 5, 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(PaintStroke(mask, work, path, thickness));
    const double moves = static_cast<double>(path.size() - 1);
    state.counters["move"] = benchmark::Counter(
        moves, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["megapixels"] = size.area() / 1e6;
}
BENCHMARK(BM_StrokeMove)
    ->ArgNames({"w", "h", "thickness"})
    ->Args({1000, 1000, 3})
    ->Args({6000, 4000, 3})
    ->Args({1000, 1000, 7})
    ->Args({6000, 4000, 7})
    ->Unit(benchmark::kMicrosecond);

// One mouse move of an eraser drag: the squares at every pixel step of a 5-pixel segment.
void BM_EraseMove(benchmark::State& state)
{
    const cv::Size size = SizeOf(state);
    const int eraser = static_cast<int>(state.range(2));
    cv::Mat mask(size, CV_8UC3, cv::Scalar(0, 0, 255));
    cv::Mat work(size, CV_8UC1, cv::Scalar(0));
    const std::vector<cv::Point> path = StrokePath(size, 5, 2);
    for (auto _ : state)
    {
        CEraseOp erase(&work, EraseParams{path[0], path[0], eraser, 1, {}});
        erase.Apply(mask);
        for (std::size_t i = 1; i < path.size(); ++i)
            erase.Extend(mask, EraseParams{path[i - 1], path[i], eraser, 1, {}});
        erase.Undo(mask); // the next drag erases scribbles again
        benchmark::DoNotOptimize(erase.GetBackups().data());
    }
    const double moves = static_cast<double>(path.size() - 1);
    state.counters["move"] = benchmark::Counter(
        moves, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EraseMove)
    ->ArgNames({"w", "h", "eraser"})
    ->Args({1000, 1000, 9})
    ->Args({6000, 4000, 9})
    ->Unit(benchmark::kMicrosecond);

// Undo and Redo of one whole 200-pixel stroke.
void BM_StrokeUndoRedo(benchmark::State& state)
{
    const cv::Size size = SizeOf(state);
    cv::Mat mask = cv::Mat::zeros(size, CV_8UC3);
    cv::Mat work;
    std::unique_ptr<CStrokeOp> stroke = PaintStroke(mask, work, StrokePath(size, 5, 3), 7);
    for (auto _ : state)
    {
        stroke->Undo(mask);
        benchmark::DoNotOptimize(stroke->Redo(mask));
    }
}
BENCHMARK(BM_StrokeUndoRedo)
    ->ArgNames({"w", "h"})
    ->Args({1000, 1000})
    ->Args({6000, 4000})
    ->Unit(benchmark::kMicrosecond);

// A full history: 1000 strokes of 200 pixels, each painted as a drag of `step`-pixel moves, and
// what their steps hold (counters "MiB" and "recordsPerStroke").
void BM_HistoryOfThousandLongStrokes(benchmark::State& state)
{
    const cv::Size size = SizeOf(state);
    const int thickness = static_cast<int>(state.range(2));
    const int step = static_cast<int>(state.range(3));
    cv::Mat mask = cv::Mat::zeros(size, CV_8UC3);
    cv::Mat work;
    std::vector<std::vector<cv::Point>> paths;
    for (unsigned n = 0; n < COperationHistory::kMaxUndo; ++n)
        paths.push_back(StrokePath(size, step, n));
    std::size_t records = 0;
    std::size_t bytes = 0;
    for (auto _ : state)
    {
        COperationHistory history;
        for (const std::vector<cv::Point>& path : paths)
            history.RecordApplied(PaintStroke(mask, work, path, thickness));
        state.PauseTiming();
        records = 0;
        bytes = 0;
        for (const auto& op : history.GetUndoList())
        {
            const auto& stroke = static_cast<const CStrokeOp&>(*op);
            records += stroke.GetBackups().size();
            bytes += sizeof(CStrokeOp) + stroke.GetBackups().capacity() * sizeof(PixelBackup) +
                     stroke.GetSegments().capacity() * sizeof(StrokeSegment);
        }
        state.ResumeTiming();
    }
    state.counters["recordsPerStroke"] = static_cast<double>(records) / COperationHistory::kMaxUndo;
    state.counters["MiB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
}
BENCHMARK(BM_HistoryOfThousandLongStrokes)
    ->ArgNames({"w", "h", "thickness", "step"})
    ->Args({1000, 1000, 3, 5})
    ->Args({1000, 1000, 7, 5})
    ->Args({6000, 4000, 3, 5})
    ->Args({6000, 4000, 7, 5})
    ->Args({6000, 4000, 7, 1})
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
