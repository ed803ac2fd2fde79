#pragma once
// JPEG files through libjpeg-turbo's own interface, without the image library's codecs: the
// pixels its JPEG reader gives, and files encoded with its settings.

#include <cstddef>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "imageio/DecodeResult.h"

// Decodes a whole JPEG file (grey or YCbCr) as 8-bit BGR, turned upright by its Exif
// orientation, or, with grey set, as what converting that to grey gives. Damage that the decoder
// meets refuses the file ("the file is damaged: Corrupt JPEG data: ..."); libjpeg's messages
// stay off stderr. Four-colour (CMYK) files are not handled: the image library turns them into
// colour by rules of its own.
DecodeResult DecodeJpeg(const unsigned char* data, std::size_t size, bool grey, cv::Mat* image,
                        std::string* reason);

// Encodes an 8-bit BGR image at quality 95, baseline, 4:2:0 chroma, with a JFIF header, as the
// image library writes JPEG by default. Returns false for any other kind of image.
bool EncodeJpeg(const cv::Mat& image, std::vector<unsigned char>* bytes);
