#pragma once

#include "BatchOptions.h"

#include <cstddef>

// Runs mirel-colorize --batch: every line of the list on the options' threads. Returns the exit
// status. A SIGHUP, SIGINT or SIGTERM stops it: the photos under way are cancelled or, when
// already being written, finished; every photo written is reported, the summary counts them and
// the lines not done, and the process ends by the signal.
int RunBatch(const BatchOptions& options);

// How a batch shares its threads (--threads, 0 for every core this process may run on): a
// worker a photo up to the thread count, each photo solved on an equal share of the threads.
struct BatchThreads
{
    int workers = 1;
    int threadsPerPhoto = 1;
};
BatchThreads ShareThreads(int threads, std::size_t photos);
