#pragma once
// The image library's own codecs (OpenCV's imgcodecs), for the formats that Mirel does not read
// and write itself. Loading them brings in some 120 more shared libraries (GDAL, OpenEXR, ...),
// which cost a start-up a tenth of a second, so they are loaded only at the first file that needs
// them. Safe to call from several threads at once.

#include <string>
#include <vector>

#include <opencv2/core.hpp>

// True once the codecs are loaded (loading them if need be); otherwise false with *reason.
bool LoadLibraryCodecs(std::string* reason);

// cv::imread, cv::imencode, cv::imdecode, cv::haveImageWriter and cv::haveImageReader, which may
// throw as those do;
// LoadLibraryCodecs must have returned true first.
cv::Mat LibraryRead(const std::string& path, int flags);
bool LibraryEncode(const std::string& extension, const cv::Mat& image,
                   std::vector<unsigned char>* bytes);
cv::Mat LibraryDecode(const std::vector<unsigned char>& bytes, int flags);
bool LibraryHasWriter(const std::string& fileName);
bool LibraryHasReader(const std::string& fileName);
