#pragma once
// A colour scribble painted into the colour mask: the straight segments of one drag, press to
// release, as one undoable step.

#include <vector>

#include "engine/Colour.h"
#include "operations/PaintOp.h"

// One segment as the canvas reports it.
struct StrokeParams
{
    cv::Point from; // start, canvas display coordinates
    cv::Point to;   // end, canvas display coordinates
    Colour colour;
    int thickness = 1;     // image pixels, 1 to 32767
    int ratio = 1;         // canvas zoom ratio when the segment was drawn
    ZoomViewport viewport; // where that rendering put the image on the display
};

// One segment as the stroke keeps it: mapped to the image.
struct StrokeSegment
{
    cv::Point from;
    cv::Point to;
    Colour colour;
    int thickness = 1;
};

class CStrokeOp final : public CPaintOp
{
public:
    // A stroke whose first segment is `first`; nothing is painted before Apply.
    CStrokeOp(cv::Mat* workMask, const StrokeParams& first);

    // Paints the first segment into the BGR target, saving the pixels it covers first. Returns 0,
    // changing nothing, for a target that is not 8-bit BGR, a thickness out of the drawing range,
    // an end point too far off to draw a thick line to, or a stroke already applied.
    int Apply(cv::Mat& target) override;
    // Paints one more segment of the same drag, in its own colour and thickness. Returns 0,
    // changing nothing, when the gesture no longer takes segments or the segment is refused as
    // Apply refuses one.
    int Extend(cv::Mat& target, const StrokeParams& next);
    const char* GetName() const override { return "Stroke"; }

    // The painted segments in image coordinates, in painting order.
    const std::vector<StrokeSegment>& GetSegments() const { return m_segments; }

private:
    int Add(cv::Mat& target, const StrokeParams& params);

    std::size_t ShapeCount() const override { return m_segments.size(); }
    cv::Rect ShapeBox(std::size_t index, cv::Size size) const override;
    void DrawShape(std::size_t index, cv::Mat& image, const cv::Scalar& value) const override;
    cv::Scalar ShapePaint(std::size_t index) const override;

    StrokeParams m_first;
    std::vector<StrokeSegment> m_segments;
};
