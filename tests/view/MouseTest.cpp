// Mouse events on the image windows: strokes, erasing, picking colours, clamping.

#include <functional>

#include <QApplication>
#include <QDialog>
#include <QMouseEvent>
#include <QTimer>

#include "operations/EraseOp.h"
#include "operations/StrokeOp.h"
#include "tests/view/ViewFixture.h"

using View_Mouse = ViewTest;

namespace
{
const CStrokeOp* StrokeAt(const CMirelView& view, std::size_t index)
{
    auto it = view.m_history.GetUndoList().begin();
    std::advance(it, index);
    return dynamic_cast<const CStrokeOp*>(it->get());
}
} // namespace

TEST_F(View_Mouse, ALineDragPaintsOneOperationPerMove)
{
    Open(200, 150);
    m_view->OnCommand(ID_LINE_1);
    Drag({{10, 10}, {12, 10}, {15, 11}});

    const auto& undo = m_view->m_history.GetUndoList();
    ASSERT_EQ(undo.size(), 2u);
    const CStrokeOp* first = StrokeAt(*m_view, 0);
    const CStrokeOp* second = StrokeAt(*m_view, 1);
    ASSERT_TRUE(first && second) << "the press must not erase with a line tool";
    EXPECT_EQ(first->GetParams().from, cv::Point(10, 10));
    EXPECT_EQ(first->GetParams().to, cv::Point(12, 10));
    EXPECT_EQ(second->GetParams().from, cv::Point(12, 10));
    EXPECT_EQ(second->GetParams().to, cv::Point(15, 11));
    EXPECT_EQ(first->GetParams().colour, 255u);

    // Pure red in the mask and on the canvas, grey elsewhere.
    EXPECT_EQ(m_view->m_pScribble.at<cv::Vec3b>(10, 11), cv::Vec3b(0, 0, 255));
    EXPECT_EQ(m_view->m_pDispCanvas.at<cv::Vec3b>(10, 11), cv::Vec3b(0, 0, 255));
    EXPECT_EQ(m_view->m_pDispCanvas.at<cv::Vec3b>(50, 50), m_view->m_pGrey3.at<cv::Vec3b>(50, 50));
    EXPECT_TRUE(m_view->IsMaskModified());
    SaveScreenshot(kCanvasWindow, "canvas-stroke.png");
}

TEST_F(View_Mouse, AnEraserDragErasesOnceAtThePressPoint)
{
    Open(300, 250);
    ASSERT_TRUE(m_view->LoadMask(cv::Mat(250, 300, CV_8UC3, cv::Scalar(0, 0, 255))));
    m_view->OnCommand(ID_ERASER_9);
    Drag({{10, 10}, {100, 100}, {200, 200}});

    const auto& undo = m_view->m_history.GetUndoList();
    ASSERT_EQ(undo.size(), 2u); // the load, then the erase
    const auto* erase = dynamic_cast<const CEraseOp*>(undo.back().get());
    ASSERT_NE(erase, nullptr);
    EXPECT_EQ(erase->GetParams().point, cv::Point(10, 10));
    // A 9 x 9 black square around (10, 10), red everywhere else.
    cv::Mat expected(250, 300, CV_8UC3, cv::Scalar(0, 0, 255));
    expected(cv::Rect(6, 6, 9, 9)).setTo(cv::Scalar::all(0));
    EXPECT_EQ(cv::norm(expected, m_view->m_pScribble, cv::NORM_INF), 0);
}

TEST_F(View_Mouse, ADoubleClickErasesOnce)
{
    Open(300, 250);
    m_view->OnCommand(ID_ERASER_3);
    QWidget* canvas = Window(kCanvasWindow);
    QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(40, 30));
    QTest::mouseDClick(canvas, Qt::LeftButton, {}, QPoint(40, 30));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(40, 30));
    EXPECT_EQ(m_view->m_history.GetUndoList().size(), 1u);
}

TEST_F(View_Mouse, WithoutADrawingToolTheCanvasIsNotPainted)
{
    Open(200, 150);
    m_view->OnCommand(ID_ZOOM_IN); // brush 0
    ASSERT_EQ(m_view->m_nBrush, 0);
    Drag({{10, 10}, {30, 30}});
    EXPECT_TRUE(m_view->m_history.GetUndoList().empty());
}

TEST_F(View_Mouse, AMoveWithoutTheButtonDoesNothing)
{
    Open(200, 150);
    MoveTo(20, 20);
    MoveTo(40, 40);
    EXPECT_TRUE(m_view->m_history.GetUndoList().empty());
    EXPECT_TRUE(m_fake.ViewMessages().empty());
}

struct ClampCase
{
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
    testing::Values(ClampCase{{640, 480}, {640, 480}}, ClampCase{{641, 481}, {639, 479}},
                    ClampCase{{-5, -1}, {0, 0}}, ClampCase{{40000, 32768}, {0, 0}},
                    ClampCase{{32767, 100}, {639, 100}}, ClampCase{{0, 0}, {0, 0}}));

TEST_F(View_Mouse, ADragLeavingTheCanvasPaintsUpToItsEdge)
{
    Open(200, 150);
    Drag({{100, 100}, {250, 100}});
    ASSERT_EQ(m_view->m_history.GetUndoList().size(), 1u);
    EXPECT_EQ(StrokeAt(*m_view, 0)->GetParams().to, cv::Point(199, 100));
}

