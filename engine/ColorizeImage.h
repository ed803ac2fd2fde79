#pragma once
// One whole colourisation of an image in memory, as the batch tool runs it on its files and the
// Python module and the GIMP plug-in on their arrays and layers: the inputs checked with a
// message that names them as the caller was given them, the exact or quality solver run, and
// the outcome. The batch tool's results and messages are these.

#include "engine/ChromaSolver.h"

#include <opencv2/core.hpp>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>

// What a colourisation needs besides its images.
struct ColorizeSettings
{
    int scale = 1;
    bool hasRegion = false;
    SolveRegion region = {0, 0, 0, 0}; // as given; a width or height of 0 reaches to the edge
    int threads = 0;                   // the solver's; 0 for every core
    bool quality = false;              // CQualitySolver's run instead of the exact CBlendSolver's
    // Gets the solver's status line as soon as the solver reports it.
    std::function<void(const std::string& status)> onStatus;
    // Gets the estimated fraction done (SolveReports::fraction).
    std::function<void(double fraction)> onProgress;
    // Polled by the run (CBlendSolver::SetCancelFlag); nullptr: never cancelled.
    const std::atomic<bool>* cancel = nullptr;
};

// How the messages name the inputs. The batch tool's are its files and options.
struct InputNames
{
    std::string image = "IMAGE";      // where only its size matters: "... but IMAGE is 6x4"
    std::string namedImage = "IMAGE"; // where it is the subject: "IMAGE 'photo.png'"
    std::string mask = "MASK";        // "MASK 'mask.png'"
    std::string base = "RESULT";      // "RESULT 'fast.png'"
    std::string region = "--region";
    std::string scale = "--scale";
};

struct ColorizeOutcome
{
    // Solved; Refused with error saying why; Cancelled (the cancel flag was seen, also at the
    // very end of a run).
    SolveOutcome code = SolveOutcome::Refused;
    std::string error;
    bool outOfMemory = false; // the refusal is for want of memory or threads
    std::chrono::steady_clock::duration solveTime{};
};

// Colourises `image` (CV_8UC1 grey, or CV_8UC3 BGR colour, converted to grey as the workbench
// converts it) from `mask` (CV_8UC3 BGR: scribble colours on black) into `result`: on entry the
// result to start from (CV_8UC3, the image's size) or empty for black, which is then allocated;
// the run writes the region (its scale's blocks) into it. The image is taken by value so that a
// colour image given with std::move is released once it is grey. Refuses, writing nothing, a mask
// or base of another size, a region that does not lie inside the image, a region or image smaller
// than one block of the scale, images of another type, and work beyond the memory there is.
ColorizeOutcome ColorizeImage(cv::Mat image, const cv::Mat& mask, cv::Mat& result,
                              const ColorizeSettings& settings, const InputNames& names);

// "NAME is WxH but IMAGE is WxH", the message for an input of another size than the image.
std::string SizeMismatch(const std::string& name, const cv::Mat& input, const std::string& image,
                         const cv::Mat& imageMat);

// Fits a region as given to an image of the given size: a width or height of 0 reaches to the
// edge. Returns false when the region does not lie inside the image or is empty.
bool ResolveRegion(const SolveRegion& typed, int imageWidth, int imageHeight,
                   SolveRegion& resolved);
