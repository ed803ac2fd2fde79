#include "app/MirelApp.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QStatusBar>
#include <QToolBar>

#include "app/AboutBox.h"
#include "app/ClipControls.h"
#include "app/Icons.h"
#include "app/MainFrame.h"
#include "app/QuickStart.h"
#include "app/Resources.h"
#include "imageio/ImageFiles.h"
#include "platform/Logging.h"
#include "platform/PictureView.h"
#include "platform/QtColour.h"
#include "platform/Settings.h"
#include "platform/SolveProgress.h"
#include "platform/StatusPanel.h"
#include "platform/SwatchBar.h"
#include "view/ClipWork.h"
#include "view/MirelView.h"

CMirelApp::CMirelApp(CDialogs* dialogs)
    : m_services(dialogs), m_recentFiles(kRecentFileCount), m_doc(m_services, &m_recentFiles)
{
}

CMirelApp::~CMirelApp()
{
    m_doc.SetView(nullptr);
    // The clip's sessions and jobs go before the view they were shown in.
    delete m_pClip;
    m_pClip = nullptr;
    m_pView.reset(); // closes an open image, whose pictures leave the panes
    // The window's docks report their hiding while it is destroyed; nobody listens any more.
    if (m_pMainFrame)
        QObject::disconnect(m_pMainFrame.get(), nullptr, nullptr, nullptr);
    m_pMainFrame.reset();
}

bool CMirelApp::InitInstance(const std::vector<std::string>& files)
{
    QCoreApplication::setOrganizationName(kSettingsOrganisation);
    QCoreApplication::setApplicationName(kSettingsApplication);
    CarryOverOldSettings();
    QApplication::setWindowIcon(AppIcon());

    m_pMainFrame = std::make_unique<CMainFrame>();
    m_pView = std::make_unique<CMirelView>(m_services);
    m_services.SetMainWindow(m_pMainFrame.get());
    m_doc.SetView(m_pView.get());
    Connect();
    m_pClip = new CClipControls(*m_pMainFrame, *m_pView, m_services);
    QObject::connect(m_pView.get(), &CMirelView::ModifiedChanged, m_pMainFrame.get(),
                     [this] { UpdateTitle(); });

    m_recentFiles.ReadList();
    m_pMainFrame->RestoreLayout();
    m_pMainFrame->StatusPanel()->Show(m_pView->GetStatusRows());
    ShowSwatches();
    UpdateActions();
    UpdateTitle();
    m_pMainFrame->show();

    if (!files.empty() && CClipWork::IsClipPath(files[0]))
        m_pClip->Open(files[0]);
    else if (!files.empty() && m_pView->OpenImageFile(files[0]) && files.size() > 1)
        OpenDocumentFile(files[1]);
    if (files.size() > 2)
        qCWarning(lcMirelApp) << "Only an image and its scribbles are opened; ignoring"
                              << files.size() - 2 << "more file(s)";
    return true;
}

