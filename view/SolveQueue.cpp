#include "view/SolveQueue.h"

bool CSolveQueue::Submit(const SolveRequest& request)
{
    // A run the user asked for is never dropped for a preview; the preview comes after it if
    // the scribbles changed meanwhile.
    if (request.GivesWay() && m_waiting && !m_waiting->GivesWay())
        return false;
    m_waiting = request;
    if (!m_running)
        return true;
    if (m_running->Order().request.GivesWay())
        m_running->Cancel();
    return false;
}

std::optional<SolveRequest> CSolveQueue::TakeNext()
{
    if (m_running)
        return std::nullopt;
    std::optional<SolveRequest> next = m_waiting;
    m_waiting.reset();
    return next;
}

bool CSolveQueue::IsUserRunActive() const
{
    return (m_running && m_running->Order().request.IsUserRun() && !m_running->IsCancelled()) ||
           (m_waiting && m_waiting->IsUserRun());
}

bool CSolveQueue::IsShown() const
{
    return (m_running && !m_running->IsCancelled()) || m_waiting.has_value();
}

void CSolveQueue::Cancel()
{
    m_waiting.reset();
    if (m_running)
        m_running->Cancel();
}

bool CSolveQueue::End()
{
    m_waiting.reset();
    if (!m_running)
        return false;
    const bool userRun = m_running->Order().request.IsUserRun();
    m_running->Cancel();
    m_running.reset();
    return userRun;
}
