// Rendering a 1000 x 750 canvas from a 4000 x 3000 image at the reduced, 1:1 and magnified
// ratios the canvas uses.

#include <cstdint>

#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>

#include "zoom/ZoomOp.h"

namespace
{

void BM_RenderCanvas(benchmark::State& state)
{
    cv::Mat source(3000, 4000, CV_8UC3);
    cv::randu(source, cv::Scalar::all(0), cv::Scalar::all(256));
    cv::Mat display(750, 1000, CV_8UC3);
    CZoomOp zoom;
    const ZoomParams params{2000, 1500, static_cast<int>(state.range(0))};
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(zoom.Render(display, params, source));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() *
                            static_cast<std::int64_t>(display.total() * display.elemSize()));
}
BENCHMARK(BM_RenderCanvas)->Arg(-4)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
