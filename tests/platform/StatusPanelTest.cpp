// The status panel's widgets: every row's text, the swatch's colour, the progress that stands in
// the tool's row and shows before the event loop comes round, both orientations, and texts that
// stay whole and readable under a dark palette and a large font.

#include <algorithm>
#include <string>

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPalette>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/ColourSwatch.h"
#include "platform/StatusPanel.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestOutput.h"

namespace
{
StatusRows SolvedRows()
{
    StatusRows rows;
    rows.zoom = "Zoom Ratio 100%";
    rows.colourLabel = "Current Color:";
    rows.colour = QColor(30, 200, 10);
    rows.colourText = "R: 30,G:200,B: 10";
    rows.toolLabel = "Line Size:";
    rows.toolSize = "7 pixels";
    rows.status = "13911 pixels are colored 5.80 percent in 600 X 400 image";
    rows.timeLabel = "Process time:";
    rows.time = " 1.234 s";
    return rows;
}

// The labels that show a text, in the order they are laid out.
std::vector<QLabel*> Shown(const CStatusPanel& panel)
{
    std::vector<QLabel*> labels;
    for (QLabel* label : panel.findChildren<QLabel*>())
        if (label->isVisible())
            labels.push_back(label);
    return labels;
}

// Saves the picture for a person to look at when a test fails.
void SaveActual(const QImage& image, const std::string& name)
{
    image.save(QString::fromStdString((TestOutputArea("platform") / (name + ".png")).string()));
}

// What the window system shows now: the offscreen screen reads the window's backing store,
// which only a paint fills.
QImage OnScreen(QWidget& widget)
{
    return QGuiApplication::primaryScreen()
        ->grabWindow(widget.winId())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

int InkPixels(const QImage& image, const QRect& area, QRgb background)
{
    int ink = 0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ink += (image.pixel(x, y) & 0xFFFFFF) != (background & 0xFFFFFF);
    return ink;
}

class Platform_StatusPanel : public testing::Test
{
protected:
    void SetUp() override
    {
        m_panel.Show(SolvedRows());
        m_panel.resize(m_panel.sizeHint().expandedTo(QSize(420, 10)));
        m_panel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_panel));
    }
    CStatusPanel m_panel;
};

TEST_F(Platform_StatusPanel, ShowsEveryRowAndTheTimeOnlyWhenThereIsOne)
{
    EXPECT_EQ(m_panel.ZoomLabel()->text(), "Zoom Ratio 100%");
    EXPECT_EQ(m_panel.ColourTextLabel()->text(), "R: 30,G:200,B: 10");
    EXPECT_EQ(m_panel.ToolLabel()->text(), "Line Size:");
    EXPECT_EQ(m_panel.ToolSizeLabel()->text(), "7 pixels");
    EXPECT_EQ(m_panel.StatusLabel()->text(), SolvedRows().status);
    EXPECT_EQ(m_panel.TimeLabel()->text(), " 1.234 s");
    EXPECT_TRUE(m_panel.TimeLabel()->isVisible());
    EXPECT_FALSE(m_panel.ProgressLabel()->isVisible());
    EXPECT_EQ(m_panel.Swatch()->Colour(), QColor(30, 200, 10));

    StatusRows first = SolvedRows();
    first.timeLabel.clear();
    first.time.clear();
    first.status.clear();
    m_panel.Show(first);
    EXPECT_FALSE(m_panel.TimeLabel()->isVisible()) << "no time row before a solve";
    EXPECT_FALSE(m_panel.StatusLabel()->isVisible());
}

TEST_F(Platform_StatusPanel, TheSwatchShowsTheColourWithAFrame)
{
    const QImage swatch = m_panel.Swatch()->grab().toImage();
    const QPoint middle(swatch.width() / 2, swatch.height() / 2);
    EXPECT_EQ(swatch.pixelColor(middle), QColor(30, 200, 10));
    EXPECT_NE(swatch.pixelColor(middle.x(),
                                (swatch.height() - m_panel.Swatch()->sizeHint().height()) / 2),
              QColor(30, 200, 10))
        << "a frame around it";
    EXPECT_EQ(m_panel.Swatch()->accessibleName(), "Current Color");
}

// During a solve no paint event is served; the progress text must show before Show returns.
TEST_F(Platform_StatusPanel, TheProgressStandsInTheToolRowAndShowsAtOnce)
{
    QApplication::processEvents();
    const QRgb background = m_panel.palette().color(QPalette::Window).rgb();
    StatusRows solving = SolvedRows();
    solving.progress = "13911 pixels are colored 5.80 percent in 600 X 400 image";
    solving.status = "Please wait, processing......";
    m_panel.Show(solving);
    EXPECT_FALSE(m_panel.ToolLabel()->isVisible());
    EXPECT_FALSE(m_panel.ToolSizeLabel()->isVisible());
    ASSERT_TRUE(m_panel.ProgressLabel()->isVisible());
    const QImage screen = OnScreen(m_panel);
    const QRect progress = m_panel.ProgressLabel()->geometry();
    EXPECT_EQ(progress.top(), m_panel.ToolLabel()->geometry().top()) << "in the tool's row";
    EXPECT_GE(progress.width(), m_panel.ProgressLabel()->sizeHint().width()) << "not clipped";
    const qreal ratio = m_panel.devicePixelRatioF();
    const QRect shownArea(progress.topLeft() * ratio, progress.size() * ratio);
    EXPECT_GT(InkPixels(screen, shownArea, background), 20) << "not painted yet";
    if (HasFailure())
        SaveActual(screen, "Platform_StatusPanel_Progress");
}

