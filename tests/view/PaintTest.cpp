// The canvas as a painting program's: the pane's scrolling over the whole zoomed image, the
// wheel's zoom at the cursor, fitting and 100 %, and a stroke's move showing only what it changed.

#include <cmath>
#include <ostream>

#include "tests/view/ViewFixture.h"
#include "view/PictureImage.h"

namespace
{
// Where the view last put the canvas in the zoomed image and where it scrolled the pane.
struct CPlacement
{
    QSize extent;
    QPoint at;
    QPoint scrolledTo{-1, -1};
};

class View_Paint : public ViewTest
{
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        QObject::connect(m_view.get(), &CMirelView::CanvasPlaced, &m_context,
                         [this](QSize extent, QPoint at)
                         {
                             m_placed.extent = extent;
                             m_placed.at = at;
                         });
        QObject::connect(m_view.get(), &CMirelView::CanvasScrollTo, &m_context,
                         [this](QPoint topLeft) { m_placed.scrolledTo = topLeft; });
    }
    // The pane shows `size` of the zoomed image from `topLeft` on.
    void Show(QPoint topLeft, QSize size) { m_view->OnCanvasVisibleArea(QRect(topLeft, size)); }

    // The image point that the pane shows at `cursor` (pane pixels), after the last scroll.
    cv::Point ImageAtCursor(QPoint cursor) const
    {
        const QPoint picture = m_placed.scrolledTo + cursor - m_placed.at;
        cv::Point image;
        m_view->m_zoomOp.MapToImage(picture.x(), picture.y(), &image);
        return image;
    }

    CPlacement m_placed;
};

struct WheelCase
{
    const char* name;
    cv::Size image;
    int steps;
    QPoint cursor; // in a pane of 600 x 400
};

std::ostream& operator<<(std::ostream& os, const WheelCase& c)
{
    return os << c.name;
}

class View_PaintWheel : public View_Paint, public ::testing::WithParamInterface<WheelCase>
{
};
} // namespace

