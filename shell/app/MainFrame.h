#pragma once
// The main window: menu, main toolbar, tool palette, status bar, and the view's client area in
// the middle. Every command has one QAction; triggering it routes the command through the
// active view, the document, the frame and the application, and the update pass sets each
// action's enabled and checked state from the same targets' update handlers.

#include <QMainWindow>
#include <QStringList>
#include <QTimer>

#include <map>
#include <vector>

#include "shell/services/FrameworkServices.h"

class QLabel;
class QMenu;
class QStatusBar;
class QToolBar;
class CMirelDoc;

// Where OnFitFrame puts the frame: a strip 350 pixels high, 10 pixels above the screen's bottom,
// centred, as wide as the frame plus widthToAdd but at least 300 and at most half the screen.
CRect FitFrameRect(int screenWidth, int screenHeight, int frameWidth, int widthToAdd);

class CMainFrame : public QMainWindow, public CMessageTarget, public CCommandTarget
{
    Q_OBJECT
public:
    explicit CMainFrame(QWidget* parent = nullptr);
    ~CMainFrame() override;

    // The command route: the active view first, then the document, the frame itself and last
    // the application. Any of them may be null.
    void SetActiveView(CCommandTarget* view, CMessageTarget* viewMessages);
    void SetDocument(CMirelDoc* doc);
    void SetApplication(CCommandTarget* app);

    // What the view's messages are sent to: passes them to the view, then schedules the update
    // pass, since a message may change what is enabled.
    CMessageTarget& ViewMessageTarget() { return m_viewRelay; }

    // Carries out a command through the route, then runs the update pass.
    void ExecuteCommand(unsigned id);
    // The update pass: every action's enabled and checked state, and the window title.
    void UpdateCommandUI();
    // Runs the update pass once the application is idle again (many requests, one pass).
    void RequestUpdate();

    QAction* Action(unsigned id) const;
    QToolBar* MainBar() const { return m_wndMainBar; }
    QToolBar* Palette() const { return m_wndPalette; }
    QLabel* MessagePane() const { return m_pMessagePane; }
    QMenu* FileMenu() const { return m_pFileMenu; }

    // The window title: the document's name, marked while the mask is modified, and the
    // program's.
    void OnUpdateFrameTitle();

    // Shows the recent files, newest first, in place of the "Recent File" item.
    void SetRecentFiles(const QStringList& paths);

    // WM_FIT_FRAME.
    std::intptr_t SendMessage(unsigned message, std::uintptr_t wParam,
                              std::intptr_t lParam) override;
    void OnFitFrame(int widthToAdd);

    bool OnCommand(unsigned id) override;
    bool OnUpdateCommand(CCmdUI& ui) override;

signals:
    // The frame was closed for good (not when the user cancelled the save prompt).
    void Closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    class CViewRelay : public CMessageTarget
    {
    public:
        explicit CViewRelay(CMainFrame& frame) : m_frame(frame) {}
        std::intptr_t SendMessage(unsigned message, std::uintptr_t wParam,
                                  std::intptr_t lParam) override;
        CMessageTarget* m_pTarget = nullptr;

    private:
        CMainFrame& m_frame;
    };

    QAction* CreateAction(unsigned id, const QString& text);
    void CreateMenu();
    QToolBar* CreateToolBar(const QString& title, const std::vector<unsigned>& buttons,
                            QSize buttonSize, Qt::ToolBarArea area);
    void CreateAccelerators();

    // In the order of construction: status bar, main toolbar, palette.
    QStatusBar* m_wndStatus = nullptr;
    QToolBar* m_wndMainBar = nullptr;
    QToolBar* m_wndPalette = nullptr;

    QLabel* m_pMessagePane = nullptr;
    QMenu* m_pFileMenu = nullptr;
    QAction* m_pRecentEnd = nullptr; // the separator after the recent files
    std::vector<QAction*> m_recentActions;
    std::map<unsigned, QAction*> m_actions;

    CCommandTarget* m_pView = nullptr;
    CMirelDoc* m_pDoc = nullptr;
    CCommandTarget* m_pApp = nullptr;
    CViewRelay m_viewRelay;
    QTimer m_idleUpdate;
};
