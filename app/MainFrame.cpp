#include "app/MainFrame.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QResizeEvent>
#include <QScreen>
#include <QSettings>
#include <QShowEvent>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <memory>

#include "app/FramePlacement.h"
#include "app/Icons.h"
#include "app/PaneWindow.h"
#include "app/Resources.h"
#include "platform/PictureView.h"
#include "platform/Settings.h"
#include "platform/SolveProgress.h"
#include "platform/StatusPanel.h"
#include "platform/SwatchBar.h"
#include "view/DisplayLayout.h"

namespace
{
constexpr int kFitHeight = 350;
constexpr int kFitBottomGap = 360; // from the frame's top to the screen's bottom
constexpr int kFitMinWidth = 300;

// The share of the screen a first start takes, before the user has placed the window; all of a
// small one (fewer logical pixels across than this), where every pixel counts.
constexpr double kFirstSizeShare = 0.85;
constexpr int kSmallScreenWidth = 1100;

const char* const kGeometryKey = "MainWindow/Geometry";
const char* const kDockedGeometryKey = "MainWindow/DockedGeometry";
const char* const kDockStateKey = "MainWindow/DockState";
const char* const kSeparateKey = "MainWindow/SeparateWindows";

// The commands whose items show a check.
bool HasCheckState(unsigned id)
{
    const CommandDef* command = FindCommand(id);
    return command && command->checkable;
}

// "&1 /path/to/photo.png (photo-scribbles.png)" or "&2 /path/to/mask.png", with a long folder
// shortened in the middle and '&' kept literal.
QString RecentFileText(int index, const CRecentFileList::Entry& entry)
{
    constexpr int kMaxLength = 48;
    QString shown = QDir::toNativeSeparators(entry.path);
    if (shown.size() > kMaxLength)
        shown = shown.left(kMaxLength / 3) + "..." + shown.right(2 * kMaxLength / 3);
    if (!entry.scribbles.isEmpty())
        shown += QStringLiteral(" (%1)").arg(QFileInfo(entry.scribbles).fileName());
    shown.replace("&", "&&");
    return QString("&%1 %2").arg(index + 1).arg(shown);
}

QString MenuText(const char* text)
{
    return QCoreApplication::translate("Menu", text);
}

// A command's prompt, translated in the "Prompts" context.
std::string PromptOf(unsigned id)
{
    return QCoreApplication::translate("Prompts", CommandPrompt(id).c_str()).toStdString();
}

const char* PaneName(CMirelView::Pane pane)
{
    switch (pane)
    {
    case CMirelView::Pane::Original:
        return kOriginalWindow;
    case CMirelView::Pane::Canvas:
        return kCanvasWindow;
    case CMirelView::Pane::Result:
        return kResultWindow;
    }
    return "";
}
} // namespace

QRect FitFrameRect(int screenWidth, int screenHeight, int frameWidth, int widthToAdd)
{
    int width = std::max(frameWidth + widthToAdd, kFitMinWidth);
    width = std::min(width, screenWidth / 2); // the half-screen bound wins over the minimum
    return QRect((screenWidth - width) / 2, screenHeight - kFitBottomGap, width, kFitHeight);
}

