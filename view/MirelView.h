#pragma once
// The workbench view: owner of the loaded image and every working image, the solver kept between
// whole-image runs, the canvas zoom renderer and the undo and redo lists. It turns the canvas's
// gestures into the tools' edits, carries out the commands, and says by its signals what the
// pictures, the status panel and the commands show now. Qt's core and image types only: the
// widgets that show all this are the application's, the dialogs and settings the platform's.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <QColor>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QTimer>

#include <opencv2/core.hpp>

#include "engine/BlendSolver.h"
#include "operations/EraseOp.h"
#include "operations/OperationHistory.h"
#include "operations/StrokeOp.h"
#include "platform/PlatformServices.h"
#include "platform/StatusRows.h"
#include "view/CanvasViewport.h"
#include "view/ImageSession.h"
#include "view/RunProgress.h"
#include "view/SolveQueue.h"
#include "view/StatusTexts.h"
#include "view/Swatches.h"
#include "zoom/ViewportMath.h"
#include "zoom/ZoomOp.h"

// Names of the picture panes, in the order of m_szWindow.
constexpr const char* kOriginalWindow = "Original Image";
constexpr const char* kCanvasWindow = "Grey Scale Image";
constexpr const char* kResultWindow = "Colorized Image";

// A command's state as its menu item and button show it.
struct CommandState
{
    bool enabled = true;
    bool checkable = false;
    bool checked = false;
    bool operator==(const CommandState& o) const
    {
        return enabled == o.enabled && checkable == o.checkable && checked == o.checked;
    }
    bool operator!=(const CommandState& o) const { return !(*this == o); }
};

class CMirelView : public QObject
{
    Q_OBJECT
public:
    enum class Pane
    {
        Original,
        Canvas,
        Result
    };
    Q_ENUM(Pane)

    // platform: dialogs, settings, clock and screen; it must outlive the view.
    explicit CMirelView(CPlatformServices& platform, QObject* parent = nullptr);
    // Ends the work on an open image as a close does (without asking about the mask).
    ~CMirelView() override;
    CMirelView(const CMirelView&) = delete;
    CMirelView& operator=(const CMirelView&) = delete;

    // Carries out a command of the view's (CommandIds.h): the tools, the solves, the image
    // commands. Returns false for an id that is not the view's.
    bool OnCommand(unsigned id);
    // The state of a command of the view's, and of the document's Open and Save, whose enabling
    // follows the view. Every other id is enabled.
    CommandState GetCommandState(unsigned id) const;
    // What the status panel shows now.
    StatusRows GetStatusRows() const;

    // --- Opening and closing an image ---------------------------------------------------------
    // Dialog, then OpenImageFile; also while an image is open, which the new one replaces.
    void OnOpenImage();
    // Loads `path` and starts a piece of work on it: display fitting, working images, pictures,
    // first canvas view. An unreadable file is reported and changes nothing. An image that is
    // already open is closed once the new one has been read, after asking about changed
    // scribbles (cancelling keeps it open and returns false).
    bool OpenImageFile(const std::string& path);
    // The same for a picture already read (8-bit BGR; a clip's frame), named by path.
    bool OpenPhoto(const cv::Mat& photo, const std::string& path);

    // --- A clip's frames (MirelViewClip.cpp; the clip itself is CClipWork's) --------------------
    // Shows another frame of the open clip: the view's session and other (the frame's session,
    // of the same size) trade places, any drag and run of the frame left ending first; the
    // zoom, the place and the tool stay.
    void ExchangeSession(CImageSession& other);
    // The clip's colours of the frame shown (BGR, its size) as its result, a live preview:
    // the fast form (full false) or the clip run's own.
    void ShowFramePreview(const cv::Mat& colours, bool full);
    // The frame's keyframe mask as opened from a document: the mask, and its clean state.
    void TakeFrameMask(const cv::Mat& mask);
    // The scribbles of the frame shown were saved (in the clip's document).
    void MarkScribblesSaved();
    // The clip was closed: the frame shown goes as a closed image does, without asking.
    void CloseFrames();
    // Asks first when the colour mask changed since it was opened, loaded or saved.
    void OnCloseImage();
    // Throws the work away: history, pictures, images, the kept solver, the runs' status line and
    // time.
    void CloseSession();
    // The open photo's file and folder (absolute); empty while no image is open.
    const std::string& ImagePath() const { return m_session.Path(); }
    const std::string& ImageFolder() const { return m_session.Folder(); }
    // The photo, its mask, history and result (ImageSession.h).
    const CImageSession& Session() const { return m_session; }
    // The canvas's zoom ratio, window and scrolling (CanvasViewport.h).
    const CCanvasViewport& Viewport() const { return m_viewport; }

