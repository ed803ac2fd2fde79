#include "view/SolveJob.h"

#include "view/FastStrips.h"
#include "view/SeamlessSeeds.h"

namespace
{
// The job whose run is on this thread: the solver's status function carries no context.
thread_local CSolveJob* t_pRunningJob = nullptr;
} // namespace

CSolveJob::CSolveJob(SolveOrder order, QObject* parent) : QObject(parent), m_order(std::move(order))
{
}

CSolveJob::~CSolveJob()
{
    Cancel();
    Wait();
}

void CSolveJob::Start()
{
    if (!m_thread.joinable())
        m_thread = std::thread([this] { Run(); });
}

void CSolveJob::Wait()
{
    if (m_thread.joinable())
        m_thread.join();
}

void CSolveJob::StatusCallback(int flag, const char* text)
{
    if (flag != 0 || !t_pRunningJob || !text)
        return;
    emit t_pRunningJob->Status(QString::fromUtf8(text));
}

void CSolveJob::Run()
{
    t_pRunningJob = this;
    CBlendSolver& solver = *m_order.solver;
    solver.SetCancelFlag(&m_cancel);
    solver.SetProgressCallback([this](double fraction) { emit Progress(fraction); });
    solver.SetStatusCallback({});
    solver.m_pfnProgress = &CSolveJob::StatusCallback;

    SolveRegion region{0, 0, 0, 0};
    cv::Mat seeded;
    const cv::Mat* scribble = &m_order.scribble;
    if (!m_order.region.empty())
    {
        region = {m_order.region.x, m_order.region.y, m_order.region.width, m_order.region.height};
        if (m_order.seamless)
        {
            seeded = SeamlessScribbles(m_order.scribble, m_order.result, m_order.region);
            scribble = &seeded;
        }
    }
    int code = solver.Run(m_order.result, m_order.grey, *scribble, m_order.scale, region);
    // A run that saw the flag may still have composed a part: it counts as cancelled.
    if (m_cancel.load())
        code = CChromaSolver::kCancelled;
    if (code == CChromaSolver::kSolved && m_order.region.empty())
        FillUnwrittenStrips(m_order.result, m_order.grey, m_order.scale);

    solver.SetCancelFlag(nullptr);
    solver.SetProgressCallback({});
    solver.m_pfnProgress = nullptr;
    t_pRunningJob = nullptr;
    emit Finished(code);
}
