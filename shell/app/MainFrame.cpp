#include "shell/app/MainFrame.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>

#include <algorithm>

#include "shell/app/MirelDoc.h"
#include "shell/app/Resources.h"
#include "shell/app/ToolbarIcons.h"

namespace
{
constexpr int kFitHeight = 350;
constexpr int kFitBottomGap = 360; // from the frame's top to the screen's bottom
constexpr int kFitMinWidth = 300;

// One command's state during the update pass, applied to its action.
class CActionCmdUI : public CCmdUI
{
public:
    CActionCmdUI(unsigned id, QAction* action) : CCmdUI(id), m_pAction(action) {}
    void Enable(bool enabled) override { m_pAction->setEnabled(enabled); }
    void SetCheck(int check) override
    {
        m_pAction->setCheckable(true);
        m_pAction->setChecked(check != 0);
    }

private:
    QAction* m_pAction;
};

// The commands whose buttons show a pressed state.
bool HasCheckState(unsigned id)
{
    switch (id)
    {
    case ID_LINE_1:
    case ID_LINE_2:
    case ID_LINE_3:
    case ID_LINE_7:
    case ID_ERASER_1:
    case ID_ERASER_3:
    case ID_ERASER_5:
    case ID_ERASER_9:
    case ID_SELECT_REGION:
    case ID_SHOW_MASK:
    case ID_ZOOM_IN:
    case ID_ZOOM_OUT:
    case ID_VIEW_TOOLBAR:
    case ID_VIEW_STATUS_BAR:
        return true;
    default:
        return false;
    }
}

// "&1 /path/to/mask.bmp", with a long folder shortened in the middle and '&' kept literal.
QString RecentFileText(int index, const QString& path)
{
    constexpr int kMaxLength = 48;
    QString shown = QDir::toNativeSeparators(path);
    if (shown.size() > kMaxLength)
        shown = shown.left(kMaxLength / 3) + "..." + shown.right(2 * kMaxLength / 3);
    shown.replace("&", "&&");
    return QString("&%1 %2").arg(index + 1).arg(shown);
}
} // namespace

CRect FitFrameRect(int screenWidth, int screenHeight, int frameWidth, int widthToAdd)
{
    int width = std::max(frameWidth + widthToAdd, kFitMinWidth);
    width = std::min(width, screenWidth / 2); // the half-screen bound wins over the minimum
    CRect rect;
    rect.left = (screenWidth - width) / 2;
    rect.top = screenHeight - kFitBottomGap;
    rect.right = rect.left + width;
    rect.bottom = rect.top + kFitHeight;
    return rect;
}

CMainFrame::CMainFrame(QWidget* parent) : QMainWindow(parent), m_viewRelay(*this)
{
    setWindowIcon(AppIcon());
    setContextMenuPolicy(Qt::PreventContextMenu); // View > Toolbar is the one toggle of the bars

    m_wndStatus = new QStatusBar(this);
    m_wndStatus->setObjectName("statusBar");
    m_pMessagePane = new QLabel(kIdleStatusText, m_wndStatus);
    m_pMessagePane->setObjectName("messagePane");
    // A normal status-bar widget: hidden while a prompt is shown, back when it goes.
    m_wndStatus->addWidget(m_pMessagePane, 1);
    setStatusBar(m_wndStatus);

    CreateMenu();
    m_wndMainBar =
        CreateToolBar("Toolbar", MainToolbarButtons(), kMainButtonSize, Qt::TopToolBarArea);
    m_wndPalette =
        CreateToolBar("Tools", PaletteButtons(), kPaletteButtonSize, Qt::LeftToolBarArea);
    CreateAccelerators();

    m_idleUpdate.setSingleShot(true);
    m_idleUpdate.setInterval(0);
    connect(&m_idleUpdate, &QTimer::timeout, this, &CMainFrame::UpdateCommandUI);

    resize(560, 400);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    OnUpdateFrameTitle();
}

CMainFrame::~CMainFrame() = default;