    // --- The colour mask, for the document ------------------------------------------------------
    // Whether LoadMask would take `image`: an image is open, and `image` is three-channel 8-bit
    // of exactly its size. Returns false with *reason (when given) otherwise. Lets the document
    // refuse a mask before it asks about the current one.
    bool CanLoadMask(const cv::Mat& image, std::string* reason) const;
    // Takes `image` into the colour mask when CanLoadMask allows it, as one step that Undo takes
    // back; the loaded mask is the clean state. Returns false with *reason (when given)
    // otherwise; the mask then keeps its pixels.
    bool LoadMask(const cv::Mat& image, std::string* reason = nullptr);
    // Whether an image read from a file is more likely the open image's scribbles than another
    // photo: it has the open image's size and at least half of its pixels are pure black (a
    // mask is scribble colours on black; a photo hardly ever holds that much exact black).
    bool LooksLikeMask(const cv::Mat& image) const;
    // Whether the colour mask holds any scribble pixel (any that is not black). Cheap while the
    // mask stays as it is: the answer is kept until the next edit.
    bool HasScribbles() const { return m_session.HasScribbles(); }
    // Writes the colour mask, the format following the extension. A failure is reported through
    // the dialogs and leaves an earlier file intact. Refused with the reason: a format that does
    // not give back every pixel (JPEG would turn a few scribbles into many blurred ones), and the
    // open photo's own file.
    bool SaveMask(const std::string& path);
    // Whether the colour mask differs from its clean state: as the image was opened, or a mask
    // was last loaded or saved. Undoing and redoing back to that state makes it clean again.
    bool IsMaskModified() const { return m_session.IsModified(); }
    // Set by the document: saves the colour mask as its File Save does (asking for a name when it
    // has none). Returns false when the user cancelled or the save failed. Used when a close
    // asks to save a changed mask; without it such a close is cancelled.
    void SetMaskSaver(std::function<bool()> save) { m_fnSaveMask = std::move(save); }
    // Set by the document: called once the work on an image has ended (a close, or another
    // image opened in its place), whose mask the document's file belonged to.
    void SetImageClosedHandler(std::function<void()> closed)
    {
        m_fnImageClosed = std::move(closed);
    }
    // Set by the document: called once an image has been opened (ImagePath names it).
    void SetImageOpenedHandler(std::function<void()> opened)
    {
        m_fnImageOpened = std::move(opened);
    }

    // --- The pictures ---------------------------------------------------------------------------
    // Working images and pane names; announces the display size (PicturesCreated).
    void CreateWindows();
    // The pictures at the display size, made with the window and gone with it.
    void CreatePictures();
    void ReleasePictures();
    void ComposeCanvas(bool rerender);
    void ShowCanvas();
    void ShowOriginal();
    void ShowResult();

    // --- Point handlers, in the order the canvas's gestures call them ---------------------------
    // The canvas gesture: a press with an eraser begins an erase step at the pressed point; each
    // move extends the drag's step, a stroke with a line tool or an erase with an eraser,
    // beginning one when none is open; the release, also a lost one, ends the step and records
    // it, as one undo step, where it was. A press and release with a line tool paints nothing
    // and records nothing.
    void OnCanvasStroke(const cv::Point* start, const cv::Point* end);
    void OnCanvasErase(int x, int y);
    void OnCanvasRelease();
    void OnPickOriginal(int x, int y);
    void OnPickResult(int x, int y);
    void OnSolveSelection(const cv::Point* start, const cv::Point* end);
    // The colour of the loaded photo at the image point under a canvas point (picture pixels);
    // a point off the picture picks nothing.
    void PickPhotoAt(QPoint point);
    // Pulls a stroke point into the canvas; values above 32767 count as negative and become 0.
    void ClampToDisplay(cv::Point* point) const;

