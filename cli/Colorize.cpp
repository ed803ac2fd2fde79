#include "Colorize.h"

#include "BatchOptions.h"
#include "engine/BlendSolver.h"
#include "engine/QualitySolver.h"
#include "imageio/ImageFiles.h"

#include <opencv2/imgproc.hpp>

#include <memory>
#include <new>
#include <system_error>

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

// The image library's texts may run over several lines; a message is one.
std::string OneLine(std::string text)
{
    for (char& c : text)
        if (c == '\n')
            c = ' ';
    return text;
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

    cv::Mat colour;
    if (!ReadColourImage(imagePath, &colour, &reason))
        return Failed(Named("IMAGE", imagePath) + ": " + reason);
    cv::Mat mask;
    if (!ReadColourImage(maskPath, &mask, &reason))
        return Failed(Named("MASK", maskPath) + ": " + reason);
    if (mask.size() != colour.size())
        return Failed(Named("MASK", maskPath) + " is " + SizeText(mask) + " but IMAGE is " +
                      SizeText(colour));
    cv::Mat result;
    if (settings.base)
    {
        if (settings.base->size() != colour.size())
            return Failed(Named("RESULT", settings.basePath) + " is " + SizeText(*settings.base) +
                          " but IMAGE is " + SizeText(colour));
        result = settings.base->clone();
    }
    else if (!settings.basePath.empty())
    {
        if (!ReadColourImage(settings.basePath, &result, &reason))
            return Failed(Named("RESULT", settings.basePath) + ": " + reason);
        if (result.size() != colour.size())
            return Failed(Named("RESULT", settings.basePath) + " is " + SizeText(result) +
                          " but IMAGE is " + SizeText(colour));
    }

    SolveRegion region = {0, 0, colour.cols, colour.rows};
    if (settings.hasRegion && !ResolveRegion(settings.region, colour.cols, colour.rows, region))
        return Failed("--region " + RegionText(settings.region) + " does not lie inside the " +
                      SizeText(colour) + " image");
    if (region.width < settings.scale || region.height < settings.scale)
        return Failed("--scale " + std::to_string(settings.scale) + " needs at least " +
                      std::to_string(settings.scale) + "x" + std::to_string(settings.scale) +
                      " pixels to solve on, but " +
                      (settings.hasRegion ? "the region is " : "IMAGE is ") +
                      std::to_string(region.width) + "x" + std::to_string(region.height));

    const std::string what = "the " + SizeText(mask) + " " + Named("IMAGE", imagePath);
    const std::string outOfMemory = "not enough memory to colourise " + what;
    PhotoOutcome outcome;
    try
    {
        cv::Mat grey;
        cv::cvtColor(colour, grey, cv::COLOR_BGR2GRAY);
        colour.release();
        if (result.empty())
        {
            // Not cv::Mat::zeros: its matrix expression starts OpenCV's shared expression state
            // lazily, a race when several batch threads make their first result at once.
            result.create(grey.size(), CV_8UC3);
            result.setTo(cv::Scalar::all(0));
        }

        std::unique_ptr<CBlendSolver> solver;
        if (settings.quality)
            solver = std::make_unique<CQualitySolver>();
        else
            solver = std::make_unique<CBlendSolver>();
        solver->SetThreadCount(settings.threads);
        solver->SetCancelFlag(settings.cancel);
        if (settings.onStatus)
            solver->SetStatusCallback(settings.onStatus);
        const auto start = std::chrono::steady_clock::now();
        const int solved = solver->Run(result, grey, mask, settings.scale, region);
        outcome.solveTime = std::chrono::steady_clock::now() - start;
        if (solved == CChromaSolver::kCancelled)
        {
            outcome.interrupted = true;
            return outcome;
        }
        if (solved != CChromaSolver::kSolved)
            return Failed("the solver refused the inputs of " + Named("IMAGE", imagePath));
    }
    catch (const std::bad_alloc&)
    {
        return Failed(outOfMemory);
    }
    catch (const std::system_error& e)
    {
        // A thread the system would not start.
        return Failed("not enough resources to colourise " + what +
                      ": the system starts no more threads (" + e.code().message() + ")");
    }
    catch (const cv::Exception& e)
    {
        if (e.code == cv::Error::StsNoMem)
            return Failed(outOfMemory);
        return Failed("cannot colourise " + what + ": " + OneLine(e.err));
    }
    catch (const std::exception& e)
    {
        return Failed("cannot colourise " + what + ": " + OneLine(e.what()));
    }

    if (!WriteImageFile(outPath, result, &reason))
        return Failed(Named("OUT", outPath) + ": " + reason);
    return outcome;
}
