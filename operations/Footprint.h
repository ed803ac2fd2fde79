#pragma once
// The footprint backup shared by the edits: the shape is drawn into the cleared scratch mask
// with the call that draws it into the target, and the marked pixels are recorded in scan order.
// Only the shape's bounding box is cleared and scanned; scanning it row by row gives the same
// records in the same order as scanning the whole image.

#include <cstdint>
#include <vector>

#include <opencv2/core.hpp>

#include "operations/ImageOp.h"

namespace footprint
{

// The part of the box [x0, x1] x [y0, y1] (both ends included) inside an image of `size`.
cv::Rect ClipBox(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1, cv::Size size);

// Makes `mask` a one-channel 8-bit image of `size` (it is scratch: its content outside `box`
// means nothing) and clears `box`.
void PrepareMask(cv::Mat& mask, cv::Size size, const cv::Rect& box);

// Appends a record for every target pixel of `box` whose mask byte is not 0, in scan order.
void Record(const cv::Mat& target, const cv::Mat& mask, const cv::Rect& box,
            std::vector<PixelBackup>& backups);

// Writes the records back into the target, in order; records outside the target are skipped.
void Restore(cv::Mat& target, const std::vector<PixelBackup>& backups);

// The edits draw into 8-bit BGR images only.
inline bool IsBgrImage(const cv::Mat& image)
{
    return !image.empty() && image.type() == CV_8UC3 && image.dims == 2;
}

} // namespace footprint
