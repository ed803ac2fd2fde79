#pragma once
// The workbench's runs: at most one running on its thread and one waiting for it. A newer
// request takes the waiting place, except that a preview never pushes out a run the user asked
// for; a running preview is cancelled for any request (SolveRequest says who gives way). Who
// starts the waiting run, and on what copies, is the view's: the queue only keeps the order.

#include <memory>
#include <optional>

#include "view/SolveJob.h"
#include "view/SolveRequest.h"

class CSolveQueue
{
public:
    CSolveQueue() = default;
    // Ends a running job as End does.
    ~CSolveQueue() { End(); }
    CSolveQueue(const CSolveQueue&) = delete;
    CSolveQueue& operator=(const CSolveQueue&) = delete;

    // Takes `request` into the waiting place, or drops it (a preview behind a run the user asked
    // for). True when nothing runs, so that the waiting request can start at once.
    bool Submit(const SolveRequest& request);
    // The waiting request, taken to be started; none while a job runs or nothing waits.
    std::optional<SolveRequest> TakeNext();
    // `job` runs now (made from the request TakeNext gave).
    void Start(std::unique_ptr<CSolveJob> job) { m_running = std::move(job); }
    // The running job, taken once it has finished.
    std::unique_ptr<CSolveJob> TakeFinished() { return std::move(m_running); }

    CSolveJob* Running() const { return m_running.get(); }
    const std::optional<SolveRequest>& Waiting() const { return m_waiting; }
    // A job runs or a request waits (also a preview).
    bool IsBusy() const { return m_running || m_waiting; }
    // A run the user asked for runs uncancelled or waits.
    bool IsUserRunActive() const;
    // A run is under way and not cancelled, or one waits: the progress bar and Cancel show.
    bool IsShown() const;

    // Forgets the waiting request and asks the running job to stop; it finishes soon after.
    void Cancel();
    // Forgets the waiting request, cancels the running job and waits for its thread; its queued
    // signals die with it. True when that job was a run the user asked for.
    bool End();

private:
    std::unique_ptr<CSolveJob> m_running;
    std::optional<SolveRequest> m_waiting;
};
