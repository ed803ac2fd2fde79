#pragma once

#include "engine/ChromaSolver.h"

#include <string>

// What one mirel-colorize command line asks for.
struct BatchOptions
{
    std::string imagePath;
    std::string maskPath;
    std::string outPath;
    std::string basePath; // empty: the result starts black
    int scale = 1;
    bool hasRegion = false;
    // As typed; a width or height of 0 reaches to the image's right or lower edge.
    SolveRegion region = {0, 0, 0, 0};
    bool printTime = false;
    int threads = 0;      // 0: every core
    bool quality = false; // the quality form of the run instead of the exact one
    // Set: run every line of this list ("-": standard input) instead of IMAGE MASK OUT.
    bool batch = false;
    std::string batchPath;
};

// The most threads --threads may ask for: several times the cores of the largest machines, far
// below the count at which starting them would exhaust the system.
constexpr int kMostThreads = 1024;

enum class ParseOutcome
{
    Run,
    Help,
    Version,
    Error
};

// Reads the arguments after the program name. On Error, error holds a one-line reason that
// names the offending argument.
ParseOutcome ParseBatchArguments(int argc, const char* const* argv, BatchOptions& options,
                                 std::string& error);

// A decimal whole number from 0 to INT_MAX, digits only.
bool ParseWholeNumber(const std::string& text, int& value);

// "X,Y,W,H" of four whole numbers.
bool ParseRegion(const std::string& text, SolveRegion& region);

extern const char* const kBatchUsage;
