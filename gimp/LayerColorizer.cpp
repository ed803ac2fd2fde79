#include "gimp/LayerColorizer.h"

#include "engine/ColorizeImage.h"
#include "engine/FastStrips.h"
#include "engine/SeamlessSeeds.h"

#include <opencv2/imgproc.hpp>

#include <exception>

namespace
{
constexpr int kFastScale = 4;
// Alpha from which a scribble layer's pixel counts as painted: a soft brush's fringe, less than
// half covered, is no scribble, so strokes keep about the brush's size.
constexpr unsigned char kPaintedAlpha = 128;
} // namespace

cv::Mat MaskOfScribbleLayer(const cv::Mat& rgba)
{
    cv::Mat mask(rgba.size(), CV_8UC3);
    for (int y = 0; y < rgba.rows; ++y)
    {
        const cv::Vec4b* in = rgba.ptr<cv::Vec4b>(y);
        cv::Vec3b* out = mask.ptr<cv::Vec3b>(y);
        for (int x = 0; x < rgba.cols; ++x)
            out[x] = in[x][3] >= kPaintedAlpha ? cv::Vec3b(in[x][2], in[x][1], in[x][0])
                                               : cv::Vec3b(0, 0, 0);
    }
    return mask;
}

LayerResult ColorizeLayers(const cv::Mat& photo, const cv::Mat& scribbles, const LayerRun& run)
{
    LayerResult outcome;
    try
    {
        cv::Mat grey;
        cv::cvtColor(photo, grey, cv::COLOR_RGB2GRAY);
        cv::Mat mask = MaskOfScribbleLayer(scribbles);
        const bool whole = run.rectangle.empty();
        cv::Mat result;
        if (!whole && !run.earlier.empty())
        {
            cv::cvtColor(run.earlier, result, cv::COLOR_RGB2BGR);
            mask = SeamlessScribbles(mask, ChromaOfColours(result, grey), run.rectangle);
        }

        ColorizeSettings settings;
        settings.scale = whole && run.form == ColorizeForm::Fast ? kFastScale : 1;
        settings.quality = run.form == ColorizeForm::Quality;
        settings.hasRegion = !whole;
        settings.region = {run.rectangle.x, run.rectangle.y, run.rectangle.width,
                           run.rectangle.height};
        settings.onProgress = run.onProgress;
        settings.onStatus = run.onStatus;
        InputNames names;
        names.image = names.namedImage = "the photo layer";
        names.mask = "the scribble layer";
        names.base = "the earlier result";
        names.region = "the selection's rectangle";
        names.scale = "the fast form's scale";
        const ColorizeOutcome solved = ColorizeImage(grey, mask, result, settings, names);
        if (solved.code != SolveOutcome::Solved)
        {
            outcome.error = "Colorize from Scribbles: " + solved.error + ".";
            return outcome;
        }
        if (whole)
            FillUnwrittenStrips(result, grey, settings.scale);

        outcome.placedAt =
            whole || !run.earlier.empty() ? cv::Rect(0, 0, photo.cols, photo.rows) : run.rectangle;
        cv::cvtColor(result(outcome.placedAt), outcome.pixels, cv::COLOR_BGR2RGB);
        outcome.solved = true;
    }
    catch (const std::exception&)
    {
        // Only the copies around the run can fail here: ColorizeImage answers for its own.
        outcome.error = "Colorize from Scribbles: not enough memory for a " +
                        std::to_string(photo.cols) + " x " + std::to_string(photo.rows) +
                        " photo layer.";
    }
    return outcome;
}
