// The solves: whole-image, fast, rectangle and live-preview runs, each off the user-interface
// thread on copies of the images, one at a time. A run asked for while another runs waits for
// it; a newer preview, or a run the user asked for, cancels a running preview first.

#include "view/CommandIds.h"
#include "view/MirelView.h"
#include "view/StatusTexts.h"
#include "view/ViewScopes.h"

namespace
{
constexpr const char* kColorizeSection = "Colorize";
constexpr const char* kLiveEntry = "Live";
constexpr const char* kRefineEntry = "RefineColours";
constexpr const char* kExactRectangleEntry = "ExactRectangle";
} // namespace

void CMirelView::ReadColorizeSettings()
{
    m_bLive = m_platform.GetProfileInt(kColorizeSection, kLiveEntry, 1) != 0 ? 1 : 0;
    m_bRefine = m_platform.GetProfileInt(kColorizeSection, kRefineEntry, 1) != 0 ? 1 : 0;
    m_bExactRectangle =
        m_platform.GetProfileInt(kColorizeSection, kExactRectangleEntry, 0) != 0 ? 1 : 0;
}

void CMirelView::WriteColorizeSetting(const char* entry, int value)
{
    m_platform.WriteProfileInt(kColorizeSection, entry, value);
}

void CMirelView::OnToggleLive()
{
    m_bLive = 1 - m_bLive;
    WriteColorizeSetting(kLiveEntry, m_bLive);
    // Switched on, the preview catches up with the scribbles at once (when they changed).
}

void CMirelView::OnToggleRefine()
{
    m_bRefine = 1 - m_bRefine;
    WriteColorizeSetting(kRefineEntry, m_bRefine);
}

void CMirelView::OnToggleExactRectangle()
{
    m_bExactRectangle = 1 - m_bExactRectangle;
    WriteColorizeSetting(kExactRectangleEntry, m_bExactRectangle);
}

void CMirelView::OnSelectRegion()
{
    if (!m_session.IsOpen() || !m_session.HasResult() || IsCommandSolving())
        return;
    // A tool: chosen again, it stays; another tool ends it.
    m_bSelectArmed = 1;
    m_nMouseMode = kModeDraw;
    m_nBrush = 0;
}

void CMirelView::EndRectangleTool()
{
    if (!m_bSelectArmed)
        return;
    m_bSelectArmed = 0;
    m_nBrush = m_nLineSize;
}

// Any run may follow any other: the solver starts from fresh buffers when the working size
// changes, so the full and the fast run share the kept solver.
void CMirelView::OnSolveFull()
{
    if (!m_session.IsOpen() || IsCommandSolving())
        return;
    if (!m_session.HasScribbles())
    {
        m_strStatus = PaintFirstText().toStdString();
        return;
    }
    RequestSolve(SolveKind::Full);
}

void CMirelView::OnSolveFast()
{
    if (!m_session.IsOpen() || IsCommandSolving())
        return;
    if (!m_session.HasScribbles())
    {
        m_strStatus = PaintFirstText().toStdString();
        return;
    }
    RequestSolve(SolveKind::Fast);
}

void CMirelView::OnSolveSelection(const cv::Point* start, const cv::Point* end)
{
    // The tool stays for the next rectangle.
    if (!m_bSelectArmed || !m_session.IsOpen() || !start || !end)
        return;
    cv::Rect region;
    const bool solving = IsCommandSolving();
    if (!SelectionToSolve(*start, *end, &region) || solving)
    {
        // Nothing to solve; the dashed rectangle must not stay on the canvas.
        if (solving)
            m_strStatus =
                tr("A colorization is running: drag the rectangle again once it has ended")
                    .toStdString();
        ComposeCanvas(true);
        return;
    }
    // The dashed rectangle stays on the canvas until the run's result is in.
    RequestSolve(SolveKind::Rectangle, region);
}

void CMirelView::RequestSolve(SolveKind kind, const cv::Rect& region)
{
    if (m_solves.Submit({kind, region}))
        StartPendingSolve();
}

