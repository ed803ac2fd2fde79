// The canvas's gestures and the pickers: strokes, erasing, picking colours, clamping, the order
// in which a gesture reaches the handlers, and drags whose release is lost.

#include <functional>

#include <opencv2/imgproc.hpp>

#include "operations/EraseOp.h"
#include "operations/StrokeOp.h"
#include "tests/view/ViewFixture.h"

using View_Mouse = ViewTest;

namespace
{
const CStrokeOp* StrokeAt(const CMirelView& view, std::size_t index)
{
    auto it = view.Session().History().GetUndoList().begin();
    std::advance(it, index);
    return dynamic_cast<const CStrokeOp*>(it->get());
}
} // namespace

// One drag, press to release, is one step: Undo gives back the mask from before the press, Redo
// the whole stroke; its segments are painted in order, one per move.
TEST_F(View_Mouse, ALineDragIsOneStepOfOneSegmentPerMove)
{
    Open(200, 150);
    m_view->OnCommand(ID_LINE_1);
    const cv::Mat blank = m_view->Session().Scribble().clone();
    Drag({{10, 10}, {12, 10}, {15, 11}, {40, 60}, {12, 30}});

    const auto& undo = m_view->Session().History().GetUndoList();
    ASSERT_EQ(undo.size(), 1u);
    const CStrokeOp* stroke = StrokeAt(*m_view, 0);
    ASSERT_TRUE(stroke) << "the press must not erase with a line tool";
    const std::vector<StrokeSegment>& segments = stroke->GetSegments();
    ASSERT_EQ(segments.size(), 4u);
    EXPECT_EQ(segments[0].from, cv::Point(10, 10));
    EXPECT_EQ(segments[0].to, cv::Point(12, 10));
    EXPECT_EQ(segments[1].from, cv::Point(12, 10));
    EXPECT_EQ(segments[1].to, cv::Point(15, 11));
    EXPECT_EQ(segments[3].to, cv::Point(12, 30));
    EXPECT_EQ(segments[0].colour, (Colour{255, 0, 0}));
    EXPECT_EQ(m_view->GetUndoText(), "Undo Stroke");

    // Pure red in the mask and on the canvas, grey elsewhere.
    EXPECT_EQ(m_view->Session().Scribble().at<cv::Vec3b>(10, 11), cv::Vec3b(0, 0, 255));
    EXPECT_EQ(m_view->m_pDispCanvas.at<cv::Vec3b>(10, 11), cv::Vec3b(0, 0, 255));
    EXPECT_EQ(m_view->m_pDispCanvas.at<cv::Vec3b>(50, 50),
              m_view->Session().Grey3().at<cv::Vec3b>(50, 50));
    EXPECT_TRUE(m_view->IsMaskModified());
    EXPECT_EQ(m_record.canvas.pixelColor(11, 10), QColor(255, 0, 0)) << "the pane is shown it";
    SaveScreenshot(m_record.canvas, "canvas-stroke.png");
    const cv::Mat painted = m_view->Session().Scribble().clone();

    m_view->OnCommand(ID_UNDO_OPERATION);
    EXPECT_EQ(cv::norm(blank, m_view->Session().Scribble(), cv::NORM_INF), 0)
        << "one undo, whole stroke";
    EXPECT_FALSE(m_view->IsMaskModified());
    EXPECT_EQ(m_view->GetRedoText(), "Redo Stroke");
    m_view->OnCommand(ID_REDO_OPERATION);
    EXPECT_EQ(cv::norm(painted, m_view->Session().Scribble(), cv::NORM_INF), 0);
}

