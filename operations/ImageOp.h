#pragma once
// Base of every undoable edit of the colour mask, and what the edits share: the saved-pixel
// record and the mapping of a canvas display point to an image point.

#include <cstdint>

#include <opencv2/core.hpp>

// Where a zoom rendering put the image on the display: the rendered block begins at display
// (offsetX, offsetY) and shows image pixel (originX, originY) there.
struct ZoomViewport
{
    int offsetX = 0;
    int offsetY = 0;
    int originX = 0;
    int originY = 0;
};

// One saved pixel of the target: blue in bits 0-7, green 8-15, red 16-23, bits 24-31 zero.
struct PixelBackup
{
    int x = 0;
    int y = 0;
    std::uint32_t bgr = 0;
};

inline bool operator==(const PixelBackup& a, const PixelBackup& b)
{
    return a.x == b.x && a.y == b.y && a.bgr == b.bgr;
}

// Display point to image point at a zoom ratio: ratio >= 1 divides the distance from the offset
// (truncating toward zero), ratio <= -1 multiplies it by |ratio|, ratio 0 leaves the point as it
// is. No range test: the drawing calls clip what falls outside the image.
cv::Point MapDisplayToImage(int x, int y, int ratio, const ZoomViewport& viewport);

// One undoable step of the colour mask. Each edit takes its parameters at construction; the
// images it is given are borrowed, never kept beyond the call unless the edit says so. Results
// are 0 for failure, 1 for success.
class CImageOp
{
public:
    CImageOp() = default;
    CImageOp(const CImageOp&) = delete;
    CImageOp& operator=(const CImageOp&) = delete;
    virtual ~CImageOp() = default;

    // Makes the change in the target. An edit is applied once; it is then undone and redone.
    virtual int Apply(cv::Mat& target) = 0;
    // Puts back what the change replaced.
    virtual int Undo(cv::Mat& target) = 0;
    // Makes the change again, in the target as it is now.
    virtual int Redo(cv::Mat& target) = 0;
    // What the step is called in the Edit menu, after "Undo " or "Redo ": "Stroke", "Erase".
    virtual const char* GetName() const = 0;

    // Result of the Apply; 0 until an Apply succeeds.
    int GetResult() const { return m_nResult; }

protected:
    int m_nResult = 0;
};
