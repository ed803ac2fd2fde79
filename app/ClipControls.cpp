#include "app/ClipControls.h"

#include <filesystem>

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QToolBar>

#include "app/MainFrame.h"
#include "imageio/ClipFiles.h"
#include "platform/SolveProgress.h"
#include "platform/TimelineBar.h"
#include "view/ClipJobs.h"
#include "view/ClipWork.h"
#include "view/CommandIds.h"
#include "view/MirelView.h"

namespace fs = std::filesystem;

namespace
{
QString Tr(const char* text)
{
    return QCoreApplication::translate("CClipControls", text);
}

QString Duration(double seconds)
{
    const int whole = static_cast<int>(seconds + 0.5);
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

CClipControls::CClipControls(CMainFrame& frame, CMirelView& view, CPlatformServices& platform)
    : QObject(&frame), m_frame(frame), m_view(view), m_platform(platform),
      m_pWork(std::make_unique<CClipWork>(view, platform))
{
    m_pTimeline = new CTimelineBar;
    m_pBar = new QToolBar(Tr("Timeline"), &frame);
    m_pBar->setObjectName(QStringLiteral("TimelineBar"));
    m_pBar->setAccessibleName(Tr("Timeline"));
    m_pBar->setMovable(false);
    m_pBar->addWidget(m_pTimeline);
    frame.addToolBar(Qt::BottomToolBarArea, m_pBar);
    m_pBar->hide();

    CClipWork* work = m_pWork.get();
    connect(m_pTimeline, &CTimelineBar::CurrentFrameChanged, this,
            [this](int index)
            {
                if (!m_pWork->StepTo(index, m_pTimeline->IsScrubbing()))
                    m_pTimeline->SetCurrentFrame(m_pWork->CurrentFrame());
                UpdateActions();
            });
    connect(m_pTimeline, &CTimelineBar::ScrubbingEnded, this,
            [this](int) { m_pWork->RefreshPreview(); });
    connect(work, &CClipWork::ClipOpened, this,
            [this]
            {
                m_pTimeline->SetClip(m_pWork->FrameCount(), m_pWork->FirstNumber(),
                                     m_pWork->FramesPerSecond());
                m_pTimeline->SetKeyframes(m_pWork->Keyframes());
                const QSignalBlocker blocker(m_pTimeline);
                m_pTimeline->SetCurrentFrame(m_pWork->CurrentFrame());
                m_pBar->show();
                UpdateActions();
            });
    connect(work, &CClipWork::ClipClosed, this,
            [this]
            {
                m_pTimeline->SetClip(0, 1, 0.0);
                m_pBar->hide();
                UpdateActions();
            });
    connect(work, &CClipWork::KeyframesChanged, this,
            [this](const QVector<int>& keys)
            {
                m_pTimeline->SetKeyframes(keys);
                UpdateActions();
            });
    connect(work, &CClipWork::ModifiedChanged, &m_frame, &QWidget::setWindowModified);
    connect(m_frame.SolveProgress(), &CSolveProgress::CancelClicked, this,
            &CClipControls::CancelRun);
}

CClipControls::~CClipControls() = default;

bool CClipControls::OnCommand(unsigned id)
{
    switch (id)
    {
    case ID_OPEN_CLIP:
        OnOpenClip();
        return true;
    case ID_EXPORT_CLIP:
    case ID_COLORIZE_CLIP:
        OnExportClip();
        return true;
    case ID_PREVIOUS_KEYFRAME:
        m_pTimeline->PreviousKeyframe();
        return true;
    case ID_NEXT_KEYFRAME:
        m_pTimeline->NextKeyframe();
        return true;
    default:
        return false;
    }
}

std::optional<bool> CClipControls::IsEnabled(unsigned id) const
{
    const bool open = m_pWork->IsOpen();
    switch (id)
    {
    case ID_OPEN_CLIP:
        return !IsRunning();
    case ID_EXPORT_CLIP:
    case ID_COLORIZE_CLIP:
        return open && !IsRunning() && !m_pWork->Keyframes().isEmpty();
    case ID_PREVIOUS_KEYFRAME:
        return open && m_pTimeline->HasPreviousKeyframe();
    case ID_NEXT_KEYFRAME:
        return open && m_pTimeline->HasNextKeyframe();
    default:
        return std::nullopt;
    }
}

void CClipControls::UpdateActions()
{
    for (const unsigned id :
         {ID_OPEN_CLIP, ID_EXPORT_CLIP, ID_COLORIZE_CLIP, ID_PREVIOUS_KEYFRAME, ID_NEXT_KEYFRAME})
        if (QAction* action = m_frame.Action(id))
            action->setEnabled(*IsEnabled(id));
}

void CClipControls::OnOpenClip()
{
    FileRequest request;
    request.kind = FileKind::Clip;
    request.startFolder = m_pWork->IsOpen() ? fs::path(m_pWork->ClipPath()).parent_path().string()
                                            : m_view.ImageFolder();
    std::string path;
    if (!m_platform.Dialogs().GetOpenFileName(request, &path))
        return;
    Open(path);
}

bool CClipControls::Open(const std::string& path)
{
    const bool opened = m_pWork->Open(path);
    UpdateActions();
    return opened;
}

void CClipControls::OnExportClip()
{
    if (!m_pWork->IsOpen() || IsRunning())
        return;
    const fs::path clip(m_pWork->ClipPath());
    FileRequest request;
    request.kind = FileKind::ClipResult;
    request.defaultSuffix = "mkv";
    request.initialName = clip.stem().string() + "-colorized.mkv";
    request.startFolder = clip.parent_path().string();
    std::string output;
    if (!m_platform.Dialogs().GetSaveFileName(request, &output))
        return;
    // The save dialog asks before a video is replaced; frames written into a folder replace
    // those of the same numbers, so a folder that holds files is asked about here.
    std::error_code ec;
    if (!IsVideoName(output) && fs::is_directory(output, ec) && !fs::is_empty(output, ec) &&
        !m_platform.Dialogs().Confirm(
            Tr("The folder %1 already holds files; the clip's frames replace those of the same "
               "numbers.")
                .arg(QString::fromStdString(output)),
            Tr("Replace Frames")))
        return;
    ClipRunOrder order;
    order.clip = m_pWork->ClipPath();
    order.output = output;
    // The save dialog asked before a file was replaced.
    order.replace = true;
    order.keyframes = m_pWork->KeyframeMasks();
    order.first = 0;
    order.last = m_pWork->FrameCount() - 1;
    order.quality = m_view.RefinesColours();
    m_pRun = std::make_unique<CClipRunJob>(std::move(order));
    connect(m_pRun.get(), &CClipRunJob::Progress, this, &CClipControls::OnRunProgress);
    connect(m_pRun.get(), &CClipRunJob::Finished, this, &CClipControls::OnRunFinished);
    m_frame.SolveProgress()->Show(true, 0.0);
    m_frame.MessagePane()->setText(Tr("Colorizing the clip..."));
    m_pRun->Start();
    UpdateActions();
}

void CClipControls::CancelRun()
{
    if (m_pRun)
        m_pRun->Cancel();
}

void CClipControls::OnRunProgress(int done, int total, double fps, double secondsLeft)
{
    m_frame.SolveProgress()->Show(true, total > 0 ? static_cast<double>(done) / total : 0.0);
    m_frame.MessagePane()->setText(Tr("Colorizing the clip: frame %1 of %2, %3 frames/s, %4 left")
                                       .arg(done)
                                       .arg(total)
                                       .arg(fps, 0, 'f', 1)
                                       .arg(Duration(secondsLeft)));
}

void CClipControls::OnRunFinished(int outcome, const QString& message, int written)
{
    const QString output = QString::fromStdString(m_pRun->Order().output);
    // The job's thread has ended; it goes once this signal has been handled.
    m_pRun.release()->deleteLater();
    m_frame.SolveProgress()->Show(false, 0.0);
    if (outcome == CClipColorizer::kDone)
        m_frame.MessagePane()->setText(
            Tr("The clip was colorized into %1 (%2 frames)").arg(output).arg(written));
    else if (outcome == CClipColorizer::kCancelled)
        m_frame.MessagePane()->setText(
            Tr("Cancelled: %1 holds the %2 frames finished").arg(output).arg(written));
    else
    {
        m_frame.MessagePane()->setText(Tr("The clip was not colorized"));
        m_platform.Dialogs().ShowError(message);
    }
    UpdateActions();
}
