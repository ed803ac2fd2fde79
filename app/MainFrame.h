#pragma once
// The main window. Docked (the usual layout), the canvas "Grey Scale Image" is its central area
// and "Original Image" and "Colorized Image" are dock panes beside it, tabbed at first, movable,
// floatable, closable and brought back from the View menu; the status panel stands in the status
// bar. In the separate-windows layout the three panes are windows of their own, placed as the
// workbench always placed them, and the main window is a strip holding the status panel. Menus
// and toolbars hold one action per command; triggering one says so by CommandTriggered, and the
// application sets the actions' states. The layout, the window's place and the docks' places are
// kept in the settings.

#include <functional>
#include <map>
#include <vector>

#include <QMainWindow>
#include <QStringList>

#include "app/RecentFileList.h"
#include "view/MirelView.h"

class QDockWidget;
class QLabel;
class QMenu;
class QStatusBar;
class QToolBar;
class CPaneWindow;
class CPicturePane;
class CStatusPanel;
class CSolveProgress;
class CSwatchBar;

// The old frame's rectangle for the separate-windows layout: a strip 350 pixels high, 10 pixels
// above the screen's bottom, centred, as wide as the frame plus widthToAdd but at least 300 and
// at most half the screen.
QRect FitFrameRect(int screenWidth, int screenHeight, int frameWidth, int widthToAdd);

class CMainFrame : public QMainWindow
{
    Q_OBJECT
public:
    using Pane = CMirelView::Pane;

    // How long a window manager takes, at most, to decorate a window shown; so long after it is
    // shown the window is fitted to its screen with its decorations.
    static constexpr int kSettleMs = 300;

    explicit CMainFrame(QWidget* parent = nullptr);
    ~CMainFrame() override;

    QAction* Action(unsigned id) const;
    // Every command that has an action.
    std::vector<unsigned> Commands() const;
    QToolBar* MainBar() const { return m_wndMainBar; }
    QToolBar* Palette() const { return m_wndPalette; }
    // The current colour and the recent colours, in a bar of their own beside the tools.
    QToolBar* SwatchToolBar() const { return m_wndSwatches; }
    CSwatchBar* Swatches() const { return m_pSwatches; }
    QLabel* MessagePane() const { return m_pMessagePane; }
    QMenu* FileMenu() const { return m_pFileMenu; }
    CStatusPanel* StatusPanel() const { return m_pStatusPanel; }
    CSolveProgress* SolveProgress() const { return m_pSolveProgress; }
    // The Colorized Image pane's title, on its dock and its window.
    void SetResultTitle(const QString& title);
    CPicturePane* PicturePane(Pane pane) const;
    // The dock of a side pane; none for the canvas, which is the central area.
    QDockWidget* Dock(Pane pane) const;
    // The Reference Photo: a dock of its own, tabbed with the side panes, hidden until a
    // reference photo is opened.
    CPicturePane* ReferencePane() const { return m_pReferencePane; }
    QDockWidget* ReferenceDock() const { return m_pReferenceDock; }
    void ShowReferencePane();
    // The window of a pane in the separate-windows layout.
    CPaneWindow* PaneWindow(Pane pane) const;

    // The window title: the document's name, marked while the mask is modified, and the
    // program's.
    void SetDocumentTitle(const QString& name);
    // Shows the recent work, newest first, in place of the "Recent File" item: a photo with the
    // name of its scribbles, a scribbles file alone with its path.
    void SetRecentFiles(const std::vector<CRecentFileList::Entry>& entries);

    // --- The panes
    bool SeparateWindows() const { return m_bSeparate; }
    void SetSeparateWindows(bool separate);
    // Shows a pane that is hidden or was closed, and brings it to the front of its tabs.
    void ShowPane(Pane pane);
    void SetPaneShown(Pane pane, bool shown);
    bool IsPaneShown(Pane pane) const;
    // An image was opened with pictures of this display size (device pixels): in the
    // separate-windows layout the windows and the main window take their places.
    void OnPicturesCreated(QSize displaySize);
    void OnPicturesReleased();

    // --- The layout kept across runs: the choice of layout, the window's place and size, the
    // docks' and toolbars' places. Restore once the window is built and before it is shown; a
    // place that is on no screen any more is given up for the middle of the screen.
    void SaveLayout() const;
    void RestoreLayout();

    // Asked before the window closes; false keeps it open (a changed mask the user keeps).
    std::function<bool()> m_fnMayClose;

signals:
    void CommandTriggered(unsigned id);
    // The panes shown, or the layout, changed (the View menu's checks follow).
    void PanesChanged();
    void FilesDropped(const QStringList& paths);
    // The window was closed for good (not when the user kept it open).
    void Closed();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QAction* CreateAction(unsigned id, const QString& text);
    void CreateMenus();
    QToolBar* CreateToolBar(const QString& title, const char* name,
                            const std::vector<unsigned>& buttons, QSize buttonSize,
                            Qt::ToolBarArea area);
    void CreatePanes();
    void ArrangeDocked();
    void ArrangeSeparate();
    void ShowSeparateWindows();
    void PlaceSeparateWindows();
    void OnFitFrame(int widthToAdd);
    // Moves the window back onto a screen when none holds enough of it, and makes it no larger
    // than the screen it is on (a layout kept at another scale factor or on a larger screen).
    void KeepOnScreen();
    // A pane just floated out stands beside the main window (PlaceBeside), once the mouse is up
    // and unless the user has put it elsewhere meanwhile.
    void PlaceFloatedPane(QDockWidget* dock);
    // Moves the window left and up, as far as needed and possible, so that its frame ends within
    // its screen's available area.
    void KeepWithinScreen();

    QStatusBar* m_wndStatus = nullptr;
    QToolBar* m_wndMainBar = nullptr;
    QToolBar* m_wndPalette = nullptr;
    QToolBar* m_wndSwatches = nullptr;
    CSwatchBar* m_pSwatches = nullptr;
    CPicturePane* m_pReferencePane = nullptr;
    QDockWidget* m_pReferenceDock = nullptr;
    QLabel* m_pMessagePane = nullptr;
    CStatusPanel* m_pStatusPanel = nullptr;
    CSolveProgress* m_pSolveProgress = nullptr;
    QMenu* m_pFileMenu = nullptr;
    QAction* m_pRecentEnd = nullptr; // the separator after the recent files
    std::vector<QAction*> m_recentActions;
    std::map<unsigned, QAction*> m_actions;

    std::map<Pane, CPicturePane*> m_panes;
    std::map<Pane, QDockWidget*> m_docks;
    std::map<Pane, CPaneWindow*> m_windows;
    bool m_bSeparate = false;
    bool m_bRestoring = false;   // RestoreLayout is at work: floating panes stay where they were
    QByteArray m_dockedState;    // the docks' places while the separate windows are shown
    QByteArray m_dockedGeometry; // and the main window's place and size
    QSize m_displaySize;         // of the open image's pictures; empty while none is open
};
