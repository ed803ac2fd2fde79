#pragma once
// One run of the solver off the user-interface thread, on copies of the grey image, the
// scribbles and the result it starts from, so that the workbench stays live and nothing the run
// reads or writes is shared with it. The job lives on the thread that made it; its status line,
// progress and end reach that thread as queued signals, which die with the job, so a job thrown
// away mid-run sends nothing more.

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

#include <QObject>
#include <QString>

#include <opencv2/core.hpp>

#include "engine/BlendSolver.h"

enum class SolveKind
{
    Full,      // whole image at scale 1
    Fast,      // whole image at scale 4
    Rectangle, // a rectangle at scale 1
    Preview    // the live preview: a fast run started by an edit
};

struct SolveOrder
{
    SolveKind kind = SolveKind::Full;
    int scale = 1;
    cv::Rect region; // the rectangle of a rectangle run; empty for the whole image
    bool seamless = false;
    // The solver to run: the view's kept one lent for the run, or a new one; handed back by
    // TakeSolver once the job has ended.
    std::unique_ptr<CBlendSolver> solver;
    // Copies: the job owns them.
    cv::Mat grey, scribble, result;
    // The chroma that composed each pixel of result (CV_8UC2, Cb and Cr; empty when not known):
    // the seamless rectangle seeds its border from it. The job brings it up to date with the
    // run.
    cv::Mat chroma;
    std::uint64_t edit = 0; // the scribbles' edit count the copies were taken at
};

Q_DECLARE_METATYPE(SolveOutcome)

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
    // After Finished: the result copy with the run written in (meaningful when it solved).
    cv::Mat& Result() { return m_order.result; }
    cv::Mat& Chroma() { return m_order.chroma; }
    std::unique_ptr<CBlendSolver> TakeSolver() { return std::move(m_order.solver); }

signals:
    // The solver's status line, its progress fraction, and the run's end.
    void Status(const QString& text);
    void Progress(double fraction);
    void Finished(SolveOutcome outcome);

private:
    void Run();
    // The chroma map after a solved run: the exact solver's own planes where it wrote, the
    // chroma of the colours for the refined form (whose filtered chroma stays inside it).
    void UpdateChroma(const CBlendSolver& solver);

    SolveOrder m_order;
    std::atomic<bool> m_cancel{false};
    std::thread m_thread;
};
