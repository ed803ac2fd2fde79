#include <string>
#include <vector>

#include <QCoreApplication>
#include <QDialog>
#include <QImage>
#include <QTimer>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include "shell/services/QtImageWindows.h"

namespace
{
struct MouseRecord
{
    int event, x, y, flags;
    bool operator==(const MouseRecord& o) const
    {
        return event == o.event && x == o.x && y == o.y && flags == o.flags;
    }
};

std::ostream& operator<<(std::ostream& out, const MouseRecord& r)
{
    return out << "{event " << r.event << ", " << r.x << ", " << r.y << ", flags " << r.flags
               << "}";
}

void Record(int event, int x, int y, int flags, void* param)
{
    static_cast<std::vector<MouseRecord>*>(param)->push_back({event, x, y, flags});
}

constexpr int kLeftFlag = 1;

// A picture whose every pixel differs from its neighbours in every channel.
cv::Mat Pattern(int width, int height, int type)
{
    cv::Mat picture(height, width, type);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < picture.channels(); ++c)
                picture.ptr<uchar>(y)[x * picture.channels() + c] =
                    static_cast<uchar>(x * 7 + y * 13 + c * 71);
    return picture;
}

class Shell_ImageWindows : public ::testing::Test
{
protected:
    QWidget* Window(const std::string& name) { return m_windows.FindWindow(name); }

    CQtImageWindows m_windows;
    std::vector<MouseRecord> m_events;
};

struct PictureCase
{
    const char* name;
    int type;
};

void PrintTo(const PictureCase& c, std::ostream* os)
{
    *os << c.name;
}

class Shell_ImageWindowsPicture : public Shell_ImageWindows,
                                  public ::testing::WithParamInterface<PictureCase>
{
};

// An odd width makes the rows of a 3-channel picture end off the 32-bit alignment of QImage rows.
TEST_P(Shell_ImageWindowsPicture, TakesThePictureSizeAndShowsItPixelForPixel)
{
    const cv::Mat picture = Pattern(37, 23, GetParam().type);
    cv::Mat shown = picture.clone();
    m_windows.ShowImage("Grey Scale Image", shown);
    shown.setTo(cv::Scalar::all(0)); // the window keeps its own copy

    QWidget* window = Window("Grey Scale Image");
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->size(), QSize(37, 23));
    const QImage grabbed = window->grab().toImage();
    ASSERT_EQ(grabbed.size(), QSize(37, 23));
    int wrong = 0;
    for (int y = 0; y < picture.rows; ++y)
        for (int x = 0; x < picture.cols; ++x)
        {
            const uchar* p = picture.ptr<uchar>(y) + x * picture.channels();
            const bool grey = picture.channels() == 1;
            const QRgb expected = grey ? qRgb(p[0], p[0], p[0]) : qRgb(p[2], p[1], p[0]);
            const QRgb actual = grabbed.pixel(x, y);
            if (qRed(actual) != qRed(expected) || qGreen(actual) != qGreen(expected) ||
                qBlue(actual) != qBlue(expected))
            {
                if (++wrong <= 5)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") shows " << std::hex << actual
                                  << " instead of " << expected;
            }
        }
    EXPECT_EQ(wrong, 0) << "pixels that differ from the picture";

    m_windows.ShowImage("Grey Scale Image", Pattern(64, 48, GetParam().type));
    EXPECT_EQ(window->size(), QSize(64, 48)) << "a new picture resizes the window";
}