    // --- Zoom and the rubber-band rectangle -----------------------------------------------------
    // The zoom tools (Z, Shift+Z): a click zooms a step of theirs (ZoomMath), a drag around
    // its rectangle.
    void OnZoomIn();
    void OnZoomOut();
    // Ctrl++ and Ctrl+-: `steps` of the fine zoom ratios (ViewportMath) about the pane's middle.
    void OnZoomStep(int steps);
    void OnTrackSelection(const cv::Point* start, const cv::Point* current);
    void OnApplyZoom(const cv::Point* start, const cv::Point* current);
    static void DrawDashedRect(cv::Mat& image, cv::Point topLeft, cv::Point bottomRight,
                               const cv::Scalar& colour, int thickness);
    // The whole image fitted to the canvas pane (ID_ZOOM_FIT), and one image pixel per device
    // pixel (ID_ZOOM_ACTUAL).
    void OnZoomFit();
    void OnZoomActual();
    // The brush's or eraser's side on the canvas at the present zoom (display pixels), 0 when no
    // drawing tool is active or no image is open.
    double BrushOutlineSide() const;

    // --- Swatches (MirelViewPaletteFiles.cpp) -------------------------------------------
    // The colour to paint with, as a scribble can be painted in it: ScribbleColour.
    void SetCurrentColour(Colour colour);
    // The current colour, the recent ones (a stroke's colour joins them when the stroke begins)
    // and their palette's name (Swatches.h).
    const CSwatches& Swatches() const { return m_swatches; }
    // Writes the swatches as a palette file (ColourPalette.h) named after the file. A failure is
    // reported and leaves an earlier file intact.
    bool SavePaletteFile(const std::string& path);
    // Takes a palette file's colours as the swatches. A file that is not a palette is refused
    // with its reason, and the swatches stay as they were.
    bool LoadPaletteFile(const std::string& path);
    void OnSavePalette();
    void OnLoadPalette();

    // --- The reference photo (MirelViewReference.cpp) -------------------------------------------
    // Another colour photo of the scene to pick colours from, in a pane of its own; it stays
    // while images are opened and closed. An unreadable file is reported and changes nothing.
    void OnOpenReference();
    bool OpenReferenceFile(const std::string& path);

    // --- History
    // ----------------------------------------------------------------------------------
    // Applies `op` to the colour mask and records it as one step.
    void ApplyOperation(std::unique_ptr<CImageOp> op);
    // Undo and Redo wait while a drag paints: they never take half a stroke.
    void OnUndo();
    void OnRedo();
    bool CanUndo() const { return m_session.CanUndo(); }
    bool CanRedo() const { return m_session.CanRedo(); }
    // The Edit menu's texts for the steps Undo and Redo would take: "Undo Stroke", "Redo Erase",
    // "Undo Load Scribbles"; plain "Undo" and "Redo" when they have none.
    std::string GetUndoText() const { return m_session.UndoText(); }
    std::string GetRedoText() const { return m_session.RedoText(); }

    // --- Commands -----------------------------------------------------------------------------
    // B, E and I: the line and the eraser at the sizes they had last, the colour picker. Every
    // tool ends the one before, also Colorize a Rectangle; the line's and eraser's sizes and the
    // colour are kept for the next start.
    void OnToolBrush();
    void OnToolEraser();
    void OnToolPicker();
    // ] and [: the line's or the eraser's next size up or down (BrushSizes.h); nothing while
    // neither is the tool.
    void OnBrushLarger();
    // What the canvas's left button does now.
    CanvasTool CurrentTool() const { return m_tool; }
    void OnBrushSmaller();
    void OnPalette();
    void OnSolveFull();
    void OnSolveFast();
    void OnSelectRegion();
    void OnClearScribbles();
    void OnToggleMask();
    // Saves the result; a live preview or a result of older scribbles is first replaced by the
    // full run of the present scribbles (which Cancel stops, saving nothing).
    void OnSaveResult();
    void OnSaveScribbled();
    // The result at the full image size; the format follows the extension.
    bool SaveResultTo(const std::string& path);
    // The grey image with the scribbles painted over it, at the full image size.
    bool SaveScribbledTo(const std::string& path);

