#pragma once
// BMP and binary PPM/PGM files of the kinds that programs write, without the image library's
// codecs: the pixels its readers give, and files byte for byte as its writers make them.

#include <cstddef>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "imageio/DecodeResult.h"

// Decodes an uncompressed 24- or 32-bit BMP (the fourth byte dropped) as 8-bit BGR, or, with
// grey set, as what converting that to grey gives. Other BMPs are not handled.
DecodeResult DecodeBmp(const unsigned char* data, std::size_t size, bool grey, cv::Mat* image,
                       std::string* reason);

// Decodes a binary PGM ("P5") or PPM ("P6") of 8-bit samples (a maximum of 255) likewise. Other
// Netpbm files are not handled.
DecodeResult DecodePnm(const unsigned char* data, std::size_t size, bool grey, cv::Mat* image,
                       std::string* reason);

// Encodes an 8-bit BGR image as a 24-bit BMP or a binary PPM; false for any other image.
bool EncodeBmp(const cv::Mat& image, std::vector<unsigned char>* bytes);
bool EncodePpm(const cv::Mat& image, std::vector<unsigned char>* bytes);
