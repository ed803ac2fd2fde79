#pragma once

#include "BatchOptions.h"

#include <string>
#include <vector>

// One line of a batch list that names a photo.
struct BatchLine
{
    int number = 0; // in the list, from 1
    std::string image;
    std::string mask;
    std::string out;
    std::string error; // set when the line cannot run: malformed, or its OUT clashes
};

// The lines of a list's text that name photos, IMAGE<TAB>MASK<TAB>OUT each; lines that are
// empty (or only spaces and tabs) or start with '#' are left out, a '\r' before a line break
// is dropped. A malformed line is kept with its error.
std::vector<BatchLine> ParseBatchList(const std::string& text);

// Gives an error to every line that would write what another line writes or reads: an OUT that
// an earlier line writes too, or the IMAGE or MASK of another line. Paths are compared as
// absolute, normalised paths.
void MarkClashingOutputs(std::vector<BatchLine>& lines);

// Runs mirel-colorize --batch: every line of the list on the options' threads. Returns the exit
// status.
int RunBatch(const BatchOptions& options);
