#pragma once

#include <functional>

// Runs job(i) for every i in [0, count) and returns once all have run, on several threads where
// the caller has them (the solver's, for a file written after a run). The jobs must not depend
// on their order or thread; an empty ParallelJobs runs them in order on the calling thread.
using ParallelJobs = std::function<void(int count, const std::function<void(int index)>& job)>;

inline void RunJobs(const ParallelJobs& parallel, int count, const std::function<void(int)>& job)
{
    if (parallel && count > 1)
        parallel(count, job);
    else
        for (int i = 0; i < count; ++i)
            job(i);
}
