#pragma once
// The footprint backup of the painting edits: a shape is drawn into the cleared scratch mask with
// the call that draws it into the target, and the marked pixels are recorded in scan order. Only
// the shape's bounding box is cleared and scanned, so the cost follows the shape, not the image.

#include <array>
#include <cstdint>
#include <unordered_map>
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

// The pixels one edit has saved, so that a pixel that several of its shapes cover is saved once,
// with the value it had before the edit. Sparse: tiles of 64 x 64 bits, made as shapes reach them.
class SavedPixels
{
public:
    // Marks the pixel (x, y >= 0); true when it was not marked yet.
    bool Mark(int x, int y);
    // Forgets every mark and frees the tiles.
    void Clear();

private:
    using Tile = std::array<std::uint64_t, 64>;
    std::unordered_map<std::uint64_t, Tile> m_tiles;
    // The tile of the previous mark: a shape's pixels come row by row, mostly in one tile.
    std::uint64_t m_lastKey = 0;
    Tile* m_pLastTile = nullptr;
};

// Appends a record for every target pixel of `box` whose mask byte is not 0 and that `saved`
// had not marked yet, in scan order, and marks it.
void Record(const cv::Mat& target, const cv::Mat& mask, const cv::Rect& box, SavedPixels& saved,
            std::vector<PixelBackup>& backups);

// Writes the records back into the target, newest first, so that the oldest record of a pixel
// wins; records outside the target are skipped.
void Restore(cv::Mat& target, const std::vector<PixelBackup>& backups);

// The edits draw into 8-bit BGR images only.
inline bool IsBgrImage(const cv::Mat& image)
{
    return !image.empty() && image.type() == CV_8UC3 && image.dims == 2;
}

} // namespace footprint
