#include "view/MirelView.h"

#include <cassert>

#include <opencv2/imgproc.hpp>

#include "imageio/ImageFiles.h"
#include "shell/services/CommandIds.h"
#include "view/DisplayLayout.h"
#include "view/StatusPanel.h"

namespace
{
// Filter of the open dialog; PNG besides the classic formats.
constexpr const char* kOpenImageFilter =
    "Image File (*.bmp)|*.bmp|Image File (*.jpg)|*.jpg|Image File (*.png)|*.png|"
    "Image File (*.tif)|*.tif|Image File (*.pgm)|*.pgm|All Files (*.*)|*.*||";

constexpr const char* kSaveMaskQuestion =
    "The colour mask has changed. Save it before closing the image?";

const cv::Point* PointArg(std::uintptr_t value)
{
    return reinterpret_cast<const cv::Point*>(value);
}

const cv::Point* PointArg(std::intptr_t value)
{
    return reinterpret_cast<const cv::Point*>(value);
}
} // namespace

CMirelView::CMirelView()
{
    m_history.SetRecompose([this] { ComposeCanvas(true); });
    // The history's line per recorded operation goes to the framework's debug output.
    SetDebugOutputSink(
        [](const char* text)
        {
            if (CFrameworkServices* services = GetFrameworkServices())
                services->OutputDebugString(text);
        });
}

CMirelView::~CMirelView()
{
    if (m_bImageOpen && GetFrameworkServices())
        CloseSession();
}

CFrameworkServices& CMirelView::Services() const
{
    CFrameworkServices* services = GetFrameworkServices();
    assert(services && "the framework services are installed before any view exists");
    return *services;
}

std::intptr_t CMirelView::SendMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam)
{
    switch (message)
    {
    case WM_CANVAS_STROKE:
        OnCanvasStroke(PointArg(wParam), PointArg(lParam));
        return 0;
    case WM_PICK_ORIGINAL:
        OnPickOriginal(static_cast<int>(wParam), static_cast<int>(lParam));
        return 0;
    case WM_PICK_RESULT:
        OnPickResult(static_cast<int>(wParam), static_cast<int>(lParam));
        return 0;
    case WM_CANVAS_ERASE:
        OnCanvasErase(static_cast<int>(wParam), static_cast<int>(lParam));
        return 0;
    case WM_SOLVER_PROGRESS:
        OnSolverProgress(reinterpret_cast<const char*>(wParam));
        return 0;
    case WM_APPLY_ZOOM:
        OnApplyZoom(PointArg(wParam), PointArg(lParam));
        return 0;
    case WM_TRACK_SELECTION:
        OnTrackSelection(PointArg(wParam), PointArg(lParam));
        return 0;
    case WM_SOLVE_SELECTION:
        OnSolveSelection(PointArg(wParam), PointArg(lParam));
        return 0;
    default:
        return 0;
    }
}

bool CMirelView::OnCommand(unsigned id)
{
    switch (id)
    {
    case ID_OPEN_IMAGE:
        OnOpenImage();
        return true;
    case ID_CLOSE_IMAGE:
        OnCloseImage();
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
    default:
        return false;
    }
}

bool CMirelView::OnUpdateCommand(CCmdUI& ui)
{
    const bool open = m_bImageOpen != 0;
    const bool canUndo = m_history.CanUndo();
    const bool canRedo = m_history.CanRedo();
    switch (ui.m_nID)
    {
    case ID_OPEN_IMAGE:
        ui.Enable(!open);
        return true;
    case ID_CLOSE_IMAGE:
    case ID_FILE_OPEN:
    case ID_SAVE_SCRIBBLED:
        ui.Enable(open);
        return true;
    case ID_LINE_1:
        ui.SetCheck(m_nBrush == 1);
        return true;
    case ID_LINE_2:
        ui.SetCheck(m_nBrush == 2);
        return true;
    case ID_LINE_3:
        ui.SetCheck(m_nBrush == 3);
        return true;
    case ID_LINE_7:
        ui.SetCheck(m_nBrush == 7);
        return true;
    case ID_ERASER_1:
        ui.SetCheck(m_nBrush == -1);
        return true;
    case ID_ERASER_3:
        ui.SetCheck(m_nBrush == -3);
        return true;
    case ID_ERASER_5:
        ui.SetCheck(m_nBrush == -5);
        return true;
    case ID_ERASER_9:
        ui.SetCheck(m_nBrush == -9);
        return true;
    case ID_SOLVE_FULL:
        ui.Enable(open && (m_nSolveScale == 0 || m_nSolveScale == 1));
        return true;
    case ID_SOLVE_FAST:
        ui.Enable(open && (m_nSolveScale == 0 || m_nSolveScale == 4));
        return true;
    case ID_SELECT_REGION:
        ui.Enable(open && m_nSolveScale == 4);
        ui.SetCheck(m_bSelectArmed);
        return true;
    case ID_CLEAR_SCRIBBLES:
        ui.Enable(open && (canUndo || canRedo));
        return true;
    case ID_SHOW_MASK:
        ui.Enable(open);
        ui.SetCheck(m_bMaskOnly);
        return true;
    case ID_SAVE_RESULT:
        ui.Enable(open && m_bResultValid);
        return true;
    case ID_UNDO_OPERATION:
        ui.Enable(open && canUndo);
        return true;
    case ID_FILE_SAVE:
        ui.Enable(IsMaskModified());
        return true;
    case ID_REDO_OPERATION:
        ui.Enable(open && canRedo);
        return true;
    case ID_ZOOM_IN:
        ui.Enable(open);
        ui.SetCheck(m_nMouseMode == kModeZoomIn);
        return true;
    case ID_ZOOM_OUT:
        ui.Enable(open);
        ui.SetCheck(m_nMouseMode == kModeZoomOut);
        return true;
    default:
        return false;
    }
}

