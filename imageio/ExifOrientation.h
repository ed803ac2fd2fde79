#pragma once
// The orientation that a photo's Exif data gives, and turning a decoded picture upright by it, as
// the image library's reader does for the JPEG and PNG files it reads.

#include <cstddef>

#include <opencv2/core.hpp>

// The Exif orientation (1 to 8) that the TIFF structure of a JPEG's APP1 segment or a PNG's eXIf
// chunk holds in its first directory; 1 (upright) when it holds none or cannot be read.
int ExifOrientation(const unsigned char* tiff, std::size_t size);

// Flips and turns the picture so that it shows upright, for orientations 2 to 8.
void TurnUpright(int orientation, cv::Mat* image);
