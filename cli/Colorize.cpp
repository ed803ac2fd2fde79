#include "Colorize.h"

#include "BatchOptions.h"
#include "engine/BlendSolver.h"
#include "engine/QualitySolver.h"
#include "engine/WorkerPool.h"
#include "imageio/ImageFiles.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <new>
#include <thread>
#include <vector>

namespace
{
constexpr int kExitFileError = 1;

PhotoOutcome Failed(const std::string& message)
{
    PhotoOutcome outcome;
    outcome.exitCode = kExitFileError;
    outcome.error = message;
    return outcome;
}

std::string SizeText(const cv::Mat& image)
{
    return std::to_string(image.cols) + "x" + std::to_string(image.rows);
}

// Jobs on threads of their own, up to `threads` at once, for the files read before the solver's
// threads have work.
ParallelJobs JobsOnThreads(int threads)
{
    if (threads < 2)
        return nullptr;
    return [threads](int count, const std::function<void(int)>& job)
    {
        std::atomic<int> next{0};
        const auto take = [&]
        {
            for (int i = next.fetch_add(1); i < count; i = next.fetch_add(1))
                job(i);
        };
        std::vector<std::thread> helpers;
        for (int t = 1; t < std::min(threads, count); ++t)
            helpers.emplace_back(take);
        take();
        for (std::thread& helper : helpers)
            helper.join();
    };
}

std::string RegionText(const SolveRegion& r)
{
    return std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.width) + "," +
           std::to_string(r.height);
}
} // namespace

std::string Named(const char* role, const std::string& path)
{
    return std::string(role) + " '" + path + "'";
}

PhotoOutcome ColorizePhoto(const std::string& imagePath, const std::string& maskPath,
                           const std::string& outPath, const PhotoSettings& settings)
{
    std::string reason;
    if (!CheckOutputPath(outPath, &reason))
        return Failed(Named("OUT", outPath) + ": " + reason);

    std::unique_ptr<CBlendSolver> solver;
    if (settings.quality)
        solver = std::make_unique<CQualitySolver>();
    else
        solver = std::make_unique<CBlendSolver>();
    solver->SetThreadCount(settings.threads);
    const int threads = settings.threads > 0 ? settings.threads : CWorkerPool::CoreCount();

    // IMAGE straight to grey, and MASK, both at once when there are threads for it.
    cv::Mat grey;
    cv::Mat mask;
    std::string maskReason;
    bool maskRead = false;
    const auto readMask = [&](int readThreads)
    { maskRead = ReadColourImage(maskPath, &mask, &maskReason, JobsOnThreads(readThreads)); };
    bool greyRead = false;
    if (threads > 1)
    {
        std::thread maskReader(readMask, threads / 2);
        greyRead = ReadGreyImage(imagePath, &grey, &reason, JobsOnThreads(threads - threads / 2));
        maskReader.join();
    }
    else
    {
        greyRead = ReadGreyImage(imagePath, &grey, &reason);
        readMask(1);
    }
    if (!greyRead)
        return Failed(Named("IMAGE", imagePath) + ": " + reason);
    if (!maskRead)
        return Failed(Named("MASK", maskPath) + ": " + maskReason);
    if (mask.size() != grey.size())
        return Failed(Named("MASK", maskPath) + " is " + SizeText(mask) + " but IMAGE is " +
                      SizeText(grey));
    cv::Mat result;
    if (settings.base)
    {
        if (settings.base->size() != grey.size())
            return Failed(Named("RESULT", settings.basePath) + " is " + SizeText(*settings.base) +
                          " but IMAGE is " + SizeText(grey));
        result = settings.base->clone();
    }
    else if (!settings.basePath.empty())
    {
        if (!ReadColourImage(settings.basePath, &result, &reason))
            return Failed(Named("RESULT", settings.basePath) + ": " + reason);
        if (result.size() != grey.size())
            return Failed(Named("RESULT", settings.basePath) + " is " + SizeText(result) +
                          " but IMAGE is " + SizeText(grey));
    }

    SolveRegion region = {0, 0, grey.cols, grey.rows};
    if (settings.hasRegion && !ResolveRegion(settings.region, grey.cols, grey.rows, region))
        return Failed("--region " + RegionText(settings.region) + " does not lie inside the " +
                      SizeText(grey) + " image");
    if (region.width < settings.scale || region.height < settings.scale)
        return Failed("--scale " + std::to_string(settings.scale) + " needs at least " +
                      std::to_string(settings.scale) + "x" + std::to_string(settings.scale) +
                      " pixels to solve on, but " +
                      (settings.hasRegion ? "the region is " : "IMAGE is ") +
                      std::to_string(region.width) + "x" + std::to_string(region.height));

    const std::string outOfMemory =
        "not enough memory to colourise the " + SizeText(mask) + " " + Named("IMAGE", imagePath);
    PhotoOutcome outcome;
    try
    {
        if (result.empty())
        {
            // Not cv::Mat::zeros: its matrix expression starts OpenCV's shared expression state
            // lazily, a race when several batch threads make their first result at once.
            result.create(grey.size(), CV_8UC3);
            result.setTo(cv::Scalar::all(0));
        }

        if (settings.onStatus)
            solver->SetStatusCallback(settings.onStatus);
        const auto start = std::chrono::steady_clock::now();
        const int solved = solver->Run(result, grey, mask, settings.scale, region);
        outcome.solveTime = std::chrono::steady_clock::now() - start;
        if (solved != CChromaSolver::kSolved)
            return Failed("the solver refused the inputs of " + Named("IMAGE", imagePath));
    }
    catch (const std::bad_alloc&)
    {
        return Failed(outOfMemory);
    }
    catch (const cv::Exception& e)
    {
        if (e.code == cv::Error::StsNoMem)
            return Failed(outOfMemory);
        return Failed("cannot colourise the " + SizeText(mask) + " " + Named("IMAGE", imagePath) +
                      ": " + e.err);
    }

    // The file's strips on the solver's threads.
    const ParallelJobs onSolverThreads = [&](int count, const std::function<void(int)>& job)
    { solver->RunJobs(count, job); };
    if (!WriteImageFile(outPath, result, &reason, onSolverThreads))
        return Failed(Named("OUT", outPath) + ": " + reason);
    return outcome;
}
