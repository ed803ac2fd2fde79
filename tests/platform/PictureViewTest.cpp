// The picture panes: one picture pixel per device pixel, the mouse reported as typed gestures in
// picture pixels, a lost release reported once, scrolling when the picture is larger than the
// pane. Run as well at QT_SCALE_FACTOR=2 (Platform_PicturesAtScaleFactor2).

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <QApplication>
#include <QDialog>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>

#include <gtest/gtest.h>

#include "platform/PictureView.h"
#include "tests/support/QtPrinters.h"

namespace
{
// A picture whose every pixel differs from its neighbours.
QImage Pattern(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(
                x, y, qRgb((x * 7 + y * 13) & 0xFF, (x * 3 + 71) & 0xFF, (y * 5 + 142) & 0xFF));
    return picture;
}

// Every signal of a picture widget, as one line each: "press 10,12 left".
struct CGestureLog
{
    std::vector<std::string> lines;
    void Attach(CPictureWidget* widget)
    {
        const auto name = [](Qt::MouseButtons buttons)
        {
            std::string text;
            if (buttons & Qt::LeftButton)
                text += "left";
            if (buttons & Qt::RightButton)
                text += text.empty() ? "right" : "+right";
            return text.empty() ? std::string("none") : text;
        };
        const auto at = [](QPoint p)
        { return std::to_string(p.x()) + "," + std::to_string(p.y()); };
        QObject::connect(widget, &CPictureWidget::Pressed, widget,
                         [=](QPoint p, Qt::MouseButton b)
                         { lines.push_back("press " + at(p) + " " + name(b)); });
        QObject::connect(widget, &CPictureWidget::Moved, widget,
                         [=](QPoint p, Qt::MouseButtons b)
                         { lines.push_back("move " + at(p) + " " + name(b)); });
        QObject::connect(widget, &CPictureWidget::Released, widget,
                         [=](QPoint p, Qt::MouseButton b)
                         { lines.push_back("release " + at(p) + " " + name(b)); });
        QObject::connect(widget, &CPictureWidget::DoubleClicked, widget,
                         [=](QPoint p, Qt::MouseButton b)
                         { lines.push_back("double " + at(p) + " " + name(b)); });
        QObject::connect(widget, &CPictureWidget::GestureLost, widget,
                         [=] { lines.push_back("lost"); });
    }
};

// The picture pixel under a widget point, at the widget's density.
QPoint PictureAt(const CPictureWidget& widget, QPoint widgetPoint)
{
    const qreal ratio = widget.devicePixelRatioF();
    return QPoint(static_cast<int>(std::floor(widgetPoint.x() * ratio)),
                  static_cast<int>(std::floor(widgetPoint.y() * ratio)));
}

std::string At(QPoint p)
{
    return std::to_string(p.x()) + "," + std::to_string(p.y());
}

class Platform_PictureView : public testing::Test
{
protected:
    void SetUp() override
    {
        m_window.resize(400, 300);
        auto* layout = new QVBoxLayout(&m_window);
        m_pane = new CPicturePane("Grey Scale Image");
        layout->addWidget(m_pane);
        m_pane->SetPicture(Pattern(100, 80));
        m_log.Attach(Picture());
        m_window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));
    }
    CPictureWidget* Picture() const { return m_pane->Picture(); }

    QWidget m_window;
    CPicturePane* m_pane = nullptr;
    CGestureLog m_log;
};

