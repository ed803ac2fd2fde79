#include "view/MirelView.h"

#include <QFile>
#include <QFileInfo>

#include <opencv2/imgproc.hpp>

#include "imageio/ImageFiles.h"
#include "platform/Logging.h"
#include "platform/QtColour.h"
#include <cstdlib>

#include "view/BrushSizes.h"
#include "view/ChangeScope.h"
#include "view/CommandIds.h"
#include "view/DisplayLayout.h"
#include "view/PictureImage.h"
#include "view/StatusTexts.h"

namespace
{
// The line sizes and erasers the Tools menu and the tool palette offer.
struct SizedTool
{
    unsigned id;
    CanvasTool tool;
};
constexpr SizedTool kSizedTools[] = {
    {ID_LINE_1, CanvasTool::Line(1)},     {ID_LINE_2, CanvasTool::Line(2)},
    {ID_LINE_3, CanvasTool::Line(3)},     {ID_LINE_7, CanvasTool::Line(7)},
    {ID_ERASER_1, CanvasTool::Eraser(1)}, {ID_ERASER_3, CanvasTool::Eraser(3)},
    {ID_ERASER_5, CanvasTool::Eraser(5)}, {ID_ERASER_9, CanvasTool::Eraser(9)}};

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
    m_announcedRecent = m_swatches.Recent();
    ReadToolSettings();
    m_announcedColour = m_swatches.Current();
    ReadColorizeSettings();
    ReadViewSettings();
    m_announcedRows = GetStatusRows();
    m_announcedTitle = ResultPaneTitle();
    for (const ViewCommand& command : Commands())
        m_announcedStates[command.id] = GetCommandState(command.id);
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
    for (const ViewCommand& command : Commands())
    {
        const CommandState state = GetCommandState(command.id);
        if (state != m_announcedStates[command.id])
        {
            m_announcedStates[command.id] = state;
            statesChanged = true;
        }
    }
    if (statesChanged)
        emit CommandStatesChanged();
    const double outline = BrushOutlineSide();
    const bool square = m_tool.kind == Tool::Eraser;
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

const std::vector<CMirelView::ViewCommand>& CMirelView::Commands()
{
    using V = CMirelView;
    // A command's handler and the state of its menu item and button, in one row. The document's
    // Open and Save have no handler here: their enabling follows the view.
    static const std::vector<ViewCommand> commands = []
    {
        std::vector<ViewCommand> rows = {
            {ID_OPEN_IMAGE, [](V& v) { v.OnOpenImage(); }, nullptr},
            {ID_CLOSE_IMAGE, [](V& v) { v.OnCloseImage(); },
             [](const V& v) { return Enabled(v.m_session.IsOpen()); }},
            {ID_FILE_OPEN, nullptr, [](const V& v) { return Enabled(v.m_session.IsOpen()); }},
            {ID_FILE_SAVE, nullptr, [](const V& v) { return Enabled(v.IsMaskModified()); }},
            {ID_SAVE_SCRIBBLED, [](V& v) { v.OnSaveScribbled(); },
             [](const V& v) { return Enabled(v.m_session.IsOpen()); }},
            // The tools are always available: they set the status panel's tool also without an
            // image.
            {ID_TOOL_BRUSH, [](V& v) { v.OnToolBrush(); },
             [](const V& v) { return Checked(true, v.m_tool.kind == Tool::Line); }},
            {ID_TOOL_ERASER, [](V& v) { v.OnToolEraser(); },
             [](const V& v) { return Checked(true, v.m_tool.kind == Tool::Eraser); }},
            {ID_TOOL_PICKER, [](V& v) { v.OnToolPicker(); },
             [](const V& v) { return Checked(true, v.m_tool.kind == Tool::Picker); }},
            {ID_BRUSH_LARGER, [](V& v) { v.OnBrushLarger(); },
             [](const V& v)
             { return Enabled(v.m_tool.IsBrush() && v.m_tool.size < kLargestBrush); }},
            {ID_BRUSH_SMALLER, [](V& v) { v.OnBrushSmaller(); },
             [](const V& v)
             { return Enabled(v.m_tool.IsBrush() && v.m_tool.size > kSmallestBrush); }},
            {ID_ZOOM_STEP_IN, [](V& v) { v.OnZoomStep(1); },
             [](const V& v) { return Enabled(v.m_session.IsOpen()); }},
            {ID_ZOOM_STEP_OUT, [](V& v) { v.OnZoomStep(-1); },
             [](const V& v) { return Enabled(v.m_session.IsOpen()); }},
            {ID_PALETTE, [](V& v) { v.OnPalette(); }, nullptr},
            // Any run after any other; one the user asked for at a time.
            {ID_SOLVE_FULL, [](V& v) { v.OnSolveFull(); },
             [](const V& v) { return Enabled(v.m_session.IsOpen() && !v.IsCommandSolving()); }},
            {ID_SOLVE_FAST, [](V& v) { v.OnSolveFast(); },
             [](const V& v) { return Enabled(v.m_session.IsOpen() && !v.IsCommandSolving()); }},
            {ID_SELECT_REGION, [](V& v) { v.OnSelectRegion(); },
             [](const V& v)
             {
                 return Checked(v.m_session.HasResult() && !v.IsCommandSolving(),
                                v.m_tool.kind == Tool::Rectangle);
             }},
            {ID_CLEAR_SCRIBBLES, [](V& v) { v.OnClearScribbles(); },
             [](const V& v) { return Enabled(v.m_session.HasScribbles()); }},
            {ID_SHOW_MASK, [](V& v) { v.OnToggleMask(); },
             [](const V& v) { return Checked(v.m_session.IsOpen(), v.m_bMaskOnly != 0); }},
            // A save may run the full colorization first; one such run at a time.
            {ID_SAVE_RESULT, [](V& v) { v.OnSaveResult(); },
             [](const V& v) { return Enabled(v.m_session.HasResult() && !v.IsCommandSolving()); }},
            {ID_UNDO_OPERATION, [](V& v) { v.OnUndo(); },
             [](const V& v) { return Enabled(v.m_session.CanUndo()); }},
            {ID_REDO_OPERATION, [](V& v) { v.OnRedo(); },
             [](const V& v) { return Enabled(v.m_session.CanRedo()); }},
            {ID_ZOOM_IN, [](V& v) { v.OnZoomIn(); },
             [](const V& v)
             { return Checked(v.m_session.IsOpen(), v.m_tool.kind == Tool::ZoomIn); }},
            {ID_ZOOM_OUT, [](V& v) { v.OnZoomOut(); },
             [](const V& v)
             { return Checked(v.m_session.IsOpen(), v.m_tool.kind == Tool::ZoomOut); }},
            {ID_ZOOM_FIT, [](V& v) { v.OnZoomFit(); },
             [](const V& v) { return Enabled(v.m_session.IsOpen()); }},
            {ID_ZOOM_ACTUAL, [](V& v) { v.OnZoomActual(); },
             [](const V& v) { return Enabled(v.m_session.IsOpen()); }},
            {ID_SAVE_PALETTE, [](V& v) { v.OnSavePalette(); },
             [](const V& v) { return Enabled(!v.m_swatches.Recent().empty()); }},
            {ID_LOAD_PALETTE, [](V& v) { v.OnLoadPalette(); }, nullptr},
            {ID_OPEN_REFERENCE, [](V& v) { v.OnOpenReference(); }, nullptr},
            {ID_CANCEL_SOLVE, [](V& v) { v.OnCancelSolve(); },
             [](const V& v) { return Enabled(v.IsSolveShown()); }},
            {ID_LIVE_PREVIEW, [](V& v) { v.OnToggleLive(); },
             [](const V& v) { return Checked(true, v.m_bLive != 0); }},
            {ID_REFINE_COLOURS, [](V& v) { v.OnToggleRefine(); },
             [](const V& v) { return Checked(true, v.m_bRefine != 0); }},
            {ID_EXACT_RECTANGLE, [](V& v) { v.OnToggleExactRectangle(); },
             [](const V& v) { return Checked(true, v.m_bExactRectangle != 0); }},
            {ID_LINK_PANES, [](V& v) { v.OnToggleLinkPanes(); },
             [](const V& v) { return Checked(true, v.m_bLinkPanes != 0); }},
        };
        // The line sizes and erasers: one tool selection each.
        for (const SizedTool& sized : kSizedTools)
            rows.push_back({sized.id, [tool = sized.tool](V& v) { v.SelectTool(tool); },
                            [tool = sized.tool](const V& v)
                            { return Checked(true, v.m_tool == tool); }});
        return rows;
    }();
    return commands;
}

const CMirelView::ViewCommand* CMirelView::FindCommand(unsigned id)
{
    for (const ViewCommand& command : Commands())
        if (command.id == id)
            return &command;
    return nullptr;
}

bool CMirelView::OnCommand(unsigned id)
{
    const CChangeScope scope(*this);
    const ViewCommand* command = FindCommand(id);
    if (!command || !command->run)
        return false;
    command->run(*this);
    return true;
}

CommandState CMirelView::GetCommandState(unsigned id) const
{
    const ViewCommand* command = FindCommand(id);
    return command && command->state ? command->state(*this) : CommandState();
}

// ----------------------------------------------------------------------------------------------
// Status panel

StatusRows CMirelView::GetStatusRows() const
{
    StatusRows rows;
    rows.zoom = FormatZoomText(m_viewport.Ratio());
    rows.colourLabel = CurrentColourLabel();
    rows.colour = ToQColor(m_swatches.Current());
    rows.colourText = FormatColourText(m_swatches.Current());
    const ToolRow tool = ToolRowOf(m_tool.kind, m_tool.size);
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
    const cv::Size display(m_viewport.DisplaySize().width, m_viewport.DisplaySize().height);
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

    m_viewport.Reset(m_session.Size(), cv::Size(fit.dispWidth, fit.dispHeight),
                     fit.halvings == 0 ? 1 : -(1 << fit.halvings));
    // The first view is rendered at the fitted ratio, as a zoom that takes no step.
    m_bFirstView = true;
    m_rcSelect = cv::Rect(0, 0, m_session.Width(), m_session.Height());

    m_bMaskOnly = 0;
    // The panes move as they learn of the new pictures; the first view is rendered below.
    m_bPicturesPending = true;
    CreateWindows();

    const cv::Point start(0, 0);
    const cv::Point end(m_session.Width(), m_session.Height());
    OnApplyZoom(&start, &end);
    m_bFirstView = false;
    EndZoomOrPickTool();
    m_bPicturesPending = false;
    // A photo larger than the canvas pane opens fitted to it, as painting programs open one.
    const cv::Size extent = CanvasMath().Extent(m_viewport.Ratio());
    if (!m_viewport.Visible().empty() &&
        (extent.width > m_viewport.Visible().width || extent.height > m_viewport.Visible().height))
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
    m_viewport.Clear();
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
