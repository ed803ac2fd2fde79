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

// An operation on an image. Results are 0 for failure, anything else for success. `params`
// points to the subclass's own record, which stays the caller's: an operation copies what it
// needs during Apply. Images are borrowed, never kept beyond what the subclass documents.
class CImageOp
{
public:
    CImageOp() = default;
    CImageOp(const CImageOp&) = delete;
    CImageOp& operator=(const CImageOp&) = delete;
    virtual ~CImageOp() = default;

    virtual int Apply(cv::Mat& target, const void* params, const cv::Mat* source);
    virtual int Undo(cv::Mat& target);
    virtual int Redo(cv::Mat& target);

    // Result of the last Apply; 0 until an Apply succeeds.
    int GetResult() const { return m_nResult; }

protected:
    int m_nResult = 0;
};
