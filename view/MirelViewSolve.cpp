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
    if (!m_bImageOpen || !m_bResultValid || IsCommandSolving())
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
    if (!m_bImageOpen || IsCommandSolving())
        return;
    if (!HasScribbles())
    {
        m_strStatus = PaintFirstText().toStdString();
        return;
    }
    RequestSolve(SolveKind::Full);
}

void CMirelView::OnSolveFast()
{
    if (!m_bImageOpen || IsCommandSolving())
        return;
    if (!HasScribbles())
    {
        m_strStatus = PaintFirstText().toStdString();
        return;
    }
    RequestSolve(SolveKind::Fast);
}

void CMirelView::OnSolveSelection(const cv::Point* start, const cv::Point* end)
{
    // The tool stays for the next rectangle.
    if (!m_bSelectArmed || !m_bImageOpen || !start || !end)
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

bool CMirelView::IsCommandSolving() const
{
    return (m_pJob && m_pJob->Order().kind != SolveKind::Preview && !m_pJob->IsCancelled()) ||
           (m_pending && m_pending->kind != SolveKind::Preview);
}

void CMirelView::RequestSolve(SolveKind kind, const cv::Rect& region)
{
    const bool preview = kind == SolveKind::Preview;
    // A run the user asked for is never dropped for a preview; the preview comes after it if
    // the scribbles changed meanwhile.
    if (preview && m_pending && m_pending->kind != SolveKind::Preview)
        return;
    m_pending = PendingSolve{kind, region};
    if (m_pJob)
    {
        // A running preview gives way to anything newer.
        if (m_pJob->Order().kind == SolveKind::Preview)
            m_pJob->Cancel();
        return;
    }
    StartPendingSolve();
}

void CMirelView::StartPendingSolve()
{
    if (!m_pending || m_pJob || !m_bImageOpen)
        return;
    const PendingSolve next = *m_pending;
    m_pending.reset();

    SolveOrder order;
    order.kind = next.kind;
    order.run.scale = next.kind == SolveKind::Fast || next.kind == SolveKind::Preview ? 4 : 1;
    order.run.region = next.region;
    order.run.seamless = next.kind == SolveKind::Rectangle && !m_bExactRectangle;
    const bool whole = next.kind != SolveKind::Rectangle;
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
    order.run.grey = m_pGrey.clone();
    order.run.scribble = m_pScribble.clone();
    // A whole-image run writes every pixel (the strips a fast run leaves are filled after it);
    // a rectangle run starts from the result around it.
    if (next.kind == SolveKind::Rectangle)
    {
        order.run.result = m_pResult.clone();
        order.run.chroma = m_pResultChroma.clone();
    }
    else
        order.run.result.create(m_pResult.size(), m_pResult.type());
    order.edit = m_nScribbleEdit;
    m_nRequestedEdit = m_nScribbleEdit;

    m_dwJobStart = m_platform.TimeGetTime();
    std::optional<std::uint32_t> expected;
    if (const auto key = RunKey(next.kind))
        if (const auto it = m_runDurations.find(*key); it != m_runDurations.end())
            expected = it->second;
    m_runProgress.Start(m_dwJobStart, expected);
    if (next.kind != SolveKind::Preview)
    {
        // A preview leaves the time of the last run in the panel, so that it does not flicker
        // at every stroke.
        m_bTimeValidBefore = m_bTimeValid;
        m_bTimeValid = 0;
    }
    m_pJob = std::make_unique<CSolveJob>(std::move(order));
    CSolveJob* job = m_pJob.get();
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
    if (!m_pJob || m_pJob->IsCancelled())
        return;
    const CChangeScope scope(*this);
    // A reduced run describes the image rounded down to whole blocks; the line names the
    // image's own size, as the full run's does.
    const SolveKind kind = m_pJob->Order().kind;
    m_strStatus = (kind == SolveKind::Fast || kind == SolveKind::Preview
                       ? WithImageSize(text, m_nWidth, m_nHeight)
                       : text)
                      .toStdString();
    // A preview's line goes to the status row alone; a run the user waits for shows it in the
    // tool's row, with the waiting text in the status row.
    if (m_pJob->Order().kind != SolveKind::Preview)
        m_strProgress = m_strStatus;
}

void CMirelView::OnJobProgress(double fraction)
{
    if (!m_pJob || m_pJob->IsCancelled())
        return;
    const CChangeScope scope(*this);
    m_runProgress.Report(fraction, m_platform.TimeGetTime());
}

void CMirelView::OnJobFinished(SolveOutcome outcome)
{
    if (!m_pJob)
        return;
    const CChangeScope scope(*this);
    std::unique_ptr<CSolveJob> job = std::move(m_pJob);
    job->Wait();
    const SolveOrder& order = job->Order();
    const bool solved = outcome == SolveOutcome::Solved && !job->IsCancelled();
    SolverOfForm solver = job->TakeSolver();
    if (order.kind != SolveKind::Rectangle && solver.solver && !m_keptSolver.solver)
        m_keptSolver = std::move(solver);
    if (order.kind != SolveKind::Preview)
        m_strProgress.clear();
    if (solved)
    {
        const bool firstResult = m_bResultValid == 0;
        m_pResult = job->Result();
        m_pResultChroma = job->Chroma();
        m_nResultEdit = order.edit;
        // A rectangle refines the result it lies in, so a preview stays a preview.
        if (order.kind != SolveKind::Rectangle)
            m_bResultIsPreview = order.kind == SolveKind::Preview ? 1 : 0;
        if (order.kind == SolveKind::Full)
            m_nSolveScale = 1;
        else if (order.kind != SolveKind::Rectangle)
            m_nSolveScale = 4;
        m_dwTime = m_platform.TimeGetTime() - m_dwJobStart;
        m_bTimeValid = 1;
        if (const auto key = RunKey(order.kind))
            m_runDurations[*key] = m_dwTime;
        m_bResultValid = 1;
        ShowResult();
        // A run the user asked for is there to be seen, and from now on a click on it picks
        // its colour. A preview updates the pane without bringing it forward, except the
        // image's first: otherwise the live colours would stay behind the Original Image tab.
        if (order.kind != SolveKind::Preview || firstResult)
            emit PaneWanted(Pane::Result);
        if (order.kind == SolveKind::Rectangle)
        {
            ComposeCanvas(true);
            ShowCanvas();
        }
    }
    else if (order.kind != SolveKind::Preview && m_bTimeValid == 0)
    {
        // Cancelled or refused: the panel shows the last finished run's time again.
        m_bTimeValid = m_bTimeValidBefore;
    }
    if (!solved && order.kind == SolveKind::Rectangle)
        ComposeCanvas(true); // the dashed rectangle goes
    if (order.kind == SolveKind::Full && !m_strSaveAfterRun.empty())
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

bool CMirelView::IsSolveShown() const
{
    return (m_pJob && !m_pJob->IsCancelled()) || m_pending.has_value();
}

void CMirelView::OnCancelSolve()
{
    if (!IsSolveShown())
        return;
    // A run waiting behind a preview that gives way to it goes too.
    const bool command = IsCommandSolving();
    m_pending.reset();
    if (m_pJob)
        m_pJob->Cancel();
    // Answered at once; the run's thread ends on its own within a fraction of a second and
    // leaves the result as it was.
    m_strProgress.clear();
    m_strStatus =
        m_strSaveAfterRun.empty() ? tr("Colorization cancelled").toStdString() : NotSavedText();
    m_strSaveAfterRun.clear();
    if (command && m_bTimeValid == 0)
        m_bTimeValid = m_bTimeValidBefore;
    // The scribbles of the cancelled run count as asked for: no preview restarts it.
    m_nRequestedEdit = m_nScribbleEdit;
}

void CMirelView::EndSolves()
{
    m_pending.reset();
    m_strSaveAfterRun.clear();
    if (m_pJob)
    {
        m_pJob->Cancel();
        if (m_pJob->Order().kind != SolveKind::Preview)
            m_bTimeValid = m_bTimeValidBefore;
        m_pJob.reset(); // waits for the thread; its queued signals die with it
    }
    m_strProgress.clear();
}

void CMirelView::NoteScribbleEdit()
{
    ++m_nScribbleEdit;
}

void CMirelView::MaybeStartPreview()
{
    if (!m_bLive || !m_bImageOpen || m_bButtonDown || m_pOpenStroke || m_pOpenErase ||
        m_nScribbleEdit == m_nRequestedEdit)
        return;
    m_nRequestedEdit = m_nScribbleEdit;
    RequestSolve(SolveKind::Preview);
}

std::optional<std::tuple<int, int, int, int>> CMirelView::RunKey(SolveKind kind) const
{
    if (kind == SolveKind::Rectangle)
        return std::nullopt;
    // A preview is a fast run.
    const int scale = kind == SolveKind::Full ? 1 : 4;
    return std::make_tuple(scale, m_bRefine, m_nWidth, m_nHeight);
}

bool CMirelView::IsResultFinal() const
{
    return m_bResultValid && !m_bResultIsPreview && m_nResultEdit == m_nScribbleEdit;
}

std::string CMirelView::NotSavedText() const
{
    return tr("Colorization cancelled: the colorized image was not saved").toStdString();
}

QString CMirelView::ResultPaneTitle() const
{
    const QString name = tr(kResultWindow);
    if (!m_bImageOpen || !m_bResultValid)
        return name;
    if (m_nResultEdit != m_nScribbleEdit)
        return tr("%1 (out of date)").arg(name);
    if (m_bResultIsPreview)
        return tr("%1 (live preview)").arg(name);
    return name;
}
