#pragma once
// Reading and writing image files with a reason for every failure, so that a user is told what
// went wrong instead of nothing happening. Each function returns true on success; on failure
// *reason says why, worded to follow "<what> <path>: ". The pointers must not be null.

#include <string>

#include <opencv2/core.hpp>

#include "imageio/ParallelJobs.h"

// Reads path as an 8-bit, three-channel BGR image (grey files are expanded, alpha is dropped,
// deeper samples are scaled to 8 bits, floating-point ones from 0 to 1). Refuses missing files,
// folders and other files that are not regular (a named pipe would block the reader), unreadable
// files, files that are incomplete, damaged or no codec decodes, images over the image library's
// pixel limit (OPENCV_IO_MAX_IMAGE_PIXELS) and images whose header claims more memory than the
// process can have. *image is left alone on failure. The codecs print nothing. A PNG whose rows
// stand alone (as written here) is turned into the picture on the given threads.
bool ReadColourImage(const std::string& path, cv::Mat* image, std::string* reason,
                     const ParallelJobs& parallel = nullptr);

// Reads path as ReadColourImage does and converts the picture to grey (BGR to grey), the same
// grey levels, without the colour picture where the file itself is grey.
bool ReadGreyImage(const std::string& path, cv::Mat* grey, std::string* reason,
                   const ParallelJobs& parallel = nullptr);

// Checks, before any work is done, that a colour image can later be written to path: a codec
// writes 8-bit colour images for its extension, its folder exists and takes new files, its name
// fits the folder's file system, and an existing file there is not write-protected.
bool CheckOutputPath(const std::string& path, std::string* reason);

// Encodes image in the format of path's extension into a temporary file in the target's folder,
// flushes it to disk and renames it over the target, so that a failure at any step leaves an
// earlier file as it was and no temporary file behind. A replaced file keeps its permissions, a
// new one gets those of any new file. A write-protected file (not writable for the caller, or
// writable for nobody) is refused rather than replaced. Saving through a symbolic link replaces
// the file it points to and keeps the link. PNG is encoded in strips on the given threads, the
// same bytes on any count. A PFM file gets floating-point samples from 0 to 1, as ReadColourImage
// reads them.
bool WriteImageFile(const std::string& path, const cv::Mat& image, std::string* reason,
                    const ParallelJobs& parallel = nullptr);

// The file that a read of path reads, or that a write to path would replace or create, as a key
// that is the same for every path to it (other spellings, symbolic and hard links): its device
// and inode, or for a file not yet there its folder's and its name.
std::string FileIdentity(const std::string& path);