CMainFrame::CMainFrame(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("mainWindow"));
    setWindowIcon(AppIcon());
    setAcceptDrops(true);
    setDockOptions(AnimatedDocks | AllowTabbedDocks | AllowNestedDocks);

    m_wndStatus = new QStatusBar(this);
    m_wndStatus->setObjectName("statusBar");
    m_pMessagePane = new QLabel(MenuText(kIdleStatusText), m_wndStatus);
    m_pMessagePane->setObjectName("messagePane");
    // A normal status-bar widget: hidden while a prompt is shown, back when it goes.
    m_wndStatus->addWidget(m_pMessagePane, 1);
    m_pSolveProgress = new CSolveProgress(m_wndStatus);
    m_wndStatus->addPermanentWidget(m_pSolveProgress);
    m_pStatusPanel = new CStatusPanel(m_wndStatus);
    setStatusBar(m_wndStatus);

    CreateMenus();
    m_wndMainBar = CreateToolBar(tr("Toolbar"), "mainToolBar", MainToolbarButtons(),
                                 kMainButtonSize, Qt::TopToolBarArea);
    m_wndPalette = CreateToolBar(tr("Tools"), "toolPalette", PaletteButtons(), kPaletteButtonSize,
                                 Qt::LeftToolBarArea);
    // In a column of its own beside the tools, so that the tools still fit the short strip of
    // the separate-windows layout.
    addToolBarBreak(Qt::LeftToolBarArea);
    m_wndSwatches = new QToolBar(tr("Colors"), this);
    m_wndSwatches->setObjectName(QStringLiteral("swatchBar"));
    m_wndSwatches->setAllowedAreas(Qt::LeftToolBarArea);
    m_wndSwatches->setOrientation(Qt::Vertical);
    m_pSwatches = new CSwatchBar(static_cast<int>(CSwatches::kRecentColours), m_wndSwatches);
    m_wndSwatches->addWidget(m_pSwatches);
    if (auto* more =
            m_wndSwatches->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
        more->setAccessibleName(tr("More Colors"));
    addToolBar(Qt::LeftToolBarArea, m_wndSwatches);
    for (const CommandDef& command : CommandTable())
    {
        const QList<QKeySequence> keys = KeysOf(command.id);
        if (keys.isEmpty())
            continue;
        QAction* action = Action(command.id);
        if (!action)
            action = CreateAction(command.id, QString());
        action->setShortcuts(keys);
        // The key stands in the tooltip as in the menu.
        action->setToolTip(tr("%1 (%2)").arg(action->toolTip().trimmed(),
                                             keys.constFirst().toString(QKeySequence::NativeText)));
        // The keys work in every window of the program: in a floating pane or a separate
        // window too, so that Ctrl+Z undoes while painting on the canvas.
        action->setShortcutContext(Qt::ApplicationShortcut);
        if (action->associatedObjects().isEmpty())
            addAction(action); // a key without a menu item (New)
    }
    CreatePanes();
    ArrangeDocked();

    if (const QScreen* screen = QGuiApplication::primaryScreen())
    {
        const QRect area = screen->availableGeometry();
        const double share = area.width() < kSmallScreenWidth ? 1.0 : kFirstSizeShare;
        resize((QSizeF(area.size()) * share).toSize());
        move(area.center() - rect().center());
        // The canvas and the side panes share the width.
        resizeDocks({m_docks[Pane::Result]}, {width() / 2}, Qt::Horizontal);
    }
    SetDocumentTitle(MenuText(kUntitledName));
}

CMainFrame::~CMainFrame()
{
    // The docks and the pane windows report their hiding while they go; this window, half
    // destroyed by then, must not hear of it.
    for (auto& [pane, dock] : m_docks)
        disconnect(dock, nullptr, this, nullptr);
    disconnect(m_pReferenceDock, nullptr, this, nullptr);
    for (auto& [pane, window] : m_windows)
    {
        disconnect(window, nullptr, this, nullptr);
        // Top-level windows of their own; they go with the frame.
        delete window;
    }
}

QAction* CMainFrame::CreateAction(unsigned id, const QString& text)
{
    auto it = m_actions.find(id);
    if (it != m_actions.end())
        return it->second;
    auto* action = new QAction(text, this);
    action->setData(id);
    const std::string prompt = PromptOf(id);
    action->setStatusTip(QString::fromStdString(StatusTextOf(prompt)));
    action->setToolTip(QString::fromStdString(ToolTipOf(prompt)));
    action->setCheckable(HasCheckState(id));
    action->setIcon(CommandIcon(id, palette()));
    connect(action, &QAction::triggered, this, [this, id] { emit CommandTriggered(id); });
    m_actions[id] = action;
    return action;
}

void CMainFrame::CreateMenus()
{
    for (const MenuDef& def : MainMenu())
    {
        QMenu* menu = menuBar()->addMenu(MenuText(def.title));
        if (def.items.front() == ID_OPEN_IMAGE)
            m_pFileMenu = menu;
        for (const unsigned id : def.items)
        {
            if (id == ID_SEPARATOR)
            {
                QAction* separator = menu->addSeparator();
                if (menu == m_pFileMenu && !m_recentActions.empty() && !m_pRecentEnd)
                    m_pRecentEnd = separator;
                continue;
            }
            QAction* action = CreateAction(id, MenuText(FindCommand(id)->menuText));
            menu->addAction(action);
            if (id == ID_FILE_MRU_FILE1)
                m_recentActions.push_back(action);
        }
    }
}

