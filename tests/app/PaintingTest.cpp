// Painting as in a painting program, in the real main window: the Edit menu's step names, the
// wheel's zoom at the cursor, panning by the middle button and by Space, the scrollbars over the
// whole zoomed image, Zoom to Fit and Actual Size on their keys, zoom clicks after an open.

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDockWidget>
#include <QScrollBar>
#include <QToolBar>
#include <QWheelEvent>

#include "app/Resources.h"
#include "platform/SwatchBar.h"
#include "tests/app/AppFixture.h"

namespace
{
using Pane = CMirelView::Pane;

class App_Painting : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        Start();
        Frame().resize(900, 700);
        Frame().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Frame()));
    }
    CPicturePane* CanvasPane() const { return Frame().PicturePane(Pane::Canvas); }
    CPictureWidget* Canvas() const { return CanvasPane()->Picture(); }

    void Wheel(QPoint at, int notches)
    {
        QWheelEvent wheel(at, Canvas()->mapToGlobal(QPointF(at)), QPoint(),
                          QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                          false);
        QApplication::sendEvent(Canvas(), &wheel);
    }
    // A drag with `button` that moves the mouse by `by` on the screen, as a hand on the mouse
    // does: the picture may move under it.
    void DragOnScreen(Qt::MouseButton button, QPoint from, QPoint by)
    {
        const QPoint start = Canvas()->mapToGlobal(from);
        QTest::mousePress(Canvas(), button, {}, from);
        for (int i = 1; i <= 4; ++i)
            QTest::mouseMove(Canvas(), Canvas()->mapFromGlobal(start + by * i / 4));
        QTest::mouseRelease(Canvas(), button, {}, Canvas()->mapFromGlobal(start + by));
    }
    // The image point the canvas shows at a point of the picture widget.
    cv::Point ImageAt(QPoint widgetPoint) const
    {
        const QPoint picture = Canvas()->PicturePoint(widgetPoint);
        cv::Point image;
        View().m_zoomOp.MapToImage(picture.x(), picture.y(), &image);
        return image;
    }
};
} // namespace

TEST_F(App_Painting, TheEditMenuNamesTheStepThatUndoAndRedoWouldTake)
{
    OpenPhoto(MakePhoto(300, 200));
    EXPECT_EQ("&Undo", Action(ID_UNDO_OPERATION)->text().toStdString());
    DragOnCanvas({{20, 20}, {60, 40}, {90, 80}});
    QApplication::processEvents();
    EXPECT_EQ("&Undo Stroke", Action(ID_UNDO_OPERATION)->text().toStdString());
    Trigger(ID_UNDO_OPERATION);
    EXPECT_EQ("&Redo Stroke", Action(ID_REDO_OPERATION)->text().toStdString());
    EXPECT_EQ("&Undo", Action(ID_UNDO_OPERATION)->text().toStdString());
    Trigger(ID_REDO_OPERATION);
    Trigger(ID_ERASER_9);
    DragOnCanvas({{20, 20}, {60, 40}});
    QApplication::processEvents();
    EXPECT_EQ("&Undo Erase", Action(ID_UNDO_OPERATION)->text().toStdString());
    // The toolbar button keeps its own tip.
    EXPECT_EQ("Undo the last operation (Ctrl+Z)",
              Action(ID_UNDO_OPERATION)->toolTip().toStdString());
}

TEST_F(App_Painting, TheWheelZoomsAtTheCursorAndTheScrollbarsCoverTheWholeZoomedImage)
{
    OpenPhoto(MakePhoto(3000, 2000));
    QApplication::processEvents();
    // Opened fitted to the pane; four notches in, the zoomed image is larger than the pane both
    // ways, and the point under the cursor stays there.
    const int opened = View().m_nZoom;
    ASSERT_LT(opened, -1);
    const QPoint cursor(Canvas()->width() / 3, Canvas()->height() / 4);
    const cv::Point before = ImageAt(cursor);
    const QPoint onScreen = Canvas()->mapToGlobal(cursor);

    Wheel(cursor, 4);
    QApplication::processEvents();
    EXPECT_EQ(CViewportMath::WheelRatio(opened, 4, View().ZoomFloorOfImage()), View().m_nZoom);
    // The extent is the image at the new ratio; the scrollbars span it.
    const int ratio = View().m_nZoom;
    const int extentWidth = ratio >= 1 ? 3000 * ratio : 3000 / -ratio;
    EXPECT_EQ(extentWidth, Canvas()->width());
    EXPECT_EQ(extentWidth - CanvasPane()->viewport()->width(),
              CanvasPane()->horizontalScrollBar()->maximum());
    // The same image point is under the cursor's place on the screen.
    const cv::Point after = ImageAt(Canvas()->mapFromGlobal(onScreen));
    const int coarse = std::max({1, -ratio, -opened});
    EXPECT_LE(std::abs(after.x - before.x), coarse) << before << " -> " << after;
    EXPECT_LE(std::abs(after.y - before.y), coarse) << before << " -> " << after;

    // Out past the first view, down to the floor: the whole image smaller than the pane, in its
    // middle.
    Wheel(cursor, -20);
    QApplication::processEvents();
    EXPECT_EQ(View().ZoomFloorOfImage(), View().m_nZoom);
    EXPECT_LT(View().m_nZoom, opened);
    EXPECT_EQ(3000 / -View().m_nZoom, Canvas()->width());
    EXPECT_EQ(0, CanvasPane()->horizontalScrollBar()->maximum());
}

