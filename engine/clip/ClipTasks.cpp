#include "engine/clip/ClipTasks.h"

CClipTasks::CClipTasks(int size)
{
    for (int worker = 1; worker < size; ++worker)
        m_helpers.emplace_back([this, worker] { HelperLoop(worker); });
}

CClipTasks::~CClipTasks()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_queued.notify_all();
    for (std::thread& helper : m_helpers)
        helper.join();
}

void CClipTasks::Submit(Task task, Tag tag)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.emplace_back(std::move(task), tag);
    }
    m_queued.notify_one();
}

void CClipTasks::Wait()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_queue.empty())
        RunOne(lock, 0);
    m_ended.wait(lock, [this] { return m_running == 0; });
    m_endedTags.clear();
    ThrowFailure();
}

std::vector<CClipTasks::Tag> CClipTasks::WaitForEnded()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_ended.wait(lock,
                 [this]
                 {
                     return !m_endedTags.empty() || (m_running == 0 && m_queue.empty()) ||
                            (m_failure && m_running == 0);
                 });
    if (m_failure)
    {
        // Nothing more is handed out: the queued tasks are dropped and the running ones end.
        m_queue.clear();
        m_ended.wait(lock, [this] { return m_running == 0; });
        m_endedTags.clear();
        ThrowFailure();
    }
    std::vector<Tag> ended;
    ended.swap(m_endedTags);
    return ended;
}

void CClipTasks::ThrowFailure()
{
    if (m_failure)
    {
        std::exception_ptr failure = m_failure;
        m_failure = nullptr;
        std::rethrow_exception(failure);
    }
}

void CClipTasks::HelperLoop(int worker)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;)
    {
        m_queued.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
        if (m_queue.empty())
            return;
        RunOne(lock, worker);
    }
}

void CClipTasks::RunOne(std::unique_lock<std::mutex>& lock, int worker)
{
    Task task = std::move(m_queue.front().first);
    const Tag tag = m_queue.front().second;
    m_queue.pop_front();
    ++m_running;
    lock.unlock();
    std::exception_ptr failure;
    try
    {
        task(worker);
    }
    catch (...)
    {
        failure = std::current_exception();
    }
    lock.lock();
    if (failure && !m_failure)
        m_failure = failure;
    m_endedTags.push_back(tag);
    --m_running;
    m_ended.notify_all();
}
