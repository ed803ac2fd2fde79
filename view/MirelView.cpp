#include "view/MirelView.h"

#include <QFile>
#include <QFileInfo>

#include <opencv2/imgproc.hpp>

#include "imageio/ImageFiles.h"
#include "platform/Logging.h"
#include "platform/QtColour.h"
#include <cstdlib>

#include "view/BrushSizes.h"
#include "view/CommandIds.h"
#include "view/DisplayLayout.h"
#include "view/PictureImage.h"
#include "view/StatusTexts.h"
#include "view/ViewScopes.h"

namespace
{
// Every command whose state the view decides.
constexpr unsigned kViewCommands[] = {
    ID_OPEN_IMAGE,    ID_CLOSE_IMAGE,     ID_FILE_OPEN,       ID_SAVE_SCRIBBLED, ID_LINE_1,
    ID_LINE_2,        ID_LINE_3,          ID_LINE_7,          ID_ERASER_1,       ID_ERASER_3,
    ID_ERASER_5,      ID_ERASER_9,        ID_PALETTE,         ID_SOLVE_FULL,     ID_SOLVE_FAST,
    ID_SELECT_REGION, ID_CLEAR_SCRIBBLES, ID_SHOW_MASK,       ID_SAVE_RESULT,    ID_UNDO_OPERATION,
    ID_FILE_SAVE,     ID_REDO_OPERATION,  ID_ZOOM_IN,         ID_ZOOM_OUT,       ID_ZOOM_FIT,
    ID_ZOOM_ACTUAL,   ID_SAVE_PALETTE,    ID_LOAD_PALETTE,    ID_OPEN_REFERENCE, ID_CANCEL_SOLVE,
    ID_LIVE_PREVIEW,  ID_REFINE_COLOURS,  ID_EXACT_RECTANGLE, ID_TOOL_BRUSH,     ID_TOOL_ERASER,
    ID_TOOL_PICKER,   ID_BRUSH_LARGER,    ID_BRUSH_SMALLER,   ID_ZOOM_STEP_IN,   ID_ZOOM_STEP_OUT,
    ID_LINK_PANES};

CommandState Enabled(bool enabled)
{
    return CommandState{enabled, false, false};
}

CommandState Checked(bool enabled, bool checked)
{
    return CommandState{enabled, true, checked};
}
} // namespace

CMirelView::CMirelView(CPlatformServices& platform, QObject* parent)
    : QObject(parent), m_platform(platform)
{
    m_session.SetRecompose([this] { ComposeCanvas(true); });
    // A tenth of a second: the bar moves smoothly and the clock costs nothing.
    m_progressTick.setInterval(100);
    connect(&m_progressTick, &QTimer::timeout, this, [this] { const CChangeScope scope(*this); });
    // The history's line per recorded operation, silent unless the category is enabled.
    SetDebugOutputSink(
        [](const char* text)
        {
            QString line = QString::fromUtf8(text);
            while (line.endsWith(QLatin1Char('\n')))
                line.chop(1); // the category adds its own line end
            qCDebug(lcMirelHistory).noquote() << line;
        });
    RestoreRecentColours();
    m_announcedRecent = m_recentColours;
    ReadToolSettings();
    m_announcedColour = m_crColor;
    ReadColorizeSettings();
    ReadViewSettings();
    m_announcedRows = GetStatusRows();
    m_announcedTitle = ResultPaneTitle();
    for (unsigned id : kViewCommands)
        m_announcedStates[id] = GetCommandState(id);
}

CMirelView::~CMirelView()
{
    if (m_session.IsOpen())
        CloseSession();
    EndSolves();
}

