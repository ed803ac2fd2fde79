#pragma once
// Reading and writing the workbench's image files with a reason for every failure, so that the
// user is told what went wrong instead of nothing happening.

#include <string>

#include <opencv2/core.hpp>

// Reads `path` as a three-channel BGR image (a grey file is expanded). Returns false and leaves
// *image alone when the file cannot be read or decoded; *reason (when given) then says why.
bool ReadColourImage(const std::string& path, cv::Mat* image, std::string* reason);

// Writes `image` to `path`, the format following the extension. The picture goes to a temporary
// file in the same folder with the same extension first and replaces `path` only once it is
// complete, so a failed write leaves an earlier file intact. Returns false with *reason (when
// given) on failure.
bool WriteImageFile(const std::string& path, const cv::Mat& image, std::string* reason);
