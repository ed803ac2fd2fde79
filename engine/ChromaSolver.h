#pragma once

#include <functional>
#include <string>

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

// How a run ended.
enum class SolveOutcome
{
    Refused,  // the images or the scale are unusable; nothing written
    Solved,   // the result holds the run
    Cancelled // the cancel flag stopped the run; nothing written
};

// What a run reports while it goes, on the thread that called Run, never on a helper thread, so
// that a run on a worker thread of its owner's reports through functions that carry the owner's
// context. Either may stay empty; a refused run reports nothing.
struct SolveReports
{
    // The status line, once the seeds are known: "  12 pixels are colored 0.50 percent in 160 X
    // 120 image", or "Fast process ..." at a scale above 1. The text lives as long as the call.
    std::function<void(const std::string& line)> status;
    // The estimated fraction of the run done: from 0 to 1, never falling, at steps of about a
    // hundredth at the finest, ending with 1 when the run is solved (not when it is refused or
    // cancelled). An estimate for a progress bar: propagation, most of a full run, has no known
    // length in advance.
    std::function<void(double fraction)> fraction;
};

// Base of the solvers: turns a grey image and a colour mask (scribble colours on black) into a
// colourised result. Its own Run is the direct transfer: each pixel takes the mask's chrominance
// at that pixel and the grey image's luminance.
//
// Images: result CV_8UC3 (BGR), grey CV_8UC1, scribble CV_8UC3 (BGR), all of one size. Run
// returns Solved on success and Refused, writing nothing, when the images or the scale are
// unusable; a solver that can be cancelled returns Cancelled, writing nothing.
class CChromaSolver
{
public:
    CChromaSolver() = default;
    CChromaSolver(const CChromaSolver&) = delete;
    CChromaSolver& operator=(const CChromaSolver&) = delete;

    virtual SolveOutcome Run(cv::Mat& result, const cv::Mat& grey, const cv::Mat& scribble,
                             int scale, SolveRegion region);
    // Gives back the working memory; harmless when nothing is held.
    virtual void ReleaseBuffers();
    virtual ~CChromaSolver();

    // What later runs report, until set again; none by default.
    void SetReports(SolveReports reports) { m_reports = std::move(reports); }

protected:
    // True when the images have the documented types, are non-empty and of one size, and the
    // scale is at least 1.
    static bool AcceptsInputs(const cv::Mat& result, const cv::Mat& grey, const cv::Mat& scribble,
                              int scale);
    const SolveReports& Reports() const { return m_reports; }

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

private:
    SolveReports m_reports;
};
