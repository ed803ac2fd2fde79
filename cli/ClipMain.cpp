// mirel-colorize-clip: the clip form of mirel-colorize (mirel-colorize --clip becomes this program
// with the same arguments).

#include "BatchOptions.h"
#include "ClipRun.h"

#include <opencv2/core.hpp>
#include <opencv2/core/utils/logger.hpp>

#include <cstdio>
#include <string>

namespace
{
constexpr int kExitUsageError = 2;
} // namespace

int main(int argc, char** argv)
{
    // As in mirel-colorize: the library's warnings would repeat our messages less clearly, and its
    // thread pool would start threads that the run neither counts nor survives failing to start.
    cv::utils::logging::setLogLevel(cv::utils::logging::LOG_LEVEL_SILENT);
    cv::setNumThreads(1);

    BatchOptions options;
    std::string error;
    if (ParseBatchArguments(argc - 1, argv + 1, options, error) != ParseOutcome::Run ||
        !options.clip)
    {
        std::fprintf(stderr, "mirel-colorize: %s\n",
                     error.empty() ? "mirel-colorize-clip runs clips only: "
                                     "mirel-colorize --clip INPUT --keyframes FOLDER OUTPUT"
                                   : error.c_str());
        return kExitUsageError;
    }
    return RunClip(options);
}