    // --- Runs in the background (MirelViewSolve.cpp) -------------------------------------------
    // Stops the running solve (Esc, the status bar's Cancel): the result stays as it was.
    void OnCancelSolve();
    // Colorize > Live, Refine Colours, Exact Rectangle: switched and remembered.
    void OnToggleLive();
    void OnToggleRefine();
    void OnToggleExactRectangle();
    // Runs use the quality solver (Refine Colours).
    bool RefinesColours() const { return m_bRefine != 0; }
    // View > Link Panes (on by default, remembered): the Colorized Image pane shows the result at
    // the canvas's zoom, with the image point in the middle of the canvas in its own middle.
    void OnToggleLinkPanes();
    bool IsResultLinked() const { return m_bLinkPanes && m_session.HasResult(); }
    // A solve is running or waiting to run (also a live preview).
    bool IsSolving() const { return m_solves.IsBusy(); }
    // The running and the waiting run (SolveQueue.h).
    const CSolveQueue& Solves() const { return m_solves; }
    // The Colorized Image pane's title: marked when the result is a live preview, or out of
    // date because the scribbles changed after the run that made it.
    QString ResultPaneTitle() const;

    // --- What the panes show and the tests look at -------------------------------------------
    // The canvas picture and its layers at the window's size: the grey image, the rendered
    // mask, the one-channel mask of its scribble pixels.
    const cv::Mat& CanvasPicture() const { return m_pDispCanvas; }
    const cv::Mat& CanvasGrey() const { return m_pDispGrey; }
    const cv::Mat& CanvasScribble() const { return m_pDispScribble; }
    const cv::Mat& CanvasMask() const { return m_pDispMask; }
    // The Original Image's and the (unlinked) Colorized Image's pictures.
    const cv::Mat& OriginalPicture() const { return m_pDispOriginal; }
    const cv::Mat& ResultPicture() const { return m_pDispResult; }
    // The renderers of the canvas and of the linked result pane: their mapping of a picture
    // point to the image.
    const CZoomOp& CanvasRenderer() const { return m_zoomOp; }
    const CZoomOp& ResultRenderer() const { return m_resultZoom; }
    // The rectangle the zoom or the rectangle tool last tracked (display pixels).
    const cv::Rect& TrackedRect() const { return m_rcSelect; }
    // The canvas's drag: the button is down, the press's point and the last move's.
    bool IsDragging() const { return m_bButtonDown != 0; }
    cv::Point DragStart() const { return m_ptStart; }
    cv::Point DragCurrent() const { return m_ptCurrent; }
    // The solver kept between whole-image runs.
    const SolverOfForm& KeptSolver() const { return m_keptSolver; }
    // The canvas shows the colour mask alone (View > Show Mask Only).
    bool ShowsMaskOnly() const { return m_bMaskOnly != 0; }
    // The panel shows the time of the last finished run.
    bool HasRunTime() const { return m_bTimeValid != 0; }
    // The status row's line (without the waiting text a run puts there).
    const std::string& StatusLine() const { return m_strStatus; }
    // A pane's name, once an image was opened.
    const std::string& PaneName(Pane pane) const { return m_szWindow[static_cast<int>(pane)]; }
    // The reference photo as read (BGR); empty before one is opened.
    const cv::Mat& Reference() const { return m_pReference; }

public slots:
    // The canvas's gestures, in picture (display) pixels. The left button paints, erases,
    // zooms and selects; the others do nothing here.
    void OnCanvasPressed(QPoint point, Qt::MouseButton button);
    void OnCanvasMoved(QPoint point, Qt::MouseButtons buttons);
    void OnCanvasReleased(QPoint point, Qt::MouseButton button);
    // The drag's release will not come: it ends where it was.
    void OnCanvasGestureLost();
    // A left press on the Original Image or the Colorized Image picks its colour.
    void OnOriginalPressed(QPoint point, Qt::MouseButton button);
    void OnResultPressed(QPoint point, Qt::MouseButton button);

