#pragma once
// One run as the workbench makes it, on its own copies: a whole-image run (full or fast) or a
// rectangle, with what the workbench does around the solver's Run. A seamless rectangle seeds its
// border from the chroma the result has there (SeamlessSeeds); after a solved whole-image run the
// strips a reduced run leaves are filled (FastStrips); and every solved run brings the result's
// chroma map up to date for the next seamless rectangle.

#include <atomic>
#include <memory>

#include <opencv2/core.hpp>

#include "engine/BlendSolver.h"

// The two forms a run can take: the exact blend solver, or its quality form.
enum class SolverForm
{
    Exact,
    Quality
};

// A solver with the form it was made in, so that its owner can keep it between runs of the
// same form and knows how its results are composed.
struct SolverOfForm
{
    SolverForm form = SolverForm::Exact;
    std::unique_ptr<CBlendSolver> solver;

    static SolverOfForm Make(SolverForm form);
};

struct WorkbenchRun
{
    int scale = 1;
    cv::Rect region;       // the rectangle of a rectangle run; empty for the whole image
    bool seamless = false; // a rectangle that continues the result around it
    cv::Mat grey;          // CV_8UC1
    cv::Mat scribble;      // CV_8UC3, the grey's size
    // The result: a rectangle run's starting point, which it writes into; a whole-image run's
    // target (any content: the run writes every pixel). CV_8UC3.
    cv::Mat result;
    // The chroma that composed each pixel of the result (CV_8UC2: Cb, Cr), or empty when not
    // known; a seamless rectangle seeds its border from it (read from the colours when empty).
    cv::Mat chroma;
};

// Runs `run` on `solver`, whose cancel flag, if any, is `cancel`, and whose reports its owner has
// set. A solved run leaves the result finished (strips filled) and run.chroma the chroma that
// composed it: the exact solver's own planes where it wrote (spread over the strips of a reduced
// run), the chroma of the colours for the quality form, whose composition filters its planes.
// Cancelled also when the flag was set by the end of the solver's run, which may have written a
// part; the result then means nothing.
SolveOutcome RunOnWorkbench(const SolverOfForm& solver, WorkbenchRun& run,
                            const std::atomic<bool>* cancel);
