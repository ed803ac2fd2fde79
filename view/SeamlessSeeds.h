#pragma once
// The seamless form of the rectangle run: the rectangle's one-pixel border is seeded with the
// colours the current result has there, so that the solved inside continues its surroundings
// instead of meeting them at a seam.

#include <opencv2/core.hpp>

// A copy of `scribble` whose pixels on the border of `region` (its outermost rows and columns,
// inside the rectangle) take the colour of `result` there, except where the user scribbled: a
// scribble stays the seed it was. A result pixel of pure black stays black, which is no seed
// (the solver seeds only where the mask has luminance). `region` must lie inside the images;
// both images are 8-bit BGR of one size.
cv::Mat SeamlessScribbles(const cv::Mat& scribble, const cv::Mat& result, const cv::Rect& region);