void CMirelView::AnnounceChanges()
{
    MaybeStartPreview();
    const bool running = IsSolveShown();
    const double fraction = running ? m_runProgress.Shown(m_platform.TimeGetTime()) : 0.0;
    const int percent = running ? static_cast<int>(fraction * 100.0) : -1;
    if (running != m_bAnnouncedRunning || percent != m_nAnnouncedPercent)
    {
        m_bAnnouncedRunning = running;
        m_nAnnouncedPercent = percent;
        emit SolveProgressChanged(running, fraction);
    }
    if (running != m_progressTick.isActive())
    {
        if (running)
            m_progressTick.start();
        else
            m_progressTick.stop();
    }
    const QString title = ResultPaneTitle();
    if (title != m_announcedTitle)
    {
        m_announcedTitle = title;
        emit ResultTitleChanged(title);
    }
    const StatusRows rows = GetStatusRows();
    if (rows != m_announcedRows)
    {
        m_announcedRows = rows;
        emit StatusChanged(rows);
    }
    bool statesChanged = false;
    for (unsigned id : kViewCommands)
    {
        const CommandState state = GetCommandState(id);
        if (state != m_announcedStates[id])
        {
            m_announcedStates[id] = state;
            statesChanged = true;
        }
    }
    if (statesChanged)
        emit CommandStatesChanged();
    const double outline = BrushOutlineSide();
    const bool square = m_nBrush < 0;
    if (outline != m_announcedOutline || (outline > 0 && square != m_bAnnouncedSquare))
    {
        m_announcedOutline = outline;
        m_bAnnouncedSquare = square;
        emit BrushOutlineChanged(outline, square);
    }
    AnnounceSwatches();
    const bool modified = IsMaskModified();
    if (modified != m_bAnnouncedModified)
    {
        m_bAnnouncedModified = modified;
        emit ModifiedChanged(modified);
    }
}

bool CMirelView::OnCommand(unsigned id)
{
    const CChangeScope scope(*this);
    switch (id)
    {
    case ID_OPEN_IMAGE:
        OnOpenImage();
        return true;
    case ID_CLOSE_IMAGE:
        OnCloseImage();
        return true;
    case ID_TOOL_BRUSH:
        OnToolBrush();
        return true;
    case ID_TOOL_ERASER:
        OnToolEraser();
        return true;
    case ID_TOOL_PICKER:
        OnToolPicker();
        return true;
    case ID_BRUSH_LARGER:
        OnBrushLarger();
        return true;
    case ID_BRUSH_SMALLER:
        OnBrushSmaller();
        return true;
    case ID_ZOOM_STEP_IN:
        OnZoomStep(1);
        return true;
    case ID_ZOOM_STEP_OUT:
        OnZoomStep(-1);
        return true;
    case ID_LINE_1:
        OnLine1();
        return true;
    case ID_LINE_2:
        OnLine2();
        return true;
    case ID_LINE_3:
        OnLine3();
        return true;
    case ID_LINE_7:
        OnLine7();
        return true;
    case ID_ERASER_1:
        OnEraser1();
        return true;
    case ID_ERASER_3:
        OnEraser3();
        return true;
    case ID_ERASER_5:
        OnEraser5();
        return true;
    case ID_ERASER_9:
        OnEraser9();
        return true;
    case ID_PALETTE:
        OnPalette();
        return true;
    case ID_SOLVE_FULL:
        OnSolveFull();
        return true;
    case ID_SOLVE_FAST:
        OnSolveFast();
        return true;
    case ID_SELECT_REGION:
        OnSelectRegion();
        return true;
    case ID_CLEAR_SCRIBBLES:
        OnClearScribbles();
        return true;
    case ID_SHOW_MASK:
        OnToggleMask();
        return true;
    case ID_SAVE_RESULT:
        OnSaveResult();
        return true;
    case ID_SAVE_SCRIBBLED:
        OnSaveScribbled();
        return true;
    case ID_UNDO_OPERATION:
        OnUndo();
        return true;
    case ID_REDO_OPERATION:
        OnRedo();
        return true;
    case ID_ZOOM_IN:
        OnZoomIn();
        return true;
    case ID_ZOOM_OUT:
        OnZoomOut();
        return true;
    case ID_ZOOM_FIT:
        OnZoomFit();
        return true;
    case ID_ZOOM_ACTUAL:
        OnZoomActual();
        return true;
    case ID_SAVE_PALETTE:
        OnSavePalette();
        return true;
    case ID_LOAD_PALETTE:
        OnLoadPalette();
        return true;
    case ID_OPEN_REFERENCE:
        OnOpenReference();
        return true;
    case ID_CANCEL_SOLVE:
        OnCancelSolve();
        return true;
    case ID_LIVE_PREVIEW:
        OnToggleLive();
        return true;
    case ID_REFINE_COLOURS:
        OnToggleRefine();
        return true;
    case ID_EXACT_RECTANGLE:
        OnToggleExactRectangle();
        return true;
    case ID_LINK_PANES:
        OnToggleLinkPanes();
        return true;
    default:
        return false;
    }
}