TEST_F(View_Mouse, PickingOnTheOriginalSetsTheCurrentColour)
{
    cv::Mat image = MakeTestImage(200, 150);
    image.at<cv::Vec3b>(40, 30) = cv::Vec3b(10, 20, 30);
    Open(image);
    m_fake.ClearRecords();
    ClickWindow(kOriginalWindow, 30, 40);
    EXPECT_EQ(m_view->m_crColor, 30u + 20u * 256u + 10u * 65536u);
    ASSERT_EQ(m_fake.Invalidations().size(), 1u);
    EXPECT_TRUE(m_fake.Invalidations()[0]);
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
    ClickWindow(kOriginalWindow, 5, 6);
    EXPECT_EQ(m_view->m_crColor, 3u + 2u * 256u + 1u * 65536u);

    Drag({{10, 10}, {40, 30}});
    m_view->OnCommand(ID_SOLVE_FAST);
    m_view->m_pResult.at<cv::Vec3b>(1998, 2998) = cv::Vec3b(7, 8, 9); // under 749 x 499
    ClickWindow(kResultWindow, 749, 499);
    EXPECT_EQ(m_view->m_crColor, 9u + 8u * 256u + 7u * 65536u);
}

TEST_F(View_Mouse, PickingOnTheResultAfterASolveReadsTheResult)
{
    Open(120, 90);
    m_view->OnCommand(ID_LINE_7);
    Drag({{20, 20}, {60, 40}});
    m_view->OnCommand(ID_SOLVE_FULL);
    ClickWindow(kResultWindow, 70, 50);
    const cv::Vec3b pixel = m_view->m_pResult.at<cv::Vec3b>(50, 70);
    EXPECT_EQ(m_view->m_crColor, pixel[2] | (pixel[1] << 8) | (pixel[0] << 16));
}

TEST_F(View_Mouse, TheResultWindowPicksOnlyAfterAWholeImageSolve)
{
    Open(120, 90);
    // The window exists from the open on, but picks only once a solve installed its callback.
    ClickWindow(kResultWindow, 10, 10);
    EXPECT_EQ(m_view->m_crColor, 255u);
}

namespace
{
// A move as the window system sends it once the button is up: no button held.
void MoveWithoutButton(QWidget* window, int x, int y)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(x, y), window->mapToGlobal(QPointF(x, y)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(window, &move);
}

struct LostReleaseCase
{
    const char* name;
    // Loses the release of the drag under way on the canvas window.
    std::function<void(QWidget* canvas)> lose;
};

void PrintTo(const LostReleaseCase& c, std::ostream* os)
{
    *os << c.name;
}

class View_MouseLostRelease : public ViewTest, public testing::WithParamInterface<LostReleaseCase>
{
};
} // namespace

// However the release goes missing, the drag ends there: the moves that follow paint nothing,
// and the next press starts a stroke of its own.
TEST_P(View_MouseLostRelease, TheDragEndsAndPlainMovesPaintNothing)
{
    Open(200, 150);
    m_view->OnCommand(ID_LINE_3);
    QWidget* canvas = Window(kCanvasWindow);
    Press(10, 10);
    MoveTo(30, 20);
    ASSERT_EQ(m_view->m_history.GetUndoList().size(), 1u);

    GetParam().lose(canvas);
    if (!canvas->isVisible())
        m_fake.ImageWindows().ShowWindow(kCanvasWindow);
    const cv::Mat before = m_view->m_pScribble.clone();
    for (const cv::Point p : {cv::Point(60, 40), cv::Point(120, 90), cv::Point(150, 20)})
        MoveWithoutButton(canvas, p.x, p.y);
    EXPECT_EQ(cv::norm(before, m_view->m_pScribble, cv::NORM_INF), 0)
        << "a move without a button painted";
    EXPECT_EQ(m_view->m_history.GetUndoList().size(), 1u);

    Drag({{100, 100}, {110, 105}});
    ASSERT_EQ(m_view->m_history.GetUndoList().size(), 2u);
    EXPECT_EQ(StrokeAt(*m_view, 1)->GetParams().from, cv::Point(100, 100));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, View_MouseLostRelease,
    testing::Values(
        LostReleaseCase{"ReleasedElsewhere", [](QWidget*) {}},
        LostReleaseCase{"ModalDialogOpened",
                        [](QWidget*)
                        {
                            QDialog dialog;
                            QTimer::singleShot(0, &dialog, &QDialog::reject);
                            dialog.exec();
                        }},
        LostReleaseCase{"WindowDeactivated",
                        [](QWidget* canvas)
                        {
                            QEvent deactivate(QEvent::WindowDeactivate);
                            QApplication::sendEvent(canvas, &deactivate);
                        }},
        LostReleaseCase{"WindowHidden", [](QWidget* canvas) { canvas->hide(); }},
        LostReleaseCase{"WindowClosed", [](QWidget* canvas) { canvas->close(); }}),
    [](const testing::TestParamInfo<LostReleaseCase>& info)
    { return std::string(info.param.name); });

TEST_F(View_Mouse, AZoomRectangleWhoseReleaseIsLostZoomsWhereItWasAndDrawsNoMore)
{
    Open(200, 150);
    m_view->OnCommand(ID_ZOOM_IN);
    QWidget* canvas = Window(kCanvasWindow);
    Press(20, 20);
    MoveTo(80, 60);
    {
        QDialog dialog;
        QTimer::singleShot(0, &dialog, &QDialog::reject);
        dialog.exec();
    }
    EXPECT_EQ(m_view->m_nZoom, 2) << "the rectangle was not applied where it was";
    const cv::Mat shown = m_view->m_pDispCanvas.clone();
    MoveWithoutButton(canvas, 150, 120);
    EXPECT_EQ(cv::norm(shown, m_view->m_pDispCanvas, cv::NORM_INF), 0)
        << "a move without a button drew a rubber band";
}