TEST_F(Platform_StatusPanel, UprightTheRowsStandBelowEachOtherLyingSideBySide)
{
    ASSERT_EQ(m_panel.Orientation(), Qt::Vertical);
    QApplication::processEvents();
    const int zoomTop = m_panel.ZoomLabel()->geometry().top();
    const int colourTop = m_panel.ColourTextLabel()->geometry().top();
    const int toolTop = m_panel.ToolLabel()->geometry().top();
    const int statusTop = m_panel.StatusLabel()->geometry().top();
    const int timeTop = m_panel.TimeLabel()->geometry().top();
    EXPECT_LT(zoomTop, colourTop);
    EXPECT_LT(colourTop, toolTop);
    EXPECT_LT(toolTop, statusTop);
    EXPECT_LT(statusTop, timeTop);
    // The second column: the swatch, the size and the time start at one x.
    EXPECT_EQ(m_panel.Swatch()->geometry().left(), m_panel.ToolSizeLabel()->geometry().left());
    EXPECT_EQ(m_panel.TimeLabel()->geometry().left(), m_panel.ToolSizeLabel()->geometry().left());

    m_panel.SetOrientation(Qt::Horizontal);
    m_panel.resize(m_panel.sizeHint());
    QApplication::processEvents();
    const std::vector<QLabel*> labels = Shown(m_panel);
    ASSERT_GE(labels.size(), 8u);
    for (const QLabel* label : labels)
    {
        EXPECT_LT(label->geometry().top(), m_panel.ZoomLabel()->geometry().bottom())
            << label->objectName().toStdString() << " is not on the one line";
        EXPECT_GE(label->width(), label->sizeHint().width())
            << label->objectName().toStdString() << " is clipped";
    }
    EXPECT_LT(m_panel.ZoomLabel()->geometry().right(),
              m_panel.ColourTextLabel()->geometry().left());
    EXPECT_LT(m_panel.ToolSizeLabel()->geometry().right(), m_panel.TimeLabel()->geometry().left());
}

// Lying in the status bar with more room than the rows need (a prompt hides the message pane)
// and no solver line to take it, the rows stay together at the right, without gaps between them.
TEST_F(Platform_StatusPanel, LyingWithRoomToSpareTheRowsStayTogether)
{
    m_panel.SetOrientation(Qt::Horizontal);
    StatusRows rows = SolvedRows();
    rows.status.clear();
    rows.timeLabel.clear();
    rows.time.clear();
    m_panel.Show(rows);
    m_panel.resize(m_panel.sizeHint().width() * 3, m_panel.sizeHint().height());
    QApplication::processEvents();
    for (const QLabel* label : Shown(m_panel))
        EXPECT_LE(label->width(), label->sizeHint().width() + 2)
            << label->objectName().toStdString() << " took room of its own";
    EXPECT_GE(m_panel.ToolSizeLabel()->geometry().right(), m_panel.width() - 40)
        << "the rows stand at the right";
}

TEST_F(Platform_StatusPanel, ADarkPaletteAndALargeFontStayReadableAndWhole)
{
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(37, 37, 38));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    m_panel.setPalette(dark);
    QFont large = m_panel.font();
    large.setPointSizeF(large.pointSizeF() * 1.8);
    m_panel.setFont(large);
    m_panel.resize(m_panel.sizeHint());
    QApplication::processEvents();
    for (const QLabel* label : Shown(m_panel))
    {
        EXPECT_GE(label->width(), label->sizeHint().width()) << label->objectName().toStdString();
        EXPECT_GE(label->height(), label->fontMetrics().height() - 1)
            << label->objectName().toStdString();
    }
    // Light text on the dark background.
    const QImage zoom = m_panel.ZoomLabel()->grab().toImage();
    int light = 0;
    for (int y = 0; y < zoom.height(); ++y)
        for (int x = 0; x < zoom.width(); ++x)
            light += qGray(zoom.pixel(x, y)) > 160;
    EXPECT_GT(light, 10) << "no light text on the dark panel";
    EXPECT_LT(qGray(zoom.pixel(0, 0)), 80) << "the background follows the palette";
    EXPECT_GE(m_panel.Swatch()->height(), m_panel.Swatch()->sizeHint().height());
    EXPECT_GT(m_panel.Swatch()->sizeHint().height(), 10) << "the swatch grows with the font";
    // A black colour shows by its frame, light on the dark panel.
    StatusRows black = m_panel.Rows();
    black.colour = QColor(2, 2, 2);
    m_panel.Show(black);
    const QImage swatch = m_panel.Swatch()->grab().toImage();
    const int top = (swatch.height() - m_panel.Swatch()->sizeHint().height()) / 2;
    EXPECT_GT(qGray(swatch.pixel(swatch.width() / 2, top)), 37 + 60) << "no frame to see";
    if (HasFailure())
        SaveActual(m_panel.grab().toImage(), "Platform_StatusPanel_Dark");
}
} // namespace
