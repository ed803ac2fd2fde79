#pragma once

#include "Colorize.h"

#include <string>
#include <vector>

// What one mirel-colorize command line asks for: the settings of its photos (--scale, --region,
// --base, --threads, --quality; a clip takes the threads and the quality), its files, and the list
// or the clip. The settings' callbacks and already read base stay unset: each run adds its own.
struct BatchOptions : PhotoSettings
{
    std::string imagePath;
    std::string maskPath;
    std::string outPath;
    bool printTime = false;
    // Set: run every line of this list ("-": standard input) instead of IMAGE MASK OUT.
    bool batch = false;
    std::string batchPath;
    // Set: colourise the clip clipInput from the keyframe masks in keyframesPath into outPath.
    bool clip = false;
    std::string clipInput;
    std::string keyframesPath;
    bool hasFrames = false; // --frames A-B: only frames A to B (numbers, as named)
    int framesFirst = 0;
    int framesLast = 0;
    bool force = false; // replace existing frames or video
};

// The command line's forms, as bits of BatchOption::forms.
enum BatchForm : unsigned
{
    kPhotoForm = 1u << 0, // IMAGE MASK OUT
    kListForm = 1u << 1,  // --batch LIST
    kClipForm = 1u << 2,  // --clip INPUT --keyframes FOLDER OUTPUT
};

// One option as the parser reads it.
struct BatchOption
{
    const char* name;  // "--scale"
    const char* value; // the value's name in the help ("S"); nullptr for a switch
    unsigned forms;    // the BatchForms that accept it
    // Checks the value (empty for a switch) and stores it in the options; returns the one-line
    // reason when it is refused, else nothing.
    std::string (*read)(const std::string& value, BatchOptions& options);
};

// Every option but -h, --help and --version, which answer at once. Of the options given that the
// command line's form refuses, the first in this order is the one named.
const std::vector<BatchOption>& BatchOptionTable();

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

// "A-B" of two whole numbers with A <= B.
bool ParseFrameRange(const std::string& text, int& first, int& last);

// "X,Y,W,H" of four whole numbers.
bool ParseRegion(const std::string& text, SolveRegion& region);

extern const char* const kBatchUsage;
