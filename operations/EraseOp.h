#pragma once
// Blackens the colour mask along one eraser drag, press to release, as one undoable step: black is
// the mask's "no scribble". Each segment of the drag gets a filled square at every pixel step of
// the 8-connected line between its ends, so the drag leaves a band as wide as the eraser.

#include <vector>

#include "operations/PaintOp.h"

// One segment as the canvas reports it; a press is a segment whose ends are the same point.
struct EraseParams
{
    cv::Point from; // start, canvas display coordinates
    cv::Point to;   // end, canvas display coordinates
    int size = 1;   // eraser size, 1 to 32767; the square is 2 * (size / 2) + 1 image pixels a side
    int ratio = 1;  // canvas zoom ratio when the segment was made
    ZoomViewport viewport; // where that rendering put the image on the display
};

// One segment as the erase keeps it: mapped to the image.
struct EraseSegment
{
    cv::Point from;
    cv::Point to;
    int size = 1;
};

class CEraseOp final : public CPaintOp
{
public:
    // An erase whose first segment is `first`; nothing is blackened before Apply.
    CEraseOp(cv::Mat* workMask, const EraseParams& first);

    // Blackens the squares of the first segment in the BGR target, saving the pixels they cover
    // first. Returns 0, changing nothing, for a size out of range, a target that is not 8-bit BGR
    // or an erase already applied.
    int Apply(cv::Mat& target) override;
    // Blackens the squares of one more segment of the same drag. Returns 0, changing nothing,
    // when the gesture no longer takes segments or the segment is refused as Apply refuses one.
    int Extend(cv::Mat& target, const EraseParams& next);
    const char* GetName() const override { return "Erase"; }

    // The segments in image coordinates, in erasing order.
    const std::vector<EraseSegment>& GetSegments() const { return m_segments; }

private:
    int Add(cv::Mat& target, const EraseParams& params);

    std::size_t ShapeCount() const override { return m_segments.size(); }
    cv::Rect ShapeBox(std::size_t index, cv::Size size) const override;
    void DrawShape(std::size_t index, cv::Mat& image, const cv::Scalar& value) const override;
    cv::Scalar ShapePaint(std::size_t index) const override;

    EraseParams m_first;
    std::vector<EraseSegment> m_segments;
};