void CMirelView::StartPendingSolve()
{
    if (m_solves.Running() || !m_session.IsOpen())
        return;
    const std::optional<SolveRequest> next = m_solves.TakeNext();
    if (!next)
        return;

    SolveOrder order;
    order.request = *next;
    order.run.scale = next->Scale();
    order.run.region = next->region;
    order.run.seamless = !next->IsWholeImage() && !m_bExactRectangle;
    const bool whole = next->IsWholeImage();
    // Whole-image runs keep their solver (and its buffers) between runs; a rectangle run has
    // one of its own. The kept one serves as long as it is of the form asked for.
    const SolverForm form = m_bRefine ? SolverForm::Quality : SolverForm::Exact;
    if (whole && m_keptSolver.solver && m_keptSolver.form == form)
        order.solver = std::move(m_keptSolver);
    else
    {
        // A kept solver of the other form goes; the new one is kept after the run instead.
        if (whole)
            m_keptSolver = SolverOfForm();
        order.solver = SolverOfForm::Make(form);
    }
    order.run.grey = m_session.Grey().clone();
    order.run.scribble = m_session.Scribble().clone();
    // A whole-image run writes every pixel (the strips a fast run leaves are filled after it);
    // a rectangle run starts from the result around it.
    if (!whole)
    {
        order.run.result = m_session.Result().clone();
        order.run.chroma = m_session.ResultChroma().clone();
    }
    else
        order.run.result.create(m_session.Result().size(), m_session.Result().type());
    order.edit = m_session.EditCount();
    m_nRequestedEdit = m_session.EditCount();

    m_dwJobStart = m_platform.TimeGetTime();
    std::optional<std::uint32_t> expected;
    if (const auto key = RunKey(*next))
        if (const auto it = m_runDurations.find(*key); it != m_runDurations.end())
            expected = it->second;
    m_runProgress.Start(m_dwJobStart, expected);
    if (next->IsUserRun())
    {
        // A preview leaves the time of the last run in the panel, so that it does not flicker
        // at every stroke.
        m_bTimeValidBefore = m_bTimeValid;
        m_bTimeValid = 0;
    }
    auto owned = std::make_unique<CSolveJob>(std::move(order));
    CSolveJob* job = owned.get();
    m_solves.Start(std::move(owned));
    // Queued onto this thread, and gone with the job: a job thrown away sends nothing more.
    connect(
        job, &CSolveJob::Status, job, [this](const QString& text) { OnJobStatus(text); },
        Qt::QueuedConnection);
    connect(
        job, &CSolveJob::Progress, job, [this](double fraction) { OnJobProgress(fraction); },
        Qt::QueuedConnection);
    connect(
        job, &CSolveJob::Finished, job, [this](SolveOutcome outcome) { OnJobFinished(outcome); },
        Qt::QueuedConnection);
    job->Start();
}

void CMirelView::OnJobStatus(const QString& text)
{
    const CSolveJob* job = m_solves.Running();
    if (!job || job->IsCancelled())
        return;
    const CChangeScope scope(*this);
    // A reduced run describes the image rounded down to whole blocks; the line names the
    // image's own size, as the full run's does.
    const SolveRequest& request = job->Order().request;
    m_strStatus =
        (request.Scale() != 1 ? WithImageSize(text, m_session.Width(), m_session.Height()) : text)
            .toStdString();
    // A preview's line goes to the status row alone; a run the user waits for shows it in the
    // tool's row, with the waiting text in the status row.
    if (request.IsUserRun())
        m_strProgress = m_strStatus;
}

void CMirelView::OnJobProgress(double fraction)
{
    const CSolveJob* job = m_solves.Running();
    if (!job || job->IsCancelled())
        return;
    const CChangeScope scope(*this);
    m_runProgress.Report(fraction, m_platform.TimeGetTime());
}