    // --- The canvas pane's scrolling over the whole zoomed image (MirelViewScrolling.cpp) -------
    // The part of the zoomed image (CanvasPlaced's extent, device pixels) that the pane shows now;
    // a part the rendered window does not cover is rendered around its middle.
    void OnCanvasVisibleArea(QRect visible);
    // The part of its extent that the Colorized Image pane shows now (device pixels). Linked to
    // the canvas, a scroll of the result pane moves the canvas to the same image point; a new
    // size of the pane renders the result's window again.
    void OnResultVisibleArea(QRect visible);
    // The part of its picture's area that the Original Image pane shows: the photo is shown whole
    // there, reduced to the pane when it is smaller than the display size.
    void OnOriginalVisibleArea(QRect visible);
    // Wheel notches over the canvas (positive zoom in) at `point` (picture pixels), the cursor at
    // `cursor` in the pane (device pixels from the pane's top-left): one zoom step each, the
    // image point under the cursor staying under it. Ignored during a drag.
    void OnCanvasWheel(QPoint point, int steps, QPoint cursor);
    // A click on the swatch of the recent colour `index`: it becomes the current colour.
    void OnSwatchChosen(int index);
    // A left press on the Reference Photo picks its colour.
    void OnReferencePressed(QPoint point, Qt::MouseButton button);
    // A pick on the canvas (Alt or Ctrl held, whatever the tool): the colour of the loaded photo
    // at the image point under `point` (picture pixels, at any zoom).
    void OnCanvasPick(QPoint point);

signals:
    // The pictures of the three panes, at the display size; a null picture empties a pane.
    void CanvasChanged(const QImage& picture);
    // Only the part of the canvas picture at `at` changed (a stroke's move): `patch` holds it.
    void CanvasAreaChanged(const QImage& patch, QPoint at);
    // The canvas picture is a window at `at` of the whole image zoomed, `extent` large (device
    // pixels); the pane scrolls over the extent.
    void CanvasPlaced(QSize extent, QPoint at);
    // The pane should show the extent from `topLeft` on (device pixels).
    void CanvasScrollTo(QPoint topLeft);
    // The outline to show under the cursor on the canvas: `side` display pixels (0 for none), a
    // square for an eraser, round for a line.
    void BrushOutlineChanged(double side, bool square);
    // The Reference Photo pane's picture, and the wish to see that pane.
    void ReferenceChanged(const QImage& picture);
    void ReferenceWanted();
    // The current colour, the swatches of the recent colours and their palette's name.
    void SwatchesChanged(const QColor& current, const QList<QColor>& recent, const QString& name);
    void OriginalChanged(const QImage& picture);
    void ResultChanged(const QImage& picture);
    // The pane should be shown again, also if the user closed it (a solve shows its result,
    // opening an image every pane).
    void PaneWanted(CMirelView::Pane pane);
    // An image was opened and its pictures have this display size; the pictures are gone again.
    void PicturesCreated(QSize displaySize);
    void PicturesReleased();
    void StatusChanged(const StatusRows& rows);
    // Some command's state changed (GetCommandState).
    void CommandStatesChanged();
    void ModifiedChanged(bool modified);
    // A solve started, went on or ended: the status bar's progress bar and Cancel button.
    // fraction runs from 0 to 1 while running.
    void SolveProgressChanged(bool running, double fraction);
    // The Colorized Image pane's picture is a window at `at` of the whole result zoomed, `extent`
    // large, as the canvas's (linked panes); an empty extent: the picture is the whole result.
    void ResultPlaced(QSize extent, QPoint at);
    // The Colorized Image pane should show its extent from `topLeft` on (linked panes).
    void ResultScrollTo(QPoint topLeft);
    // The Colorized Image pane's title changed (ResultPaneTitle).
    void ResultTitleChanged(const QString& title);

private:
    friend class CChangeScope;

    // A command of the view's: its handler (none for the document's commands whose state the
    // view decides) and its state (none: always enabled).
    struct ViewCommand
    {
        unsigned id;
        std::function<void(CMirelView&)> run;
        std::function<CommandState(const CMirelView&)> state;
    };
    static const std::vector<ViewCommand>& Commands();
    static const ViewCommand* FindCommand(unsigned id);