QToolBar* CMainFrame::CreateToolBar(const QString& title, const char* name,
                                    const std::vector<unsigned>& buttons, QSize buttonSize,
                                    Qt::ToolBarArea area)
{
    auto* bar = new QToolBar(title, this);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setIconSize(buttonSize);
    bar->setAllowedAreas(area);
    bar->setOrientation(area == Qt::TopToolBarArea ? Qt::Horizontal : Qt::Vertical);
    // Tight buttons: the separate-windows layout fits the main window to a strip 350 pixels
    // high, and the whole palette should stand in it.
    bar->setContentsMargins(0, 0, 0, 0);
    bar->layout()->setSpacing(0);
    for (unsigned id : buttons)
    {
        if (id == ID_SEPARATOR)
        {
            bar->addSeparator();
            continue;
        }
        QAction* action = CreateAction(id, QString::fromStdString(ToolTipOf(PromptOf(id))));
        bar->addAction(action);
        if (QWidget* button = bar->widgetForAction(action))
            button->setFixedSize(buttonSize + QSize(6, 4));
    }
    // The button that shows the buttons a short bar has no room for is Qt's own, and nameless.
    if (auto* more = bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
        more->setAccessibleName(tr("More Buttons"));
    addToolBar(area, bar);
    return bar;
}

void CMainFrame::CreatePanes()
{
    for (const Pane pane : {Pane::Original, Pane::Canvas, Pane::Result})
    {
        const QString name = tr(PaneName(pane));
        auto* picturePane = new CPicturePane(name);
        picturePane->setObjectName(pane == Pane::Original ? "originalPane"
                                   : pane == Pane::Canvas ? "canvasPane"
                                                          : "resultPane");
        m_panes[pane] = picturePane;
        auto* window = new CPaneWindow(name, this);
        window->setObjectName(pane == Pane::Original ? "originalWindow"
                              : pane == Pane::Canvas ? "canvasWindow"
                                                     : "resultWindow");
        connect(window, &CPaneWindow::VisibilityChanged, this, &CMainFrame::PanesChanged);
        connect(window, &CPaneWindow::FilesDropped, this, &CMainFrame::FilesDropped);
        m_windows[pane] = window;
        if (pane == Pane::Canvas)
            continue;
        auto* dock = new QDockWidget(name, this);
        dock->setObjectName(pane == Pane::Original ? "originalDock" : "resultDock");
        dock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                          QDockWidget::DockWidgetFloatable);
        addDockWidget(Qt::RightDockWidgetArea, dock);
        connect(dock, &QDockWidget::visibilityChanged, this, &CMainFrame::PanesChanged);
        connect(dock, &QDockWidget::topLevelChanged, this,
                [this, dock](bool floating)
                {
                    if (floating)
                        PlaceFloatedPane(dock);
                });
        m_docks[pane] = dock;
    }
    // Beside the canvas, the photo to pick from above the result: both in sight while painting.
    splitDockWidget(m_docks[Pane::Original], m_docks[Pane::Result], Qt::Vertical);

    m_pReferencePane = new CPicturePane(tr("Reference Photo"));
    m_pReferencePane->setObjectName(QStringLiteral("referencePane"));
    m_pReferenceDock = new QDockWidget(tr("Reference Photo"), this);
    m_pReferenceDock->setObjectName(QStringLiteral("referenceDock"));
    m_pReferenceDock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                                  QDockWidget::DockWidgetFloatable);
    m_pReferenceDock->setWidget(m_pReferencePane);
    addDockWidget(Qt::RightDockWidgetArea, m_pReferenceDock);
    // The other photo to pick from, behind the first.
    tabifyDockWidget(m_docks[Pane::Original], m_pReferenceDock);
    m_pReferenceDock->hide();
    connect(m_pReferenceDock, &QDockWidget::visibilityChanged, this, &CMainFrame::PanesChanged);
    connect(m_pReferenceDock, &QDockWidget::topLevelChanged, this,
            [this](bool floating)
            {
                if (floating)
                    PlaceFloatedPane(m_pReferenceDock);
            });
}

void CMainFrame::ArrangeDocked()
{
    setCentralWidget(m_panes[Pane::Canvas]);
    m_docks[Pane::Original]->setWidget(m_panes[Pane::Original]);
    m_docks[Pane::Result]->setWidget(m_panes[Pane::Result]);
    // Taken in from elsewhere, the panes are hidden until shown again.
    for (auto& [pane, picturePane] : m_panes)
        picturePane->show();
    m_pStatusPanel->SetOrientation(Qt::Horizontal);
    m_wndStatus->addPermanentWidget(m_pStatusPanel);
    m_pStatusPanel->show();
}

