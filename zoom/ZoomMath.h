#pragma once
// The canvas's zoom and selection arithmetic: floor, stepping and bounds of the zoom ratio, the
// rubber-band rectangle, the selective-solve region and the dashes of the selection rectangle.
// Pure functions; the view draws and renders with their results.

#include <vector>

#include <opencv2/core.hpp>

// Highest zoom ratio.
constexpr int kMaxZoom = 16;

// Lowest zoom ratio for an image shown at a display size: with q the smaller of
// imageWidth / dispWidth and imageHeight / dispHeight, -q when q > 1, else 1. Bounding by the
// heights as well keeps the reduced window (|ratio| times the display) inside a narrow, tall
// image. A display side below 1 counts as 1. 3000 x 2000 on 750 x 500 gives -4.
int ZoomFloor(int imageWidth, int imageHeight, int dispWidth, int dispHeight);

// One step in: z > 0 doubles, at most 16; z <= 0 halves toward zero, and a result of -1 or 0
// becomes 1. -4 -> -2 -> 1 -> 2 -> ... -> 16 -> 16.
int ZoomInStep(int z);
// One step out: z > 0 halves, and below 1 becomes -2; z < 0 doubles, at least -16; 0 gives -2.
// 16 -> 8 -> ... -> 1 -> -2 -> -4 -> ... -> -16 -> -16.
int ZoomOutStep(int z);
// z bounded to [zoomFloor, kMaxZoom].
int BoundZoom(int z, int zoomFloor);

enum class TrackMode
{
    Zoom,      // thin rectangle of a zoom drag
    Selection, // dashed rectangle of the armed region selection, sides in multiples of 8
};

// The rubber-band rectangle (display pixels) of a drag from `start` to `current`. The points are
// accepted when all coordinates are >= 0, x <= dispWidth and y <= dispHeight; then *rect becomes
// (min x, min y, width, height) with
//   Zoom:      |dx| and |dy| cut to at most dispWidth - 1 and dispHeight - 1, raised to at least 1;
//   Selection: |dx| and |dy| rounded down to multiples of 8, cut to at most ((disp - 1) / 8) * 8,
//              raised to at least 8.
// Returns whether the points were accepted; *rect is left as it was when they were not.
bool TrackSelectionRect(cv::Point start, cv::Point current, int dispWidth, int dispHeight,
                        TrackMode mode, cv::Rect* rect);

// Centre of a tracked rectangle, in display pixels: (x + width / 2, y + height / 2).
cv::Point SelectionCentre(const cv::Rect& rect);

// Selective-solve region from the two corners mapped to image points: top-left at the smaller
// coordinates, width |p1.x - p2.x| and height |p1.y - p2.y| each rounded down to a multiple of 8
// (so possibly 0). Clipping to the image is the caller's.
cv::Rect SelectionRegion(cv::Point p1, cv::Point p2);

struct LineSegment
{
    cv::Point from;
    cv::Point to;
};

// Dashes of the selection rectangle from top-left `tl` to bottom-right `br`: each side is cut
// into n pieces (n = 8 when both sides are longer than 24, else 6) and every other piece from the
// top or left end is drawn. The segments come in drawing order: for each dash k the left side,
// the right side, the top and the bottom.
std::vector<LineSegment> DashedRectSegments(cv::Point tl, cv::Point br);
