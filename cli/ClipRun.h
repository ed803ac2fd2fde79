#pragma once

#include "BatchOptions.h"

// Runs mirel-colorize --clip: reads the clip and its keyframes, colourises the frames asked for
// and writes them, with a progress bar and a summary on stderr. Returns the exit status; a
// SIGINT, SIGTERM or SIGHUP ends the run after the frames being written, and then the process
// (as the signal would, after the summary).
int RunClip(const BatchOptions& options);
