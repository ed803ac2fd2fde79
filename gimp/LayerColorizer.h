#pragma once
// What the GIMP plug-in does with the pixels of its layers, apart from GIMP: the photo layer and
// the scribble layer in, the result layer's pixels out, through the engine's ColorizeImage. The
// layers' pixels are GIMP's, RGB and RGBA in that order; the engine's are BGR.

#include <opencv2/core.hpp>

#include <functional>
#include <string>

// The forms the dialog offers, by the numbers the procedure takes.
enum class ColorizeForm
{
    Full = 0,    // every pixel, the exact run
    Fast = 1,    // on the image reduced 4 times, as the workbench's fast run
    Quality = 2, // every pixel, the quality form
};
constexpr int kFormCount = 3;

struct LayerRun
{
    ColorizeForm form = ColorizeForm::Full;
    // The selection's bounding rectangle in the layers' pixels; empty for the whole layers. It is
    // solved at full size, as the workbench's rectangle.
    cv::Rect rectangle;
    // An earlier result of the layers' size (RGB), or empty. A rectangle solved on it seeds its
    // border with the earlier result's chroma there, the workbench's seamless rectangle, and the
    // result is the earlier one with the rectangle solved again; without it the rectangle is
    // solved from the scribbles inside it alone, as the batch tool's --region.
    cv::Mat earlier;
    std::function<void(double fraction)> onProgress;
    std::function<void(const std::string& status)> onStatus;
};

struct LayerResult
{
    bool solved = false;
    std::string error; // when not solved: why, a sentence for GIMP's message area
    cv::Mat pixels;    // RGB: the whole layer's size, or the rectangle's
    cv::Rect placedAt; // where pixels go in the layers' pixels
};

// The scribbles as the engine's mask: a pixel at least half opaque keeps its colour, any other is
// black, no scribble (as black pixels are). RGBA in, BGR out.
cv::Mat MaskOfScribbleLayer(const cv::Mat& rgba);

// Colourises photo (RGB, CV_8UC3) from scribbles (RGBA, CV_8UC4, the same size). A fast run of
// the whole layers fills its last (width mod 4) columns and (height mod 4) rows as the workbench
// does, instead of leaving them black.
LayerResult ColorizeLayers(const cv::Mat& photo, const cv::Mat& scribbles, const LayerRun& run);
