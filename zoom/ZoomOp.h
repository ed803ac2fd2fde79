#pragma once
// Renders a window of an image-size source into a display-size destination at a signed zoom
// ratio, remembers where it put it, and maps display points back to image points. The canvas's
// renderer: it draws pictures of the mask and the grey image, and is no edit of either.

#include <opencv2/core.hpp>

#include "operations/ImageOp.h"

struct ZoomParams
{
    int centreX = 0; // image point to centre the view on
    int centreY = 0;
    int ratio = 1; // 1, n >= 2 magnified n times, n <= -2 every |n|-th pixel
};

class CZoomOp
{
public:
    // Ratio 1, centre (0, 0), no rendering yet, all-zero viewport. The result is kept.
    void Reset();

    // Renders `source` into `destination` (both 8-bit BGR) with `params`, which become the
    // stored ones. Returns 1 rendered, 0 refused: an empty image, one that is not 8-bit BGR, or
    // a ratio of 0 or -1. A refused rendering changes neither the destination nor what is stored.
    int Render(cv::Mat& destination, const ZoomParams& params, const cv::Mat& source);
    // Renders again only the display pixels of `area` of `destination`, from `source`, with the
    // last rendering's parameters and viewport: the same pixels that Render would give there.
    // For an edit of the source that changed only what `area` shows. Returns 0, changing
    // nothing, when there was no rendering since Reset or the images differ in size or type
    // from the last rendering's.
    int RenderArea(cv::Mat& destination, const cv::Mat& source, const cv::Rect& area) const;
    // Result of the last Render.
    int GetResult() const { return m_nResult; }

    ZoomViewport GetViewport() const { return m_viewport; }
    // The parameters of the last rendering that was not refused.
    const ZoomParams& GetParams() const { return m_params; }

    // Maps a display point with the last rendering's ratio and viewport. Before any rendering
    // since Reset the point passes unchanged and the answer is true. Otherwise true when the
    // image point lies inside the source that rendering showed; `out` is written either way.
    bool MapToImage(int x, int y, cv::Point* out) const;

private:
    void RenderMagnified(const cv::Mat& src, cv::Mat& dst, int factor);
    void RenderReduced(const cv::Mat& src, cv::Mat& dst);

    ZoomParams m_params;
    ZoomViewport m_viewport;
    cv::Size m_sourceSize; // of the last rendering; empty before the first since Reset
    cv::Size m_destinationSize;
    int m_nResult = 0;
};
