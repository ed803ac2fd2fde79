#include "Colorize.h"

#include "engine/WorkerPool.h"
#include "imageio/ImageFiles.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <utility>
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

// Jobs on threads of their own, up to `threads` at once: the PNG rows of the files read and the
// strips of the file written, on as many threads as the run has.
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
        try
        {
            for (int t = 1; t < std::min(threads, count); ++t)
                helpers.emplace_back(take);
        }
        catch (const std::system_error&)
        {
            // The system starts no more threads: the ones there are take every job.
        }
        take();
        for (std::thread& helper : helpers)
            helper.join();
    };
}
} // namespace

std::string Named(const char* role, const std::string& path)
{
    return std::string(role) + " '" + path + "'";
}

PhotoOutcome ColorizePhoto(const std::string& imagePath, const std::string& maskPath,
                           const std::string& outPath, const PhotoSettings& settings)
{
    const std::string out = FileIdentity(outPath);
    if (out == FileIdentity(imagePath))
        return Failed(Named("OUT", outPath) + " is the IMAGE, which it would replace");
    if (out == FileIdentity(maskPath))
        return Failed(Named("OUT", outPath) + " is the MASK, which it would replace");
    if (!settings.basePath.empty() && out == FileIdentity(settings.basePath))
        return Failed(Named("OUT", outPath) + " is the RESULT given with --base, which it would " +
                      "replace");
    std::string reason;
    if (!CheckOutputPath(outPath, &reason))
        return Failed(Named("OUT", outPath) + ": " + reason);

    InputNames names;
    names.namedImage = Named("IMAGE", imagePath);
    names.mask = Named("MASK", maskPath);
    names.base = Named("RESULT", settings.basePath);
    // IMAGE straight to grey, and MASK, both at once when there are threads for it; IMAGE's
    // message comes first either way.
    const int threads = settings.threads > 0 ? settings.threads : CWorkerPool::CoreCount();
    cv::Mat grey;
    cv::Mat mask;
    std::string maskReason;
    bool maskRead = false;
    const auto readMask = [&](int readThreads)
    { maskRead = ReadColourImage(maskPath, &mask, &maskReason, JobsOnThreads(readThreads)); };
    bool greyRead = false;
    std::thread maskReader;
    try
    {
        if (threads > 1)
            maskReader = std::thread(readMask, threads / 2);
    }
    catch (const std::system_error&)
    {
        // No thread to spare: the mask is read after the image.
    }
    greyRead =
        ReadGreyImage(imagePath, &grey, &reason,
                      JobsOnThreads(maskReader.joinable() ? threads - threads / 2 : threads));
    if (maskReader.joinable())
        maskReader.join();
    else
        readMask(threads);
    if (!greyRead)
        return Failed(names.namedImage + ": " + reason);
    if (!maskRead)
        return Failed(names.mask + ": " + maskReason);
    // The mask is checked before the base is read, so that its message comes first.
    if (mask.size() != grey.size())
        return Failed(SizeMismatch(names.mask, mask, names.image, grey));
    cv::Mat result;
    if (settings.base)
    {
        if (settings.base->size() != grey.size())
            return Failed(SizeMismatch(names.base, *settings.base, names.image, grey));
        result = settings.base->clone();
    }
    else if (!settings.basePath.empty() && !ReadColourImage(settings.basePath, &result, &reason))
    {
        return Failed(names.base + ": " + reason);
    }

    const ColorizeOutcome run = ColorizeImage(std::move(grey), mask, result, settings, names);
    PhotoOutcome outcome;
    outcome.solveTime = run.solveTime;
    if (run.code == SolveOutcome::Cancelled)
    {
        outcome.interrupted = true;
        return outcome;
    }
    if (run.code != SolveOutcome::Solved)
        return Failed(run.error);
    if (!WriteImageFile(outPath, result, &reason, JobsOnThreads(threads)))
        return Failed(Named("OUT", outPath) + ": " + reason);
    return outcome;
}