// The eraser erases along its whole drag, a square at every pixel step, as one step.
TEST_F(View_Mouse, AnEraserDragErasesAlongItsPathAsOneStep)
{
    Open(300, 250);
    const cv::Mat red(250, 300, CV_8UC3, cv::Scalar(0, 0, 255));
    ASSERT_TRUE(m_view->LoadMask(red));
    m_view->OnCommand(ID_ERASER_9);
    Drag({{10, 10}, {100, 100}, {200, 100}});

    const auto& undo = m_view->Session().History().GetUndoList();
    ASSERT_EQ(undo.size(), 2u); // the load, then the erase
    const auto* erase = dynamic_cast<const CEraseOp*>(undo.back().get());
    ASSERT_NE(erase, nullptr);
    ASSERT_EQ(erase->GetSegments().size(), 3u); // the press and two moves
    EXPECT_EQ(erase->GetSegments()[0].from, cv::Point(10, 10));
    EXPECT_EQ(m_view->GetUndoText(), "Undo Erase");

    // A band 9 pixels wide along the path, red beyond it.
    cv::Mat centres = cv::Mat::zeros(250, 300, CV_8UC1);
    cv::line(centres, {10, 10}, {100, 100}, cv::Scalar(255), 1, cv::LINE_8, 0);
    cv::line(centres, {100, 100}, {200, 100}, cv::Scalar(255), 1, cv::LINE_8, 0);
    cv::Mat band;
    cv::dilate(centres, band, cv::Mat::ones(9, 9, CV_8UC1));
    cv::Mat expected = red.clone();
    expected.setTo(cv::Scalar::all(0), band);
    EXPECT_EQ(cv::norm(expected, m_view->Session().Scribble(), cv::NORM_INF), 0);
    EXPECT_EQ(m_view->m_pDispCanvas.at<cv::Vec3b>(100, 150),
              m_view->Session().Grey3().at<cv::Vec3b>(100, 150))
        << "the canvas shows the grey image where the eraser went";

    m_view->OnCommand(ID_UNDO_OPERATION);
    EXPECT_EQ(cv::norm(red, m_view->Session().Scribble(), cv::NORM_INF), 0);
    m_view->OnCommand(ID_REDO_OPERATION);
    EXPECT_EQ(cv::norm(expected, m_view->Session().Scribble(), cv::NORM_INF), 0);
}

// Undo and Redo wait while a drag paints: they are disabled, and Ctrl+Z then takes nothing, so
// no half stroke is ever undone. After the release the whole stroke is one undo.
TEST_F(View_Mouse, UndoAndRedoWaitWhileADragPaints)
{
    Open(200, 150);
    m_view->OnCommand(ID_LINE_3);
    Drag({{10, 10}, {60, 10}});
    const cv::Mat afterFirst = m_view->Session().Scribble().clone();
    Drag({{10, 120}, {60, 120}});
    m_view->OnCommand(ID_UNDO_OPERATION); // the second stroke, to redo
    ASSERT_TRUE(Enabled(ID_UNDO_OPERATION));
    ASSERT_TRUE(Enabled(ID_REDO_OPERATION));

    Press(20, 50);
    MoveTo(80, 50);
    EXPECT_FALSE(Enabled(ID_UNDO_OPERATION));
    EXPECT_FALSE(Enabled(ID_REDO_OPERATION));
    EXPECT_EQ(m_view->GetUndoText(), "Undo");
    EXPECT_EQ(m_view->GetRedoText(), "Redo");
    const cv::Mat midDrag = m_view->Session().Scribble().clone();
    m_view->OnCommand(ID_UNDO_OPERATION);
    m_view->OnCommand(ID_REDO_OPERATION);
    EXPECT_EQ(cv::norm(midDrag, m_view->Session().Scribble(), cv::NORM_INF), 0);

    MoveTo(80, 90);
    Release(80, 90);
    ASSERT_EQ(m_view->Session().History().GetUndoList().size(), 2u);
    EXPECT_EQ(m_view->GetUndoText(), "Undo Stroke");
    m_view->OnCommand(ID_UNDO_OPERATION);
    EXPECT_EQ(cv::norm(afterFirst, m_view->Session().Scribble(), cv::NORM_INF), 0);
}

// A save in the middle of a drag writes what the drag painted so far, which becomes a step of
// its own: undoing the rest of the drag brings back the saved state, clean again.
TEST_F(View_Mouse, ASaveDuringADragSplitsItWhereTheFileWasWritten)
{
    Open(200, 150);
    m_view->OnCommand(ID_LINE_3);
    Press(20, 50);
    MoveTo(80, 50);
    const std::string path = (m_dir / "mid-drag.png").string();
    ASSERT_TRUE(m_view->SaveMask(path));
    EXPECT_FALSE(m_view->IsMaskModified());
    const cv::Mat saved = m_view->Session().Scribble().clone();

    MoveTo(80, 120);
    EXPECT_TRUE(m_view->IsMaskModified());
    Release(80, 120);
    ASSERT_EQ(m_view->Session().History().GetUndoList().size(), 2u);
    m_view->OnCommand(ID_UNDO_OPERATION);
    EXPECT_EQ(cv::norm(saved, m_view->Session().Scribble(), cv::NORM_INF), 0);
    EXPECT_FALSE(m_view->IsMaskModified());
}

