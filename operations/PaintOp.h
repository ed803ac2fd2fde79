#pragma once
// The edits that paint shapes into the colour mask during one gesture: the segments of a stroke,
// the squares of an eraser drag. They share the saving of the pixels a shape is about to cover,
// the undo that writes them back and the redo that paints every shape again; only the shape
// differs.

#include <cstddef>
#include <vector>

#include "operations/Footprint.h"
#include "operations/ImageOp.h"

class CPaintOp : public CImageOp
{
public:
    // Writes back the pixels saved since the Apply or the last Redo, leaving the target as it was
    // before the first shape. Ends the gesture. Returns 1.
    int Undo(cv::Mat& target) override;
    // Saves the covered pixels afresh and paints every shape again at its stored image points, in
    // their order, at whatever zoom the canvas shows now. Ends the gesture. Returns 0, changing
    // nothing, when the edit was never applied or the target is not 8-bit BGR.
    int Redo(cv::Mat& target) override;

    // The gesture that painted this edit is over: no more shapes are added, and what only adding
    // them needed is freed. The view calls it before the edit enters the history.
    void EndGesture();

    // Every pixel the shapes covered, once, with its value from before the first shape: the
    // first shape's pixels in scan order, then each further shape's new pixels in scan order.
    const std::vector<PixelBackup>& GetBackups() const { return m_backups; }

    // A box, clipped to a target of `size`, that holds every pixel the newest shape set; empty
    // before the first. What a canvas has to show again after a move.
    cv::Rect NewestShapeBox(cv::Size size) const
    {
        return ShapeCount() == 0 ? cv::Rect() : ShapeBox(ShapeCount() - 1, size);
    }

protected:
    // The work mask is the view's one-channel scratch image, borrowed through the view's member
    // so that a re-created mask is seen.
    explicit CPaintOp(cv::Mat* workMask);

    // Whether shapes can be painted into `target`: a work mask was given and the target is 8-bit
    // BGR.
    bool CanPaint(const cv::Mat& target) const;
    // Whether the gesture still takes shapes: applied, and neither ended nor undone or redone.
    bool TakesShapes() const { return m_nResult != 0 && m_bGestureOpen; }
    // Saves the pixels the newest shape covers that no earlier shape covered, then paints it; the
    // edit counts as applied from then on.
    void PaintNewestShape(cv::Mat& target);

private:
    virtual std::size_t ShapeCount() const = 0;
    // A box, clipped to an image of `size`, that holds every pixel DrawShape sets there.
    virtual cv::Rect ShapeBox(std::size_t index, cv::Size size) const = 0;
    // Draws the shape into `image` with `value`: into the scratch mask in white to find its
    // footprint, into the target with ShapePaint. The same call both times, so both get the
    // same pixels.
    virtual void DrawShape(std::size_t index, cv::Mat& image, const cv::Scalar& value) const = 0;
    virtual cv::Scalar ShapePaint(std::size_t index) const = 0;

    void PaintShape(cv::Mat& target, std::size_t index);

    cv::Mat* m_pWorkMask;
    std::vector<PixelBackup> m_backups;
    footprint::SavedPixels m_saved;
    bool m_bGestureOpen = true;
};