// ----------------------------------------------------------------------------------------------
// Status panel

void CMirelView::OnDraw(CDC& dc)
{
    dc.SelectSolidBrush(m_crColor);
    dc.SelectSolidPen(m_crColor, 1);
    dc.TextOut(0, 0, FormatZoomText(m_nZoom));
    dc.TextOut(0, 20, kCurrentColourLabel);
    dc.Rectangle(92, 23, 102, 33);
    dc.TextOut(105, 20, FormatColourText(m_crColor));
    dc.TextOut(0, 40, FormatToolLabel(m_nBrush));
    dc.TextOut(92, 40, FormatToolSize(m_nBrush));
    dc.TextOut(0, 60, m_strStatus);
    if (m_bTimeValid)
    {
        dc.TextOut(0, 80, kProcessTimeLabel);
        dc.TextOut(92, 80, FormatProcessTime(m_dwTime));
    }
}

void CMirelView::OnSolverProgress(const char* text)
{
    m_strStatus = text ? text : "";
    std::unique_ptr<CDC> dc = Services().GetViewDC();
    if (!dc)
        return;
    dc->TextOut(0, 40, m_strStatus);
    dc->TextOut(0, 60, kPleaseWaitText);
}

void CMirelView::SolverProgressCallback(int flag, const char* text)
{
    if (flag != 0)
        return;
    if (CFrameworkServices* services = GetFrameworkServices())
        services->SendToActiveView(WM_SOLVER_PROGRESS, reinterpret_cast<std::uintptr_t>(text), 0);
}

// ----------------------------------------------------------------------------------------------
// Working images

void CMirelView::CreateWorkImages()
{
    const cv::Size image(m_nWidth, m_nHeight);
    const cv::Size display(m_nDispWidth, m_nDispHeight);
    m_pGrey3.create(image, CV_8UC3);
    m_pGrey.create(image, CV_8UC1);
    m_pScribble.create(image, CV_8UC3);
    // The result is black until the first solve: the save and the picker may read it before.
    m_pResult = cv::Mat::zeros(image, CV_8UC3);
    m_pWorkMask.create(image, CV_8UC1);
    m_pAuxMask.create(image, CV_8UC1);
    m_pDispResult = cv::Mat::zeros(display, CV_8UC3);
    m_pDispOriginal.create(display, CV_8UC3);
    m_pDispGrey.create(display, CV_8UC3);
    m_pDispScribble.create(display, CV_8UC3);
    m_pDispCanvas.create(display, CV_8UC3);
    m_pDispMask.create(display, CV_8UC1);
}

void CMirelView::ResetWorkImages()
{
    // Written in place: the edits and the renderer work on these very buffers.
    cv::cvtColor(m_pOriginal, m_pGrey, cv::COLOR_BGR2GRAY);
    const cv::Mat planes[] = {m_pGrey, m_pGrey, m_pGrey};
    cv::merge(planes, 3, m_pGrey3);
    m_pScribble.setTo(cv::Scalar::all(0));
}

void CMirelView::ReleaseWorkImages()
{
    for (cv::Mat* image : {&m_pGrey3, &m_pGrey, &m_pScribble, &m_pWorkMask, &m_pAuxMask, &m_pResult,
                           &m_pDispResult, &m_pDispOriginal, &m_pDispGrey, &m_pDispScribble,
                           &m_pDispCanvas, &m_pDispMask, &m_pOriginal})
        image->release();
}

// ----------------------------------------------------------------------------------------------
// Opening and closing