void CMirelApp::Connect()
{
    CMainFrame* frame = m_pMainFrame.get();
    CMirelView* view = m_pView.get();
    using Pane = CMirelView::Pane;

    QObject::connect(frame, &CMainFrame::CommandTriggered, frame,
                     [this](unsigned id) { ExecuteCommand(id); });
    QObject::connect(frame, &CMainFrame::FilesDropped, frame,
                     [this](const QStringList& paths) { OpenDroppedFiles(paths); });
    QObject::connect(frame, &CMainFrame::PanesChanged, frame, [this] { UpdateActions(); });
    QObject::connect(frame, &CMainFrame::Closed, qApp, &QCoreApplication::quit);
    frame->m_fnMayClose = [this]
    {
        // A clip's scribbles are its keyframes', never a photo's file.
        if (m_pClip && m_pClip->Work().IsOpen())
            return m_pClip->Work().MayDiscardChanges(QCoreApplication::translate(
                "CMirelApp", "The scribbles of the clip have changed. Save them before quitting?"));
        return m_doc.SaveModified();
    };

    // The pictures go to their panes, the gestures come back to the view.
    QObject::connect(view, &CMirelView::CanvasChanged, frame->PicturePane(Pane::Canvas),
                     &CPicturePane::SetPicture);
    QObject::connect(view, &CMirelView::OriginalChanged, frame->PicturePane(Pane::Original),
                     &CPicturePane::SetPicture);
    QObject::connect(view, &CMirelView::ResultChanged, frame->PicturePane(Pane::Result),
                     &CPicturePane::SetPicture);
    const CPictureWidget* canvas = frame->PicturePane(Pane::Canvas)->Picture();
    QObject::connect(canvas, &CPictureWidget::Pressed, view, &CMirelView::OnCanvasPressed);
    QObject::connect(canvas, &CPictureWidget::Moved, view, &CMirelView::OnCanvasMoved);
    QObject::connect(canvas, &CPictureWidget::Released, view, &CMirelView::OnCanvasReleased);
    QObject::connect(canvas, &CPictureWidget::GestureLost, view, &CMirelView::OnCanvasGestureLost);
    // The canvas pane scrolls over the whole zoomed image; the wheel zooms it. Empty, it says how
    // to begin.
    CPicturePane* canvasPane = frame->PicturePane(Pane::Canvas);
    canvasPane->SetHint(
        QCoreApplication::translate("CMirelApp",
                                    "Open a photo to colorize with File > Open Image (%1), or "
                                    "drop one here.\n\nHelp > Quick Start (%2) shows the five "
                                    "steps.")
            .arg(KeysOf(ID_OPEN_IMAGE).value(0).toString(QKeySequence::NativeText),
                 KeysOf(ID_QUICK_START).value(0).toString(QKeySequence::NativeText)));
    canvasPane->Picture()->SetWheelZooms(true);
    QObject::connect(view, &CMirelView::CanvasAreaChanged, canvasPane,
                     &CPicturePane::UpdatePictureArea);
    QObject::connect(view, &CMirelView::CanvasPlaced, canvasPane, &CPicturePane::SetPlacement);
    QObject::connect(view, &CMirelView::CanvasScrollTo, canvasPane, &CPicturePane::ScrollTo);
    QObject::connect(canvasPane, &CPicturePane::VisibleAreaChanged, view,
                     &CMirelView::OnCanvasVisibleArea);
    QObject::connect(canvasPane, &CPicturePane::WheelTurned, view, &CMirelView::OnCanvasWheel);
    QObject::connect(view, &CMirelView::BrushOutlineChanged, canvasPane->Picture(),
                     &CPictureWidget::SetBrushOutline);
    // Linked, the result pane follows the canvas's zoom and place, and leads it when scrolled.
    CPicturePane* resultPane = frame->PicturePane(Pane::Result);
    QObject::connect(view, &CMirelView::ResultPlaced, resultPane, &CPicturePane::SetPlacement);
    QObject::connect(view, &CMirelView::ResultScrollTo, resultPane, &CPicturePane::ScrollTo);
    QObject::connect(resultPane, &CPicturePane::VisibleAreaChanged, view,
                     &CMirelView::OnResultVisibleArea);
    QObject::connect(frame->PicturePane(Pane::Original), &CPicturePane::VisibleAreaChanged, view,
                     &CMirelView::OnOriginalVisibleArea);
    CSwatchBar* swatches = frame->Swatches();
    QObject::connect(view, &CMirelView::SwatchesChanged, swatches, &CSwatchBar::SetColours);
    QObject::connect(swatches, &CSwatchBar::SwatchClicked, view, &CMirelView::OnSwatchChosen);
    QObject::connect(swatches, &CSwatchBar::CurrentClicked, frame,
                     [this] { ExecuteCommand(ID_PALETTE); });
    QObject::connect(frame->PicturePane(Pane::Original)->Picture(), &CPictureWidget::Pressed, view,
                     &CMirelView::OnOriginalPressed);
    QObject::connect(frame->PicturePane(Pane::Result)->Picture(), &CPictureWidget::Pressed, view,
                     &CMirelView::OnResultPressed);
    // Alt or Ctrl with a click picks in every pane; on the canvas, whatever the tool.
    QObject::connect(canvas, &CPictureWidget::PickRequested, view, &CMirelView::OnCanvasPick);
    QObject::connect(frame->PicturePane(Pane::Original)->Picture(), &CPictureWidget::PickRequested,
                     view,
                     [view](QPoint point) { view->OnOriginalPressed(point, Qt::LeftButton); });
    QObject::connect(frame->PicturePane(Pane::Result)->Picture(), &CPictureWidget::PickRequested,
                     view, [view](QPoint point) { view->OnResultPressed(point, Qt::LeftButton); });
    CPictureWidget* reference = frame->ReferencePane()->Picture();
    QObject::connect(reference, &CPictureWidget::Pressed, view, &CMirelView::OnReferencePressed);
    QObject::connect(reference, &CPictureWidget::PickRequested, view,
                     [view](QPoint point) { view->OnReferencePressed(point, Qt::LeftButton); });
    QObject::connect(view, &CMirelView::ReferenceChanged, frame->ReferencePane(),
                     &CPicturePane::SetPicture);
    QObject::connect(view, &CMirelView::ReferenceWanted, frame, &CMainFrame::ShowReferencePane);

    QObject::connect(view, &CMirelView::PaneWanted, frame, &CMainFrame::ShowPane);
    QObject::connect(view, &CMirelView::PicturesCreated, frame, &CMainFrame::OnPicturesCreated);
    QObject::connect(view, &CMirelView::PicturesReleased, frame, &CMainFrame::OnPicturesReleased);
    QObject::connect(view, &CMirelView::StatusChanged, frame->StatusPanel(), &CStatusPanel::Show);
    QObject::connect(view, &CMirelView::CommandStatesChanged, frame, [this] { UpdateActions(); });
    QObject::connect(view, &CMirelView::ModifiedChanged, frame, &QWidget::setWindowModified);
    QObject::connect(view, &CMirelView::SolveProgressChanged, frame->SolveProgress(),
                     &CSolveProgress::Show);
    QObject::connect(frame->SolveProgress(), &CSolveProgress::CancelClicked, frame,
                     [this] { ExecuteCommand(ID_CANCEL_SOLVE); });
    QObject::connect(view, &CMirelView::ResultTitleChanged, frame, &CMainFrame::SetResultTitle);

    m_doc.m_fnTitleChanged = [this] { UpdateTitle(); };
    m_recentFiles.m_fnChanged = [this]
    {
        m_pMainFrame->SetRecentFiles(m_recentFiles.Entries());
        UpdateActions();
    };
}