INSTANTIATE_TEST_SUITE_P(Types, Shell_ImageWindowsPicture,
                         ::testing::Values(PictureCase{"Bgr", CV_8UC3},
                                           PictureCase{"Grey", CV_8UC1},
                                           PictureCase{"Bgra", CV_8UC4}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Shell_ImageWindows, PictureTheWindowsCannotShowLeavesTheWindowAsItIs)
{
    m_windows.ShowImage("Original Image", Pattern(20, 10, CV_8UC3));
    m_windows.ShowImage("Original Image", cv::Mat());
    m_windows.ShowImage("Original Image", cv::Mat(30, 30, CV_16UC3, cv::Scalar::all(1000)));
    EXPECT_EQ(Window("Original Image")->size(), QSize(20, 10));

    m_windows.ShowImage("Colorized Image", cv::Mat());
    EXPECT_EQ(Window("Colorized Image"), nullptr) << "an empty picture creates no window";
}

TEST_F(Shell_ImageWindows, NamedWindowMoveResizeDestroyAndRecreate)
{
    m_windows.NamedWindow("Original Image", 1);
    QWidget* window = Window("Original Image");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QString("Original Image"));
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->testAttribute(Qt::WA_QuitOnClose));

    m_windows.NamedWindow("Original Image", 1);
    EXPECT_EQ(Window("Original Image"), window) << "a second NamedWindow does nothing";

    m_windows.ResizeWindow("Original Image", 50, 40);
    EXPECT_EQ(window->size(), QSize(50, 40));
    m_windows.ResizeWindow("Original Image", 0, -3);
    EXPECT_EQ(window->size(), QSize(50, 40)) << "an empty size is refused";
    m_windows.MoveWindow("Original Image", 22, 7);
    EXPECT_EQ(window->pos(), QPoint(22, 7));

    m_windows.SetMouseCallback("Original Image", Record, &m_events);
    m_windows.DestroyWindow("Original Image");
    EXPECT_EQ(Window("Original Image"), nullptr);

    // Operations on a window that does not exist do nothing.
    m_windows.MoveWindow("Original Image", 1, 1);
    m_windows.ResizeWindow("Original Image", 10, 10);
    m_windows.SetMouseCallback("Original Image", Record, &m_events);
    m_windows.DestroyWindow("Original Image");
    EXPECT_EQ(Window("Original Image"), nullptr);

    m_windows.NamedWindow("Original Image", 1);
    QWidget* again = Window("Original Image");
    ASSERT_NE(again, nullptr);
    QTest::mouseClick(again, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_TRUE(m_events.empty()) << "a recreated window starts without a callback";
}

TEST_F(Shell_ImageWindows, WindowClosedByTheUserStaysClosedUntilAskedBack)
{
    m_windows.ShowImage("Grey Scale Image", Pattern(40, 30, CV_8UC3));
    m_windows.SetMouseCallback("Grey Scale Image", Record, &m_events);
    QWidget* window = Window("Grey Scale Image");
    ASSERT_TRUE(window->close());
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(Window("Grey Scale Image"), window) << "closing hides the window";

    // Redrawing its picture does not bring it back.
    m_windows.NamedWindow("Grey Scale Image", 1);
    m_windows.ShowImage("Grey Scale Image", Pattern(40, 30, CV_8UC1));
    QCoreApplication::processEvents();
    EXPECT_FALSE(window->isVisible());

    m_windows.ShowWindow("Grey Scale Image");
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->grab().toImage().pixelColor(5, 6).red(), 5 * 7 + 6 * 13)
        << "the window shows the picture it was given while closed";
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(5, 6));
    EXPECT_EQ(m_events, (std::vector<MouseRecord>{{EVENT_LBUTTONDOWN, 5, 6, kLeftFlag},
                                                  {EVENT_LBUTTONUP, 5, 6, 0}}));
}

TEST_F(Shell_ImageWindows, DragWhoseReleaseIsLostEndsWithAReleaseAtItsLastPoint)
{
    m_windows.ShowImage("Grey Scale Image", Pattern(100, 80, CV_8UC3));
    m_windows.SetMouseCallback("Grey Scale Image", Record, &m_events);
    QWidget* window = Window("Grey Scale Image");
    QTest::mousePress(window, Qt::LeftButton, {}, QPoint(10, 12));
    QTest::mouseMove(window, QPoint(15, 14));
    {
        QDialog dialog; // opened mid-drag, as Ctrl+O does
        QTimer::singleShot(0, &dialog, &QDialog::reject);
        dialog.exec();
    }
    QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(40, 40)); // QTest's own button state
    const std::vector<MouseRecord> expected = {
        {EVENT_LBUTTONDOWN, 10, 12, kLeftFlag},
        {EVENT_MOUSEMOVE, 15, 14, kLeftFlag},
        {EVENT_LBUTTONUP, 15, 14, 0},
        {EVENT_LBUTTONUP, 40, 40, 0}, // a release without a press, as after any drag
    };
    EXPECT_EQ(m_events, expected);
}