    void SelectTool(CanvasTool tool);
    // The zoom tools and the picker end (none is the tool then): at the zoom's end, and when an
    // image opens.
    void EndZoomOrPickTool();
    // Ends Colorize a Rectangle (the image went): the line takes over.
    void EndRectangleTool();
    // The canvas's press, moves and release zoom: a zoom tool, or the first view of an open.
    bool IsZooming() const { return m_tool.Zooms() || m_bFirstView; }
    void ReadToolSettings();
    void KeepTool();
    CViewportMath CanvasMath() const;
    // The Original Image pane's picture: the display size, or less to fit the pane.
    cv::Size OriginalPictureSize() const;
    // The linked result pane: the result rendered around the image point in the canvas pane's
    // middle, placed and scrolled so that the point stands in the result pane's middle too.
    void ShowLinkedResult();
    void PlaceLinkedResult();
    // The canvas moved or zoomed: the linked result pane follows.
    void FollowCanvas();
    // Renders the canvas window again where the pane's view went past it (m_rcVisible).
    void CoverVisibleArea();
    // Renders the canvas at the zoom ratio m_nZoom around the image point `centre`.
    void RenderCanvasAround(cv::Point centre);
    // Tells the pane where the rendered window stands, and where to scroll when asked.
    void PlaceCanvas(const cv::Point* scrollTo);
    // Zooms to `ratio` keeping the image point in the middle of the pane there.
    void ZoomAboutMiddle(int ratio);
    // Zooms to `ratio` keeping the image point `image` at `cursor` in the pane (device pixels).
    void ZoomKeeping(int ratio, cv::Point2d image, cv::Point cursor);
    // Gives the canvas pictures (m_pDispGrey, m_pDispScribble, m_pDispCanvas, m_pDispMask) the
    // window's size for `ratio`; true when it changed (they must be rendered again).
    bool FitCanvasWindow(int ratio);
    cv::Size CanvasSize() const { return m_pDispCanvas.size(); }
    // Shows what the newest shape of the drag's step changed.
    void ComposeCanvasArea(const cv::Rect& imageArea);
    // The image region of a selection dragged from a to b (display points), when there is one
    // to solve: both corners on the display and inside the image, and both sides at least 8.
    bool SelectionToSolve(cv::Point a, cv::Point b, cv::Rect* region) const;
    void ShowSaveError(const QString& what, const std::string& path, const std::string& reason);
    // Ends the canvas's drag where it was: its step, the zoom, then the selective solve.
    void EndDrag();
    // Asks about a changed mask before it is thrown away; false when the user keeps it.
    bool MayDiscardMask(const QString& question);
    // Emits the signals of what changed since the last announcement.
    void AnnounceChanges();

    void RequestSolve(SolveKind kind, const cv::Rect& region = cv::Rect());
    void StartPendingSolve();
    void OnJobStatus(const QString& text);
    void OnJobProgress(double fraction);
    void OnJobFinished(SolveOutcome outcome);
    // Ends a running solve and forgets a waiting one, waiting for its thread (a close).
    void EndSolves();
    // Starts the live preview when the mask changed since the last run was asked for and no
    // drag is painting.
    void MaybeStartPreview();
    // A run the user asked for (not a preview) is running or waiting.
    bool IsCommandSolving() const { return m_solves.IsUserRunActive(); }
    // The key of m_runDurations for a run of this kind on the open image; none for a rectangle.
    std::optional<std::tuple<int, int, int, int>> RunKey(const SolveRequest& request) const;
    // The status line of a save that waited for a run which did not end.
    std::string NotSavedText() const;
    // A run is under way or waits, and not cancelled: the progress bar and Cancel show.
    bool IsSolveShown() const { return m_solves.IsShown(); }
    void ReadColorizeSettings();
    void ReadViewSettings();
    void WriteColorizeSetting(const char* entry, int value);

