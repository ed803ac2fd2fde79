#pragma once

#include "engine/clip/FrameFlow.h"

#include <opencv2/core.hpp>

#include <cstdint>
#include <memory>
#include <vector>

// One scribbled pixel of a keyframe on its way through the clip: where it is now, its colour,
// the grey level it was painted on, and a rank in [0, 1) fixed by its keyframe and place, by
// which a frame that takes only part of a keyframe's points takes the same ones from frame to
// frame (and more of them as it comes nearer).
struct ScribblePoint
{
    float x = 0.0f;
    float y = 0.0f;
    float rank = 0.0f;
    cv::Vec3b colour;       // BGR, as in the mask
    unsigned char grey = 0; // the keyframe's grey level under it
    int origin = 0;         // its place in the keyframe's points
};

// The thresholds of the carrying. A point survives a step when the flow there can be trusted:
// the forward and backward flows agree within kAgreement pixels, or, where they do not (they
// seldom do on flat surfaces, which give the flow nothing to hold on), the grey level where it
// lands is within kGreyMatch of the one it was painted on.
struct CarryRules
{
    static constexpr float kAgreement = 1.0f;
    static constexpr int kGreyMatch = 3;
    // How far each grey level around a keyframe's point may have moved for the point to hold
    // where it was painted (PaintStill): wider than kGreyMatch, since a video's noise moves a
    // still picture's levels by a few; measured on the shared clips 8 gave more than 3, 6 or 10.
    static constexpr int kStillMatch = 8;
};

// The scribbles of one keyframe carried through its neighbouring frames, one frame a step.
class CCarriedScribbles
{
public:
    CCarriedScribbles() = default;

    // Every pixel of the mask (CV_8UC3, BGR) that the solver takes for a seed, with the grey
    // level of the keyframe (CV_8UC1, the mask's size) under it. keyframe: its index in the
    // clip, which the ranks depend on.
    static CCarriedScribbles FromMask(const cv::Mat& mask, const cv::Mat& grey, int keyframe);

    // Moves every point one frame along `along` (the flow from the frame the points are on to
    // the next frame of the step, either way in time), checks it with `back` (the flow from that
    // next frame back), keeps the points that the rules trust and that stay inside the frame.
    // Then every point whose keyframe place looks on the next frame as on the keyframe (as
    // PaintStill tests) is put back there, also one lost on an earlier step.
    // greyTo: the next frame (CV_8UC1).
    void Step(const cv::Mat& along, const cv::Mat& back, int step, const cv::Mat& greyTo);

    // Paints the points whose rank is below share into mask (CV_8UC3), each on its nearest pixel;
    // a later paint wins a pixel over an earlier one.
    void Paint(cv::Mat& mask, double share) const;

    // Paints, as Paint does, the keyframe's points where they were painted, on the pixels of
    // grey (this frame, CV_8UC1) that still look as on the keyframe: each of the 3 x 3 grey
    // levels around the point within CarryRules::kStillMatch of the keyframe's. Where the
    // picture holds still the scribbles hold too, also after something passed in front of
    // them and took their carried points.
    void PaintStill(cv::Mat& mask, const cv::Mat& grey, double share) const;

    const std::vector<ScribblePoint>& Points() const { return m_points; }
    bool Empty() const { return m_points.empty(); }

private:
    // Whether each of the 3 x 3 grey levels of grey around a keyframe point is within
    // CarryRules::kStillMatch of the keyframe's.
    bool LooksAsOnKeyframe(const ScribblePoint& origin, const cv::Mat& grey) const;

    std::vector<ScribblePoint> m_points;
    // The keyframe's points where they were painted, and its grey frame; shared by every copy.
    std::shared_ptr<const std::vector<ScribblePoint>> m_origins;
    cv::Mat m_keyGrey;
};