CommandState CMirelView::GetCommandState(unsigned id) const
{
    const bool open = m_session.IsOpen() != 0;
    const bool canUndo = m_session.CanUndo();
    const bool canRedo = m_session.CanRedo();
    switch (id)
    {
    case ID_CLOSE_IMAGE:
    case ID_FILE_OPEN:
    case ID_SAVE_SCRIBBLED:
        return Enabled(open);
    // The tools are always available: they set the status panel's tool also without an image.
    case ID_TOOL_BRUSH:
        return Checked(true, HasBrush() && m_nBrush > 0);
    case ID_TOOL_ERASER:
        return Checked(true, HasBrush() && m_nBrush < 0);
    case ID_TOOL_PICKER:
        return Checked(true, m_nMouseMode == kModePick);
    case ID_BRUSH_LARGER:
        return Enabled(HasBrush() && std::abs(m_nBrush) < kLargestBrush);
    case ID_BRUSH_SMALLER:
        return Enabled(HasBrush() && std::abs(m_nBrush) > kSmallestBrush);
    case ID_ZOOM_STEP_IN:
    case ID_ZOOM_STEP_OUT:
        return Enabled(open);
    case ID_LINE_1:
        return Checked(true, m_nBrush == 1);
    case ID_LINE_2:
        return Checked(true, m_nBrush == 2);
    case ID_LINE_3:
        return Checked(true, m_nBrush == 3);
    case ID_LINE_7:
        return Checked(true, m_nBrush == 7);
    case ID_ERASER_1:
        return Checked(true, m_nBrush == -1);
    case ID_ERASER_3:
        return Checked(true, m_nBrush == -3);
    case ID_ERASER_5:
        return Checked(true, m_nBrush == -5);
    case ID_ERASER_9:
        return Checked(true, m_nBrush == -9);
    // Any run after any other; one the user asked for at a time.
    case ID_SOLVE_FULL:
    case ID_SOLVE_FAST:
        return Enabled(open && !IsCommandSolving());
    case ID_SELECT_REGION:
        return Checked(open && m_session.HasResult() && !IsCommandSolving(), m_bSelectArmed != 0);
    case ID_CANCEL_SOLVE:
        return Enabled(IsSolveShown());
    case ID_LIVE_PREVIEW:
        return Checked(true, m_bLive != 0);
    case ID_REFINE_COLOURS:
        return Checked(true, m_bRefine != 0);
    case ID_EXACT_RECTANGLE:
        return Checked(true, m_bExactRectangle != 0);
    case ID_LINK_PANES:
        return Checked(true, m_bLinkPanes != 0);
    case ID_CLEAR_SCRIBBLES:
        return Enabled(open && m_session.HasScribbles());
    case ID_SHOW_MASK:
        return Checked(open, m_bMaskOnly != 0);
    case ID_SAVE_RESULT:
        // A save may run the full colorization first; one such run at a time.
        return Enabled(open && m_session.HasResult() && !IsCommandSolving());
    case ID_UNDO_OPERATION:
        return Enabled(open && canUndo);
    case ID_FILE_SAVE:
        return Enabled(IsMaskModified());
    case ID_REDO_OPERATION:
        return Enabled(open && canRedo);
    case ID_ZOOM_IN:
        return Checked(open, m_nMouseMode == kModeZoomIn);
    case ID_ZOOM_OUT:
        return Checked(open, m_nMouseMode == kModeZoomOut);
    case ID_ZOOM_FIT:
    case ID_ZOOM_ACTUAL:
        return Enabled(open);
    case ID_SAVE_PALETTE:
        return Enabled(!m_recentColours.empty());
    default:
        return CommandState();
    }
}

