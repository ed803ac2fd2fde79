#pragma once
// One frame of a clip coloured for the workbench's live preview, in two forms: a fast one shown
// at once, and the clip run's own colours of that frame, which follow.

#include "engine/clip/ClipColorizer.h"

#include <opencv2/core.hpp>

#include <atomic>
#include <string>
#include <vector>

struct ClipPreviewSettings
{
    int threads = 0; // 0 for every core
    bool quality = false;
    const std::atomic<bool>* cancel = nullptr; // polled; nullptr: never cancelled
};

// The keyframe whose scribbles the fast form takes for frame index: the frame itself when it is
// one, else the nearer of the keyframes before (within CClipColorizer::kReach) and after it, the
// earlier of two as near; -1 (in the keyframes' order) when none is near enough.
int NearestKeyframe(const std::vector<ClipKeyframe>& keyframes, int index);

// The fast form: the frame's own grey solved at a quarter of its size from the nearest
// keyframe's scribbles where they were painted, nothing carried, so that it costs one reduced
// solve. The grey frame when no keyframe is near. Returns CClipColorizer::kDone, kFailed (reason
// says why, naming the frame) or kCancelled.
int PreviewFrameFast(CClipSource& source, const std::vector<ClipKeyframe>& keyframes, int index,
                     const ClipPreviewSettings& settings, cv::Mat& colour, std::string& reason);

// The clip run's own colours of frame index, bit for bit: the colouriser run on that frame
// alone, which reads the frames between it and its keyframes.
int PreviewFrame(CClipSource& source, const std::vector<ClipKeyframe>& keyframes, int index,
                 const ClipPreviewSettings& settings, cv::Mat& colour, std::string& reason);
