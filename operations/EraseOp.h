#pragma once
// Blackens a filled square of the colour mask: black is the mask's "no scribble".

#include <vector>

#include "operations/ImageOp.h"

struct EraseParams
{
    cv::Point point;       // centre, canvas display coordinates
    int size = 1;          // eraser size, > 0; the square is 2 * (size / 2) + 1 image pixels a side
    int ratio = 1;         // canvas zoom ratio at the press
    ZoomViewport viewport; // where that rendering put the image on the display
};

class CEraseOp : public CImageOp
{
public:
    // The work mask is the view's one-channel scratch image, borrowed through the view's member.
    explicit CEraseOp(cv::Mat* workMask);

    // Blackens the square in the BGR target, saving the pixels it covers first. Returns 0 (and
    // changes nothing) for a missing record, a size below 1 or a target that is not 8-bit BGR.
    int Apply(cv::Mat& target, const void* params, const cv::Mat* source) override;
    // Writes the saved pixels back. Returns 1.
    int Undo(cv::Mat& target) override;
    // Saves the covered pixels afresh and blackens the square again at its stored image centre.
    // Returns 0 when the erase was never applied.
    int Redo(cv::Mat& target) override;

    // After Apply `point` holds the image centre.
    const EraseParams& GetParams() const { return m_params; }
    // The pixels saved by the last Apply or Redo, in scan order.
    const std::vector<PixelBackup>& GetBackups() const { return m_backups; }

    void Backup(cv::Mat& target);
    void Restore(cv::Mat& target) const;
    void ClearBackups();
    void MapPoint(int x, int y, cv::Point* out) const;

private:
    void Draw(cv::Mat& target) const;

    EraseParams m_params;
    std::vector<PixelBackup> m_backups;
    cv::Mat* m_pWorkMask;
};
