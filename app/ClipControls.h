#pragma once
// A clip in the main window: the timeline under the panes, shown while a clip is open, and the
// clip's commands (File > Open Clip, Export Clip; Colorize > Colorize Clip; the Clip menu's
// steps), over the clip work (CClipWork). A clip run shows in the status bar's progress bar,
// with frames a second and the time left, and its Cancel stops it.

#include <memory>
#include <string>

#include <QObject>

class QAction;
class QToolBar;
class CClipRunJob;
class CClipWork;
class CMainFrame;
class CMirelView;
class CPlatformServices;
class CTimelineBar;

class CClipControls : public QObject
{
    Q_OBJECT
public:
    CClipControls(CMainFrame& frame, CMirelView& view, CPlatformServices& platform);
    ~CClipControls() override;

    CClipWork& Work() const { return *m_pWork; }
    CTimelineBar* Timeline() const { return m_pTimeline; }
    QToolBar* TimelineBar() const { return m_pBar; }
    QAction* OpenClipAction() const { return m_pOpenClip; }
    QAction* ExportClipAction() const { return m_pExportClip; }
    QAction* ColorizeClipAction() const { return m_pColorizeClip; }
    QAction* PreviousKeyframeAction() const { return m_pPreviousKey; }
    QAction* NextKeyframeAction() const { return m_pNextKey; }
    bool IsRunning() const { return m_pRun != nullptr; }

    // File > Open Clip: the dialog, then Open.
    void OnOpenClip();
    bool Open(const std::string& path);
    // Colorize > Colorize Clip and File > Export Clip: the whole clip into a video or a folder
    // of frames the user names, in the background.
    void OnExportClip();
    void CancelRun();

private:
    void UpdateActions();
    void OnRunProgress(int done, int total, double fps, double secondsLeft);
    void OnRunFinished(int outcome, const QString& message, int written);

    CMainFrame& m_frame;
    CMirelView& m_view;
    CPlatformServices& m_platform;
    std::unique_ptr<CClipWork> m_pWork;
    std::unique_ptr<CClipRunJob> m_pRun;
    QToolBar* m_pBar = nullptr;
    CTimelineBar* m_pTimeline = nullptr;
    QAction* m_pOpenClip = nullptr;
    QAction* m_pExportClip = nullptr;
    QAction* m_pColorizeClip = nullptr;
    QAction* m_pPreviousKey = nullptr;
    QAction* m_pNextKey = nullptr;
};
