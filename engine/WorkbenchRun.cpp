#include "engine/WorkbenchRun.h"

#include <vector>

#include <opencv2/imgproc.hpp>

#include "engine/FastStrips.h"
#include "engine/QualitySolver.h"
#include "engine/SeamlessSeeds.h"

namespace
{
void UpdateChroma(const SolverOfForm& solver, WorkbenchRun& run)
{
    const cv::Mat& result = run.result;
    const cv::Rect image(0, 0, result.cols, result.rows);
    const cv::Rect asked = run.region.empty() ? image : run.region & image;
    if (run.chroma.size() != result.size() || run.chroma.type() != CV_8UC2)
        run.chroma = cv::Mat(result.size(), CV_8UC2, cv::Scalar(128, 128));
    if (solver.form == SolverForm::Quality)
    {
        ChromaOfColours(result(asked), run.grey(asked)).copyTo(run.chroma(asked));
        return;
    }
    const SolveRegion w = solver.solver->GetWorkingRegion();
    const cv::Rect written(w.x, w.y, w.width, w.height);
    if (written.empty() || (written & image) != written)
        return;
    cv::Mat planes;
    cv::merge(std::vector<cv::Mat>{solver.solver->GetPlaneCb(), solver.solver->GetPlaneCr()},
              planes);
    if (planes.size() != written.size())
        cv::resize(planes, planes, written.size(), 0, 0, cv::INTER_NEAREST);
    planes.copyTo(run.chroma(written));
    // The strips a reduced whole-image run leaves take their neighbours' chroma, as their
    // colours did.
    if (run.region.empty() && written != image)
        cv::copyMakeBorder(planes, run.chroma, 0, image.height - written.br().y, 0,
                           image.width - written.br().x, cv::BORDER_REPLICATE);
}
} // namespace

SolverOfForm SolverOfForm::Make(SolverForm form)
{
    SolverOfForm made;
    made.form = form;
    if (form == SolverForm::Quality)
        made.solver = std::make_unique<CQualitySolver>();
    else
        made.solver = std::make_unique<CBlendSolver>();
    return made;
}

SolveOutcome RunOnWorkbench(const SolverOfForm& solver, WorkbenchRun& run,
                            const std::atomic<bool>* cancel)
{
    SolveRegion region{0, 0, 0, 0};
    cv::Mat seeded;
    const cv::Mat* scribble = &run.scribble;
    if (!run.region.empty())
    {
        region = {run.region.x, run.region.y, run.region.width, run.region.height};
        if (run.seamless)
        {
            if (run.chroma.empty())
                run.chroma = ChromaOfColours(run.result, run.grey);
            seeded = SeamlessScribbles(run.scribble, run.chroma, run.region);
            scribble = &seeded;
        }
    }
    SolveOutcome outcome = solver.solver->Run(run.result, run.grey, *scribble, run.scale, region);
    if (cancel && cancel->load())
        outcome = SolveOutcome::Cancelled;
    if (outcome != SolveOutcome::Solved)
        return outcome;
    if (run.region.empty())
        FillUnwrittenStrips(run.result, run.grey, run.scale);
    UpdateChroma(solver, run);
    return outcome;
}
