#pragma once

#include "engine/ColorizeImage.h"

#include <opencv2/core.hpp>

#include <chrono>
#include <string>

// What colourising one photo needs besides its three files.
struct PhotoSettings : ColorizeSettings
{
    // The earlier result to start from: read here from basePath, or given already read (a batch
    // reads it once for all its lines). Neither: the result starts black.
    std::string basePath;
    const cv::Mat* base = nullptr;
};

struct PhotoOutcome
{
    int exitCode = 0;         // 0 done, 1 a file could not be read or written or does not fit
    std::string error;        // when not done: one line naming the file or argument and why
    bool interrupted = false; // the cancel flag stopped it before anything was written
    std::chrono::steady_clock::duration solveTime{};
};

// Reads IMAGE and MASK (and the base), solves, writes OUT: the work of one mirel-colorize run,
// with its messages. Checks OUT before reading anything (also that it is none of the inputs),
// and writes nothing on failure. A lack of memory or threads is a failure with its message.
PhotoOutcome ColorizePhoto(const std::string& imagePath, const std::string& maskPath,
                           const std::string& outPath, const PhotoSettings& settings);

// "ROLE 'path'", as the messages name files.
std::string Named(const char* role, const std::string& path);