TEST_P(View_PaintWheel, ThePointUnderTheCursorStaysUnderIt)
{
    const WheelCase& c = GetParam();
    Open(c.image.width, c.image.height);
    const QSize pane(600, 400);
    Show(QPoint(0, 0), pane);
    const cv::Point before = [&]
    {
        cv::Point image;
        m_view->m_zoomOp.MapToImage(c.cursor.x(), c.cursor.y(), &image);
        return image;
    }();
    const int ratio = m_view->m_nZoom;
    m_view->OnCanvasWheel(c.cursor, c.steps, c.cursor);
    ASSERT_NE(ratio, m_view->m_nZoom) << "the wheel zoomed";
    EXPECT_EQ(m_view->m_nZoom,
              CViewportMath::WheelRatio(ratio, c.steps, m_view->ZoomFloorOfImage()));
    // The pane was scrolled where the point stays, and the rendered window covers what it shows.
    const cv::Point after = ImageAtCursor(c.cursor);
    const int coarser = std::max({1, -ratio, -m_view->m_nZoom});
    EXPECT_LE(std::abs(after.x - before.x), coarser) << before << " -> " << after;
    EXPECT_LE(std::abs(after.y - before.y), coarser) << before << " -> " << after;
    // (A pane larger than the display shows more than the rendered window can hold.)
    const QRect window(m_placed.at, QSize(m_view->m_nDispWidth, m_view->m_nDispHeight));
    if (pane.width() <= window.width() && pane.height() <= window.height())
    {
        EXPECT_TRUE(window.contains(QRect(m_placed.scrolledTo, pane) &
                                    QRect(QPoint(0, 0), m_placed.extent)))
            << "window " << window.x() << "," << window.y();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Notches, View_PaintWheel,
    ::testing::Values(WheelCase{"InOnAReducedImage", {3000, 2000}, 1, {300, 200}},
                      WheelCase{"TwoInNearTheCorner", {3000, 2000}, 2, {40, 30}},
                      WheelCase{"ThreeInNearTheFarCorner", {3000, 2000}, 3, {560, 380}},
                      WheelCase{"InOnAnImageThatFits", {500, 400}, 1, {123, 77}},
                      WheelCase{"FourInOnAnImageThatFits", {500, 400}, 4, {450, 350}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(View_Paint, WheelingOutAgainReturnsAndStopsAtTheFloor)
{
    Open(3000, 2000);
    Show(QPoint(0, 0), QSize(600, 400));
    m_view->OnCanvasWheel(QPoint(300, 200), 3, QPoint(300, 200)); // -3, -2, 1
    EXPECT_EQ(1, m_view->m_nZoom);
    m_view->OnCanvasWheel(QPoint(300, 200), -4, QPoint(300, 200)); // -2, -3, -4, -6
    EXPECT_EQ(-6, m_view->m_nZoom);
    EXPECT_EQ(QSize(500, 333), m_placed.extent) << "the whole image, smaller than the display";
    m_view->OnCanvasWheel(QPoint(100, 100), -20, QPoint(100, 100));
    EXPECT_EQ(m_view->ZoomFloorOfImage(), m_view->m_nZoom);
    EXPECT_EQ(QSize(93, 62), m_placed.extent);
    // During a drag the wheel does not change what the stroke's points mean.
    Press(10, 10);
    m_view->OnCanvasWheel(QPoint(10, 10), 1, QPoint(10, 10));
    EXPECT_EQ(-32, m_view->m_nZoom);
    Release(10, 10);
}

TEST_F(View_Paint, PanningRendersOnlyWhenThePaneLeavesTheRenderedWindow)
{
    Open(3000, 2000);
    Show(QPoint(0, 0), QSize(400, 300));
    m_view->OnCanvasWheel(QPoint(0, 0), 3, QPoint(0, 0)); // 1:1 at the image's corner
    ASSERT_EQ(1, m_view->m_nZoom);
    ASSERT_EQ(QSize(3000, 2000), m_placed.extent);
    const QPoint at = m_placed.at;

    m_record.Clear();
    Show(QPoint(at.x() + 100, at.y() + 100), QSize(400, 300)); // still inside the window
    EXPECT_EQ(0, m_record.canvasShown);

    const QPoint far(1800, 1200);
    Show(far, QSize(400, 300));
    EXPECT_EQ(1, m_record.canvasShown);
    const QRect window(m_placed.at, QSize(750, 500));
    EXPECT_TRUE(window.contains(QRect(far, QSize(400, 300))));
    // The pane shows the image's own pixels there.
    for (const QPoint p : {far, far + QPoint(399, 299), far + QPoint(123, 45)})
    {
        const QPoint d = p - m_placed.at;
        EXPECT_EQ(m_view->Session().Grey3().at<cv::Vec3b>(p.y(), p.x()),
                  m_view->m_pDispCanvas.at<cv::Vec3b>(d.y(), d.x()));
    }
    // Pushed against the far edge the window cannot cover the last column; it does not render
    // again for every scroll there.
    Show(QPoint(2600, 1700), QSize(400, 300));
    m_record.Clear();
    Show(QPoint(2600, 1700), QSize(400, 300));
    EXPECT_EQ(0, m_record.canvasShown);
}

TEST_F(View_Paint, FitShowsTheWholeImageAndActualSizeOneToOne)
{
    Open(400, 300);
    Show(QPoint(0, 0), QSize(1000, 700));
    EXPECT_TRUE(Enabled(ID_ZOOM_FIT));
    m_view->OnCommand(ID_ZOOM_FIT);
    EXPECT_EQ(2, m_view->m_nZoom);
    EXPECT_EQ(QSize(800, 600), m_placed.extent);
    m_view->OnCommand(ID_ZOOM_ACTUAL);
    EXPECT_EQ(1, m_view->m_nZoom);
    EXPECT_EQ(QSize(400, 300), m_placed.extent);
}

TEST_F(View_Paint, ActualSizeKeepsThePanesMiddleAndFitFitsAnyPane)
{
    Open(3000, 2000);
    Show(QPoint(0, 0), QSize(500, 400));
    m_view->OnCommand(ID_ZOOM_ACTUAL);
    EXPECT_EQ(1, m_view->m_nZoom);
    // The image point in the pane's middle at -4 stays in its middle.
    EXPECT_EQ(cv::Point(1000, 800), ImageAtCursor(QPoint(250, 200)));
    m_view->OnCommand(ID_ZOOM_FIT);
    EXPECT_EQ(-6, m_view->m_nZoom) << "below the display's reduction";
    EXPECT_EQ(QSize(500, 333), m_placed.extent);
    // A pane smaller still, and one smaller than the lowest ratio's image.
    Show(QPoint(0, 0), QSize(100, 80));
    m_view->OnCommand(ID_ZOOM_FIT);
    EXPECT_EQ(-32, m_view->m_nZoom);
    Show(QPoint(0, 0), QSize(50, 40));
    m_view->OnCommand(ID_ZOOM_FIT);
    EXPECT_EQ(-32, m_view->m_nZoom) << "the floor";
}

// A 4240 x 2830 photo opens reduced four times on a 1280 x 1024 screen (1060 x 707), larger
// than a pane beside the other panes: Zoom to Fit, the wheel and Ctrl+- still go below.
TEST_F(View_Paint, ATwelveMegapixelPhotoFitsAPaneSmallerThanItsDisplay)
{
    Open(4240, 2830);
    ASSERT_EQ(-4, m_view->m_nZoom);
    Show(QPoint(0, 0), QSize(800, 600));
    m_view->OnCommand(ID_ZOOM_FIT);
    EXPECT_EQ(-6, m_view->m_nZoom);
    EXPECT_EQ(QSize(706, 471), m_placed.extent);
    EXPECT_EQ(cv::Size(706, 471), m_view->m_pDispCanvas.size()) << "the canvas is all of it";
    // Every canvas pixel shows its image pixel.
    for (const cv::Point d : {cv::Point(0, 0), cv::Point(705, 470), cv::Point(321, 123)})
    {
        cv::Point image;
        ASSERT_TRUE(m_view->m_zoomOp.MapToImage(d.x, d.y, &image)) << d;
        EXPECT_EQ(m_view->Session().Grey3().at<cv::Vec3b>(image),
                  m_view->m_pDispCanvas.at<cv::Vec3b>(d));
    }
    m_view->OnCommand(ID_ZOOM_STEP_OUT);
    EXPECT_EQ(-8, m_view->m_nZoom);
    m_view->OnCanvasWheel(QPoint(100, 100), -1, QPoint(100, 100));
    EXPECT_EQ(-12, m_view->m_nZoom);
    m_view->OnCommand(ID_ZOOM_STEP_IN);
    m_view->OnCommand(ID_ZOOM_STEP_IN);
    EXPECT_EQ(-6, m_view->m_nZoom);
    // A stroke on the reduced canvas lands where it is drawn.
    m_view->OnCommand(ID_LINE_7);
    Drag({{100, 100}, {200, 100}});
    cv::Point middle;
    ASSERT_TRUE(m_view->m_zoomOp.MapToImage(150, 100, &middle));
    EXPECT_NE(m_view->Session().Scribble().at<cv::Vec3b>(middle), cv::Vec3b(0, 0, 0));
}

namespace
{
class View_PaintLinked : public View_Paint
{
protected:
    ColorizeSettings InitialSettings() const override
    {
        ColorizeSettings s;
        s.linkPanes = true;
        return s;
    }
    void SetUp() override
    {
        View_Paint::SetUp();
        QObject::connect(m_view.get(), &CMirelView::ResultPlaced, &m_context,
                         [this](QSize extent, QPoint at)
                         {
                             m_result.extent = extent;
                             m_result.at = at;
                         });
        QObject::connect(m_view.get(), &CMirelView::ResultScrollTo, &m_context,
                         [this](QPoint topLeft) { m_result.scrolledTo = topLeft; });
    }
    // The image point in the middle of the canvas pane and of the result pane.
    cv::Point CanvasMiddle() const { return ImageAtCursor(QPoint(300, 200)); }
    QPoint ResultMiddlePicturePoint() const
    {
        return m_result.scrolledTo + QPoint(200, 150) - m_result.at;
    }
    cv::Point ResultMiddle() const
    {
        const QPoint picture = ResultMiddlePicturePoint();
        cv::Point image;
        m_view->m_resultZoom.MapToImage(picture.x(), picture.y(), &image);
        return image;
    }

    CPlacement m_result;
};
} // namespace

// View > Link Panes: the result pane shows the result at the canvas's zoom with the canvas's
// middle in its own middle, a scroll of it moves the canvas, and a click on it picks there.
TEST_F(View_PaintLinked, TheResultPaneFollowsTheCanvasAndLeadsItWhenScrolled)
{
    Open(3000, 2000);
    Show(QPoint(0, 0), QSize(600, 400));
    m_view->OnResultVisibleArea(QRect(0, 0, 400, 300));
    EXPECT_TRUE(State(ID_LINK_PANES).checked);
    Drag({{100, 100}, {300, 200}});
    Solve(ID_SOLVE_FAST);
    m_view->OnCanvasWheel(QPoint(450, 300), 3, QPoint(450, 300)); // 1:1
    ASSERT_EQ(1, m_view->m_nZoom);
    EXPECT_EQ(m_placed.extent, m_result.extent);
    EXPECT_LE(cv::norm(CanvasMiddle() - ResultMiddle()), 1.5)
        << CanvasMiddle() << " " << ResultMiddle();
    const QPoint picture = ResultMiddlePicturePoint();
    const cv::Vec3b shown = m_view->Session().Result().at<cv::Vec3b>(ResultMiddle());
    EXPECT_EQ(m_record.result.pixelColor(picture), QColor(shown[2], shown[1], shown[0]));

    // Scrolled by the user, the result pane leads: the canvas shows the same middle.
    const QPoint scrolled = m_result.scrolledTo + QPoint(500, 300);
    m_view->OnResultVisibleArea(QRect(scrolled, QSize(400, 300)));
    EXPECT_EQ(scrolled, m_result.scrolledTo) << "the result pane stays where it was scrolled";
    EXPECT_LE(cv::norm(CanvasMiddle() - ResultMiddle()), 1.5)
        << CanvasMiddle() << " " << ResultMiddle();
    // Every canvas pixel of the new place shows its image pixel.
    const QPoint d = m_placed.scrolledTo + QPoint(300, 200) - m_placed.at;
    cv::Point image;
    ASSERT_TRUE(m_view->m_zoomOp.MapToImage(d.x(), d.y(), &image));
    EXPECT_EQ(m_view->Session().Grey3().at<cv::Vec3b>(image),
              m_view->m_pDispCanvas.at<cv::Vec3b>(d.y(), d.x()));

    // A click on the result picks the result's pixel under it.
    const QPoint at = ResultMiddlePicturePoint();
    ClickResult(at.x(), at.y());
    const cv::Vec3b picked = m_view->Session().Result().at<cv::Vec3b>(ResultMiddle());
    EXPECT_EQ(m_view->m_crColor, ScribbleColour(Colour{picked[2], picked[1], picked[0]}));

    // Unlinked, the pane shows the whole result at the display size again.
    m_view->OnCommand(ID_LINK_PANES);
    EXPECT_FALSE(State(ID_LINK_PANES).checked);
    EXPECT_EQ(QSize(750, 500), m_record.result.size());
    EXPECT_TRUE(m_result.extent.isEmpty());
    EXPECT_EQ(0, m_fake.Settings().at("View/LinkPanes")) << "kept for the next start";
}

// A photo larger than the canvas pane opens fitted to it; one that fits opens one to one. The
// Original Image shows the whole photo, reduced to its pane when that is smaller.
TEST_F(View_Paint, AnOpenFitsThePanesAndAPickMapsThroughTheReducedPhoto)
{
    Show(QPoint(0, 0), QSize(300, 300));
    m_view->OnOriginalVisibleArea(QRect(0, 0, 250, 400));
    cv::Mat photo = MakeTestImage(600, 400);
    photo(cv::Rect(590, 390, 10, 10)).setTo(cv::Vec3b(7, 80, 160));
    Open(photo);
    EXPECT_EQ(-2, m_view->m_nZoom) << "fitted to the pane";
    EXPECT_EQ(QSize(300, 200), m_placed.extent);
    EXPECT_EQ(QSize(250, 166), m_record.original.size());
    ClickOriginal(249, 165);
    EXPECT_EQ(m_view->m_crColor, (Colour{160, 80, 7}));
    // The pane grown to the display size shows it as large as that, no larger.
    m_view->OnOriginalVisibleArea(QRect(0, 0, 900, 700));
    EXPECT_EQ(QSize(600, 400), m_record.original.size());

    Open(200, 150);
    EXPECT_EQ(1, m_view->m_nZoom) << "it fits";
}

TEST_F(View_Paint, ZoomCommandsNeedAnImage)
{
    EXPECT_FALSE(Enabled(ID_ZOOM_FIT));
    EXPECT_FALSE(Enabled(ID_ZOOM_ACTUAL));
    m_view->OnCommand(ID_ZOOM_FIT);
    m_view->OnCommand(ID_ZOOM_ACTUAL);
    EXPECT_EQ(1, m_view->m_nZoom);
    EXPECT_EQ(-1, m_placed.scrolledTo.x());
}

namespace
{
struct MoveCase
{
    const char* name;
    unsigned tool;
    int wheelSteps; // from the first view of a 3000 x 2000 image at -4
    bool maskOnly;
};

std::ostream& operator<<(std::ostream& os, const MoveCase& c)
{
    return os << c.name;
}

class View_PaintMove : public View_Paint, public ::testing::WithParamInterface<MoveCase>
{
};
} // namespace

// After every move the canvas picture, and the pane's copy of it, are what a whole
// recomposition gives; the move sent only the part it changed.
TEST_P(View_PaintMove, ShowsOnlyWhatTheMoveChangedAndTheWholeCanvasStaysRight)
{
    const MoveCase& c = GetParam();
    Open(3000, 2000);
    Show(QPoint(0, 0), QSize(750, 500));
    if (c.wheelSteps)
        m_view->OnCanvasWheel(QPoint(375, 250), c.wheelSteps, QPoint(375, 250));
    if (c.maskOnly)
        m_view->OnCommand(ID_SHOW_MASK);
    m_view->OnCommand(ID_LINE_7); // a first stroke for the eraser to take away
    Drag({{100, 100}, {300, 260}, {600, 120}});
    m_view->OnCommand(c.tool);
    m_record.Clear();
    m_record.canvas = ToQImage(m_view->m_pDispCanvas);

    Press(90, 110);
    int changes = 0;
    cv::Point last(90, 110);
    for (const cv::Point p : {cv::Point(200, 180), cv::Point(310, 250), cv::Point(700, 450),
                              cv::Point(749, 499), cv::Point(620, 130)})
    {
        QImage sent;
        const auto connection =
            QObject::connect(m_view.get(), &CMirelView::CanvasAreaChanged, &m_context,
                             [&sent](const QImage& patch, QPoint) { sent = patch; });
        MoveTo(p.x, p.y);
        QObject::disconnect(connection);
        ++changes;
        // The segment's box and the brush around it, at most 4 display pixels per image pixel.
        EXPECT_LE(sent.width(), std::abs(p.x - last.x) + 100) << "at " << p;
        EXPECT_LE(sent.height(), std::abs(p.y - last.y) + 100) << "at " << p;
        EXPECT_FALSE(sent.isNull()) << "at " << p;
        last = p;
        const cv::Mat shown = m_view->m_pDispCanvas.clone();
        m_view->ComposeCanvas(true);
        EXPECT_EQ(0, cv::norm(shown, m_view->m_pDispCanvas, cv::NORM_INF)) << "at " << p;
        EXPECT_EQ(ToQImage(m_view->m_pDispCanvas), m_record.canvas) << "the pane's copy at " << p;
        m_record.canvas = ToQImage(m_view->m_pDispCanvas);
    }
    Release(620, 130);
    EXPECT_GE(m_record.canvasShown, changes);
}

INSTANTIATE_TEST_SUITE_P(Tools, View_PaintMove,
                         ::testing::Values(MoveCase{"LineReduced", ID_LINE_3, 0, false},
                                           MoveCase{"LineOneToOne", ID_LINE_7, 2, false},
                                           MoveCase{"LineMagnified", ID_LINE_2, 4, false},
                                           MoveCase{"LineMaskOnly", ID_LINE_3, 3, true},
                                           MoveCase{"EraserReduced", ID_ERASER_9, 0, false},
                                           MoveCase{"EraserMagnified", ID_ERASER_5, 4, true}),
                         [](const auto& info) { return std::string(info.param.name); });

namespace
{
struct OutlineCase
{
    const char* name;
    unsigned tool;
    int wheelSteps; // from the first view of a 3000 x 2000 image at -4
    double side;
    bool square;
};

std::ostream& operator<<(std::ostream& os, const OutlineCase& c)
{
    return os << c.name;
}

class View_PaintOutline : public View_Paint, public ::testing::WithParamInterface<OutlineCase>
{
};
} // namespace

// The outline is the tool's footprint at the canvas's zoom, announced when either changes.
TEST_P(View_PaintOutline, IsTheToolsFootprintAtTheCanvasZoom)
{
    const OutlineCase& c = GetParam();
    std::vector<std::pair<double, bool>> announced;
    QObject::connect(m_view.get(), &CMirelView::BrushOutlineChanged, &m_context,
                     [&](double side, bool square) { announced.emplace_back(side, square); });
    Open(3000, 2000);
    Show(QPoint(0, 0), QSize(600, 400));
    m_view->OnCanvasWheel(QPoint(300, 200), c.wheelSteps, QPoint(300, 200));
    m_view->OnCommand(c.tool);
    EXPECT_DOUBLE_EQ(c.side, m_view->BrushOutlineSide());
    ASSERT_FALSE(announced.empty());
    EXPECT_DOUBLE_EQ(c.side, announced.back().first);
    if (c.side > 0)
    {
        EXPECT_EQ(c.square, announced.back().second);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Tools, View_PaintOutline,
    ::testing::Values(OutlineCase{"Line7Reduced", ID_LINE_7, 0, 7 / 4.0, false},
                      OutlineCase{"Line3OneToOne", ID_LINE_3, 3, 3, false},
                      OutlineCase{"Line2Magnified", ID_LINE_2, 6, 8, false},
                      OutlineCase{"Eraser9Magnified", ID_ERASER_9, 8, 72, true},
                      OutlineCase{"Eraser1Reduced", ID_ERASER_1, 2, 0.5, true},
                      OutlineCase{"Line3ReducedAThird", ID_LINE_3, 1, 1, false},
                      OutlineCase{"ZoomToolShowsNone", ID_ZOOM_IN, 2, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(View_Paint, NoOutlineWithoutAnImageOrWhileARectangleIsArmed)
{
    EXPECT_EQ(0, m_view->BrushOutlineSide());
    Open(400, 300);
    EXPECT_EQ(3, m_view->BrushOutlineSide());
    Drag({{10, 10}, {40, 30}});
    Solve(ID_SOLVE_FAST);
    m_view->OnCommand(ID_SELECT_REGION);
    EXPECT_EQ(0, m_view->BrushOutlineSide());
}

TEST_F(View_Paint, AZoomedCanvasFillsAPaneLargerThanTheDisplay)
{
    Open(500, 400); // shown as is: the display is the image
    Show(QPoint(0, 0), QSize(900, 700));
    EXPECT_EQ(cv::Size(500, 400), m_view->m_pDispCanvas.size()) << "1:1 there is no more to show";
    m_view->OnCanvasWheel(QPoint(250, 200), 3, QPoint(450, 350)); // 2x, 3x, 4x
    ASSERT_EQ(4, m_view->m_nZoom);
    EXPECT_EQ(cv::Size(900, 700), m_view->m_pDispCanvas.size());
    const QRect window(m_placed.at, QSize(900, 700));
    EXPECT_TRUE(window.contains(QRect(m_placed.scrolledTo, QSize(900, 700))));
    // Every canvas pixel shows its image pixel, and a stroke lands where it is drawn.
    const ZoomViewport vp = m_view->m_zoomViewport;
    for (const cv::Point d : {cv::Point(0, 0), cv::Point(899, 699), cv::Point(612, 13)})
    {
        const cv::Point i(vp.originX + (d.x - vp.offsetX) / 4, vp.originY + (d.y - vp.offsetY) / 4);
        EXPECT_EQ(m_view->Session().Grey3().at<cv::Vec3b>(i),
                  m_view->m_pDispCanvas.at<cv::Vec3b>(d))
            << d;
    }
    Drag({{850, 650}, {860, 650}});
    cv::Point image;
    m_view->m_zoomOp.MapToImage(855, 650, &image);
    EXPECT_EQ(cv::Vec3b(0, 0, 255), m_view->Session().Scribble().at<cv::Vec3b>(image));
    EXPECT_EQ(cv::Vec3b(0, 0, 255), m_view->m_pDispCanvas.at<cv::Vec3b>(650, 855));

    // A smaller pane: a smaller window, never below the display.
    Show(m_placed.scrolledTo, QSize(300, 200));
    EXPECT_EQ(cv::Size(500, 400), m_view->m_pDispCanvas.size());
    m_view->OnCommand(ID_ZOOM_ACTUAL);
    EXPECT_EQ(cv::Size(500, 400), m_view->m_pDispCanvas.size());
}