void CMirelApp::ShowSwatches()
{
    QList<QColor> recent;
    for (const Colour c : m_pView->Swatches().Recent())
        recent << ToQColor(c);
    m_pMainFrame->Swatches()->SetColours(ToQColor(m_pView->Swatches().Current()), recent,
                                         QString::fromStdString(m_pView->Swatches().PaletteName()));
}

void CMirelApp::UpdateTitle()
{
    m_pMainFrame->SetDocumentTitle(QString::fromStdString(m_doc.GetTitle()));
    const bool clip = m_pClip && m_pClip->Work().IsOpen();
    m_pMainFrame->setWindowModified(clip ? m_pClip->Work().IsModified() : m_doc.IsModified());
}

void CMirelApp::UpdateActions()
{
    for (unsigned id : m_pMainFrame->Commands())
        UpdateAction(id);
}

void CMirelApp::UpdateAction(unsigned id)
{
    QAction* action = m_pMainFrame->Action(id);
    if (!action)
        return;
    const CMainFrame& frame = *m_pMainFrame;
    using Pane = CMirelView::Pane;
    CommandState state = m_pView->GetCommandState(id);
    if (const std::optional<bool> clip = m_pClip ? m_pClip->IsEnabled(id) : std::nullopt)
        state.enabled = *clip;
    switch (id)
    {
    case ID_FILE_SAVE:
    case ID_FILE_SAVE_AS:
        // An open clip's scribbles are those of all its keyframes, not the frame shown.
        if (m_pClip && m_pClip->Work().IsOpen())
            state.enabled = id == ID_FILE_SAVE_AS || m_pClip->Work().IsModified() ||
                            m_pClip->Work().DocumentPath().empty();
        break;
    case ID_FILE_MRU_FILE1:
        // The greyed "Recent File" placeholder while the list is empty.
        state.enabled = !m_recentFiles.Entries().empty();
        break;
    case ID_VIEW_TOOLBAR:
        state.checked = !frame.MainBar()->isHidden();
        break;
    case ID_VIEW_STATUS_BAR:
        state.checked = !frame.statusBar()->isHidden();
        break;
    case ID_VIEW_ORIGINAL_PANE:
        state.checked = frame.IsPaneShown(Pane::Original);
        break;
    case ID_VIEW_CANVAS_PANE:
        // Docked, the canvas is the window's middle and always there.
        state.enabled = frame.SeparateWindows();
        state.checked = frame.IsPaneShown(Pane::Canvas);
        break;
    case ID_VIEW_RESULT_PANE:
        state.checked = frame.IsPaneShown(Pane::Result);
        break;
    case ID_VIEW_SEPARATE_WINDOWS:
        state.checked = frame.SeparateWindows();
        break;
    case ID_VIEW_REFERENCE_PANE:
        state.enabled = !m_pView->Reference().empty();
        state.checked = frame.ReferenceDock()->isVisible();
        break;
    case ID_UNDO_OPERATION:
    case ID_REDO_OPERATION:
    {
        // The Edit menu names the step: "Undo Stroke", "Redo Erase".
        const std::string text =
            id == ID_UNDO_OPERATION ? m_pView->GetUndoText() : m_pView->GetRedoText();
        action->setText(QCoreApplication::translate("Menu", ("&" + text).c_str()));
        break;
    }
    default:
        break;
    }
    action->setEnabled(state.enabled);
    if (action->isCheckable())
        action->setChecked(state.checked);
}

