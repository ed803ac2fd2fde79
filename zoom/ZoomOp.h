#pragma once
// Renders a window of an image-size source into a display-size destination at a signed zoom
// ratio, remembers where it put it, and maps display points back to image points.

#include <opencv2/core.hpp>

#include "operations/ImageOp.h"

struct ZoomParams
{
    int centreX = 0; // image point to centre the view on
    int centreY = 0;
    int ratio = 1;    // 1, n >= 2 magnified n times, n <= -2 every |n|-th pixel
    int channels = 3; // channel count both images must have; only 3 is rendered
};

class CZoomOp : public CImageOp
{
public:
    CZoomOp();

    // Ratio 1, channels 3, centre (0, 0), no images, all-zero viewport. The result is kept.
    void Reset();

    // Stores the record, the source and the destination (also when refused), then renders.
    // Returns 1 rendered, 0 refused: a missing record or source, images that are not 8-bit with
    // `channels` channels, a channel count other than 3, or a ratio of 0 or -1. A refused
    // rendering leaves the destination and the viewport as they were.
    int Apply(cv::Mat& target, const void* params, const cv::Mat* source) override;
    // Does nothing; returns 0.
    int Undo(cv::Mat& target) override;
    // Renders the stored source with the stored record into `target`, which becomes the stored
    // destination. Result as for Apply.
    int Redo(cv::Mat& target) override;

    // Replaces the stored source only. The source is borrowed and must outlive its use.
    void SetSource(const cv::Mat* source);
    ZoomViewport GetViewport() const { return m_viewport; }
    const ZoomParams& GetParams() const { return m_params; }

    // Maps a display point with the last rendering's ratio and viewport. Before any rendering
    // since Reset the point passes unchanged and the answer is true. Otherwise true when the
    // image point lies inside the source; `out` is written either way.
    bool MapToImage(int x, int y, cv::Point* out) const;

private:
    int Render();
    void ComputeOrigin(int factor, int dw, int dh);
    void RenderMagnified(int factor);
    void RenderReduced();

    ZoomParams m_params;
    cv::Mat* m_pDst = nullptr;
    const cv::Mat* m_pSrc = nullptr;
    ZoomViewport m_viewport;
};