TEST_F(View_Mouse, OtherButtonsNeitherPaintNorEndALeftDrag)
{
    Open(200, 150);
    m_view->OnCommand(ID_LINE_3);
    m_view->OnCanvasPressed(QPoint(10, 10), Qt::RightButton);
    m_view->OnCanvasMoved(QPoint(30, 30), Qt::RightButton);
    m_view->OnCanvasReleased(QPoint(30, 30), Qt::RightButton);
    EXPECT_TRUE(m_view->Session().History().GetUndoList().empty());

    Press(10, 10);
    m_view->OnCanvasPressed(QPoint(12, 12), Qt::MiddleButton);
    m_view->OnCanvasReleased(QPoint(12, 12), Qt::MiddleButton);
    m_view->OnCanvasMoved(QPoint(20, 10), Qt::LeftButton | Qt::MiddleButton);
    Release(20, 10);
    ASSERT_EQ(m_view->Session().History().GetUndoList().size(), 1u) << "the left drag went on";
    EXPECT_EQ(StrokeAt(*m_view, 0)->GetSegments().front().from, cv::Point(10, 10));
}

TEST_F(View_Mouse, WithoutADrawingToolTheCanvasIsNotPainted)
{
    Open(200, 150);
    m_view->OnCommand(ID_ZOOM_IN); // brush 0
    ASSERT_EQ(m_view->m_nBrush, 0);
    Drag({{10, 10}, {30, 30}});
    EXPECT_TRUE(m_view->Session().History().GetUndoList().empty());
}

TEST_F(View_Mouse, AMoveWithoutTheButtonDoesNothing)
{
    Open(200, 150);
    m_record.Clear();
    MoveTo(20, 20);
    MoveTo(40, 40);
    EXPECT_TRUE(m_view->Session().History().GetUndoList().empty());
    EXPECT_EQ(m_record.canvasShown, 0);
    EXPECT_TRUE(m_record.statusChanges.empty());
}

struct ClampCase
{
    const char* name;
    cv::Point in, out;
};

void PrintTo(const ClampCase& c, std::ostream* os)
{
    *os << c.in << " -> " << c.out;
}

class View_MouseClamp : public ViewTest, public testing::WithParamInterface<ClampCase>
{
};