bool CMirelApp::ExecuteClipCommand(unsigned id)
{
    if (m_pClip->OnCommand(id))
        return true;
    CClipWork& clip = m_pClip->Work();
    if (!clip.IsOpen())
        return false;
    switch (id)
    {
    case ID_FILE_SAVE:
        clip.Save();
        return true;
    case ID_FILE_SAVE_AS:
        clip.SaveAs();
        return true;
    case ID_CLOSE_IMAGE:
        clip.Close();
        return true;
    case ID_OPEN_IMAGE:
        // A photo in place of the clip: the clip closes first, asking about its scribbles.
        return !clip.Close();
    case ID_CANCEL_SOLVE:
        m_pClip->CancelRun();
        return false;
    default:
        return false;
    }
}

void CMirelApp::ExecuteCommand(unsigned id)
{
    CMainFrame& frame = *m_pMainFrame;
    using Pane = CMirelView::Pane;
    if (m_pClip && ExecuteClipCommand(id))
    {
        UpdateActions();
        return;
    }
    if (id >= ID_FILE_MRU_FILE1 && id < ID_FILE_MRU_FILE1 + kRecentFileCount)
        OnOpenRecentFile(static_cast<int>(id - ID_FILE_MRU_FILE1));
    else
        switch (id)
        {
        case ID_APP_ABOUT:
            OnAbout();
            break;
        case ID_QUICK_START:
            OnQuickStart();
            break;
        case ID_FILE_NEW:
            OnFileNew();
            break;
        case ID_FILE_OPEN:
            OnFileOpen();
            break;
        case ID_FILE_SAVE:
            m_doc.DoFileSave();
            break;
        case ID_FILE_SAVE_AS:
            m_doc.DoSaveAs();
            break;
        case ID_APP_EXIT:
            frame.close();
            break;
        case ID_VIEW_TOOLBAR:
        {
            const bool show = frame.MainBar()->isHidden();
            frame.MainBar()->setVisible(show);
            frame.Palette()->setVisible(show);
            frame.SwatchToolBar()->setVisible(show);
            break;
        }
        case ID_VIEW_STATUS_BAR:
            frame.statusBar()->setVisible(frame.statusBar()->isHidden());
            break;
        case ID_VIEW_ORIGINAL_PANE:
            frame.SetPaneShown(Pane::Original, !frame.IsPaneShown(Pane::Original));
            break;
        case ID_VIEW_CANVAS_PANE:
            frame.SetPaneShown(Pane::Canvas, !frame.IsPaneShown(Pane::Canvas));
            break;
        case ID_VIEW_RESULT_PANE:
            frame.SetPaneShown(Pane::Result, !frame.IsPaneShown(Pane::Result));
            break;
        case ID_VIEW_SEPARATE_WINDOWS:
            frame.SetSeparateWindows(!frame.SeparateWindows());
            break;
        case ID_VIEW_REFERENCE_PANE:
            frame.ReferenceDock()->setVisible(!frame.ReferenceDock()->isVisible());
            break;
        default:
            m_pView->OnCommand(id);
            break;
        }
    // Qt toggled the action's check when it was triggered; its state is what the command made.
    if (m_pMainFrame)
        UpdateActions();
}

