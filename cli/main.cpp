// mirel-colorize: the batch form of the workbench's full, fast and selective colourisation.

#include "Batch.h"
#include "BatchOptions.h"
#include "ClipHandOver.h"
#include "Colorize.h"
#include "MirelVersion.h"

#include <opencv2/core.hpp>
#include <opencv2/core/utils/logger.hpp>

#include <chrono>
#include <cstdio>
#include <string>

namespace
{

constexpr int kExitUsageError = 2;

int Fail(int code, const std::string& message)
{
    std::fprintf(stderr, "mirel-colorize: %s\n", message.c_str());
    return code;
}

int ColorizeOne(const BatchOptions& options)
{
    PhotoSettings settings = options;
    settings.onStatus = [](const std::string& status)
    {
        std::printf("%s\n", status.c_str());
        std::fflush(stdout);
    };
    const PhotoOutcome outcome =
        ColorizePhoto(options.imagePath, options.maskPath, options.outPath, settings);
    if (outcome.exitCode != 0)
        return Fail(outcome.exitCode, outcome.error);
    if (options.printTime)
        std::fprintf(
            stderr, "%lld ms\n",
            static_cast<long long>(
                std::chrono::duration_cast<std::chrono::milliseconds>(outcome.solveTime).count()));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // The library's own warnings would repeat our messages less clearly.
    cv::utils::logging::setLogLevel(cv::utils::logging::LOG_LEVEL_SILENT);
    // The tool's threads are its own (--threads, the photos of a batch, the frames of a clip); the
    // library's thread pool would start more that the tool neither counts nor survives failing to
    // start.
    cv::setNumThreads(1);

    BatchOptions options;
    std::string error;
    switch (ParseBatchArguments(argc - 1, argv + 1, options, error))
    {
    case ParseOutcome::Help:
        std::fputs(kBatchUsage, stdout);
        return 0;
    case ParseOutcome::Version:
        std::printf("mirel-colorize %s\n", kMirelVersion);
        return 0;
    case ParseOutcome::Error:
        return Fail(kExitUsageError, error);
    case ParseOutcome::Run:
        break;
    }
    if (options.clip)
        return HandOverToClipTool(argv);
    return options.batch ? RunBatch(options) : ColorizeOne(options);
}