// At any density a picture pixel is one device pixel: the widget takes 1/ratio logical pixels
// per picture pixel and maps the mouse back to whole picture pixels.
TEST_F(Platform_PictureView, OnePicturePixelPerDevicePixel)
{
    const qreal ratio = Picture()->devicePixelRatioF();
    if (qEnvironmentVariable("QT_SCALE_FACTOR") == "2")
    {
        EXPECT_EQ(ratio, 2.0);
    }
    EXPECT_EQ(Picture()->size(), QSize(static_cast<int>(std::ceil(100 / ratio)),
                                       static_cast<int>(std::ceil(80 / ratio))));
    const QImage grabbed = Picture()->grab().toImage();
    ASSERT_EQ(grabbed.size(), QSize(100, 80)) << "the grab has the picture's own pixels";
    int wrong = 0;
    const QImage picture = Pattern(100, 80);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 100; ++x)
            if ((grabbed.pixel(x, y) & 0xFFFFFF) != (picture.pixel(x, y) & 0xFFFFFF) &&
                ++wrong <= 5)
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") differs";
    EXPECT_EQ(wrong, 0) << "pixels scaled or smoothed";

    // QTest reads QPoint(0, 0) as "the middle", so the corner is not among them.
    for (const QPoint p : {QPoint(1, 1), QPoint(3, 7), QPoint(37, 29)})
    {
        m_log.lines.clear();
        QTest::mouseClick(Picture(), Qt::LeftButton, {}, p);
        ASSERT_FALSE(m_log.lines.empty());
        EXPECT_EQ(m_log.lines.front(), "press " + At(PictureAt(*Picture(), p)) + " left");
    }

    Picture()->SetPicture(Pattern(64, 48));
    EXPECT_EQ(Picture()->size(), QSize(static_cast<int>(std::ceil(64 / ratio)),
                                       static_cast<int>(std::ceil(48 / ratio))))
        << "a new picture resizes the widget";
}