// View > Link Panes (on by default): in the real panes the result takes the canvas's zoom and
// middle, and scrolling the result pane scrolls the canvas.
TEST_F(App_Painting, LinkedPanesScrollTogether)
{
    Trigger(ID_LINK_PANES);
    ASSERT_TRUE(Action(ID_LINK_PANES)->isChecked());
    OpenPhoto(MakePhoto(3000, 2000));
    DragOnCanvas({{20, 20}, {200, 150}});
    Trigger(ID_SOLVE_FAST);
    WaitForSolves();
    Trigger(ID_ZOOM_ACTUAL);
    QApplication::processEvents();
    CPicturePane* result = Frame().PicturePane(Pane::Result);
    ASSERT_TRUE(result->isVisible());
    EXPECT_EQ(Canvas()->size(), result->Picture()->size()) << "the same extent";
    const auto middle = [](const CPicturePane* pane) { return pane->VisibleArea().center(); };
    EXPECT_LE((middle(CanvasPane()) - middle(result)).manhattanLength(), 2);

    result->horizontalScrollBar()->setValue(result->horizontalScrollBar()->value() + 300);
    result->verticalScrollBar()->setValue(result->verticalScrollBar()->value() - 200);
    QApplication::processEvents();
    EXPECT_LE((middle(CanvasPane()) - middle(result)).manhattanLength(), 2)
        << "the canvas followed";
    // What the canvas pane shows there is the photo's own grey.
    const QPoint inCanvas = Canvas()->PicturePoint(
        Canvas()->mapFrom(CanvasPane()->viewport(), CanvasPane()->viewport()->rect().center()));
    cv::Point image;
    ASSERT_TRUE(View().m_zoomOp.MapToImage(inCanvas.x(), inCanvas.y(), &image));
    EXPECT_EQ(View().m_pDispCanvas.at<cv::Vec3b>(inCanvas.y(), inCanvas.x()),
              View().Session().Grey3().at<cv::Vec3b>(image));
}

TEST_F(App_Painting, TheMiddleButtonAndSpaceDragPanWithoutPainting)
{
    OpenPhoto(MakePhoto(3000, 2000));
    Trigger(ID_ZOOM_ACTUAL);
    QApplication::processEvents();
    ASSERT_EQ(1, View().m_nZoom);
    QScrollBar* h = CanvasPane()->horizontalScrollBar();
    QScrollBar* v = CanvasPane()->verticalScrollBar();
    h->setValue(1000);
    v->setValue(700);
    QApplication::processEvents();

    DragOnScreen(Qt::MiddleButton, QPoint(1100, 800), QPoint(-120, -60));
    EXPECT_EQ(1120, h->value());
    EXPECT_EQ(760, v->value());

    // Space held over the canvas: a left drag pans too, and paints nothing.
    Canvas()->setFocus();
    QTest::keyPress(Canvas(), Qt::Key_Space);
    DragOnScreen(Qt::LeftButton, QPoint(1200, 900), QPoint(80, 40));
    QTest::keyRelease(Canvas(), Qt::Key_Space);
    EXPECT_EQ(1040, h->value());
    EXPECT_EQ(720, v->value());
    EXPECT_FALSE(View().CanUndo()) << "a pan is no stroke";
    // The canvas shows the image where the pane now is: rendered there as it moved.
    const QPoint middle(h->value() + CanvasPane()->viewport()->width() / 2,
                        v->value() + CanvasPane()->viewport()->height() / 2);
    EXPECT_EQ(cv::Point(middle.x(), middle.y()), ImageAt(middle));

    // Without Space the left drag paints again.
    DragOnScreen(Qt::LeftButton, QPoint(1200, 900), QPoint(30, 30));
    EXPECT_TRUE(View().CanUndo());
}

