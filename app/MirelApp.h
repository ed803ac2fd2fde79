#pragma once
// The application: start-up, and what ties the pieces together. It owns the platform services,
// the document, the main window and the view; it passes the view's pictures and status to the
// window's panes and panel and the panes' gestures to the view, carries out each command the
// window's actions give, and keeps every action's state as the view and the window say.

#include <memory>
#include <string>
#include <vector>

#include <QStringList>

#include "app/MirelDoc.h"
#include "app/RecentFileList.h"
#include "platform/QtPlatformServices.h"

class CClipControls;
class CMainFrame;
class CQuickStart;
class CMirelView;

class CMirelApp
{
public:
    // dialogs: the dialogs to use instead of the Qt ones (tests script them); not owned.
    explicit CMirelApp(CDialogs* dialogs = nullptr);
    ~CMirelApp();
    CMirelApp(const CMirelApp&) = delete;
    CMirelApp& operator=(const CMirelApp&) = delete;

    // Start-up, once a QApplication exists: the settings' names (and the old settings carried
    // over), the main window with its layout as the user left it, the view and the document,
    // then the files named on the command line: the first is opened as the image to colourise
    // (or as a clip: a video, a folder of frames, a pattern or a clip's scribbles), a second one
    // as its colour mask. A file that cannot be opened is reported and the program
    // goes on. Returns false when the window could not be created.
    bool InitInstance(const std::vector<std::string>& files = {});

    // Carries out a command, as its menu item, button or key does.
    void ExecuteCommand(unsigned id);

    // Opens a colour-mask file as the document (asking first about a changed mask).
    bool OpenDocumentFile(const std::string& path);
    // Files dropped on the workbench: each opens as the photo to colourise, except one of the
    // open photo's size that is mostly black, which is loaded as its scribbles, and a video or a
    // folder, which opens as a clip.
    void OpenDroppedFiles(const QStringList& paths);

    void OnAbout();
    // Help > Quick Start, in a window that stays open beside the work.
    void OnQuickStart();
    CQuickStart* QuickStart() const { return m_pQuickStart; }
    void OnFileNew();
    void OnFileOpen();
    void OnOpenRecentFile(int index);

    CQtPlatformServices& Services() { return m_services; }
    CMainFrame* MainFrame() const { return m_pMainFrame.get(); }
    CMirelView* View() const { return m_pView.get(); }
    CMirelDoc& Document() { return m_doc; }
    CRecentFileList& RecentFiles() { return m_recentFiles; }
    // The clip's timeline and commands, and the clip work behind them.
    CClipControls* Clip() const { return m_pClip; }

private:
    void Connect();
    // The commands that act on an open clip instead of a photo; true when the command was the
    // clip's.
    bool ExecuteClipCommand(unsigned id);
    // Every action's enabled and checked state.
    void UpdateActions();
    void UpdateAction(unsigned id);
    void UpdateTitle();
    // The swatches as the view has them, before it announces any change.
    void ShowSwatches();

    // Destroyed in reverse: the view first, while the window and the services still exist.
    CQtPlatformServices m_services;
    CRecentFileList m_recentFiles;
    CMirelDoc m_doc;
    std::unique_ptr<CMainFrame> m_pMainFrame;
    std::unique_ptr<CMirelView> m_pView;
    CQuickStart* m_pQuickStart = nullptr; // a child of the main window
    CClipControls* m_pClip = nullptr;     // a child of the main window
};
