#pragma once
// One straight segment of a colour scribble painted into the colour mask.

#include <cstdint>
#include <vector>

#include "operations/ImageOp.h"

struct StrokeParams
{
    cv::Point from;           // start, canvas display coordinates
    cv::Point to;             // end, canvas display coordinates
    std::uint32_t colour = 0; // COLORREF: red bits 0-7, green 8-15, blue 16-23
    int thickness = 1;        // image pixels, > 0
    int ratio = 1;            // canvas zoom ratio when the segment was drawn
    ZoomViewport viewport;    // where that rendering put the image on the display
};

class CStrokeOp : public CImageOp
{
public:
    // Both masks are the view's one-channel scratch images, borrowed through the view's members
    // so that a re-created mask is seen. The auxiliary mask is kept, not used.
    CStrokeOp(cv::Mat* workMask, cv::Mat* auxMask);

    // Draws the segment into the BGR target, saving the pixels it covers first. Returns 0 (and
    // changes nothing) for a missing record, a target that is not 8-bit BGR or a thickness out of
    // the drawing range; 1 otherwise.
    int Apply(cv::Mat& target, const void* params, const cv::Mat* source) override;
    // Writes the saved pixels back. Returns 1.
    int Undo(cv::Mat& target) override;
    // Saves the covered pixels afresh and draws the segment again at its stored image points.
    // Returns 0 when the stroke was never applied.
    int Redo(cv::Mat& target) override;

    // After Apply `from` and `to` hold image coordinates.
    const StrokeParams& GetParams() const { return m_params; }
    // The pixels saved by the last Apply or Redo, in scan order.
    const std::vector<PixelBackup>& GetBackups() const { return m_backups; }

    void Backup(cv::Mat& target);
    void Restore(cv::Mat& target) const;
    void ClearBackups();
    void MapPoint(int x, int y, cv::Point* out) const;

private:
    void Draw(cv::Mat& target) const;

    StrokeParams m_params;
    std::vector<PixelBackup> m_backups;
    cv::Mat* m_pWorkMask;
    cv::Mat* m_pAuxMask;
};
