#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPalette>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/QtServices.h"
#include "tests/support/TestOutput.h"

namespace
{
constexpr COLORREF kRed = 0x0000FF;
constexpr COLORREF kBlue = 0xFF0000;

class CPainter : public CPaintTarget
{
public:
    void OnDraw(CDC& dc) override
    {
        ++m_nCalls;
        if (m_draw)
            m_draw(dc);
    }
    std::function<void(CDC&)> m_draw;
    int m_nCalls = 0;
};

QRgb Rgb(COLORREF colour)
{
    return qRgb(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

std::string Hex(QRgb value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%06x", value & 0xFFFFFFu);
    return text;
}

// Saves the picture for a person to look at when a test fails.
void SaveActual(const QImage& image, const char* name)
{
    const std::filesystem::path path = TestOutputArea("services") / (std::string(name) + ".png");
    image.save(QString::fromStdString(path.string()));
}

// The bounding box of the pixels that differ from the background colour.
QRect Ink(const QImage& image, QRgb background)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != (background & 0xFFFFFF))
                box |= QRect(x, y, 1, 1);
    return box;
}

class Shell_ViewWidget : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_widget.resize(300, 120);
        m_widget.SetPaintTarget(&m_painter);
        m_background = m_widget.palette().color(QPalette::Base).rgb();
    }

    QImage Grab() { return m_widget.GrabPanel().convertToFormat(QImage::Format_RGB32); }

    CViewWidget m_widget;
    CPainter m_painter;
    QRgb m_background = 0;
};

TEST_F(Shell_ViewWidget, RepaintCallsOnDrawAndEraseClearsTheBackground)
{
    m_painter.m_draw = [](CDC& dc)
    {
        dc.SelectSolidBrush(kRed);
        dc.SelectSolidPen(kRed, 1);
        dc.Rectangle(10, 10, 20, 20);
    };
    QImage image = Grab();
    EXPECT_EQ(m_painter.m_nCalls, 1);
    EXPECT_EQ(image.pixel(15, 15), Rgb(kRed));
    EXPECT_EQ(image.pixel(50, 50), m_background) << "the panel starts on a cleared background";

    // Without erase, the new drawing goes over the old one.
    m_painter.m_draw = [](CDC& dc)
    {
        dc.SelectSolidBrush(kBlue);
        dc.SelectSolidPen(kBlue, 1);
        dc.Rectangle(40, 10, 50, 20);
    };
    m_widget.Invalidate(false);
    image = Grab();
    EXPECT_EQ(m_painter.m_nCalls, 2);
    EXPECT_EQ(image.pixel(15, 15), Rgb(kRed));
    EXPECT_EQ(image.pixel(45, 15), Rgb(kBlue));

    m_widget.Invalidate(true);
    image = Grab();
    EXPECT_EQ(m_painter.m_nCalls, 3);
    EXPECT_EQ(image.pixel(15, 15), m_background) << "erase clears what was drawn before";
    EXPECT_EQ(image.pixel(45, 15), Rgb(kBlue));

    // A paint without a request shows what is there without drawing it again.
    image = Grab();
    EXPECT_EQ(m_painter.m_nCalls, 3);
    EXPECT_EQ(image.pixel(45, 15), Rgb(kBlue));
}

// The status panel's swatch: (92, 23)-(102, 33) covers 10 x 10 pixels.
TEST_F(Shell_ViewWidget, RectangleExcludesRightAndBottomAndOutlinesWithThePen)
{
    m_painter.m_draw = [](CDC& dc)
    {
        dc.SelectSolidPen(kRed, 1);
        dc.SelectSolidBrush(kBlue);
        dc.Rectangle(92, 23, 102, 33);
    };
    const QImage image = Grab();
    struct Probe
    {
        int x, y;
        QRgb expected;
    };
    const Probe probes[] = {
        {92, 23, Rgb(kRed)},    {101, 23, Rgb(kRed)},    {92, 32, Rgb(kRed)},
        {101, 32, Rgb(kRed)},   {96, 28, Rgb(kBlue)},    {93, 24, Rgb(kBlue)},
        {100, 31, Rgb(kBlue)},  {102, 28, m_background}, {96, 33, m_background},
        {91, 28, m_background}, {96, 22, m_background},  {102, 33, m_background},
    };
    bool ok = true;
    for (const Probe& p : probes)
    {
        const QRgb actual = image.pixel(p.x, p.y) & 0xFFFFFF;
        if (actual != (p.expected & 0xFFFFFF))
        {
            ok = false;
            ADD_FAILURE() << "pixel (" << p.x << ", " << p.y << ") is " << Hex(actual)
                          << ", expected " << Hex(p.expected);
        }
    }
    EXPECT_EQ(Ink(image, m_background), QRect(92, 23, 10, 10));
    if (!ok)
        SaveActual(image, "Shell_ViewWidget_Rectangle");
}

