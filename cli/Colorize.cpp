#include "Colorize.h"

#include "imageio/ImageFiles.h"

#include <utility>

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
    cv::Mat colour;
    if (!ReadColourImage(imagePath, &colour, &reason))
        return Failed(names.namedImage + ": " + reason);
    cv::Mat mask;
    if (!ReadColourImage(maskPath, &mask, &reason))
        return Failed(names.mask + ": " + reason);
    // The mask is checked before the base is read, so that its message comes first.
    if (mask.size() != colour.size())
        return Failed(SizeMismatch(names.mask, mask, names.image, colour));
    cv::Mat result;
    if (settings.base)
    {
        if (settings.base->size() != colour.size())
            return Failed(SizeMismatch(names.base, *settings.base, names.image, colour));
        result = settings.base->clone();
    }
    else if (!settings.basePath.empty() && !ReadColourImage(settings.basePath, &result, &reason))
    {
        return Failed(names.base + ": " + reason);
    }

    const ColorizeOutcome run = ColorizeImage(std::move(colour), mask, result, settings, names);
    PhotoOutcome outcome;
    outcome.solveTime = run.solveTime;
    if (run.code == CChromaSolver::kCancelled)
    {
        outcome.interrupted = true;
        return outcome;
    }
    if (run.code != CChromaSolver::kSolved)
        return Failed(run.error);
    if (!WriteImageFile(outPath, result, &reason))
        return Failed(Named("OUT", outPath) + ": " + reason);
    return outcome;
}
