#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

// Helper threads that take tasks from one queue, so that a clip's flows, solves and filters of
// different frames run side by side while the calling thread reads the next frames and hands
// out new work as each task ends. A task gets the number of the worker that runs it (1 ..
// Size() - 1 on the helpers, 0 on the calling thread inside Wait), so that it can use that
// worker's own flow estimator and solver.
class CClipTasks
{
public:
    using Task = std::function<void(int worker)>;
    // What a task worked on, handed back by WaitForEnded: a frame and which of its steps.
    struct Tag
    {
        int frame = 0;
        int stage = 0;
    };

    // size workers in all: the calling thread and size - 1 helpers (none for a size of 1).
    explicit CClipTasks(int size);
    ~CClipTasks();
    CClipTasks(const CClipTasks&) = delete;
    CClipTasks& operator=(const CClipTasks&) = delete;

    int Size() const { return static_cast<int>(m_helpers.size()) + 1; }

    void Submit(Task task, Tag tag);
    // Runs queued tasks on the calling thread too, and returns once every submitted task has
    // ended. The first exception a task threw is thrown again here, once all have ended.
    void Wait();
    // Returns the tags of the tasks that ended since the last call, waiting (without running
    // tasks) until at least one has, or returning none at once when no task is queued or
    // running. The first exception a task threw is thrown again here, once all have ended.
    std::vector<Tag> WaitForEnded();

private:
    void HelperLoop(int worker);
    // Runs one task with the lock released; the lock is held again on return.
    void RunOne(std::unique_lock<std::mutex>& lock, int worker);
    void ThrowFailure();

    std::vector<std::thread> m_helpers;
    std::mutex m_mutex;
    std::condition_variable m_queued;
    std::condition_variable m_ended;
    std::deque<std::pair<Task, Tag>> m_queue;
    std::vector<Tag> m_endedTags;
    int m_running = 0;
    bool m_stopping = false;
    std::exception_ptr m_failure;
};