// ----------------------------------------------------------------------------------------------
// Status panel

Tool CMirelView::CurrentTool() const
{
    if (m_bSelectArmed)
        return Tool::Rectangle;
    switch (m_nMouseMode)
    {
    case kModeZoomIn:
        return Tool::ZoomIn;
    case kModeZoomOut:
        return Tool::ZoomOut;
    case kModePick:
        return Tool::Picker;
    default:
        break;
    }
    if (m_nBrush > 0)
        return Tool::Line;
    return m_nBrush < 0 ? Tool::Eraser : Tool::None;
}

StatusRows CMirelView::GetStatusRows() const
{
    StatusRows rows;
    rows.zoom = FormatZoomText(m_nZoom);
    rows.colourLabel = CurrentColourLabel();
    rows.colour = ToQColor(m_crColor);
    rows.colourText = FormatColourText(m_crColor);
    const ToolRow tool = ToolRowOf(CurrentTool(), std::abs(m_nBrush));
    rows.toolLabel = tool.label;
    rows.toolSize = tool.text;
    rows.status = QString::fromStdString(m_strStatus);
    if (!m_strProgress.empty())
    {
        // During a solve: its text in the tool's row, the waiting text in the status row.
        rows.progress = QString::fromStdString(m_strProgress);
        rows.status = PleaseWaitText();
    }
    if (m_bTimeValid)
    {
        rows.timeLabel = ProcessTimeLabel();
        rows.time = FormatProcessTime(m_dwTime);
    }
    return rows;
}

// ----------------------------------------------------------------------------------------------
// Working images

void CMirelView::CreatePictures()
{
    const cv::Size display(m_nDispWidth, m_nDispHeight);
    m_pDispResult = cv::Mat::zeros(display, CV_8UC3);
    m_pDispOriginal.create(display, CV_8UC3);
    m_pDispGrey.create(display, CV_8UC3);
    m_pDispScribble.create(display, CV_8UC3);
    m_pDispCanvas.create(display, CV_8UC3);
    m_pDispMask.create(display, CV_8UC1);
}

void CMirelView::ReleasePictures()
{
    for (cv::Mat* image : {&m_pDispResult, &m_pDispOriginal, &m_pDispGrey, &m_pDispScribble,
                           &m_pDispCanvas, &m_pDispMask, &m_pDispResultWindow})
        image->release();
}

// ----------------------------------------------------------------------------------------------
// Opening and closing

void CMirelView::OnOpenImage()
{
    std::string path;
    if (!m_platform.Dialogs().GetOpenFileName({FileKind::Photo, "bmp", "", m_session.Folder()},
                                              &path))
        return;
    OpenImageFile(path);
}

bool CMirelView::OpenImageFile(const std::string& path)
{
    const CChangeScope scope(*this);
    cv::Mat loaded;
    std::string reason;
    if (!ReadColourImage(path, &loaded, &reason))
    {
        m_platform.Dialogs().ShowError(
            tr("Cannot open image %1: %2")
                .arg(QString::fromStdString(path), QString::fromStdString(reason)));
        return false;
    }
    return OpenPhoto(loaded, path);
}

