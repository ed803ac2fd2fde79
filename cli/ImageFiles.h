#pragma once

#include <opencv2/core.hpp>

#include <string>

// File access for the batch tool. Each function returns true on success; on failure error holds
// the reason, worded to follow "<role> '<path>': ".

// Reads an image file as 8-bit, three-channel BGR. Refuses missing files, folders, files no
// codec decodes and images over the image library's pixel limit.
bool ReadColourImage(const std::string& path, cv::Mat& image, std::string& error);

// Checks, before any work is done, that a colour image can later be written to path: a codec
// writes colour images for its extension, its folder exists and takes new files, and an existing
// file there is not write-protected.
bool CheckOutputPath(const std::string& path, std::string& error);

// Encodes image in the format of path's extension into a temporary file in path's folder and
// renames it over path, so that a failure at any step leaves an existing file at path as it was.
bool WriteImageReplacing(const std::string& path, const cv::Mat& image, std::string& error);
