// mirel-colorize: the batch form of the workbench's full, fast and selective colourisation.

#include "BatchOptions.h"
#include "MirelVersion.h"
#include "engine/BlendSolver.h"
#include "imageio/ImageFiles.h"

#include <opencv2/core.hpp>
#include <opencv2/core/utils/logger.hpp>
#include <opencv2/imgproc.hpp>

#include <chrono>
#include <cstdio>
#include <new>
#include <string>

namespace
{

constexpr int kExitFileError = 1;
constexpr int kExitUsageError = 2;

int Fail(int code, const std::string& message)
{
    std::fprintf(stderr, "mirel-colorize: %s\n", message.c_str());
    return code;
}

std::string Named(const char* role, const std::string& path)
{
    return std::string(role) + " '" + path + "'";
}

std::string SizeText(const cv::Mat& image)
{
    return std::to_string(image.cols) + "x" + std::to_string(image.rows);
}

std::string RegionText(const SolveRegion& r)
{
    return std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.width) + "," +
           std::to_string(r.height);
}

void PrintStatus(int flag, const char* text)
{
    if (flag == 0)
        std::printf("%s\n", text);
}

int Colorize(const BatchOptions& options)
{
    std::string reason;
    if (!CheckOutputPath(options.outPath, &reason))
        return Fail(kExitFileError, Named("OUT", options.outPath) + ": " + reason);

    cv::Mat colour;
    if (!ReadColourImage(options.imagePath, &colour, &reason))
        return Fail(kExitFileError, Named("IMAGE", options.imagePath) + ": " + reason);
    cv::Mat mask;
    if (!ReadColourImage(options.maskPath, &mask, &reason))
        return Fail(kExitFileError, Named("MASK", options.maskPath) + ": " + reason);
    if (mask.size() != colour.size())
        return Fail(kExitFileError, Named("MASK", options.maskPath) + " is " + SizeText(mask) +
                                        " but IMAGE is " + SizeText(colour));
    cv::Mat result;
    if (!options.basePath.empty())
    {
        if (!ReadColourImage(options.basePath, &result, &reason))
            return Fail(kExitFileError, Named("RESULT", options.basePath) + ": " + reason);
        if (result.size() != colour.size())
            return Fail(kExitFileError, Named("RESULT", options.basePath) + " is " +
                                            SizeText(result) + " but IMAGE is " + SizeText(colour));
    }

    SolveRegion region = {0, 0, colour.cols, colour.rows};
    if (options.hasRegion && !ResolveRegion(options.region, colour.cols, colour.rows, region))
        return Fail(kExitFileError, "--region " + RegionText(options.region) +
                                        " does not lie inside the " + SizeText(colour) + " image");
    if (region.width < options.scale || region.height < options.scale)
        return Fail(kExitFileError,
                    "--scale " + std::to_string(options.scale) + " needs at least " +
                        std::to_string(options.scale) + "x" + std::to_string(options.scale) +
                        " pixels to solve on, but " +
                        (options.hasRegion ? "the region is " : "IMAGE is ") +
                        std::to_string(region.width) + "x" + std::to_string(region.height));

    const std::string outOfMemory = "not enough memory to colourise the " + SizeText(mask) + " " +
                                    Named("IMAGE", options.imagePath);
    std::chrono::steady_clock::duration elapsed{};
    try
    {
        cv::Mat grey;
        cv::cvtColor(colour, grey, cv::COLOR_BGR2GRAY);
        colour.release();
        if (result.empty())
            result = cv::Mat::zeros(grey.size(), CV_8UC3);

        CBlendSolver solver;
        solver.m_pfnProgress = PrintStatus;
        const auto start = std::chrono::steady_clock::now();
        const int solved = solver.Run(result, grey, mask, options.scale, region);
        elapsed = std::chrono::steady_clock::now() - start;
        std::fflush(stdout);
        if (solved != 1)
            return Fail(kExitFileError,
                        "the solver refused the inputs of " + Named("IMAGE", options.imagePath));
    }
    catch (const std::bad_alloc&)
    {
        return Fail(kExitFileError, outOfMemory);
    }
    catch (const cv::Exception& e)
    {
        if (e.code == cv::Error::StsNoMem)
            return Fail(kExitFileError, outOfMemory);
        return Fail(kExitFileError, "cannot colourise the " + SizeText(mask) + " " +
                                        Named("IMAGE", options.imagePath) + ": " + e.err);
    }

    if (!WriteImageFile(options.outPath, result, &reason))
        return Fail(kExitFileError, Named("OUT", options.outPath) + ": " + reason);
    if (options.printTime)
        std::fprintf(stderr, "%lld ms\n",
                     static_cast<long long>(
                         std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // The library's own warnings would repeat our messages less clearly.
    cv::utils::logging::setLogLevel(cv::utils::logging::LOG_LEVEL_SILENT);

    BatchOptions options;
    std::string error;
    switch (ParseBatchArguments(argc - 1, argv + 1, options, error))
    {
    case ParseOutcome::Help:
        std::fputs(kBatchUsage, stdout);
        return 0;
    case ParseOutcome::Version:
        std::puts("mirel-colorize " MIREL_VERSION);
        return 0;
    case ParseOutcome::Error:
        return Fail(kExitUsageError, error);
    case ParseOutcome::Run:
        break;
    }
    return Colorize(options);
}
