#pragma once

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include <random>
#include <string>
#include <thread>
#include <vector>

class CBlendSolver;

namespace enginetest
{
// Records the status lines a solver reports; install with
// solver.SetReports({StatusLog::Record, {}}).
struct StatusLog
{
    static void Record(const std::string& text);
    static void Clear();
    static const std::vector<std::string>& Texts();
};

// What a solver reports through its callbacks during a run, and the threads it reports on.
struct RunReports
{
    std::vector<double> fractions;
    std::vector<std::string> statuses;
    std::vector<std::thread::id> threads;

    // Installs itself as the solver's reports, and StatusLog for the status line.
    void Attach(CBlendSolver& solver);
    // Forgets the reports, StatusLog's too.
    void Clear();
};

// A finished run's fractions rise to exactly 1 in noticeable steps (at least 0.01 a step below
// 1), and every report came on the thread that ran it.
void ExpectFractionsRiseToOneOnTheCallingThread(const RunReports& reports);

// Pass when both images have the same size, type and bytes. On a mismatch, the message names
// the number of differing pixels and the first of them, and both pictures are written to
// MIREL_TEST_OUTPUT as <name>_actual.png and <name>_expected.png.
::testing::AssertionResult SameImage(const cv::Mat& actual, const cv::Mat& expected,
                                     const std::string& name);

// Writes the picture to MIREL_TEST_OUTPUT (or the working directory) and returns its path.
std::string SaveForInspection(const cv::Mat& image, const std::string& fileName);

// A test name usable as a file name.
std::string CurrentTestFileName();

// Grey images for random cases.
enum class GreyKind
{
    Gradient,
    Noise,
    HardEdges,
    Photo
};
const char* GreyKindName(GreyKind kind);

// A grey image of the kind and size. A Photo is a random crop of the sample photograph
// astronaut.png, empty when the photograph is missing or smaller than size.
cv::Mat MakeGrey(GreyKind kind, cv::Size size, std::mt19937& random);

// Short strokes of the given number of random colours (now and then one at the edge of being no
// scribble at all), a few of them crossing the image edges.
void AddStrokes(cv::Mat& mask, int colours, int strokes, std::mt19937& random);

// A photograph of samples/photos (the folder MIREL_SAMPLES names, else ./samples), read with the
// flags of cv::imread; empty when it cannot be read.
cv::Mat ReadSamplePhoto(const std::string& name, int flags);

// Whether a missing sample photograph is a fault rather than a reason to skip: under CTest,
// which names the samples folder, and in CI the photographs belong to the checkout.
bool SamplesAreRequired();
} // namespace enginetest