void CMainFrame::ArrangeSeparate()
{
    takeCentralWidget(); // the canvas pane, which goes to its window below
    for (const Pane pane : {Pane::Original, Pane::Canvas, Pane::Result})
    {
        m_windows[pane]->SetPane(m_panes[pane]);
        m_panes[pane]->show();
    }
    for (auto& [pane, dock] : m_docks)
    {
        dock->setWidget(nullptr);
        dock->hide();
    }
    m_wndStatus->removeWidget(m_pStatusPanel);
    m_pStatusPanel->SetOrientation(Qt::Vertical);
    setCentralWidget(m_pStatusPanel);
    m_pStatusPanel->show();
}

void CMainFrame::SetSeparateWindows(bool separate)
{
    if (separate == m_bSeparate)
        return;
    m_bSeparate = separate;
    if (separate)
    {
        m_dockedState = saveState();
        m_dockedGeometry = saveGeometry();
        ArrangeSeparate();
        if (isVisible())
            ShowSeparateWindows();
        PlaceSeparateWindows();
    }
    else
    {
        for (auto& [pane, window] : m_windows)
        {
            window->TakePane();
            window->hide();
        }
        takeCentralWidget(); // the status panel, back to the status bar
        ArrangeDocked();
        restoreState(m_dockedState);
        // The window as it was, not the strip it was fitted to.
        if (!m_dockedGeometry.isEmpty())
        {
            restoreGeometry(m_dockedGeometry);
            KeepOnScreen();
        }
    }
    emit PanesChanged();
}

CPicturePane* CMainFrame::PicturePane(Pane pane) const
{
    return m_panes.at(pane);
}

QDockWidget* CMainFrame::Dock(Pane pane) const
{
    const auto it = m_docks.find(pane);
    return it == m_docks.end() ? nullptr : it->second;
}

CPaneWindow* CMainFrame::PaneWindow(Pane pane) const
{
    return m_windows.at(pane);
}

void CMainFrame::ShowPane(Pane pane)
{
    SetPaneShown(pane, true);
}

void CMainFrame::ShowReferencePane()
{
    m_pReferenceDock->show();
    m_pReferenceDock->raise();
    emit PanesChanged();
}

void CMainFrame::SetPaneShown(Pane pane, bool shown)
{
    if (m_bSeparate)
    {
        CPaneWindow* window = m_windows[pane];
        window->setVisible(shown && isVisible());
        if (shown)
            window->raise();
    }
    else if (QDockWidget* dock = Dock(pane))
    {
        dock->setVisible(shown);
        if (shown)
            dock->raise();
    }
    emit PanesChanged();
}

bool CMainFrame::IsPaneShown(Pane pane) const
{
    if (m_bSeparate)
        return !m_windows.at(pane)->isHidden();
    const QDockWidget* dock = Dock(pane);
    return !dock || !dock->isHidden();
}

void CMainFrame::OnPicturesCreated(QSize displaySize)
{
    m_displaySize = displaySize;
    if (m_bSeparate)
        PlaceSeparateWindows();
}

void CMainFrame::OnPicturesReleased()
{
    m_displaySize = QSize();
    for (auto& [pane, picturePane] : m_panes)
        picturePane->SetPicture(QImage());
}

void CMainFrame::PlaceSeparateWindows()
{
    if (!m_bSeparate || m_displaySize.isEmpty())
        return;
    const QScreen* shown = screen();
    if (!shown)
        return;
    const QRect area = shown->availableGeometry();
    // The arithmetic works in the screen's logical pixels; a picture takes 1/ratio of those.
    const qreal ratio = shown->devicePixelRatio();
    const int width = static_cast<int>(std::ceil(m_displaySize.width() / ratio));
    const int height = static_cast<int>(std::ceil(m_displaySize.height() / ratio));
    const WindowPlaces places = PlaceImageWindows(area.width(), width, height);
    const std::map<Pane, cv::Point> at = {{Pane::Original, places.original},
                                          {Pane::Canvas, places.canvas},
                                          {Pane::Result, places.result}};
    // The decorations a window manager puts around a window, as the main window has them (a
    // window not shown yet does not know its own).
    const QSize decorations = frameGeometry().size() - size();
    for (auto& [pane, window] : m_windows)
    {
        // Each window as large as its picture, and its frame within the screen; the places are
        // those of the windows' frames. Smaller than its picture, the pane scrolls.
        const int frame = 2 * m_panes[pane]->frameWidth();
        const QPoint topLeft = area.topLeft() + QPoint(at.at(pane).x, at.at(pane).y);
        const QSize room(area.right() + 1 - topLeft.x() - decorations.width(),
                         area.bottom() + 1 - topLeft.y() - decorations.height());
        const QSize client = QSize(width + frame, height + frame).boundedTo(room);
        PlaceWindowFrame(window, topLeft, client);
    }
    const QWidget* client = centralWidget();
    OnFitFrame(width - (client ? client->width() : 0));
}

