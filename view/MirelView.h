#pragma once
// The workbench view: owner of the loaded image and every working image, the three image
// windows, the solver kept between whole-image runs, the canvas zoom renderer and the undo and
// redo lists. It routes the image windows' mouse events, carries out the commands and paints
// the status panel. Written against the framework services only (no window toolkit here).

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <opencv2/core.hpp>

#include "engine/BlendSolver.h"
#include "operations/OperationHistory.h"
#include "shell/services/FrameworkServices.h"
#include "zoom/ZoomOp.h"

// Names of the image windows, in the order of m_szWindow.
constexpr const char* kOriginalWindow = "Original Image";
constexpr const char* kCanvasWindow = "Grey Scale Image";
constexpr const char* kResultWindow = "Colorized Image";

// Canvas mouse modes.
constexpr int kModeDraw = 1;
constexpr int kModeZoomIn = 2;
constexpr int kModeZoomOut = -2;

class CMirelView : public CMessageTarget, public CCommandTarget, public CPaintTarget
{
public:
    CMirelView();
    // Ends the work on an open image as a close does (without asking about the mask).
    ~CMirelView() override;
    CMirelView(const CMirelView&) = delete;
    CMirelView& operator=(const CMirelView&) = delete;

    // Private messages WM_CANVAS_STROKE ... WM_SOLVE_SELECTION (CommandIds.h). Point arguments
    // are `const cv::Point*` in wParam / lParam, coordinates are passed by value, the progress
    // text is a `const char*` in wParam. Unknown messages return 0.
    std::intptr_t SendMessage(unsigned message, std::uintptr_t wParam,
                              std::intptr_t lParam) override;
    // Every command of the view's toolbars. The document's open and save (57601, 57603) are
    // not handled here, but their buttons' enabling is.
    bool OnCommand(unsigned id) override;
    bool OnUpdateCommand(CCmdUI& ui) override;
    // Paints the status panel.
    void OnDraw(CDC& dc) override;

    // --- Opening and closing an image ---------------------------------------------------------
    // Dialog, then OpenImageFile.
    void OnOpenImage();
    // Loads `path` and starts a piece of work on it: display fitting, working images, windows,
    // first canvas view, mouse callbacks. An unreadable file is reported through the dialogs and
    // changes nothing; an image that is already open is closed first once the new one loaded.
    bool OpenImageFile(const std::string& path);
    // Asks first when the colour mask changed since it was opened, loaded or saved.
    void OnCloseImage();
    // Throws the work away: history, windows, images, the kept solver.
    void CloseSession();

    // --- The colour mask, for the document ------------------------------------------------------
    // Whether LoadMask would take `image`: an image is open, and `image` is three-channel 8-bit
    // of exactly its size. Returns false with *reason (when given) otherwise. Lets the document
    // refuse a mask before it asks about the current one.
    bool CanLoadMask(const cv::Mat& image, std::string* reason) const;
    // Takes `image` into the colour mask when CanLoadMask allows it, as one step that Undo takes
    // back; the loaded mask is the clean state. Returns false with *reason (when given)
    // otherwise; the mask then keeps its pixels.
    bool LoadMask(const cv::Mat& image, std::string* reason = nullptr);
    // Writes the colour mask, the format following the extension. A failure is reported through
    // the dialogs and leaves an earlier file intact.
    bool SaveMask(const std::string& path);
    // Whether the colour mask differs from its clean state: as the image was opened, or a mask
    // was last loaded or saved. Undoing and redoing back to that state makes it clean again.
    bool IsMaskModified() const { return m_bImageOpen && !m_history.IsClean(); }
    // Set by the document: saves the colour mask as its File Save does (asking for a name when it
    // has none). Returns false when the user cancelled or the save failed. Used when a close
    // asks to save a changed mask; without it such a close is cancelled.
    std::function<bool()> m_fnSaveMask;
    // Set by the document: called once a close has ended the work on the image, whose mask the
    // document's file belonged to.
    std::function<void()> m_fnImageClosed;

    // --- Working images -------------------------------------------------------------------------
    void CreateWorkImages();
    void ResetWorkImages();
    void ReleaseWorkImages();

    // --- Image windows and the canvas picture ---------------------------------------------------
    void CreateWindows();
    void LayoutWindows();
    void ComposeCanvas(bool rerender);
    void ShowCanvas();
    void ShowOriginal();
    void ShowResult();

    // --- Mouse routing (installed on the image windows; they reach the active view) ------------
    static void CanvasMouseCallback(int event, int x, int y, int flags, void* param);
    static void OriginalMouseCallback(int event, int x, int y, int flags, void* param);
    static void ResultMouseCallback(int event, int x, int y, int flags, void* param);
    static void SolverProgressCallback(int flag, const char* text);

