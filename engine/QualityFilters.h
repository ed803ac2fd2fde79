#pragma once

#include <opencv2/core.hpp>

#include <array>
#include <cstdint>

class CBandRunner;

// The image-derived steps of the quality form that need no state: estimating the grain of a grey
// image, and the smoothed grey image that the propagation measures its distances on. Their row
// loops run on the given runner; every result is the same for any number of its threads. Once
// the runner is cancelled a result is unfinished, and only good to be thrown away.
namespace quality
{
// Standard deviation, in pixels, of the Gaussian that takes grain and fine texture out of the
// grey levels the propagation sums along its paths.
constexpr double kSmoothingSigma = 2.0;
// Pixels of the smoothing kernel on either side of its centre (3 sigma).
constexpr int kSmoothingRadius = 6;

// Standard deviation of the grain of a CV_8UC1 image in grey levels. The 3 x 3 mask
// [1 -2 1; -2 4 -2; 1 -2 1] cancels constant, linear and bilinear shading and answers white noise
// of deviation s with deviation 6 s; the median of its absolute response over all interior pixels,
// divided by 0.6745 * 6, estimates s. Edges and texture give the larger responses and move the
// median little. 0 for an image narrower or lower than 3 pixels.
double EstimateGrain(const cv::Mat& grey, CBandRunner& loops);

// The Gaussian of kSmoothingSigma of the CV_8UC1 image over rect (inside the image), rounded to
// whole grey levels, into smooth (CV_8UC1, rect's size). Pixels around rect take part as far as
// the image reaches; beyond its edges the edge pixels repeat. So a pixel's smoothed value does not
// depend on rect.
void SmoothGrey(const cv::Mat& grey, const cv::Rect& rect, cv::Mat& smooth, CBandRunner& loops);

// A fingerprint of the CV_8UC1 image's pixels over rect (inside the image), by which a later run
// knows them again: two 64-bit lanes of multiply-and-shift hashing over each row, folded row by
// row with the rectangle's size. Every step is one-to-one in the word or row it takes, so an
// edit within one row always changes the print; other edits leave it with a chance of about
// 2^-128 (it is no cryptographic hash).
using Print = std::array<std::uint64_t, 2>;
Print Fingerprint(const cv::Mat& grey, const cv::Rect& rect, CBandRunner& loops);
} // namespace quality