void CMirelView::OnOpenImage()
{
    if (m_bImageOpen)
        return;
    std::string path;
    if (!Services().Dialogs().GetOpenFileName(kOpenImageFilter, ".bmp", &path))
        return;
    OpenImageFile(path);
}

bool CMirelView::OpenImageFile(const std::string& path)
{
    cv::Mat loaded;
    std::string reason;
    if (!ReadColourImage(path, &loaded, &reason))
    {
        Services().Dialogs().ShowError("Cannot open image " + path + ": " + reason);
        return false;
    }
    const int screenWidth = Services().GetScreenWidth();
    const int screenHeight = Services().GetScreenHeight();
    const DisplayFit fit = FitDisplay(loaded.cols, loaded.rows, screenWidth, screenHeight);
    // A side of one pixel that has to be reduced leaves no zoom ratio whose window fits the image.
    if (fit.halvings > 0 && (loaded.cols < 2 || loaded.rows < 2))
    {
        Services().Dialogs().ShowError("Cannot open image " + path +
                                       ": the image is too thin to be shown reduced");
        return false;
    }

    if (m_bImageOpen)
    {
        CloseSession();
        m_bImageOpen = 0;
        m_bSelectArmed = 0;
    }

    m_pOriginal = loaded;
    m_nWidth = m_nDispWidth = m_pOriginal.cols;
    m_nHeight = m_nDispHeight = m_pOriginal.rows;
    m_zoomOp.Reset();

    m_nDispWidth = fit.dispWidth;
    m_nDispHeight = fit.dispHeight;
    m_nZoom = fit.halvings == 0 ? 1 : -(1 << fit.halvings);
    m_nMouseMode = fit.halvings == 0 ? -1 : m_nZoom;
    m_rcSelect = cv::Rect(0, 0, m_nWidth, m_nHeight);
    m_ptZoomCentre = cv::Point(m_nWidth / 2, m_nHeight / 2);

    m_bImageOpen = 1;
    m_bMaskOnly = 0;
    CreateWindows();
    ResetWorkImages();
    // The empty mask of a new image is its clean state.
    m_history.MarkClean();
    m_bCleanMaskBlank = 1;

    const cv::Point start(0, 0);
    const cv::Point end(m_nWidth, m_nHeight);
    OnApplyZoom(&start, &end);
    m_nMouseMode = kModeDraw;

    ShowOriginal();
    ShowCanvas();
    CImageWindows& windows = Services().ImageWindows();
    windows.SetMouseCallback(m_szWindow[1], &CMirelView::CanvasMouseCallback);
    windows.SetMouseCallback(m_szWindow[0], &CMirelView::OriginalMouseCallback);
    return true;
}

void CMirelView::CloseSession()
{
    ClearHistory();
    if (m_bImageOpen)
    {
        CImageWindows& windows = Services().ImageWindows();
        for (const std::string& name : m_szWindow)
            windows.DestroyWindow(name);
    }
    ReleaseWorkImages();
    // The renderer must not keep pointing at released images.
    m_zoomOp.Reset();
    if (m_pSolver)
    {
        m_pSolver->ReleaseBuffers();
        m_pSolver.reset();
        m_nSolveScale = 0;
    }
    m_bResultValid = 0;
}

void CMirelView::OnCloseImage()
{
    if (!m_bImageOpen)
        return;
    if (IsMaskModified())
    {
        switch (Services().Dialogs().AskSaveChanges(kSaveMaskQuestion))
        {
        case SaveChoice::Save:
            if (!m_fnSaveMask || !m_fnSaveMask())
                return;
            break;
        case SaveChoice::Discard:
            break;
        case SaveChoice::Cancel:
            return;
        }
    }
    CloseSession();
    m_bImageOpen = 0;
    m_bSelectArmed = 0;
    if (m_fnImageClosed)
        m_fnImageClosed();
}

// ----------------------------------------------------------------------------------------------
// History

void CMirelView::ApplyOperation(std::unique_ptr<CImageOp> op, const void* params)
{
    m_history.ApplyOperation(std::move(op), m_pScribble, params, nullptr);
}

void CMirelView::OnUndo()
{
    if (!m_bImageOpen || !m_history.CanUndo())
        return;
    m_history.OnUndo(m_pScribble);
}

void CMirelView::OnRedo()
{
    if (!m_bImageOpen || !m_history.CanRedo())
        return;
    m_history.OnRedo(m_pScribble);
}

void CMirelView::MarkMaskClean()
{
    m_history.MarkClean();
    m_bCleanMaskBlank = cv::countNonZero(m_pScribble.reshape(1)) == 0 ? 1 : 0;
}

void CMirelView::ClearHistory()
{
    m_history.ClearHistory();
}
