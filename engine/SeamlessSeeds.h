#pragma once
// The seamless form of the rectangle run: the rectangle's one-pixel border is seeded with the
// chroma the current result has there, so that the solved inside continues its surroundings
// instead of meeting them at a seam. A seed keeps the chroma its mask colour converts to, and
// only that: its luminance does not matter but must not be 0 (a black mask pixel is no seed). So
// each border seed is a colour chosen to convert to exactly the result's chroma, not the
// result's colour itself, whose chroma a clipped channel would have changed.

#include <opencv2/core.hpp>

// The chroma that composed each pixel of a result (CV_8UC2: Cb, Cr, as the blend solver's
// planes hold it), estimated from the colours: for a pixel of grey level Y, Cb from B - Y and
// Cr from R - Y. Exact where no channel was clipped.
cv::Mat ChromaOfColours(const cv::Mat& result, const cv::Mat& grey);

// A mask colour (B, G, R) that the blend solver seeds with exactly this chroma; false when no
// colour of the RGB cube has it (such chroma never comes out of a blend of real colours).
bool SeedColourFor(int cb, int cr, cv::Vec3b* colour);

// A copy of `scribble` whose pixels on the border of `region` (its outermost rows and columns,
// inside the rectangle) are seeds of the chroma `chroma` (CV_8UC2) holds there, except where the
// user scribbled: a scribble stays the seed it was. `region` is clipped to the images; the
// images are of one size.
cv::Mat SeamlessScribbles(const cv::Mat& scribble, const cv::Mat& chroma, const cv::Rect& region);
