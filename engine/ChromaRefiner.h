#pragma once

#include <opencv2/core.hpp>

#include <cstddef>

class CBandRunner;

// Refines blended chroma along the grey image's edges and composes the quality result.
//
// The refinement is a guided filter: every window of (2 r + 1)^2 pixels fits the chroma as a
// linear function a * guide + b of the guide's grey level (least squares, with a regularisation
// that keeps a small where the guide hardly varies), and every pixel takes the mean a and b of
// the windows it lies in. So chroma follows the guide's edges where it changes and is smoothed
// where the guide is flat: hard seams between the regions of two scribbles soften, colour that
// bled across an edge is pulled back. The guide is the smoothed grey image, so the grain does not
// pass into the chroma.
//
// The mean coefficients change slowly, so they are fitted on a grid of cells of at least 8 x 8
// pixels (a sixty-fourth of the work; r then counts whole cells, rounded) and interpolated
// bilinearly at every pixel. The chroma planes
// of a reduced run are such a grid already: the same step brings them back to full size along the
// grey image's edges instead of in blocks.
class CChromaRefiner
{
public:
    // Window radius in image pixels for a photograph of kRadiusPixels pixels or fewer; a larger
    // one has windows larger by the ratio of the sides (RadiusFor), so that they cover the same
    // part of the picture: a fixed radius smooths less and less of a photograph as it grows.
    static constexpr int kRadius = 16;
    static constexpr double kRadiusPixels = 512.0 * 512.0;
    // Regularisation in grey levels squared: a window follows a chroma change along the guide
    // only where the guide varies by more than about 12 grey levels in it.
    static constexpr double kRegularisation = 12.0 * 12.0;
    // Smallest cell side in image pixels.
    static constexpr int kMinCellSize = 8;

    CChromaRefiner() = default;
    CChromaRefiner(const CChromaRefiner&) = delete;
    CChromaRefiner& operator=(const CChromaRefiner&) = delete;

    // Fits the coefficients. guide: CV_8UC1 over the region to compose, the smoothed grey image;
    // cb, cr: CV_8UC1 blended chroma planes of one size, each pixel standing for a planeScale x
    // planeScale block of guide, which is planeScale times their size.
    // radius: the window radius in image pixels (RadiusFor).
    void Fit(const cv::Mat& guide, const cv::Mat& cb, const cv::Mat& cr, int planeScale, int radius,
             CBandRunner& loops);

    // Writes every pixel of dest (CV_8UC3, BGR) from the luminance of grey (CV_8UC1, dest's
    // size) and the chroma a * guide + b, where guide is the fitted one and dest's top-left pixel
    // lies at origin in it (dest within it); a pixel that scribble (the colour mask, CV_8UC3,
    // dest's size) paints takes its painted chroma instead, as the propagation read it. A colour
    // that would leave the RGB cube first moves its luminance towards the cube by at most
    // maxLumShift grey levels, then its chroma towards grey until it fits; no channel is clipped,
    // so the luminance stays the grey image's within the rounding of the channels (to nearest) and
    // that shift.
    void Compose(cv::Mat& dest, const cv::Mat& grey, const cv::Mat& scribble, const cv::Mat& guide,
                 cv::Point origin, double maxLumShift, CBandRunner& loops) const;

    // How far, in image pixels, a pixel's refined chroma reaches out for the chroma planes
    // around it when the planes stand for planeScale x planeScale blocks: the two window means
    // and the interpolation between cells.
    static int Reach(int planeScale, int radius);
    // The window radius for a photograph of this size.
    static int RadiusFor(cv::Size image);
    // Cell side in plane pixels for planes of planeScale: the grid's cells start at every
    // multiple of it from the planes' top-left pixel.
    static int PlaneCellFor(int planeScale);

    // Gives back the grid planes; harmless when nothing is held.
    void Release();
    // Bytes of the grid planes held now.
    std::size_t GetMemoryBytes() const;

private:
    // Window radius in cells for cells of cellSize image pixels.
    static int CellRadiusFor(int cellSize, int radius);

    // dest = mean of src over the (2 m_nCellRadius + 1)^2 cells around each cell, the window
    // clipped to the grid; dest may be src.
    void BoxMean(const cv::Mat& src, cv::Mat& dest, CBandRunner& loops);
    void FitChannel(cv::Mat& cells, int channel, CBandRunner& loops);

    cv::Size m_fittedSize;
    int m_nCellSize = kMinCellSize;
    int m_nCellRadius = 1;
    // Per cell a_cb, b_cb, a_cr, b_cr, for guide and chroma counted from 128.
    cv::Mat m_pCoefficients;
    // Planes of the fit (CV_32FC1, one float per cell), kept while the grid size stays. The cell
    // means of chroma become the window means and then the offsets b; the product plane becomes
    // the slopes a.
    cv::Mat m_pCellGuide;
    cv::Mat m_pCellCb;
    cv::Mat m_pCellCr;
    cv::Mat m_pProduct;
    cv::Mat m_pMeanGuide;
    cv::Mat m_pGuideVariance;
    cv::Mat m_pRowSums;
};
