#pragma once

#include <opencv2/core.hpp>

// Rectangle of the images that a solve works on, in image pixels. A width or height of 0 stands
// for the image width or height.
struct SolveRegion
{
    int x;
    int y;
    int width;
    int height;
};

// Status callback: flag 0 is a status report; text is valid only during the call.
using SolverProgressFn = void (*)(int flag, const char* text);

// Base of the solvers: turns a grey image and a colour mask (scribble colours on black) into a
// colourised result. Its own Run is the direct transfer: each pixel takes the mask's chrominance
// at that pixel and the grey image's luminance.
//
// Images: result CV_8UC3 (BGR), grey CV_8UC1, scribble CV_8UC3 (BGR), all of one size. Run
// returns kSolved (1) on success and kRefused (0), writing nothing, when the images or the scale
// are unusable; a solver that can be cancelled returns kCancelled, writing nothing.
class CChromaSolver
{
public:
    static constexpr int kRefused = 0;
    static constexpr int kSolved = 1;
    static constexpr int kCancelled = 2;

    CChromaSolver() = default;
    CChromaSolver(const CChromaSolver&) = delete;
    CChromaSolver& operator=(const CChromaSolver&) = delete;

    virtual int Run(cv::Mat& result, const cv::Mat& grey, const cv::Mat& scribble, int scale,
                    SolveRegion region);
    // Gives back the working memory; harmless when nothing is held.
    virtual void ReleaseBuffers();
    virtual ~CChromaSolver();

    // Set by the owner before Run; may stay empty, then no report is made.
    SolverProgressFn m_pfnProgress = nullptr;

protected:
    // True when the images have the documented types, are non-empty and of one size, and the
    // scale is at least 1.
    static bool AcceptsInputs(const cv::Mat& result, const cv::Mat& grey, const cv::Mat& scribble,
                              int scale);

    int m_nImageWidth = 0;
    int m_nImageHeight = 0;
    SolveRegion m_region = {0, 0, 0, 0};
    cv::Mat m_pPlaneY;
    cv::Mat m_pPlaneCb;
    cv::Mat m_pPlaneCr;
    // The images of the current run, used only inside Run: borrowed from the caller, or the
    // solver's own reduced copies during a reduced-scale run (then there is no result image).
    cv::Mat* m_pResultImage = nullptr;
    const cv::Mat* m_pGreyImage = nullptr;
    const cv::Mat* m_pScribbleImage = nullptr;
};
