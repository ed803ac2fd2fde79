#include "view/SolveJob.h"

#include <new>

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

QString NoThreadsText(const std::system_error& error)
{
    return QStringLiteral("Not enough resources to colorize: the system starts no more threads (") +
           QString::fromStdString(error.code().message()) + QStringLiteral(")");
}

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
    if (m_thread.joinable())
        return;
    try
    {
        m_thread = std::thread([this] { Run(); });
    }
    catch (const std::system_error& e)
    {
        // The system starts no more threads: the run ends at once, said on the status row.
        emit Status(NoThreadsText(e));
        emit Finished(SolveOutcome::Refused);
    }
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
    SolveOutcome outcome = SolveOutcome::Refused;
    try
    {
        outcome = RunOnWorkbench(m_order.solver, m_order.run, &m_cancel);
    }
    catch (const std::system_error& e)
    {
        // The solver's helper threads would not start; the result stays as it was.
        emit Status(NoThreadsText(e));
    }
    catch (const std::bad_alloc&)
    {
        emit Status(QStringLiteral("Not enough memory to colorize the image"));
    }
    solver.SetCancelFlag(nullptr);
    solver.SetReports({});
    emit Finished(outcome);
}