    void OnCanvasStroke(const cv::Point* start, const cv::Point* end);
    void OnCanvasErase(int x, int y);
    void OnPickOriginal(int x, int y);
    void OnPickResult(int x, int y);
    void OnSolveSelection(const cv::Point* start, const cv::Point* end);
    void OnSolverProgress(const char* text);
    // Pulls a stroke point into the display; values above 32767 count as negative and become 0.
    void ClampToDisplay(cv::Point* point) const;

    // --- Zoom and the rubber-band rectangle -----------------------------------------------------
    void OnZoomIn();
    void OnZoomOut();
    void OnTrackSelection(const cv::Point* start, const cv::Point* current);
    void OnApplyZoom(const cv::Point* start, const cv::Point* current);
    static void DrawDashedRect(cv::Mat& image, cv::Point topLeft, cv::Point bottomRight,
                               const cv::Scalar& colour, int thickness);
    // Lowest zoom ratio of the open image (1 when none is open).
    int ZoomFloorOfImage() const;

    // --- History
    // ----------------------------------------------------------------------------------
    void ApplyOperation(std::unique_ptr<CImageOp> op, const void* params);
    void OnUndo();
    void OnRedo();
    void ClearHistory();

    // --- Commands -----------------------------------------------------------------------------
    void OnLine1();
    void OnLine2();
    void OnLine3();
    void OnLine7();
    void OnEraser1();
    void OnEraser3();
    void OnEraser5();
    void OnEraser9();
    void OnPalette();
    void OnSolveFull();
    void OnSolveFast();
    void OnSelectRegion();
    void OnClearScribbles();
    void OnToggleMask();
    void OnSaveResult();
    void OnSaveScribbled();
    void SolveWhole();
    // The result at the full image size; the format follows the extension.
    bool SaveResultTo(const std::string& path);
    // The grey image with the scribbles painted over it, at the full image size.
    bool SaveScribbledTo(const std::string& path);

    // --- State, in declaration order. The document, the shell and the tests read it; the view's
    // handlers keep it consistent, so others leave it alone. An empty cv::Mat is the null image.
    std::unique_ptr<CBlendSolver> m_pSolver; // kept between whole-image runs
    int m_bImageOpen = 0;
    int m_bMaskOnly = 0;        // the canvas shows the colour mask alone
    int m_bTimeValid = 0;       // m_dwTime holds the duration of the last finished solve
    std::uint32_t m_dwTime = 0; // start of the running solve, then its duration (ms)
    int m_nSolveScale = 0;      // whole-image solves since the open: 0 none, 1 full, 4 fast
    int m_nBrush = 3;           // > 0 line thickness, < 0 eraser side, 0 no drawing tool
    COLORREF m_crColor = 255;   // pure red
    int m_nWidth = 0, m_nHeight = 0;
    int m_nDispWidth = 0, m_nDispHeight = 0;
    cv::Mat m_pOriginal;                   // loaded image, BGR
    cv::Mat m_pGrey;                       // image size, 1 channel
    cv::Mat m_pGrey3;                      // the grey image in 3 channels
    cv::Mat m_pScribble;                   // colour mask: scribble colours on black
    cv::Mat m_pWorkMask;                   // scratch, 1 channel, lent to the edits
    cv::Mat m_pResult;                     // colourised result (black until the first solve)
    cv::Mat m_pAuxMask;                    // second scratch, 1 channel
    std::array<std::string, 3> m_szWindow; // original, canvas, result
    cv::Mat m_pDispGrey;                   // display size, 3 channels
    cv::Mat m_pDispScribble;
    cv::Mat m_pDispCanvas; // the picture of the canvas window
    cv::Mat m_pDispResult;
    cv::Mat m_pDispOriginal;
    cv::Mat m_pDispMask; // display size, 1 channel
    int m_bSelectArmed = 0;
    cv::Rect m_rcSelect; // last tracked rectangle (display pixels)
    cv::Point m_ptZoomCentre;
    int m_nZoom = 1;
    int m_nMouseMode = kModeDraw;
    ZoomViewport m_zoomViewport;
    CZoomOp m_zoomOp;
    COperationHistory m_history; // the undo and redo lists
    std::string m_strStatus;
    int m_bCleanMaskBlank = 0; // the clean state of the colour mask is all black
    int m_bResultValid = 0;    // m_pResult holds a solve of the open image

private:
    CFrameworkServices& Services() const;
    void SelectTool(int brush);
    // The present colour mask becomes the clean state.
    void MarkMaskClean();
    // The image region of a selection dragged from a to b (display points), when there is one
    // to solve: both corners on the display and inside the image, and both sides at least 8.
    bool SelectionToSolve(cv::Point a, cv::Point b, cv::Rect* region) const;
    void ShowSaveError(const std::string& what, const std::string& path, const std::string& reason);
};
