#include "view/SolveJob.h"

#if defined(__linux__)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include <opencv2/imgproc.hpp>

#include "engine/FastStrips.h"
#include "engine/QualitySolver.h"
#include "engine/SeamlessSeeds.h"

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
    CBlendSolver& solver = *m_order.solver;
    solver.SetCancelFlag(&m_cancel);
    solver.SetReports({[this](const std::string& line)
                       { emit Status(QString::fromStdString(line)); },
                       [this](double fraction) { emit Progress(fraction); }});

    SolveRegion region{0, 0, 0, 0};
    cv::Mat seeded;
    const cv::Mat* scribble = &m_order.scribble;
    if (!m_order.region.empty())
    {
        region = {m_order.region.x, m_order.region.y, m_order.region.width, m_order.region.height};
        if (m_order.seamless)
        {
            if (m_order.chroma.empty())
                m_order.chroma = ChromaOfColours(m_order.result, m_order.grey);
            seeded = SeamlessScribbles(m_order.scribble, m_order.chroma, m_order.region);
            scribble = &seeded;
        }
    }
    SolveOutcome outcome =
        solver.Run(m_order.result, m_order.grey, *scribble, m_order.scale, region);
    // A run that saw the flag may still have composed a part: it counts as cancelled.
    if (m_cancel.load())
        outcome = SolveOutcome::Cancelled;
    if (outcome == SolveOutcome::Solved)
    {
        if (m_order.region.empty())
            FillUnwrittenStrips(m_order.result, m_order.grey, m_order.scale);
        UpdateChroma(solver);
    }

    solver.SetCancelFlag(nullptr);
    solver.SetReports({});
    emit Finished(outcome);
}

void CSolveJob::UpdateChroma(const CBlendSolver& solver)
{
    const cv::Mat& result = m_order.result;
    const cv::Rect image(0, 0, result.cols, result.rows);
    const cv::Rect asked = m_order.region.empty() ? image : m_order.region & image;
    if (m_order.chroma.size() != result.size() || m_order.chroma.type() != CV_8UC2)
        m_order.chroma = cv::Mat(result.size(), CV_8UC2, cv::Scalar(128, 128));
    if (dynamic_cast<const CQualitySolver*>(&solver) != nullptr)
    {
        ChromaOfColours(result(asked), m_order.grey(asked)).copyTo(m_order.chroma(asked));
        return;
    }
    const SolveRegion w = solver.GetWorkingRegion();
    const cv::Rect written(w.x, w.y, w.width, w.height);
    if (written.empty() || (written & image) != written)
        return;
    cv::Mat planes;
    cv::merge(std::vector<cv::Mat>{solver.GetPlaneCb(), solver.GetPlaneCr()}, planes);
    if (planes.size() != written.size())
        cv::resize(planes, planes, written.size(), 0, 0, cv::INTER_NEAREST);
    planes.copyTo(m_order.chroma(written));
    // The strips a reduced whole-image run leaves take their neighbours' chroma, as their
    // colours did.
    if (m_order.region.empty() && written != image)
        cv::copyMakeBorder(planes, m_order.chroma, 0, image.height - written.br().y, 0,
                           image.width - written.br().x, cv::BORDER_REPLICATE);
}
