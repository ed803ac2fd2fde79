#include "view/SolveJob.h"

#if defined(__linux__)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace
{
// Below the user-interface thread's priority: on a machine with few cores the solver's threads
// would otherwise share them evenly with it, and a click on Cancel would wait its turn. The
// solver's helper threads, started from this thread, inherit it.
void LowerThisThreadsPriority()
{
#if defined(__linux__)
    constexpr int kNiceness = 10;
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), kNiceness);
#endif
}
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

void CSolveJob::Run()
{
    LowerThisThreadsPriority();
    CBlendSolver& solver = *m_order.solver.solver;
    solver.SetCancelFlag(&m_cancel);
    solver.SetReports({[this](const std::string& line)
                       { emit Status(QString::fromStdString(line)); },
                       [this](double fraction) { emit Progress(fraction); }});
    const SolveOutcome outcome = RunOnWorkbench(m_order.solver, m_order.run, &m_cancel);
    solver.SetCancelFlag(nullptr);
    solver.SetReports({});
    emit Finished(outcome);
}
