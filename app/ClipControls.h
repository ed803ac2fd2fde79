#pragma once
// A clip in the main window: the timeline under the panes, shown while a clip is open, and the
// clip's commands (File > Open Clip, Export Clip; Colorize > Colorize Clip; the Clip menu's
// keyframe steps), over the clip work (CClipWork); the menus' actions are the main window's. A clip
// run shows in the status bar's progress bar, with frames a second and the time left, and its
// Cancel stops it.

#include <memory>
#include <optional>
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
    // Carries out a clip command (ID_OPEN_CLIP ... ID_NEXT_KEYFRAME); false for another id.
    bool OnCommand(unsigned id);
    // Whether a clip command is enabled now; none for another id.
    std::optional<bool> IsEnabled(unsigned id) const;
    // The clip commands' actions take their states.
    void UpdateActions();
    bool IsRunning() const { return m_pRun != nullptr; }

    // File > Open Clip: the dialog, then Open.
    void OnOpenClip();
    bool Open(const std::string& path);
    // Colorize > Colorize Clip and File > Export Clip: the whole clip into a video or a folder
    // of frames the user names, in the background.
    void OnExportClip();
    void CancelRun();

private:
    void OnRunProgress(int done, int total, double fps, double secondsLeft);
    void OnRunFinished(int outcome, const QString& message, int written);

    CMainFrame& m_frame;
    CMirelView& m_view;
    CPlatformServices& m_platform;
    std::unique_ptr<CClipWork> m_pWork;
    std::unique_ptr<CClipRunJob> m_pRun;
    QToolBar* m_pBar = nullptr;
    CTimelineBar* m_pTimeline = nullptr;
};
