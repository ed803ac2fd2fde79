// The files of a 12 MP run (4000 x 3000): a colour result, a scribbled mask (mostly black) and a
// grey photograph, encoded as PNG in strips on 1 to 8 threads and decoded, each beside the
// image library's own PNG codec on the same picture. Counters: the file's megabytes.

#include "engine/WorkerPool.h"
#include "imageio/PngCodec.h"

#include <benchmark/benchmark.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>

namespace
{
struct Pictures
{
    cv::Mat result;
    cv::Mat mask;
    cv::Mat grey;
};

const Pictures& Twelve()
{
    static const Pictures pictures = []
    {
        const cv::Mat photo =
            cv::imread(std::string(MIREL_PHOTOS) + "/coffee.png", cv::IMREAD_COLOR);
        if (photo.empty())
        {
            std::fprintf(stderr, "cannot read %s/coffee.png\n", MIREL_PHOTOS);
            std::exit(1);
        }
        Pictures p;
        cv::resize(photo, p.result, cv::Size(4000, 3000), 0, 0, cv::INTER_LINEAR);
        cv::cvtColor(p.result, p.grey, cv::COLOR_BGR2GRAY);
        p.mask = cv::Mat::zeros(p.result.size(), CV_8UC3);
        std::mt19937 random(7);
        for (int i = 0; i < 1700; ++i)
        {
            const cv::Point a(static_cast<int>(random() % p.mask.cols),
                              static_cast<int>(random() % p.mask.rows));
            const double angle = (random() % 360) * CV_PI / 180;
            const cv::Point b(a.x + static_cast<int>(24 * std::cos(angle)),
                              a.y + static_cast<int>(24 * std::sin(angle)));
            cv::line(
                p.mask, a, b,
                cv::Scalar(random() % 255, random() % 255, random() % 255) + cv::Scalar::all(1), 3);
        }
        return p;
    }();
    return pictures;
}

const cv::Mat& PictureNamed(const std::string& name)
{
    const Pictures& p = Twelve();
    return name == "result" ? p.result : name == "mask" ? p.mask : p.grey;
}

ParallelJobs JobsOn(CWorkerPool* pool)
{
    if (!pool)
        return nullptr;
    return [pool](int count, const std::function<void(int)>& job)
    {
        std::atomic<int> next{0};
        pool->Run(
            [&](int)
            {
                for (int i = next.fetch_add(1); i < count; i = next.fetch_add(1))
                    job(i);
            });
    };
}

void BM_EncodePng(benchmark::State& state, const std::string& name, int threads)
{
    const cv::Mat& picture = PictureNamed(name);
    std::unique_ptr<CWorkerPool> pool;
    if (threads > 1)
        pool = std::make_unique<CWorkerPool>(threads);
    const ParallelJobs jobs = JobsOn(pool.get());
    std::vector<unsigned char> bytes;
    for (auto _ : state)
        benchmark::DoNotOptimize(EncodePng(picture, &bytes, jobs));
    state.counters["MB"] = static_cast<double>(bytes.size()) * 1e-6;
}

void BM_LibraryEncodePng(benchmark::State& state, const std::string& name)
{
    const cv::Mat& picture = PictureNamed(name);
    std::vector<uchar> bytes;
    for (auto _ : state)
        benchmark::DoNotOptimize(cv::imencode(".png", picture, bytes));
    state.counters["MB"] = static_cast<double>(bytes.size()) * 1e-6;
}

void BM_DecodePng(benchmark::State& state, const std::string& name, bool grey)
{
    std::vector<uchar> bytes;
    cv::imencode(".png", PictureNamed(name), bytes);
    cv::Mat decoded;
    std::string reason;
    for (auto _ : state)
        benchmark::DoNotOptimize(DecodePng(bytes.data(), bytes.size(), grey, &decoded, &reason));
    state.counters["MB"] = static_cast<double>(bytes.size()) * 1e-6;
}

void BM_LibraryDecodePng(benchmark::State& state, const std::string& name)
{
    std::vector<uchar> bytes;
    cv::imencode(".png", PictureNamed(name), bytes);
    for (auto _ : state)
        benchmark::DoNotOptimize(cv::imdecode(bytes, cv::IMREAD_COLOR));
    state.counters["MB"] = static_cast<double>(bytes.size()) * 1e-6;
}
} // namespace

int main(int argc, char** argv)
{
    for (const char* name : {"result", "mask"})
    {
        for (int threads : {1, 8})
            benchmark::RegisterBenchmark(
                ("BM_EncodePng/" + std::string(name) + "/threads:" + std::to_string(threads))
                    .c_str(),
                BM_EncodePng, name, threads)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        benchmark::RegisterBenchmark(("BM_LibraryEncodePng/" + std::string(name)).c_str(),
                                     BM_LibraryEncodePng, name)
            ->Unit(benchmark::kMillisecond);
    }
    for (const char* name : {"grey", "mask", "result"})
    {
        benchmark::RegisterBenchmark(("BM_DecodePng/" + std::string(name)).c_str(), BM_DecodePng,
                                     name, false)
            ->Unit(benchmark::kMillisecond);
        if (std::string(name) == "grey")
            benchmark::RegisterBenchmark("BM_DecodePng/grey/as grey", BM_DecodePng, name, true)
                ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_LibraryDecodePng/" + std::string(name)).c_str(),
                                     BM_LibraryDecodePng, name)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
