#pragma once

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include <string>
#include <vector>

namespace enginetest
{
// Records the status lines a solver reports; install with solver.m_pfnProgress = StatusLog::Record.
struct StatusLog
{
    static void Record(int flag, const char* text);
    static void Clear();
    static const std::vector<std::string>& Texts();
    static const std::vector<int>& Flags();
};

// Pass when both images have the same size, type and bytes. On a mismatch, the message names
// the number of differing pixels and the first of them, and both pictures are written to
// MIREL_TEST_OUTPUT as <name>_actual.png and <name>_expected.png.
::testing::AssertionResult SameImage(const cv::Mat& actual, const cv::Mat& expected,
                                     const std::string& name);

// Writes the picture to MIREL_TEST_OUTPUT (or the working directory) and returns its path.
std::string SaveForInspection(const cv::Mat& image, const std::string& fileName);

// A test name usable as a file name.
std::string CurrentTestFileName();
} // namespace enginetest