    CPlatformServices& m_platform;
    // --- State. An empty cv::Mat is the null image.
    SolverOfForm m_keptSolver;  // kept between whole-image runs
    int m_bMaskOnly = 0;        // the canvas shows the colour mask alone
    int m_bTimeValid = 0;       // m_dwTime holds the duration of the last finished solve
    std::uint32_t m_dwTime = 0; // start of the running solve, then its duration (ms)
    CanvasTool m_tool = CanvasTool::Line(3);
    bool m_bFirstView = false;             // an open renders its first view as a zoom
    int m_nLineSize = 3;                   // the line's size when it was last the tool
    int m_nEraserSize = 5;                 // the eraser's
    std::array<std::string, 3> m_szWindow; // original, canvas, result
    cv::Mat m_pDispGrey;                   // display size, 3 channels
    cv::Mat m_pDispScribble;
    cv::Mat m_pDispCanvas; // the picture of the canvas pane
    cv::Mat m_pDispResult;
    cv::Mat m_pDispOriginal;
    cv::Mat m_pDispMask; // display size, 1 channel
    cv::Rect m_rcSelect; // last tracked rectangle (display pixels)
    CZoomOp m_zoomOp;
    std::string m_strStatus;
    // The canvas gesture: kept across closing and opening images, as a drag's last point is.
    int m_bButtonDown = 0;           // the left button went down on the canvas and is not up yet
    cv::Point m_ptLast;              // previous point of the running stroke
    cv::Point m_ptStart;             // point of the last press
    cv::Point m_ptCurrent;           // point of the last move with the button down
    cv::Point m_ptNew;               // end of the stroke segment being drawn
    std::string m_strProgress;       // the running solve's status line; empty between solves
    bool m_bReleasing = false;       // the pictures are being released: no rendering for the panes
    bool m_bPicturesPending = false; // an open is making the pictures: nor before its first view
    // Colorize menu settings, kept in the settings' "Colorize" section.
    int m_bLive = 1;               // a fast run follows every finished edit of the scribbles
    int m_bRefine = 1;             // runs use the quality solver
    int m_bExactRectangle = 0;     // rectangle runs use only the scribbles inside the rectangle
    int m_bLinkPanes = 1;          // the result pane follows the canvas (View section)
    cv::Mat m_pDispResultWindow;   // the linked result pane's picture
    CZoomOp m_resultZoom;          // its renderer, with the canvas's ratio
    cv::Rect m_rcResultVisible;    // the part of its extent the result pane shows
    cv::Rect m_rcResultPlaced;     // where the view last scrolled the linked result pane
    cv::Rect m_rcOriginalVisible;  // what the Original Image pane shows
    bool m_bPlacingResult = false; // the view is placing the linked result pane

    std::function<bool()> m_fnSaveMask;
    std::function<void()> m_fnImageClosed;
    std::function<void()> m_fnImageOpened;
    cv::Mat m_pReference;     // as read, BGR
    cv::Mat m_pDispReference; // fitted to the screen as the display is
    CImageSession m_session;
    CCanvasViewport m_viewport;
    CSwatches m_swatches{m_platform};
    CSolveQueue m_solves;
    std::uint64_t m_nRequestedEdit = 0; // the mask's count at the last run asked for
    std::string m_strSaveAfterRun;      // the result's file, written when the full run ends
    std::uint32_t m_dwJobStart = 0;
    CRunProgress m_runProgress; // what the bar shows of the run under way
    QTimer m_progressTick;      // moves the bar while the solver reports nothing
    // How long the last whole-image run of each kind took, by its form and the image's size.
    std::map<std::tuple<int, int, int, int>, std::uint32_t> m_runDurations;
    int m_bTimeValidBefore = 0; // m_bTimeValid before the running command solve cleared it
    bool m_bAnnouncedRunning = false;
    int m_nAnnouncedPercent = -1;
    QString m_announcedTitle;
    int m_nChangeDepth = 0;
    StatusRows m_announcedRows;
    std::map<unsigned, CommandState> m_announcedStates;
    bool m_bAnnouncedModified = false;
    double m_announcedOutline = 0;
    bool m_bAnnouncedSquare = false;
    Colour m_announcedColour{255, 0, 0};
    std::vector<Colour> m_announcedRecent;
    std::string m_strAnnouncedPalette;

    void AnnounceSwatches();
};