QAction* CMainFrame::CreateAction(unsigned id, const QString& text)
{
    auto it = m_actions.find(id);
    if (it != m_actions.end())
        return it->second;
    auto* action = new QAction(text, this);
    action->setData(id);
    const std::string prompt = CommandPrompt(id);
    action->setStatusTip(QString::fromStdString(StatusTextOf(prompt)));
    action->setToolTip(QString::fromStdString(ToolTipOf(prompt)));
    action->setCheckable(HasCheckState(id));
    connect(action, &QAction::triggered, this, [this, id] { ExecuteCommand(id); });
    m_actions[id] = action;
    return action;
}

void CMainFrame::CreateMenu()
{
    for (const MenuDef& def : MainMenu())
    {
        QMenu* menu = menuBar()->addMenu(def.title);
        if (def.items.front().id == ID_FILE_OPEN)
            m_pFileMenu = menu;
        for (const MenuItem& item : def.items)
        {
            if (item.id == ID_SEPARATOR)
            {
                QAction* separator = menu->addSeparator();
                if (menu == m_pFileMenu && !m_recentActions.empty() && !m_pRecentEnd)
                    m_pRecentEnd = separator;
                continue;
            }
            QAction* action = CreateAction(item.id, item.text);
            menu->addAction(action);
            if (item.id == ID_FILE_MRU_FILE1)
                m_recentActions.push_back(action);
        }
    }
}

QToolBar* CMainFrame::CreateToolBar(const QString& title, const std::vector<unsigned>& buttons,
                                    QSize buttonSize, Qt::ToolBarArea area)
{
    auto* bar = new QToolBar(title, this);
    bar->setObjectName(area == Qt::TopToolBarArea ? "mainToolBar" : "toolPalette");
    bar->setIconSize(buttonSize);
    bar->setAllowedAreas(area);
    bar->setOrientation(area == Qt::TopToolBarArea ? Qt::Horizontal : Qt::Vertical);
    // Tight buttons, as the original bitmaps were: the fitted frame is only 350 pixels high and
    // the whole palette should stand in it.
    bar->setContentsMargins(0, 0, 0, 0);
    bar->layout()->setSpacing(0);
    for (unsigned id : buttons)
    {
        if (id == ID_SEPARATOR)
        {
            bar->addSeparator();
            continue;
        }
        QAction* action = CreateAction(id, QString::fromStdString(ToolTipOf(CommandPrompt(id))));
        if (action->icon().isNull())
            action->setIcon(CommandIcon(id, buttonSize));
        bar->addAction(action);
        if (QWidget* button = bar->widgetForAction(action))
            button->setFixedSize(buttonSize + QSize(6, 4));
    }
    addToolBar(area, bar);
    return bar;
}

void CMainFrame::CreateAccelerators()
{
    for (const Accelerator& key : Accelerators())
    {
        QAction* action =
            CreateAction(key.id, QString::fromStdString(ToolTipOf(CommandPrompt(key.id))));
        action->setShortcut(QKeySequence(key.keys));
        // As the original frame did for every top-level window of the program: the keys work
        // in the image windows too, so Ctrl+Z undoes while painting on the canvas.
        action->setShortcutContext(Qt::ApplicationShortcut);
        if (action->associatedObjects().isEmpty())
            addAction(action); // a key without a button or menu item (New)
    }
}

void CMainFrame::SetActiveView(CCommandTarget* view, CMessageTarget* viewMessages)
{
    m_pView = view;
    m_viewRelay.m_pTarget = viewMessages;
}

void CMainFrame::SetDocument(CMirelDoc* doc)
{
    m_pDoc = doc;
    OnUpdateFrameTitle();
}

void CMainFrame::SetApplication(CCommandTarget* app)
{
    m_pApp = app;
}