TEST_P(View_MouseClamp, PullsStrokePointsIntoTheDisplay)
{
    Open(640, 480);
    cv::Point p = GetParam().in;
    m_view->ClampToDisplay(&p);
    EXPECT_EQ(p, GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(
    Display640x480, View_MouseClamp,
    testing::Values(ClampCase{"TheDisplaysSizeStays", {640, 480}, {640, 480}},
                    ClampCase{"OnePastBecomesTheLastPixel", {641, 481}, {639, 479}},
                    ClampCase{"NegativeBecomes0", {-5, -1}, {0, 0}},
                    ClampCase{"Above32767CountsAsNegative", {40000, 32768}, {0, 0}},
                    ClampCase{"At32767IsPulledIn", {32767, 100}, {639, 100}},
                    ClampCase{"TheCornerStays", {0, 0}, {0, 0}}),
    [](const testing::TestParamInfo<ClampCase>& info) { return std::string(info.param.name); });

TEST_F(View_Mouse, ADragLeavingTheCanvasPaintsUpToItsEdge)
{
    Open(200, 150);
    Drag({{100, 100}, {250, 100}});
    ASSERT_EQ(m_view->Session().History().GetUndoList().size(), 1u);
    EXPECT_EQ(StrokeAt(*m_view, 0)->GetSegments().back().to, cv::Point(199, 100));
}

TEST_F(View_Mouse, PickingOnTheOriginalSetsTheCurrentColour)
{
    cv::Mat image = MakeTestImage(200, 150);
    image.at<cv::Vec3b>(40, 30) = cv::Vec3b(10, 20, 30);
    Open(image);
    m_record.Clear();
    ClickOriginal(30, 40);
    EXPECT_EQ(m_view->m_crColor, (Colour{30, 20, 10}));
    // The status panel shows the colour at once.
    ASSERT_EQ(m_record.statusChanges.size(), 1u);
    EXPECT_EQ(m_record.statusChanges[0].colourText, "R: 30,G: 20,B: 10");
    EXPECT_EQ(m_record.statusChanges[0].colour, QColor(30, 20, 10));
    // A button other than the left one picks nothing.
    m_view->OnOriginalPressed(QPoint(0, 0), Qt::RightButton);
    EXPECT_EQ(m_view->m_crColor, (Colour{30, 20, 10}));
}

// Each picker reads the image pixel under the point of its own picture, which shows the whole
// image at the display size, whatever the canvas's zoom shows.
TEST_F(View_Mouse, EachPickerMapsThroughThePictureItWasClickedOn)
{
    cv::Mat image = MakeTestImage(3000, 2000); // display 750 x 500, ratio -4
    image.at<cv::Vec3b>(26, 22) = cv::Vec3b(1, 2, 3);
    Open(image);
    m_view->OnCommand(ID_ZOOM_IN);
    Drag({{300, 200}, {340, 230}});
    ASSERT_EQ(m_view->m_nZoom, -2);
    m_view->OnCommand(ID_LINE_3);

    // Display pixel 5 covers image columns 20 to 23; its centre lies in column 22.
    ClickOriginal(5, 6);
    EXPECT_EQ(m_view->m_crColor, (Colour{3, 2, 1}));

    Drag({{10, 10}, {40, 30}});
    Solve(ID_SOLVE_FAST);
    // Display pixel 749 covers image columns 2996 to 2999; its centre lies in column 2998.
    const cv::Vec3b under = m_view->Session().Result().at<cv::Vec3b>(1998, 2998);
    ClickResult(749, 499);
    EXPECT_EQ(m_view->m_crColor, ScribbleColour(Colour{under[2], under[1], under[0]}));
}

struct ScribbleColourCase
{
    const char* name;
    cv::Vec3b picked; // BGR, as in the photo
    Colour expected;
};

void PrintTo(const ScribbleColourCase& c, std::ostream* os)
{
    *os << c.name;
}

class View_MouseScribbleColour : public ViewTest,
                                 public testing::WithParamInterface<ScribbleColourCase>
{
};

// Black and the darkest colours are no scribbles to the solver: painted, they would erase. A pick
// of one becomes the darkest neutral scribble, which keeps the photo's grey where it is painted.
TEST_P(View_MouseScribbleColour, APickPaintsAScribbleTheSolverTakes)
{
    const ScribbleColourCase& c = GetParam();
    cv::Mat image = MakeTestImage(120, 90);
    image(cv::Rect(0, 0, 4, 4)).setTo(c.picked);
    Open(image);
    const std::size_t shown = m_record.statusChanges.size();
    ClickOriginal(1, 1);
    EXPECT_EQ(m_view->m_crColor, c.expected);
    ASSERT_GT(m_record.statusChanges.size(), shown);
    EXPECT_EQ(m_record.statusChanges.back().colour,
              QColor(c.expected.red, c.expected.green, c.expected.blue))
        << "the swatch shows the colour that is painted";

    m_view->OnCommand(ID_LINE_7);
    Drag({{60, 10}, {60, 80}});
    const cv::Vec3b painted = m_view->Session().Scribble().at<cv::Vec3b>(40, 60);
    EXPECT_EQ(painted, cv::Vec3b(c.expected.blue, c.expected.green, c.expected.red));
    // Beside a red scribble, the stroke holds its own colour: red does not run over it.
    m_view->SetCurrentColour(Colour{255, 0, 0});
    Drag({{20, 10}, {20, 80}});
    Solve(ID_SOLVE_FULL);
    const cv::Vec3b result = m_view->Session().Result().at<cv::Vec3b>(40, 60);
    const int spread =
        std::max({result[0], result[1], result[2]}) - std::min({result[0], result[1], result[2]});
    if (c.expected == kDarkestNeutralScribble)
        EXPECT_LE(spread, 1) << "grey under the neutral stroke";
    else
        EXPECT_GT(spread, 1) << "the colour picked";
}

INSTANTIATE_TEST_SUITE_P(
    Colours, View_MouseScribbleColour,
    testing::Values(ScribbleColourCase{"Black", {0, 0, 0}, kDarkestNeutralScribble},
                    ScribbleColourCase{"AlmostBlack", {1, 1, 1}, kDarkestNeutralScribble},
                    ScribbleColourCase{"DarkestBlue", {2, 0, 0}, kDarkestNeutralScribble},
                    ScribbleColourCase{"DarkGreenStays", {0, 2, 0}, Colour{0, 2, 0}},
                    ScribbleColourCase{"DeepBlueStays", {90, 0, 0}, Colour{0, 0, 90}}),
    [](const testing::TestParamInfo<ScribbleColourCase>& info)
    { return std::string(info.param.name); });

// The colour picker (I): a press on the canvas takes the photo's colour under it, a drag follows
// the cursor, and nothing is painted.
TEST_F(View_Mouse, ThePickerToolTakesThePhotosColourAndPaintsNothing)
{
    cv::Mat image = MakeTestImage(200, 150);
    image(cv::Rect(30, 40, 4, 4)).setTo(cv::Vec3b(10, 20, 30));
    image(cv::Rect(90, 60, 4, 4)).setTo(cv::Vec3b(200, 100, 50));
    Open(image);
    m_view->OnCommand(ID_TOOL_PICKER);
    EXPECT_TRUE(State(ID_TOOL_PICKER).checked);
    EXPECT_EQ(m_view->BrushOutlineSide(), 0);
    Press(31, 41);
    EXPECT_EQ(m_view->m_crColor, (Colour{30, 20, 10}));
    MoveTo(91, 61);
    EXPECT_EQ(m_view->m_crColor, (Colour{50, 100, 200}));
    Release(91, 61);
    EXPECT_TRUE(m_view->Session().History().GetUndoList().empty());
    EXPECT_EQ(m_view->m_nZoom, 1) << "nor does it zoom";
    EXPECT_TRUE(State(ID_TOOL_PICKER).checked) << "it stays the tool";
}

TEST_F(View_Mouse, PickingOnTheResultAfterASolveReadsTheResult)
{
    Open(120, 90);
    m_view->OnCommand(ID_LINE_7);
    Drag({{20, 20}, {60, 40}});
    Solve(ID_SOLVE_FULL);
    ClickResult(70, 50);
    const cv::Vec3b pixel = m_view->Session().Result().at<cv::Vec3b>(50, 70);
    EXPECT_EQ(m_view->m_crColor, (Colour{pixel[2], pixel[1], pixel[0]}));
}

TEST_F(View_Mouse, TheResultPicksOnlyAfterAWholeImageSolve)
{
    Open(120, 90);
    // The pane is there from the open on, but picks only once a solve gave it colours.
    ClickResult(10, 10);
    EXPECT_EQ(m_view->m_crColor, Colour::FromStored(255));
}

struct LostReleaseCase
{
    const char* name;
    // Loses the release of the drag under way, as the canvas pane reports it.
    std::function<void(CMirelView& view)> lose;
};

void PrintTo(const LostReleaseCase& c, std::ostream* os)
{
    *os << c.name;
}

class View_MouseLostRelease : public ViewTest, public testing::WithParamInterface<LostReleaseCase>
{
};

// However the release goes missing, the drag ends there: the stroke so far is one step, the
// moves that follow paint nothing, and the next press starts a stroke of its own.
TEST_P(View_MouseLostRelease, TheDragEndsAndPlainMovesPaintNothing)
{
    Open(200, 150);
    m_view->OnCommand(ID_LINE_3);
    const cv::Mat blank = m_view->Session().Scribble().clone();
    Press(10, 10);
    MoveTo(30, 20);
    MoveTo(50, 20);
    EXPECT_TRUE(m_view->Session().History().GetUndoList().empty())
        << "the stroke is still being painted";
    EXPECT_TRUE(m_view->IsMaskModified());

    GetParam().lose(*m_view);
    m_bHeld = false;
    const cv::Mat before = m_view->Session().Scribble().clone();
    for (const cv::Point p : {cv::Point(60, 40), cv::Point(120, 90), cv::Point(150, 20)})
        MoveTo(p.x, p.y);
    EXPECT_EQ(cv::norm(before, m_view->Session().Scribble(), cv::NORM_INF), 0)
        << "a move without a button painted";
    ASSERT_EQ(m_view->Session().History().GetUndoList().size(), 1u);
    EXPECT_EQ(StrokeAt(*m_view, 0)->GetSegments().size(), 2u);
    EXPECT_EQ(m_view->m_bButtonDown, 0);

    Drag({{100, 100}, {110, 105}});
    ASSERT_EQ(m_view->Session().History().GetUndoList().size(), 2u);
    EXPECT_EQ(StrokeAt(*m_view, 1)->GetSegments().front().from, cv::Point(100, 100));

    m_view->OnCommand(ID_UNDO_OPERATION);
    m_view->OnCommand(ID_UNDO_OPERATION);
    EXPECT_EQ(cv::norm(blank, m_view->Session().Scribble(), cv::NORM_INF), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, View_MouseLostRelease,
    testing::Values(LostReleaseCase{"ReportedLost",
                                    [](CMirelView& view) { view.OnCanvasGestureLost(); }},
                    LostReleaseCase{"MovedWithoutTheButton", [](CMirelView& view)
                                    { view.OnCanvasMoved(QPoint(40, 25), Qt::NoButton); }}),
    [](const testing::TestParamInfo<LostReleaseCase>& info)
    { return std::string(info.param.name); });

TEST_F(View_Mouse, AZoomRectangleWhoseReleaseIsLostZoomsWhereItWasAndDrawsNoMore)
{
    Open(200, 150);
    m_view->OnCommand(ID_ZOOM_IN);
    Press(20, 20);
    MoveTo(80, 60);
    m_view->OnCanvasGestureLost();
    m_bHeld = false;
    EXPECT_EQ(m_view->m_nZoom, 2) << "the rectangle was not applied where it was";
    const cv::Mat shown = m_view->m_pDispCanvas.clone();
    MoveTo(150, 120);
    EXPECT_EQ(cv::norm(shown, m_view->m_pDispCanvas, cv::NORM_INF), 0)
        << "a move without a button drew a rubber band";
}

// The handlers that a gesture reaches, in their order: a press begins an erase (with an eraser)
// and becomes the drag's start, each move extends the drag from the previous point and tracks
// the rectangle, the release records the drag's step, zooms and solves the selection from the
// start to the last move.
TEST_F(View_Mouse, AGestureReachesItsHandlersInOrder)
{
    Open(200, 150);
    m_view->OnCommand(ID_ERASER_3);
    Press(10, 20);
    EXPECT_NE(m_view->Session().OpenErase(), nullptr) << "the press began an erase";
    EXPECT_EQ(m_view->m_ptStart, cv::Point(10, 20));
    m_view->OnCommand(ID_ZOOM_IN);
    MoveTo(30, 40);
    EXPECT_EQ(m_view->m_ptCurrent, cv::Point(30, 40));
    EXPECT_EQ(m_view->m_rcSelect, cv::Rect(10, 20, 20, 20)) << "the move tracked the rectangle";
    Release(35, 45);
    EXPECT_EQ(m_view->Session().History().GetUndoList().size(), 1u)
        << "the release recorded the erase";
    EXPECT_EQ(m_view->m_nZoom, 2) << "the release zoomed";

    // A click without a move ends at the previous drag's last point.
    Press(5, 5);
    Release(5, 5);
    EXPECT_EQ(m_view->m_ptStart, cv::Point(5, 5));
    EXPECT_EQ(m_view->m_ptCurrent, cv::Point(30, 40));

    // A release without a press does nothing.
    const int zoom = m_view->m_nZoom;
    Release(7, 7);
    EXPECT_EQ(m_view->m_nZoom, zoom);
}

TEST_F(View_Mouse, APickOutsideThePictureIsIgnored)
{
    Open(200, 150);
    Drag({{10, 10}, {60, 60}});
    Solve(ID_SOLVE_FULL);
    m_record.Clear();
    for (cv::Point p : {cv::Point(200, 10), cv::Point(10, 150), cv::Point(-1, 5), cv::Point(5, -1)})
    {
        m_view->OnPickOriginal(p.x, p.y);
        m_view->OnPickResult(p.x, p.y);
        ClickOriginal(p.x, p.y);
        ClickResult(p.x, p.y);
    }
    EXPECT_EQ(m_view->m_crColor, Colour::FromStored(255));
    EXPECT_TRUE(m_record.statusChanges.empty());
}

TEST_F(View_Mouse, PointHandlersActOnlyWithAnImageOpen)
{
    const cv::Point a(1, 1), b(5, 5);
    m_view->OnCanvasStroke(&a, &b);
    m_view->OnCommand(ID_ERASER_1);
    m_view->OnCanvasErase(1, 1);
    m_view->OnPickOriginal(1, 1);
    m_view->OnPickResult(1, 1);
    m_view->OnCommand(ID_ZOOM_IN);
    m_view->OnApplyZoom(&a, &b);
    Drag({{1, 1}, {5, 5}});
    EXPECT_TRUE(m_view->Session().History().GetUndoList().empty());
    EXPECT_EQ(m_view->m_crColor, Colour::FromStored(255));
    EXPECT_EQ(m_view->m_nZoom, 1);
    EXPECT_EQ(m_record.canvasShown, 0);
}