void CMainFrame::OnFitFrame(int widthToAdd)
{
    const QScreen* shown = screen();
    if (!shown)
        return;
    const QRect area = shown->availableGeometry();
    const QRect fit =
        FitFrameRect(area.width(), area.height(), frameGeometry().width(), widthToAdd);
    // The rectangle is the outer frame's.
    PlaceWindowFrame(this, fit.translated(area.topLeft()));
}

void CMainFrame::SetResultTitle(const QString& title)
{
    m_docks[Pane::Result]->setWindowTitle(title);
    m_windows[Pane::Result]->setWindowTitle(title);
}

QAction* CMainFrame::Action(unsigned id) const
{
    const auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

std::vector<unsigned> CMainFrame::Commands() const
{
    std::vector<unsigned> ids;
    for (const auto& [id, action] : m_actions)
        ids.push_back(id);
    return ids;
}

void CMainFrame::SetDocumentTitle(const QString& name)
{
    // Qt shows the placeholder as '*' while the window is marked modified.
    setWindowTitle(name + "[*] - " + MenuText(kAppTitle));
}

void CMainFrame::SetRecentFiles(const std::vector<CRecentFileList::Entry>& entries)
{
    QAction* before = m_pRecentEnd;
    for (QAction* action : m_recentActions)
    {
        m_actions.erase(action->data().toUInt());
        m_pFileMenu->removeAction(action);
        action->deleteLater();
    }
    m_recentActions.clear();
    if (entries.empty())
    {
        QAction* placeholder = CreateAction(ID_FILE_MRU_FILE1, MenuText(kRecentFileLabel));
        placeholder->setEnabled(false);
        m_pFileMenu->insertAction(before, placeholder);
        m_recentActions.push_back(placeholder);
    }
    for (int i = 0; i < static_cast<int>(entries.size()); ++i)
    {
        QAction* action = CreateAction(ID_FILE_MRU_FILE1 + i,
                                       RecentFileText(i, entries[static_cast<std::size_t>(i)]));
        m_pFileMenu->insertAction(before, action);
        m_recentActions.push_back(action);
    }
}

void CMainFrame::SaveLayout() const
{
    QSettings settings = MirelSettings();
    settings.setValue(kGeometryKey, saveGeometry());
    settings.setValue(kDockStateKey, m_bSeparate ? m_dockedState : saveState());
    settings.setValue(kDockedGeometryKey, m_bSeparate ? m_dockedGeometry : saveGeometry());
    settings.setValue(kSeparateKey, m_bSeparate);
}

void CMainFrame::RestoreLayout()
{
    const QSettings settings = MirelSettings();
    m_bRestoring = true;
    restoreState(settings.value(kDockStateKey).toByteArray());
    // A start opens no reference photo: its pane would stand there empty.
    m_pReferenceDock->hide();
    restoreGeometry(settings.value(kGeometryKey).toByteArray());
    SetSeparateWindows(settings.value(kSeparateKey, false).toBool());
    if (m_bSeparate)
        m_dockedGeometry = settings.value(kDockedGeometryKey).toByteArray();
    m_bRestoring = false;
    KeepOnScreen();
}

void CMainFrame::KeepOnScreen()
{
    // No larger than the screen it is on, with room for the decorations, as large as a window
    // manager's title bar and borders are before it has said.
    if (const QScreen* shown = screen())
    {
        const QRect area = shown->availableGeometry();
        const QSize known = frameGeometry().size() - size();
        const QSize decorations = known.isEmpty() ? QSize(16, 48) : known;
        const QSize most = area.size() - decorations;
        if (width() > most.width() || height() > most.height())
        {
            resize(size().boundedTo(most));
            // The docks kept their width from the larger screen; the canvas shares the window
            // again, as at a first start.
            if (!m_bSeparate && !m_docks[Pane::Result]->isFloating())
                resizeDocks({m_docks[Pane::Result]}, {width() / 2}, Qt::Horizontal);
        }
        KeepWithinScreen();
    }
    const QRect window = frameGeometry();
    // Enough of it to take hold of: its title bar's height in both directions.
    constexpr int kGrip = 48;
    for (const QScreen* screen : QGuiApplication::screens())
    {
        const QRect shared = screen->availableGeometry().intersected(window);
        if (shared.width() >= std::min(kGrip, window.width()) &&
            shared.height() >= std::min(kGrip, window.height()))
            return;
    }
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return;
    const QRect area = primary->availableGeometry();
    resize(size().boundedTo(area.size()));
    move(area.center() - QRect(QPoint(), frameGeometry().size()).center());
}

void CMainFrame::PlaceFloatedPane(QDockWidget* dock)
{
    if (m_bRestoring || m_bSeparate)
        return;
    // Dragged out with the mouse, the pane goes where the user drops it; floated by its button or
    // a double click, it stands beside the main window.
    const QPoint floatedAt = dock->pos();
    auto* poll = new QTimer(dock);
    auto waited = std::make_shared<int>(0);
    connect(poll, &QTimer::timeout, dock,
            [this, dock, poll, floatedAt, waited]
            {
                constexpr int kLookEveryMs = 30;
                constexpr int kWaitMs = 3000;
                if (QGuiApplication::mouseButtons() != Qt::NoButton &&
                    (*waited += kLookEveryMs) < kWaitMs)
                    return;
                poll->deleteLater();
                if (!dock->isFloating() || dock->pos() != floatedAt ||
                    QGuiApplication::mouseButtons() != Qt::NoButton || !screen())
                    return;
                const QWidget* canvas = m_panes[Pane::Canvas];
                const QRect canvasOnScreen(canvas->mapToGlobal(QPoint(0, 0)), canvas->size());
                const int leastWidth =
                    minimumSizeHint().width() + frameGeometry().width() - width();
                const BesidePlaces places =
                    PlaceBeside(screen()->availableGeometry(), frameGeometry(), leastWidth,
                                dock->frameGeometry().size(), canvasOnScreen);
                if (places.main != frameGeometry())
                    PlaceWindowFrame(this, places.main);
                PlaceWindowFrame(dock, places.pane);
            });
    poll->start(30);
}

void CMainFrame::KeepWithinScreen()
{
    const QScreen* shown = screen();
    if (!shown)
        return;
    const QRect area = shown->availableGeometry();
    const QRect frame = frameGeometry();
    const int dx = std::max(std::min(0, area.right() - frame.right()), area.left() - frame.left());
    const int dy = std::max(std::min(0, area.bottom() - frame.bottom()), area.top() - frame.top());
    if (dx != 0 || dy != 0)
        move(pos() + QPoint(dx, dy));
}

void CMainFrame::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // A window grows by itself when its contents need more room than it has (a status line
    // with large fonts or at a scale factor of 2, pictures opened); it grows to the right and
    // down, past the screen's edge, where the user could no longer reach its panes' buttons.
    const QSize before = event->oldSize();
    const bool grew = before.isValid() && (event->size().width() > before.width() ||
                                           event->size().height() > before.height());
    if (grew && isVisible() && !(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        KeepWithinScreen();
}

void CMainFrame::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Windows of their own are not shown with their parent.
    if (m_bSeparate && !event->spontaneous())
        ShowSeparateWindows();
    // Once the window manager has put its decorations around the window, it is fitted to the
    // screen with them.
    if (!event->spontaneous())
        QTimer::singleShot(kSettleMs, this, [this] { KeepOnScreen(); });
}

void CMainFrame::ShowSeparateWindows()
{
    // The canvas last: a window manager puts the window shown last on top, and where the
    // windows overlap the canvas is the one worked on.
    for (const Pane pane : {Pane::Original, Pane::Result, Pane::Canvas})
        m_windows[pane]->show();
}

void CMainFrame::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // The commands' pictures draw their lines in the palette's text colour.
    if (event->type() == QEvent::PaletteChange)
        for (const auto& [id, action] : m_actions)
            action->setIcon(CommandIcon(id, palette()));
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    if (m_fnMayClose && !m_fnMayClose())
    {
        event->ignore();
        return;
    }
    SaveLayout();
    for (auto& [pane, window] : m_windows)
        window->hide();
    event->accept();
    emit Closed();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    if (!DroppedFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event)
{
    const QStringList files = DroppedFiles(event->mimeData());
    if (files.isEmpty())
        return;
    event->acceptProposedAction();
    emit FilesDropped(files);
}
