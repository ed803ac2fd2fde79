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

INSTANTIATE_TEST_SUITE_P(
    Ways, Platform_PictureViewLost,
    testing::Values(LostCase{"ModalDialogOpened",
                             [](QWidget* window, CPictureWidget*)
                             {
                                 QDialog dialog(window);
                                 QTimer::singleShot(0, &dialog, &QDialog::reject);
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
                    LostCase{"MovedWithoutTheButton", [](QWidget*, CPictureWidget* picture)
                             { MoveWithoutButton(picture); }}),
    [](const testing::TestParamInfo<LostCase>& info) { return std::string(info.param.name); });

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

TEST_F(Platform_PictureView, ANullPictureShowsNothing)
{
    m_pane->SetPicture(QImage());
    EXPECT_TRUE(Picture()->size().isEmpty());
}
} // namespace
