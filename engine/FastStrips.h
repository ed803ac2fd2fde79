#pragma once
// A fast run writes the image rounded down to whole blocks: the last (width mod s) columns and
// (height mod s) rows keep what the result held. The workbench shows no black strips there:
// those pixels take the colour differences of their nearest written pixel on their own grey. So
// does the GIMP plug-in; the batch tool and the Python module keep them as the run left them.

#include <opencv2/core.hpp>

// Fills the unwritten strips of `result` (8-bit BGR) after a whole-image run at `scale`, each
// pixel from the nearest pixel of the written region: its (B, G, R) minus that pixel's grey,
// added to the pixel's own grey level and clipped to 0..255. `grey` is the image's grey (8-bit,
// one channel, the result's size). Nothing changes at scale 1, when the size is a multiple of
// the scale, or when the image is smaller than one block (the run then wrote everything).
void FillUnwrittenStrips(cv::Mat& result, const cv::Mat& grey, int scale);