TEST_F(Shell_ViewWidget, TextOutPutsTheTopLeftOfBlackTextInAnOpaqueWhiteCell)
{
    m_painter.m_draw = [](CDC& dc)
    {
        dc.SelectSolidPen(kBlue, 1);
        dc.SelectSolidBrush(kRed);
        dc.Rectangle(0, 60, 300, 120);
        dc.TextOut(3, 0, "Zoom Ratio 100%");
        dc.TextOut(5, 80, "Hg");
    };
    const QImage image = Grab();
    const QFontMetrics metrics(m_widget.font());

    const QRect top = Ink(image.copy(0, 0, 300, 60), m_background);
    ASSERT_FALSE(top.isEmpty()) << "the text at y = 0 is visible";
    EXPECT_GE(top.left(), 3);
    EXPECT_LE(top.left(), 6);
    EXPECT_LT(top.top(), metrics.ascent()) << "ink starts below the top, not above the base line";
    EXPECT_GT(top.bottom(), metrics.ascent() / 2) << "the text is not cut off at the top";
    EXPECT_LE(top.bottom(), metrics.height());

    // Over the red rectangle the text stands in a white cell whose top-left is the given point.
    const QImage lower = image.copy(1, 61, 298, 58);
    const QRect cell = Ink(lower, Rgb(kRed)).translated(1, 61);
    EXPECT_EQ(cell, QRect(5, 80, metrics.horizontalAdvance("Hg"), metrics.height()));
    int darkest = 255;
    int white = 0;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x)
        {
            darkest = std::min(darkest, qGray(image.pixel(x, y)));
            white += (image.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF;
        }
    EXPECT_LT(darkest, 40) << "the text is black";
    EXPECT_GT(white, cell.width() * cell.height() / 2) << "the cell behind the text is white";
    if (HasFailure())
        SaveActual(image, "Shell_ViewWidget_TextOut");
}

// What the window system shows: the offscreen screen reads the window's backing store, which
// only a paint fills, so this sees whether the drawing was painted already.
QImage OnScreen(QWidget& widget)
{
    return QGuiApplication::primaryScreen()
        ->grabWindow(widget.winId())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

TEST_F(Shell_ViewWidget, ImmediateDrawingShowsBeforeReturningToTheEventLoop)
{
    CQtServices services;
    services.SetViewWidget(&m_widget);
    m_painter.m_draw = [](CDC& dc) { dc.TextOut(0, 0, "Zoom Ratio 100%"); };
    m_widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_widget));
    QApplication::processEvents();
    const int calls = m_painter.m_nCalls;
    ASSERT_GE(calls, 1);
    ASSERT_FALSE(Ink(OnScreen(m_widget), m_background).isEmpty());

    // A pending repaint request is not served by the immediate drawing, as on a window whose
    // paint messages wait until the solve is over.
    m_painter.m_draw = nullptr;
    services.InvalidateView(true);
    {
        std::unique_ptr<CDC> dc = services.GetViewDC();
        dc->SelectSolidPen(kRed, 1);
        dc->SelectSolidBrush(kRed);
        dc->Rectangle(100, 60, 110, 70);
        EXPECT_NE(OnScreen(m_widget).pixel(105, 65), Rgb(kRed)) << "shows on release";
    }
    QImage screen = OnScreen(m_widget);
    EXPECT_EQ(screen.pixel(105, 65), Rgb(kRed)) << "the drawing shows at once";
    EXPECT_FALSE(Ink(screen.copy(0, 0, 300, 30), m_background).isEmpty()) << "what was there stays";
    EXPECT_EQ(m_painter.m_nCalls, calls);

    QApplication::processEvents();
    screen = OnScreen(m_widget);
    EXPECT_EQ(m_painter.m_nCalls, calls + 1) << "the pending request is served by the event loop";
    EXPECT_TRUE(Ink(screen, m_background).isEmpty()) << "and erases the panel";
}

TEST_F(Shell_ViewWidget, ResizedPanelIsDrawnWhole)
{
    m_painter.m_draw = [](CDC& dc)
    {
        dc.SelectSolidPen(kBlue, 1);
        dc.SelectSolidBrush(kBlue);
        dc.Rectangle(0, 0, 400, 200);
    };
    Grab();
    m_widget.resize(400, 200);
    const QImage image = Grab();
    ASSERT_EQ(image.size(), QSize(400, 200));
    EXPECT_EQ(image.pixel(399, 199), Rgb(kBlue));
    const CRect rc = m_widget.ClientRect();
    EXPECT_EQ(rc.left, 0);
    EXPECT_EQ(rc.top, 0);
    EXPECT_EQ(rc.Width(), 400);
    EXPECT_EQ(rc.Height(), 200);
}
} // namespace
