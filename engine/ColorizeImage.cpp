#include "engine/ColorizeImage.h"

#include "engine/BlendSolver.h"
#include "engine/QualitySolver.h"

#include <opencv2/imgproc.hpp>

#include <memory>
#include <new>
#include <system_error>

namespace
{
ColorizeOutcome Refused(const std::string& message, bool outOfMemory = false)
{
    ColorizeOutcome outcome;
    outcome.error = message;
    outcome.outOfMemory = outOfMemory;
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

std::string SizeMismatch(const std::string& name, const cv::Mat& input, const std::string& image,
                         const cv::Mat& imageMat)
{
    return name + " is " + SizeText(input) + " but " + image + " is " + SizeText(imageMat);
}

bool ResolveRegion(const SolveRegion& typed, int imageWidth, int imageHeight, SolveRegion& resolved)
{
    if (typed.x >= imageWidth || typed.y >= imageHeight)
        return false;
    resolved = typed;
    if (resolved.width == 0)
        resolved.width = imageWidth - typed.x;
    if (resolved.height == 0)
        resolved.height = imageHeight - typed.y;
    // In 64 bits: x + width of two large ints must not wrap.
    return static_cast<long long>(resolved.x) + resolved.width <= imageWidth &&
           static_cast<long long>(resolved.y) + resolved.height <= imageHeight;
}

ColorizeOutcome ColorizeImage(cv::Mat image, const cv::Mat& mask, cv::Mat& result,
                              const ColorizeSettings& settings, const InputNames& names)
{
    if (mask.size() != image.size())
        return Refused(SizeMismatch(names.mask, mask, names.image, image));
    if (!result.empty() && result.size() != image.size())
        return Refused(SizeMismatch(names.base, result, names.image, image));

    SolveRegion region = {0, 0, image.cols, image.rows};
    if (settings.hasRegion && !ResolveRegion(settings.region, image.cols, image.rows, region))
        return Refused(names.region + " " + RegionText(settings.region) +
                       " does not lie inside the " + SizeText(image) + " image");
    if (region.width < settings.scale || region.height < settings.scale)
        return Refused(names.scale + " " + std::to_string(settings.scale) + " needs at least " +
                       std::to_string(settings.scale) + "x" + std::to_string(settings.scale) +
                       " pixels to solve on, but " +
                       (settings.hasRegion ? "the region is " : names.image + " is ") +
                       std::to_string(region.width) + "x" + std::to_string(region.height));

    const std::string what = "the " + SizeText(mask) + " " + names.namedImage;
    const std::string outOfMemory = "not enough memory to colourise " + what;
    ColorizeOutcome outcome;
    try
    {
        cv::Mat grey;
        if (image.type() == CV_8UC3)
        {
            cv::cvtColor(image, grey, cv::COLOR_BGR2GRAY);
            image.release();
        }
        else
        {
            grey = image;
        }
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
        solver->SetReports({settings.onStatus, settings.onProgress});
        solver->SetCancelFlag(settings.cancel);
        const auto start = std::chrono::steady_clock::now();
        outcome.code = solver->Run(result, grey, mask, settings.scale, region);
        outcome.solveTime = std::chrono::steady_clock::now() - start;
        if (settings.cancel && settings.cancel->load())
            outcome.code = SolveOutcome::Cancelled;
        if (outcome.code == SolveOutcome::Refused)
            return Refused("the solver refused the inputs of " + names.namedImage);
    }
    catch (const std::bad_alloc&)
    {
        return Refused(outOfMemory, true);
    }
    catch (const std::system_error& e)
    {
        // A thread the system would not start.
        return Refused("not enough resources to colourise " + what +
                           ": the system starts no more threads (" + e.code().message() + ")",
                       true);
    }
    catch (const cv::Exception& e)
    {
        if (e.code == cv::Error::StsNoMem)
            return Refused(outOfMemory, true);
        return Refused("cannot colourise " + what + ": " + OneLine(e.err));
    }
    catch (const std::exception& e)
    {
        return Refused("cannot colourise " + what + ": " + OneLine(e.what()));
    }
    return outcome;
}
