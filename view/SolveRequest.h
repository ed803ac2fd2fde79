#pragma once
// A run of the solver that the workbench asks for, and the rules of who gives way to whom, as
// properties of the request: a live preview gives way to everything, and a run the user asked
// for is never dropped for a preview.

#include <opencv2/core.hpp>

enum class SolveKind
{
    Full,      // whole image at scale 1
    Fast,      // whole image at scale 4
    Rectangle, // a rectangle at scale 1
    Preview    // the live preview: a fast run started by an edit
};

struct SolveRequest
{
    SolveKind kind = SolveKind::Full;
    cv::Rect region; // a rectangle run's, image pixels

    // A running preview is cancelled for any newer request, and a waiting one is replaced.
    bool GivesWay() const { return kind == SolveKind::Preview; }
    // A run the user asked for: one at a time; its status line and time are the panel's, and
    // Cancel restores the time of the run before it.
    bool IsUserRun() const { return !GivesWay(); }
    // The whole image, with the solver kept between runs, rather than a rectangle of it.
    bool IsWholeImage() const { return kind != SolveKind::Rectangle; }
    // The scale the solver works at: a fast run and a preview on a reduced image.
    int Scale() const { return kind == SolveKind::Fast || kind == SolveKind::Preview ? 4 : 1; }
};