TEST_F(Shell_ImageWindows, MouseCodesAndPictureCoordinates)
{
    m_windows.ShowImage("Grey Scale Image", Pattern(100, 80, CV_8UC3));
    m_windows.SetMouseCallback("Grey Scale Image", Record, &m_events);
    QWidget* window = Window("Grey Scale Image");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

    QTest::mouseMove(window, QPoint(4, 5));
    QTest::mousePress(window, Qt::LeftButton, {}, QPoint(10, 12));
    QTest::mouseMove(window, QPoint(15, 14));
    QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(15, 14));
    QTest::mousePress(window, Qt::RightButton, {}, QPoint(20, 20));
    QTest::mouseRelease(window, Qt::RightButton, {}, QPoint(20, 20));
    QTest::mousePress(window, Qt::LeftButton, Qt::ShiftModifier, QPoint(0, 79));
    QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(99, 0));
    // A double click as the window system delivers it: press, release, double click, release.
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(30, 31));
    QTest::mouseDClick(window, Qt::LeftButton, {}, QPoint(30, 31));
    QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(30, 31));

    const std::vector<MouseRecord> expected = {
        {EVENT_MOUSEMOVE, 4, 5, 0},
        {EVENT_LBUTTONDOWN, 10, 12, kLeftFlag},
        {EVENT_MOUSEMOVE, 15, 14, kLeftFlag},
        {EVENT_LBUTTONUP, 15, 14, 0},
        // The right button is not reported.
        {EVENT_LBUTTONDOWN, 0, 79, kLeftFlag | 16},
        {EVENT_LBUTTONUP, 99, 0, 0},
        // A double click: its second press has a code of its own.
        {EVENT_LBUTTONDOWN, 30, 31, kLeftFlag},
        {EVENT_LBUTTONUP, 30, 31, 0},
        {EVENT_LBUTTONDBLCLK, 30, 31, kLeftFlag},
        {EVENT_LBUTTONUP, 30, 31, 0},
    };
    EXPECT_EQ(m_events, expected);
}

// Sent to the window as the window system would, so that Qt's mouse grab is the one at work.
TEST_F(Shell_ImageWindows, DragLeavingTheWindowKeepsReportingUntilTheRelease)
{
    m_windows.ShowImage("Grey Scale Image", Pattern(100, 80, CV_8UC3));
    m_windows.SetMouseCallback("Grey Scale Image", Record, &m_events);
    QWidget* window = Window("Grey Scale Image");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QWindow* handle = window->windowHandle();
    ASSERT_NE(handle, nullptr);

    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(50, 40));
    QTest::mouseMove(handle, QPoint(-5, -7));
    QTest::mouseMove(handle, QPoint(130, 95));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(-20, 200));

    // Qt moves the pointer to where a button changes, as a window system does: a move before
    // the press and one before the release.
    const std::vector<MouseRecord> expected = {
        {EVENT_MOUSEMOVE, 50, 40, 0},           {EVENT_LBUTTONDOWN, 50, 40, kLeftFlag},
        {EVENT_MOUSEMOVE, -5, -7, kLeftFlag},   {EVENT_MOUSEMOVE, 130, 95, kLeftFlag},
        {EVENT_MOUSEMOVE, -20, 200, kLeftFlag}, {EVENT_LBUTTONUP, -20, 200, 0},
    };
    EXPECT_EQ(m_events, expected);
}

CQtImageWindows* g_pWindowsUnderTest = nullptr;

void DestroyOnPress(int event, int, int, int, void* param)
{
    ++*static_cast<int*>(param);
    if (event == EVENT_LBUTTONDOWN)
        g_pWindowsUnderTest->DestroyWindow("Colorized Image");
}

TEST_F(Shell_ImageWindows, CallbackMayDestroyItsOwnWindow)
{
    int calls = 0;
    g_pWindowsUnderTest = &m_windows;
    m_windows.ShowImage("Colorized Image", Pattern(30, 30, CV_8UC3));
    m_windows.SetMouseCallback("Colorized Image", DestroyOnPress, &calls);
    QWidget* window = Window("Colorized Image");
    QTest::mousePress(window, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(calls, 1);
    QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(5, 5)); // QTest's own button state
    EXPECT_EQ(Window("Colorized Image"), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    g_pWindowsUnderTest = nullptr;
}
} // namespace