bool CMirelApp::OpenDocumentFile(const std::string& path)
{
    return m_doc.OnOpenDocument(path);
}

void CMirelApp::OpenDroppedFiles(const QStringList& paths)
{
    for (const QString& file : paths)
    {
        const std::string path = QFile::encodeName(file).toStdString();
        if (CClipWork::IsClipPath(path))
        {
            m_pClip->Open(path);
            continue;
        }
        cv::Mat image;
        std::string reason;
        if (m_pView->Session().IsOpen() && ReadColourImage(path, &image, &reason) &&
            m_pView->LooksLikeMask(image))
            OpenDocumentFile(path);
        else
            m_pView->OpenImageFile(path);
    }
}

void CMirelApp::OnQuickStart()
{
    // One window, which may stay open beside the work.
    if (!m_pQuickStart)
        m_pQuickStart = new CQuickStart(m_pMainFrame.get());
    m_pQuickStart->show();
    m_pQuickStart->raise();
    m_pQuickStart->activateWindow();
}

void CMirelApp::OnAbout()
{
    CAboutBox about(m_pMainFrame.get());
    about.exec();
}

void CMirelApp::OnFileNew()
{
    m_doc.OnNewDocument();
}

void CMirelApp::OnFileOpen()
{
    std::string path;
    if (!m_services.Dialogs().GetOpenFileName(
            {FileKind::Scribbles, kMaskDefaultSuffix, "", m_pView->ImageFolder()}, &path))
        return;
    OpenDocumentFile(path);
}

void CMirelApp::OnOpenRecentFile(int index)
{
    const std::vector<CRecentFileList::Entry>& entries = m_recentFiles.Entries();
    if (index < 0 || index >= static_cast<int>(entries.size()))
        return;
    const CRecentFileList::Entry entry = entries[static_cast<std::size_t>(index)];
    const auto gone = [this](const char* text, const QString& path)
    { m_services.Dialogs().ShowError(QCoreApplication::translate("CMirelApp", text).arg(path)); };
    if (!QFileInfo::exists(entry.path))
    {
        gone(entry.photo
                 ? QT_TRANSLATE_NOOP("CMirelApp",
                                     "Cannot open the image %1: the file no longer exists")
                 : QT_TRANSLATE_NOOP("CMirelApp",
                                     "Cannot open the scribbles %1: the file no longer exists"),
             entry.path);
        m_recentFiles.Remove(index);
        return;
    }
    if (!entry.photo)
    {
        OpenDocumentFile(QFile::encodeName(entry.path).toStdString());
        return;
    }
    if (CClipWork::IsClipPath(QFile::encodeName(entry.path).toStdString()))
    {
        m_pClip->Open(QFile::encodeName(entry.path).toStdString());
        return;
    }
    // The photo, then the scribbles last used with it.
    if (!m_pView->OpenImageFile(QFile::encodeName(entry.path).toStdString()) ||
        entry.scribbles.isEmpty())
        return;
    if (!QFileInfo::exists(entry.scribbles))
    {
        gone(QT_TRANSLATE_NOOP("CMirelApp",
                               "The photo is open without its scribbles %1: the file no longer "
                               "exists"),
             entry.scribbles);
        return;
    }
    m_doc.OnOpenDocument(QFile::encodeName(entry.scribbles).toStdString(), true);
}