QAction* CMainFrame::Action(unsigned id) const
{
    const auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

void CMainFrame::ExecuteCommand(unsigned id)
{
    CCommandTarget* const route[] = {m_pView, m_pDoc, this, m_pApp};
    for (CCommandTarget* target : route)
    {
        if (target && target->OnCommand(id))
            break;
    }
    UpdateCommandUI();
}

void CMainFrame::UpdateCommandUI()
{
    CCommandTarget* const route[] = {m_pView, m_pDoc, this, m_pApp};
    for (const auto& [id, action] : m_actions)
    {
        CActionCmdUI ui(id, action);
        bool updated = false;
        for (CCommandTarget* target : route)
        {
            if (target && target->OnUpdateCommand(ui))
            {
                updated = true;
                break;
            }
        }
        // Every action has a handler somewhere on the route; without an update handler the
        // command is enabled.
        if (!updated)
            action->setEnabled(true);
    }
    OnUpdateFrameTitle();
}

void CMainFrame::RequestUpdate()
{
    if (!m_idleUpdate.isActive())
        m_idleUpdate.start();
}

void CMainFrame::OnUpdateFrameTitle()
{
    const std::string name = m_pDoc ? m_pDoc->GetTitle() : std::string(kUntitledName);
    // Qt shows the placeholder as '*' while the window is marked modified.
    setWindowTitle(QString::fromStdString(name) + "[*] - " + kAppTitle);
    setWindowModified(m_pDoc && m_pDoc->IsModified());
}

void CMainFrame::SetRecentFiles(const QStringList& paths)
{
    QAction* before = m_pRecentEnd;
    for (QAction* action : m_recentActions)
    {
        m_actions.erase(action->data().toUInt());
        m_pFileMenu->removeAction(action);
        action->deleteLater();
    }
    m_recentActions.clear();
    if (paths.isEmpty())
    {
        QAction* placeholder = CreateAction(ID_FILE_MRU_FILE1, kRecentFileLabel);
        m_pFileMenu->insertAction(before, placeholder);
        m_recentActions.push_back(placeholder);
    }
    for (int i = 0; i < paths.size(); ++i)
    {
        QAction* action = CreateAction(ID_FILE_MRU_FILE1 + i, RecentFileText(i, paths[i]));
        m_pFileMenu->insertAction(before, action);
        m_recentActions.push_back(action);
    }
    UpdateCommandUI();
}

std::intptr_t CMainFrame::SendMessage(unsigned message, std::uintptr_t wParam, std::intptr_t)
{
    if (message == WM_FIT_FRAME)
        OnFitFrame(static_cast<int>(static_cast<std::intptr_t>(wParam)));
    return 0;
}

void CMainFrame::OnFitFrame(int widthToAdd)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    const QRect outer = frameGeometry();
    const QRect inner = geometry();
    const CRect fit = FitFrameRect(area.width(), area.height(), outer.width(), widthToAdd);
    // The rectangle is the outer frame's; Qt places the client area inside the decorations.
    setGeometry(area.left() + fit.left + (inner.left() - outer.left()),
                area.top() + fit.top + (inner.top() - outer.top()),
                fit.Width() - (outer.width() - inner.width()),
                fit.Height() - (outer.height() - inner.height()));
}

bool CMainFrame::OnCommand(unsigned id)
{
    switch (id)
    {
    case ID_VIEW_TOOLBAR:
    {
        const bool show = m_wndMainBar->isHidden();
        m_wndMainBar->setVisible(show);
        m_wndPalette->setVisible(show);
        return true;
    }
    case ID_VIEW_STATUS_BAR:
        m_wndStatus->setVisible(m_wndStatus->isHidden());
        return true;
    case ID_APP_EXIT:
        close();
        return true;
    default:
        return false;
    }
}

bool CMainFrame::OnUpdateCommand(CCmdUI& ui)
{
    switch (ui.m_nID)
    {
    case ID_VIEW_TOOLBAR:
        ui.SetCheck(!m_wndMainBar->isHidden());
        return true;
    case ID_VIEW_STATUS_BAR:
        ui.SetCheck(!m_wndStatus->isHidden());
        return true;
    default:
        return false;
    }
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    if (m_pDoc && !m_pDoc->SaveModified())
    {
        event->ignore();
        return;
    }
    event->accept();
    emit Closed();
}

std::intptr_t CMainFrame::CViewRelay::SendMessage(unsigned message, std::uintptr_t wParam,
                                                  std::intptr_t lParam)
{
    const std::intptr_t result = m_pTarget ? m_pTarget->SendMessage(message, wParam, lParam) : 0;
    m_frame.RequestUpdate();
    return result;
}
