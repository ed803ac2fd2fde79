#pragma once
// PNG files decoded through libdeflate (or libspng) and encoded here, without the image library's
// codecs: the same pixels as its PNG reader gives, and files that any PNG reader reads.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "imageio/ParallelJobs.h"

// Rows of a strip of an encoded file: as many as hold about kPngStripBytes of filtered data,
// fixed by the image's width and channels alone, so that a file's bytes are the same whatever
// the threads that encode it.
constexpr std::size_t kPngStripBytes = std::size_t(1) << 18;

// Decodes a whole PNG file as 8-bit BGR, as the image library reads it in colour: grey expanded,
// palettes looked up, alpha dropped, 16-bit samples cut to their high byte, and the picture
// turned upright by its Exif orientation. With grey set, gives instead what converting that
// colour picture to grey (BGR to grey) gives, without making the colour picture. Files whose
// rows do not refer to the row above (as EncodePng writes them) turn into the picture on the
// given threads. Returns false with *reason ("the file is damaged: ...") otherwise. The size is
// not held to the library's pixel limit here: ReadColourImage's structure check does that first.
bool DecodePng(const unsigned char* data, std::size_t size, bool grey, cv::Mat* image,
               std::string* reason, const ParallelJobs& parallel = nullptr);

// Whether EncodePng takes the image: 8-bit grey, BGR or BGRA.
bool CanEncodePng(const cv::Mat& image);

// Encodes an 8-bit grey, BGR or BGRA image: every row filtered by its left neighbour and the
// rows deflated in strips (kPngStripBytes) on the given threads, each strip on its own and all
// of them joined into the file's one stream, whose checksum is combined from theirs. Returns
// false for any other kind of image.
bool EncodePng(const cv::Mat& image, std::vector<unsigned char>* bytes,
               const ParallelJobs& parallel);

// Where an encoded file's bytes go, in order; false stops the encoding.
using PngSink = std::function<bool(const unsigned char* data, std::size_t size)>;

// Encodes as EncodePng does, handing the file's bytes to the sink as soon as each strip and
// those before it are made (on whichever thread made the last of them), so that writing the
// file goes on while the later strips are made. Returns false for an image that EncodePng
// refuses or when the sink returned false.
bool EncodePngTo(const cv::Mat& image, const PngSink& sink, const ParallelJobs& parallel);
