#pragma once
// The view's pictures as Qt shows them.

#include <QImage>

#include <opencv2/core.hpp>

// A deep copy of an 8-bit picture of 1 (grey), 3 (BGR) or 4 (BGRA, alpha dropped) channels in
// the format Qt paints fastest; a null image for an empty picture or another type.
QImage ToQImage(const cv::Mat& picture);