void CMirelView::OnJobFinished(SolveOutcome outcome)
{
    if (!m_solves.Running())
        return;
    const CChangeScope scope(*this);
    std::unique_ptr<CSolveJob> job = m_solves.TakeFinished();
    job->Wait();
    const SolveRequest& request = job->Order().request;
    const std::uint64_t edit = job->Order().edit;
    const bool solved = outcome == SolveOutcome::Solved && !job->IsCancelled();
    SolverOfForm solver = job->TakeSolver();
    if (request.IsWholeImage() && solver.solver && !m_keptSolver.solver)
        m_keptSolver = std::move(solver);
    if (request.IsUserRun())
        m_strProgress.clear();
    if (solved)
    {
        const bool firstResult = m_session.HasResult() == 0;
        // A rectangle refines the result it lies in, so a preview stays a preview.
        m_session.TakeResult(std::move(job->Result()), std::move(job->Chroma()), edit,
                             request.IsWholeImage() ? request.Scale() : 0, request.GivesWay());
        m_dwTime = m_platform.TimeGetTime() - m_dwJobStart;
        m_bTimeValid = 1;
        if (const auto key = RunKey(request))
            m_runDurations[*key] = m_dwTime;
        ShowResult();
        // A run the user asked for is there to be seen, and from now on a click on it picks
        // its colour. A preview updates the pane without bringing it forward, except the
        // image's first: otherwise the live colours would stay behind the Original Image tab.
        if (request.IsUserRun() || firstResult)
            emit PaneWanted(Pane::Result);
        if (!request.IsWholeImage())
        {
            ComposeCanvas(true);
            ShowCanvas();
        }
    }
    else if (request.IsUserRun() && m_bTimeValid == 0)
    {
        // Cancelled or refused: the panel shows the last finished run's time again.
        m_bTimeValid = m_bTimeValidBefore;
    }
    if (!solved && !request.IsWholeImage())
        ComposeCanvas(true); // the dashed rectangle goes
    if (request.kind == SolveKind::Full && !m_strSaveAfterRun.empty())
    {
        const std::string path = std::move(m_strSaveAfterRun);
        m_strSaveAfterRun.clear();
        if (solved)
            SaveResultTo(path);
        else
            m_strStatus = NotSavedText();
    }
    job.reset();
    StartPendingSolve();
}

void CMirelView::OnCancelSolve()
{
    if (!IsSolveShown())
        return;
    // A run waiting behind a preview that gives way to it goes too.
    const bool command = IsCommandSolving();
    m_solves.Cancel();
    // Answered at once; the run's thread ends on its own within a fraction of a second and
    // leaves the result as it was.
    m_strProgress.clear();
    m_strStatus =
        m_strSaveAfterRun.empty() ? tr("Colorization cancelled").toStdString() : NotSavedText();
    m_strSaveAfterRun.clear();
    if (command && m_bTimeValid == 0)
        m_bTimeValid = m_bTimeValidBefore;
    // The scribbles of the cancelled run count as asked for: no preview restarts it.
    m_nRequestedEdit = m_session.EditCount();
}

void CMirelView::EndSolves()
{
    m_strSaveAfterRun.clear();
    if (m_solves.End())
        m_bTimeValid = m_bTimeValidBefore;
    m_strProgress.clear();
}

void CMirelView::MaybeStartPreview()
{
    if (!m_bLive || !m_session.IsOpen() || m_bButtonDown || m_session.HasOpenStep() ||
        m_session.EditCount() == m_nRequestedEdit)
        return;
    m_nRequestedEdit = m_session.EditCount();
    RequestSolve(SolveKind::Preview);
}

std::optional<std::tuple<int, int, int, int>> CMirelView::RunKey(const SolveRequest& request) const
{
    if (!request.IsWholeImage())
        return std::nullopt;
    return std::make_tuple(request.Scale(), m_bRefine, m_session.Width(), m_session.Height());
}

std::string CMirelView::NotSavedText() const
{
    return tr("Colorization cancelled: the colorized image was not saved").toStdString();
}

QString CMirelView::ResultPaneTitle() const
{
    const QString name = tr(kResultWindow);
    if (!m_session.IsOpen() || !m_session.HasResult())
        return name;
    if (m_session.IsResultOutOfDate())
        return tr("%1 (out of date)").arg(name);
    if (m_session.IsPreviewResult())
        return tr("%1 (live preview)").arg(name);
    return name;
}