TEST_F(App_Painting, CtrlZeroFitsAndCtrlOneShowsOneToOne)
{
    OpenPhoto(MakePhoto(200, 150));
    QApplication::processEvents();
    ASSERT_EQ(1, View().m_nZoom);
    QTest::keyClick(Canvas(), Qt::Key_0, Qt::ControlModifier);
    QApplication::processEvents();
    const QSize pane = CanvasPane()->viewport()->size();
    const int fit = View().m_nZoom;
    EXPECT_GT(fit, 1);
    EXPECT_LE(200 * fit, pane.width());
    EXPECT_LE(150 * fit, pane.height());
    EXPECT_TRUE(200 * 2 * fit > pane.width() || 150 * 2 * fit > pane.height() || fit == 16);
    QTest::keyClick(Canvas(), Qt::Key_1, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(1, View().m_nZoom);
}

TEST_F(App_Painting, AZoomClickRightAfterOpeningAReducedImageZooms)
{
    OpenPhoto(MakePhoto(3000, 2000));
    QApplication::processEvents();
    const int floor = View().m_nZoom;
    ASSERT_LT(floor, -1);
    Trigger(ID_ZOOM_IN);
    const QPoint click(Canvas()->width() / 2, Canvas()->height() / 2);
    QTest::mouseClick(Canvas(), Qt::LeftButton, {}, click);
    EXPECT_EQ(floor / 2 == -1 ? 1 : floor / 2, View().m_nZoom);
}

TEST_F(App_Painting, TheSwatchesBesideTheToolsReuseAColourInOneClick)
{
    OpenPhoto(MakePhoto(300, 200));
    CSwatchBar* swatches = Frame().Swatches();
    ASSERT_NE(swatches, nullptr);
    EXPECT_EQ(Frame().toolBarArea(Frame().SwatchToolBar()), Qt::LeftToolBarArea);
    EXPECT_EQ(swatches->Current()->Colour(), QColor(255, 0, 0));
    DragOnCanvas({{20, 20}, {60, 40}});
    m_dialogs.PushColor(Colour::FromStored(0x00FF00));
    Trigger(ID_PALETTE);
    DragOnCanvas({{20, 60}, {60, 80}});
    QApplication::processEvents();
    EXPECT_EQ(swatches->Current()->Colour(), QColor(0, 255, 0));
    ASSERT_TRUE(swatches->Recent(1)->isVisible());
    EXPECT_EQ(swatches->Recent(1)->Colour(), QColor(255, 0, 0));
    QTest::mouseClick(swatches->Recent(1), Qt::LeftButton);
    EXPECT_EQ(Colour::FromStored(0x0000FF), View().m_crColor);
    EXPECT_EQ(swatches->Current()->Colour(), QColor(255, 0, 0));
    // Every button of the swatches' bar, Qt's own among them, has a name for assistive tools.
    for (QAbstractButton* button : Frame().SwatchToolBar()->findChildren<QAbstractButton*>())
    {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
        ASSERT_NE(accessible, nullptr);
        EXPECT_FALSE(accessible->text(QAccessible::Name).isEmpty())
            << button->objectName().toStdString() << " has no accessible name";
    }
    // The toolbar toggle hides the swatches with the tools.
    Trigger(ID_VIEW_TOOLBAR);
    EXPECT_TRUE(Frame().SwatchToolBar()->isHidden());
}

TEST_F(App_Painting, AReferencePhotoOpensInItsOwnPaneToPickFromAndAltPicksOnTheCanvas)
{
    EXPECT_FALSE(Frame().ReferenceDock()->isVisible()) << "hidden until a photo is opened";
    EXPECT_FALSE(Action(ID_VIEW_REFERENCE_PANE)->isEnabled());
    const std::string path = (m_dir / "reference.png").string();
    cv::Mat reference(120, 160, CV_8UC3, cv::Scalar(30, 160, 220));
    WriteImage(path, reference);
    m_dialogs.PushOpenFile(path);
    Trigger(ID_OPEN_REFERENCE);
    QApplication::processEvents();
    EXPECT_TRUE(Frame().ReferenceDock()->isVisible());
    EXPECT_EQ(Frame().ReferenceDock()->windowTitle(), "Reference Photo");
    EXPECT_EQ(Frame().ReferencePane()->accessibleName(), "Reference Photo");
    EXPECT_TRUE(Action(ID_VIEW_REFERENCE_PANE)->isChecked());
    QTest::mouseClick(Frame().ReferencePane()->Picture(), Qt::LeftButton, {}, QPoint(40, 30));
    EXPECT_EQ(Colour::FromStored(0x1EA0DC), View().m_crColor);

    // Alt with a click on the canvas picks the photo's colour under it; the line tool stays.
    const cv::Mat photo = MakePhoto(300, 200);
    OpenPhoto(photo);
    ASSERT_EQ(3, View().m_nBrush);
    QTest::mouseClick(Canvas(), Qt::LeftButton, Qt::AltModifier, QPoint(50, 40));
    const cv::Vec3b bgr = photo.at<cv::Vec3b>(40, 50);
    EXPECT_EQ(static_cast<Colour>(Colour{bgr[2], bgr[1], bgr[0]}), View().m_crColor);
    EXPECT_EQ(3, View().m_nBrush);
    EXPECT_FALSE(View().CanUndo());
    Trigger(ID_VIEW_REFERENCE_PANE);
    EXPECT_FALSE(Frame().ReferenceDock()->isVisible());
}