TEST_F(Platform_PictureView, ReportsEveryButtonAndMoveAsTypedGestures)
{
    const qreal ratio = Picture()->devicePixelRatioF();
    const auto at = [&](int x, int y) { return At(PictureAt(*Picture(), QPoint(x, y))); };
    // A free move sent as it comes (QTest would move the cursor there through the screen).
    QMouseEvent move(QEvent::MouseMove, QPointF(4, 5), Picture()->mapToGlobal(QPointF(4, 5)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(Picture(), &move);
    QTest::mousePress(Picture(), Qt::LeftButton, {}, QPoint(10, 12));
    QTest::mouseMove(Picture(), QPoint(15, 14));
    QTest::mouseRelease(Picture(), Qt::LeftButton, {}, QPoint(15, 14));
    QTest::mousePress(Picture(), Qt::RightButton, {}, QPoint(20, 20));
    QTest::mouseRelease(Picture(), Qt::RightButton, {}, QPoint(20, 20));
    // A double click as the window system delivers it: press, release, double click, release.
    QTest::mouseClick(Picture(), Qt::LeftButton, {}, QPoint(30, 31));
    QTest::mouseDClick(Picture(), Qt::LeftButton, {}, QPoint(30, 31));
    QTest::mouseRelease(Picture(), Qt::LeftButton, {}, QPoint(30, 31));
    const std::vector<std::string> expected = {
        "move " + at(4, 5) + " none",     "press " + at(10, 12) + " left",
        "move " + at(15, 14) + " left",   "release " + at(15, 14) + " left",
        "press " + at(20, 20) + " right", "release " + at(20, 20) + " right",
        "press " + at(30, 31) + " left",  "release " + at(30, 31) + " left",
        "double " + at(30, 31) + " left", "release " + at(30, 31) + " left",
    };
    EXPECT_EQ(m_log.lines, expected) << "at a device pixel ratio of " << ratio;
}

// Sent to the window as the window system would, so that Qt's mouse grab is the one at work.
TEST_F(Platform_PictureView, ADragLeavingThePictureKeepsReportingUntilTheRelease)
{
    QWindow* handle = m_window.windowHandle();
    ASSERT_NE(handle, nullptr);
    const QPoint origin = Picture()->mapTo(&m_window, QPoint(0, 0));
    const auto at = [&](int x, int y) { return At(PictureAt(*Picture(), QPoint(x, y))); };
    QTest::mousePress(handle, Qt::LeftButton, {}, origin + QPoint(20, 15));
    QTest::mouseMove(handle, origin + QPoint(-5, -7));
    QTest::mouseMove(handle, origin + QPoint(130, 95));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, origin + QPoint(-20, 200));
    const std::vector<std::string> expected = {
        "move " + at(20, 15) + " none",   "press " + at(20, 15) + " left",
        "move " + at(-5, -7) + " left",   "move " + at(130, 95) + " left",
        "move " + at(-20, 200) + " left", "release " + at(-20, 200) + " left",
    };
    EXPECT_EQ(m_log.lines, expected);
}

struct LostCase
{
    const char* name;
    std::function<void(QWidget* window, CPictureWidget* picture)> lose;
};

void PrintTo(const LostCase& c, std::ostream* os)
{
    *os << c.name;
}

class Platform_PictureViewLost : public Platform_PictureView,
                                 public testing::WithParamInterface<LostCase>
{
};

// However the release goes missing, the gesture is reported lost once, and only a gesture that
// is under way.
TEST_P(Platform_PictureViewLost, ALostReleaseIsReportedOnce)
{
    QTest::mousePress(Picture(), Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(Picture(), QPoint(20, 12));
    const auto lost = [this] { return std::count(m_log.lines.begin(), m_log.lines.end(), "lost"); };
    m_log.lines.clear();
    GetParam().lose(&m_window, Picture());
    ASSERT_FALSE(m_log.lines.empty());
    EXPECT_EQ(m_log.lines.front(), "lost");
    EXPECT_EQ(lost(), 1);
    m_log.lines.clear();
    GetParam().lose(&m_window, Picture());
    EXPECT_EQ(lost(), 0) << "no gesture under way: nothing is lost";
    QTest::mouseRelease(Picture(), Qt::LeftButton, {}, QPoint(20, 12)); // QTest's own state
}

void MoveWithoutButton(CPictureWidget* picture)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(30, 30), picture->mapToGlobal(QPointF(30, 30)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(picture, &move);
}

INSTANTIATE_TEST_SUITE_P(Ways, Platform_PictureViewLost,
                         testing::Values(LostCase{"ModalDialogOpened",
                                                  [](QWidget* window, CPictureWidget*)
                                                  {
                                                      QDialog dialog(window);
                                                      QTimer::singleShot(0, &dialog,
                                                                         &QDialog::reject);
                                                      dialog.exec();
                                                  }},
                                         LostCase{"WindowDeactivated",
                                                  [](QWidget* window, CPictureWidget*)
                                                  {
                                                      QEvent deactivate(QEvent::WindowDeactivate);
                                                      QApplication::sendEvent(window, &deactivate);
                                                  }},
                                         LostCase{"WindowHidden",
                                                  [](QWidget* window, CPictureWidget*)
                                                  {
                                                      window->hide();
                                                      window->show();
                                                  }},
                                         LostCase{"MovedWithoutTheButton",
                                                  [](QWidget*, CPictureWidget* picture)
                                                  { MoveWithoutButton(picture); }}),
                         [](const testing::TestParamInfo<LostCase>& paramInfo)
                         { return std::string(paramInfo.param.name); });

TEST_F(Platform_PictureView, APictureLargerThanThePaneScrollsASmallerOneStandsInTheMiddle)
{
    m_pane->SetPicture(Pattern(1200, 900));
    QApplication::processEvents();
    EXPECT_GT(m_pane->horizontalScrollBar()->maximum(), 0);
    EXPECT_GT(m_pane->verticalScrollBar()->maximum(), 0);

    m_pane->SetPicture(Pattern(40, 30));
    QApplication::processEvents();
    EXPECT_EQ(m_pane->horizontalScrollBar()->maximum(), 0);
    const QPoint middle = m_pane->viewport()->rect().center();
    EXPECT_LE(std::abs(Picture()->geometry().center().x() - middle.x()), 1);
    EXPECT_LE(std::abs(Picture()->geometry().center().y() - middle.y()), 1);
    EXPECT_EQ(m_pane->accessibleName(), "Grey Scale Image");
}

TEST_F(Platform_PictureView, APlacedPictureStandsAtItsPlaceInTheExtentAndReportsItsOwnPixels)
{
    const qreal ratio = Picture()->devicePixelRatioF();
    m_pane->SetPlacement(QSize(1200, 1000), QPoint(200, 150));
    QApplication::processEvents();
    EXPECT_EQ(Picture()->size(), QSize(static_cast<int>(std::ceil(1200 / ratio)),
                                       static_cast<int>(std::ceil(1000 / ratio))));
    EXPECT_GT(m_pane->horizontalScrollBar()->maximum(), 0) << "the pane scrolls over the extent";
    const QImage grabbed = Picture()->grab().toImage();
    const QImage picture = Pattern(100, 80);
    for (const QPoint p : {QPoint(0, 0), QPoint(99, 79), QPoint(42, 17)})
        EXPECT_EQ(grabbed.pixel(p + QPoint(200, 150)) & 0xFFFFFF, picture.pixel(p) & 0xFFFFFF)
            << At(p);
    // The mouse in picture pixels: left of and above the picture they are negative.
    m_pane->ScrollTo(QPoint(100, 100));
    QApplication::processEvents();
    for (const QPoint p : {QPoint(10, 20), QPoint(-30, -4)})
    {
        m_log.lines.clear();
        const QPoint widget(static_cast<int>((p.x() + 200) / ratio),
                            static_cast<int>((p.y() + 150) / ratio));
        QTest::mouseClick(Picture(), Qt::LeftButton, {}, widget);
        ASSERT_FALSE(m_log.lines.empty());
        EXPECT_EQ(m_log.lines.front(),
                  "press " + At(PictureAt(*Picture(), widget) - QPoint(200, 150)) + " left");
    }
    // A new picture keeps the placement; a null one ends it.
    m_pane->SetPicture(Pattern(100, 80));
    EXPECT_EQ(Picture()->PictureOrigin(), QPoint(200, 150));
    m_pane->SetPicture(QImage());
    EXPECT_EQ(Picture()->PictureOrigin(), QPoint(0, 0));
    EXPECT_TRUE(Picture()->size().isEmpty());
}

TEST_F(Platform_PictureView, AnAreaUpdatePaintsOnlyThePatchIntoThePicture)
{
    QImage patch(10, 6, QImage::Format_RGB32);
    patch.fill(qRgb(255, 0, 0));
    m_pane->UpdatePictureArea(patch, QPoint(5, 7));
    const QImage expected = [&]
    {
        QImage picture = Pattern(100, 80);
        for (int y = 7; y < 13; ++y)
            for (int x = 5; x < 15; ++x)
                picture.setPixel(x, y, qRgb(255, 0, 0));
        return picture;
    }();
    EXPECT_EQ(Picture()->Picture(), expected);
    const QImage grabbed = Picture()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(grabbed.pixel(5, 7) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(grabbed.pixel(15, 7) & 0xFFFFFF, expected.pixel(15, 7) & 0xFFFFFF);
}

namespace
{
// Whether the widget took the wheel event (otherwise Qt hands it on to the pane, which scrolls).
bool SendWheel(CPictureWidget* widget, QPoint at, int eighths)
{
    QWheelEvent wheel(at, widget->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, eighths),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
    return wheel.isAccepted();
}
} // namespace

TEST_F(Platform_PictureView, TheWheelZoomsWhereAskedAndScrollsElsewhere)
{
    m_pane->SetPicture(Pattern(1200, 900));
    QApplication::processEvents();
    std::vector<int> notches;
    QObject::connect(m_pane, &CPicturePane::WheelTurned, m_pane,
                     [&](QPoint, int steps, QPoint) { notches.push_back(steps); });
    EXPECT_FALSE(SendWheel(Picture(), QPoint(30, 30), -120)) << "a plain pane scrolls";
    EXPECT_TRUE(notches.empty());

    Picture()->SetWheelZooms(true);
    EXPECT_TRUE(SendWheel(Picture(), QPoint(30, 30), 240));
    // A touchpad's small deltas add up to a notch.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(SendWheel(Picture(), QPoint(30, 30), -40));
    EXPECT_EQ(notches, (std::vector<int>{2, -1}));
}

namespace
{
// A drag that moves the mouse by `by` on the screen while the picture scrolls under it.
void DragOnScreen(CPictureWidget* picture, Qt::MouseButton button, QPoint from, QPoint by)
{
    const QPoint start = picture->mapToGlobal(from);
    QTest::mousePress(picture, button, {}, from);
    for (int i = 1; i <= 3; ++i)
        QTest::mouseMove(picture, picture->mapFromGlobal(start + by * i / 3));
    QTest::mouseRelease(picture, button, {}, picture->mapFromGlobal(start + by));
}
} // namespace

TEST_F(Platform_PictureView, TheMiddleButtonAndSpaceDragPanAndReportNoGesture)
{
    m_pane->SetPicture(Pattern(2400, 1800));
    QApplication::processEvents();
    QScrollBar* h = m_pane->horizontalScrollBar();
    QScrollBar* v = m_pane->verticalScrollBar();
    h->setValue(200);
    v->setValue(200);
    std::vector<QRect> visible;
    QObject::connect(m_pane, &CPicturePane::VisibleAreaChanged, m_pane,
                     [&](QRect area) { visible.push_back(area); });
    m_log.lines.clear();

    DragOnScreen(Picture(), Qt::MiddleButton, QPoint(250, 250), QPoint(-40, -30));
    // (At a scale factor the screen points are rounded: a pixel or two either way.)
    EXPECT_NEAR(240, h->value(), 2);
    EXPECT_NEAR(230, v->value(), 2);
    EXPECT_TRUE(m_log.lines.empty()) << m_log.lines.front();
    ASSERT_FALSE(visible.empty());
    const qreal ratio = Picture()->devicePixelRatioF();
    EXPECT_EQ(visible.back().topLeft(),
              QPoint(static_cast<int>(h->value() * ratio), static_cast<int>(v->value() * ratio)));
    const int panned = h->value();

    Picture()->setFocus();
    QTest::keyPress(Picture(), Qt::Key_Space);
    DragOnScreen(Picture(), Qt::LeftButton, QPoint(300, 300), QPoint(20, 10));
    EXPECT_NEAR(panned - 20, h->value(), 2);
    EXPECT_TRUE(m_log.lines.empty()) << m_log.lines.front();
    // The keyboard went elsewhere with Space down: its release never comes, the next drag paints.
    m_window.setFocus();
    Picture()->clearFocus();
    DragOnScreen(Picture(), Qt::LeftButton, QPoint(300, 300), QPoint(20, 10));
    ASSERT_FALSE(m_log.lines.empty());
    EXPECT_EQ(m_log.lines.front().rfind("press", 0), 0u) << m_log.lines.front();
}

namespace
{
struct OutlineCase
{
    const char* name;
    QRgb picture; // the colour of the whole picture under the outline
    bool square;
};

class Platform_PictureOutline : public Platform_PictureView,
                                public testing::WithParamInterface<OutlineCase>
{
};

// Pixels of a grab that have exactly this colour.
int CountColour(const QImage& image, QColor colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += (image.pixel(x, y) & 0xFFFFFF) == (colour.rgb() & 0xFFFFFF);
    return count;
}
} // namespace

// The outline stands around the cursor at the brush's size, in both of the palette's contrast
// colours, over light and dark pictures; it goes when the cursor leaves.
TEST_P(Platform_PictureOutline, FollowsTheCursorAtTheBrushSizeAndLeavesWithIt)
{
    const OutlineCase& c = GetParam();
    QImage picture(200, 160, QImage::Format_RGB32);
    picture.fill(c.picture);
    m_pane->SetPicture(picture);
    const qreal ratio = Picture()->devicePixelRatioF();
    Picture()->SetBrushOutline(28, c.square);
    QMouseEvent move(QEvent::MouseMove, QPointF(30, 25), Picture()->mapToGlobal(QPointF(30, 25)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(Picture(), &move);
    const QRectF outline = Picture()->BrushOutlineRect();
    EXPECT_NEAR(outline.center().x(), 30, 0.5);
    EXPECT_NEAR(outline.center().y(), 25, 0.5);
    EXPECT_NEAR(outline.width(), std::max(28 / ratio, 3.0) + 3, 0.01);

    const QImage grabbed = Picture()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QColor ink = Picture()->palette().color(QPalette::WindowText);
    const QColor halo = Picture()->palette().color(QPalette::Window);
    EXPECT_GT(CountColour(grabbed, ink), 20) << "the text colour's line";
    EXPECT_GT(CountColour(grabbed, halo), 20) << "the window colour's line";
    // Away from the outline the picture is untouched; inside it too.
    EXPECT_EQ(grabbed.pixel(190, 150) & 0xFFFFFF, c.picture & 0xFFFFFF);
    EXPECT_EQ(grabbed.pixel(static_cast<int>(30 * ratio), static_cast<int>(25 * ratio)) & 0xFFFFFF,
              c.picture & 0xFFFFFF);

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(Picture(), &leave);
    EXPECT_TRUE(Picture()->BrushOutlineRect().isEmpty());
    const QImage left = Picture()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(CountColour(left, QColor(c.picture)), left.width() * left.height()) << "gone";

    // No tool, no outline.
    QApplication::sendEvent(Picture(), &move);
    EXPECT_FALSE(Picture()->BrushOutlineRect().isEmpty());
    Picture()->SetBrushOutline(0, false);
    EXPECT_TRUE(Picture()->BrushOutlineRect().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Pictures, Platform_PictureOutline,
                         testing::Values(OutlineCase{"WhiteRound", qRgb(255, 255, 255), false},
                                         OutlineCase{"BlackSquare", qRgb(0, 0, 0), true},
                                         OutlineCase{"GreySquare", qRgb(128, 128, 128), true},
                                         OutlineCase{"RedRound", qRgb(255, 0, 0), false}),
                         [](const testing::TestParamInfo<OutlineCase>& paramInfo)
                         { return std::string(paramInfo.param.name); });

TEST_F(Platform_PictureView, AltOrCtrlWithALeftPressAsksForAPickInsteadOfAGesture)
{
    std::vector<QPoint> picks;
    QObject::connect(Picture(), &CPictureWidget::PickRequested, Picture(),
                     [&](QPoint p) { picks.push_back(p); });
    const QPoint at(20, 10);
    for (const Qt::KeyboardModifier key : {Qt::AltModifier, Qt::ControlModifier})
    {
        m_log.lines.clear();
        QTest::mousePress(Picture(), Qt::LeftButton, key, at);
        QTest::mouseRelease(Picture(), Qt::LeftButton, key, at);
        EXPECT_TRUE(m_log.lines.empty() || m_log.lines.front().rfind("press", 0) != 0)
            << m_log.lines.front();
    }
    ASSERT_EQ(2u, picks.size());
    EXPECT_EQ(PictureAt(*Picture(), at), picks[0]);
    // Without them it is a press again; a right press with Alt stays a press.
    picks.clear();
    m_log.lines.clear();
    QTest::mouseClick(Picture(), Qt::LeftButton, {}, at);
    QTest::mouseClick(Picture(), Qt::RightButton, Qt::AltModifier, at);
    EXPECT_TRUE(picks.empty());
    ASSERT_GE(m_log.lines.size(), 3u);
    EXPECT_EQ(m_log.lines[0].rfind("press", 0), 0u);
}

TEST_F(Platform_PictureView, ANullPictureShowsNothing)
{
    m_pane->SetPicture(QImage());
    EXPECT_TRUE(Picture()->size().isEmpty());
}
} // namespace
