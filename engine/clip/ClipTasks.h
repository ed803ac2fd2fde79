#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Helper threads that take tasks from one queue, so that a clip's flows, solves and filters of
// different frames run side by side while the calling thread reads the next frames. A task gets
// the number of the worker that runs it (1 .. Size() - 1 on the helpers, 0 on the calling thread
// inside Wait), so that it can use that worker's own flow estimator and solver.
class CClipTasks
{
public:
    using Task = std::function<void(int worker)>;

    // size workers in all: the calling thread and size - 1 helpers (none for a size of 1).
    explicit CClipTasks(int size);
    ~CClipTasks();
    CClipTasks(const CClipTasks&) = delete;
    CClipTasks& operator=(const CClipTasks&) = delete;

    int Size() const { return static_cast<int>(m_helpers.size()) + 1; }

    void Submit(Task task);
    // Runs queued tasks on the calling thread too, and returns once every submitted task has
    // ended. The first exception a task threw is thrown again here, once all have ended.
    void Wait();

private:
    void HelperLoop(int worker);
    // Runs one task with the lock released; the lock is held again on return.
    void RunOne(std::unique_lock<std::mutex>& lock, int worker);

    std::vector<std::thread> m_helpers;
    std::mutex m_mutex;
    std::condition_variable m_queued;
    std::condition_variable m_ended;
    std::deque<Task> m_queue;
    int m_running = 0;
    bool m_stopping = false;
    std::exception_ptr m_failure;
};