bool CMirelView::OpenPhoto(const cv::Mat& loaded, const std::string& path)
{
    const CChangeScope scope(*this);
    const QSize screen = m_platform.AvailableScreenPixels();
    const DisplayFit fit = FitDisplay(loaded.cols, loaded.rows, screen.width(), screen.height());
    // A side of one pixel that has to be reduced leaves no zoom ratio whose window fits the image.
    if (fit.halvings > 0 && (loaded.cols < 2 || loaded.rows < 2))
    {
        m_platform.Dialogs().ShowError(
            tr("Cannot open image %1: the image is too thin to be shown reduced")
                .arg(QString::fromStdString(path)));
        return false;
    }

    if (m_session.IsOpen())
    {
        // Another image in place of the open one: its scribbles are not lost unasked.
        if (!MayDiscardMask(tr("The scribbles have changed. Save them before opening another "
                               "image?")))
            return false;
        CloseSession();
        EndRectangleTool();
        if (m_fnImageClosed)
            m_fnImageClosed();
    }

    const QFileInfo file(QFile::decodeName(path.c_str()));
    m_session.Open(loaded, QFile::encodeName(file.absoluteFilePath()).toStdString(),
                   QFile::encodeName(file.absolutePath()).toStdString());
    m_zoomOp.Reset();

    m_nDispWidth = fit.dispWidth;
    m_nDispHeight = fit.dispHeight;
    m_nZoom = fit.halvings == 0 ? 1 : -(1 << fit.halvings);
    // A mode that zooms but takes no step: the first view is rendered at the fitted ratio.
    m_nMouseMode = -1;
    m_rcSelect = cv::Rect(0, 0, m_session.Width(), m_session.Height());
    m_ptZoomCentre = cv::Point(m_session.Width() / 2, m_session.Height() / 2);

    m_bMaskOnly = 0;
    // The panes move as they learn of the new pictures; the first view is rendered below.
    m_bPicturesPending = true;
    CreateWindows();

    const cv::Point start(0, 0);
    const cv::Point end(m_session.Width(), m_session.Height());
    OnApplyZoom(&start, &end);
    m_nMouseMode = kModeDraw;
    m_bPicturesPending = false;
    // A photo larger than the canvas pane opens fitted to it, as painting programs open one.
    const cv::Size extent = CanvasMath().Extent(m_nZoom);
    if (!m_rcVisible.empty() &&
        (extent.width > m_rcVisible.width || extent.height > m_rcVisible.height))
        OnZoomFit();

    ShowOriginal();
    ShowCanvas();
    // The result pane holds nothing yet. Every pane comes back: the original after the result,
    // so that of the two shown one behind the other it is the one in front, and the canvas last,
    // on top of any pane it overlaps.
    emit ResultChanged(QImage());
    emit PaneWanted(Pane::Result);
    emit PaneWanted(Pane::Original);
    emit PaneWanted(Pane::Canvas);
    if (m_fnImageOpened)
        m_fnImageOpened();
    return true;
}

void CMirelView::CloseSession()
{
    // Nothing of a running solve reaches a closed image.
    EndSolves();
    const bool open = m_session.IsOpen();
    m_session.ClearHistory();
    if (open)
    {
        // The panes shrink and scroll as their pictures go; nothing is rendered for them now.
        m_bReleasing = true;
        emit PicturesReleased();
        m_bReleasing = false;
    }
    ReleasePictures();
    m_session.Close();
    m_zoomOp.Reset();
    m_resultZoom.Reset();
    m_rcResultPlaced = cv::Rect();
    if (m_keptSolver.solver)
        m_keptSolver.solver->ReleaseBuffers();
    m_keptSolver = SolverOfForm();
    // The status line and the time were of this image's runs.
    m_strStatus.clear();
    m_bTimeValid = 0;
}

bool CMirelView::MayDiscardMask(const QString& question)
{
    if (!IsMaskModified())
        return true;
    switch (m_platform.Dialogs().AskSaveChanges(question))
    {
    case SaveChoice::Save:
        return m_fnSaveMask && m_fnSaveMask();
    case SaveChoice::Discard:
        return true;
    case SaveChoice::Cancel:
        break;
    }
    return false;
}

void CMirelView::OnCloseImage()
{
    const CChangeScope scope(*this);
    if (!m_session.IsOpen())
        return;
    if (!MayDiscardMask(tr("The scribbles have changed. Save them before closing the image?")))
        return;
    CloseSession();
    EndRectangleTool();
    if (m_fnImageClosed)
        m_fnImageClosed();
}

// ----------------------------------------------------------------------------------------------
// History

void CMirelView::ApplyOperation(std::unique_ptr<CImageOp> op)
{
    m_session.ApplyOperation(std::move(op));
}

void CMirelView::OnUndo()
{
    const CChangeScope scope(*this);
    m_session.Undo();
}

void CMirelView::OnRedo()
{
    const CChangeScope scope(*this);
    m_session.Redo();
}
