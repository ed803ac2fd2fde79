#include "engine/clip/ClipFramePreview.h"

#include "engine/ColorizeImage.h"
#include "engine/FastStrips.h"

#include <opencv2/imgproc.hpp>

#include <cstdlib>

namespace
{
// The photo workbench's fast runs are at this scale too.
constexpr int kFastScale = 4;

bool Cancelled(const ClipPreviewSettings& settings)
{
    return settings.cancel && settings.cancel->load();
}
} // namespace

int NearestKeyframe(const std::vector<ClipKeyframe>& keyframes, int index)
{
    int before = -1;
    int after = -1;
    for (int k = 0; k < static_cast<int>(keyframes.size()); ++k)
    {
        const int at = keyframes[static_cast<std::size_t>(k)].index;
        if (at == index)
            return k;
        if (at < index && index - at <= CClipColorizer::kReach)
            before = k;
        if (at > index && after < 0)
            after = k;
    }
    if (before < 0 || after < 0)
        return before >= 0 ? before : after;
    const int back = index - keyframes[static_cast<std::size_t>(before)].index;
    const int ahead = keyframes[static_cast<std::size_t>(after)].index - index;
    return back <= ahead ? before : after;
}

int PreviewFrameFast(CClipSource& source, const std::vector<ClipKeyframe>& keyframes, int index,
                     const ClipPreviewSettings& settings, cv::Mat& colour, std::string& reason)
{
    cv::Mat grey;
    if (!source.ReadGrey(index, grey, reason))
        return CClipColorizer::kFailed;
    if (Cancelled(settings))
        return CClipColorizer::kCancelled;
    const int nearest = NearestKeyframe(keyframes, index);
    if (nearest < 0 || grey.cols < kFastScale || grey.rows < kFastScale)
    {
        cv::cvtColor(grey, colour, cv::COLOR_GRAY2BGR);
        return CClipColorizer::kDone;
    }
    ColorizeSettings run;
    run.scale = kFastScale;
    run.threads = settings.threads;
    run.quality = settings.quality;
    run.cancel = settings.cancel;
    cv::Mat result;
    const ColorizeOutcome outcome =
        ColorizeImage(grey, keyframes[static_cast<std::size_t>(nearest)].mask, result, run, {});
    if (outcome.code == SolveOutcome::Cancelled)
        return CClipColorizer::kCancelled;
    if (outcome.code != SolveOutcome::Solved)
    {
        reason = outcome.error;
        return CClipColorizer::kFailed;
    }
    // As on photos: no black strips where the blocks end.
    FillUnwrittenStrips(result, grey, kFastScale);
    colour = result;
    return CClipColorizer::kDone;
}

int PreviewFrame(CClipSource& source, const std::vector<ClipKeyframe>& keyframes, int index,
                 const ClipPreviewSettings& settings, cv::Mat& colour, std::string& reason)
{
    CClipColorizer colorizer;
    colorizer.SetThreadCount(settings.threads);
    colorizer.SetQuality(settings.quality);
    colorizer.SetCancelFlag(settings.cancel);
    const int outcome = colorizer.Run(source, keyframes, index, index,
                                      [&colour](const ClipFrame& frame, std::string&)
                                      {
                                          frame.colour->copyTo(colour);
                                          return true;
                                      });
    if (outcome == CClipColorizer::kFailed)
        reason = colorizer.Report().error;
    return outcome;
}
