#pragma once
// One run of the solver off the user-interface thread, on copies of the grey image, the
// scribbles and the result it starts from, so that the workbench stays live and nothing the run
// reads or writes is shared with it. The job lives on the thread that made it; its status line,
// progress and end reach that thread as queued signals, which die with the job, so a job thrown
// away mid-run sends nothing more. What the run does is the engine's (RunOnWorkbench); the job
// only gives it a thread.

#include <atomic>
#include <cstdint>
#include <system_error>
#include <thread>

#include <QMetaType>
#include <QObject>
#include <QString>

#include "engine/WorkbenchRun.h"
#include "view/SolveRequest.h"

struct SolveOrder
{
    SolveRequest request;
    // The solver to run: the view's kept one lent for the run, or a new one; handed back by
    // TakeSolver once the job has ended.
    SolverOfForm solver;
    // The copies it runs on, which the job owns.
    WorkbenchRun run;
    std::uint64_t edit = 0; // the scribbles' edit count the copies were taken at
};

Q_DECLARE_METATYPE(SolveOutcome)

// The status line of a background job whose thread, or whose solver's threads, the system would
// not start.
QString NoThreadsText(const std::system_error& error);

class CSolveJob : public QObject
{
    Q_OBJECT
public:
    explicit CSolveJob(SolveOrder order, QObject* parent = nullptr);
    // Cancels a run still going and waits for its thread.
    ~CSolveJob() override;
    CSolveJob(const CSolveJob&) = delete;
    CSolveJob& operator=(const CSolveJob&) = delete;

    void Start();
    // Asks the run to stop; it ends soon after (Finished with Cancelled) and writes nothing.
    void Cancel() { m_cancel.store(true); }
    bool IsCancelled() const { return m_cancel.load(); }
    // Waits until the run's thread has ended.
    void Wait();

    const SolveOrder& Order() const { return m_order; }
    // After Finished: the result copy with the run written in and its chroma map (meaningful
    // when it solved).
    cv::Mat& Result() { return m_order.run.result; }
    cv::Mat& Chroma() { return m_order.run.chroma; }
    SolverOfForm TakeSolver() { return std::move(m_order.solver); }

signals:
    // The solver's status line, its progress fraction, and the run's end.
    void Status(const QString& text);
    void Progress(double fraction);
    void Finished(SolveOutcome outcome);

private:
    void Run();

    SolveOrder m_order;
    std::atomic<bool> m_cancel{false};
    std::thread m_thread;
};
