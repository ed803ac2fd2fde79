// The swatches beside the tools: the current colour, the recent ones shown as many as there are,
// a click on one reported by its index, names for assistive tools, frames that show on any
// palette.

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/SwatchBar.h"
#include "tests/support/QtPrinters.h"

namespace
{
class Platform_SwatchBar : public testing::Test
{
protected:
    void SetUp() override
    {
        m_bar.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_bar));
    }
    CSwatchBar m_bar{6};
};
} // namespace

TEST_F(Platform_SwatchBar, ShowsTheCurrentColourAndAsManyRecentOnesAsThereAre)
{
    m_bar.SetColours(QColor(255, 0, 0), {QColor(0, 255, 0), QColor(10, 20, 30)}, QString());
    EXPECT_EQ(m_bar.Current()->Colour(), QColor(255, 0, 0));
    EXPECT_TRUE(m_bar.Recent(0)->isVisible());
    EXPECT_TRUE(m_bar.Recent(1)->isVisible());
    EXPECT_FALSE(m_bar.Recent(2)->isVisible());
    EXPECT_EQ(m_bar.Recent(1)->Colour(), QColor(10, 20, 30));
    EXPECT_EQ(m_bar.Recent(1)->toolTip(), "#0A141E");
    EXPECT_EQ(m_bar.Recent(1)->accessibleName(), "Recent Color 2");
    EXPECT_EQ(m_bar.Current()->accessibleName(), "Current Color");
    EXPECT_EQ(m_bar.accessibleName(), "Swatches");
    EXPECT_GT(m_bar.Current()->width(), m_bar.Recent(0)->width()) << "the current one is larger";

    m_bar.SetColours(QColor(255, 0, 0), {}, "Skin tones");
    EXPECT_FALSE(m_bar.Recent(0)->isVisible());
    EXPECT_EQ(m_bar.toolTip(), "Palette: Skin tones");
}

TEST_F(Platform_SwatchBar, AClickReportsTheSwatchAndTheCurrentOneOpensTheDialog)
{
    m_bar.SetColours(QColor(255, 0, 0), {QColor(0, 255, 0), QColor(0, 0, 255), QColor(9, 9, 9)},
                     QString());
    std::vector<int> clicked;
    int current = 0;
    QObject::connect(&m_bar, &CSwatchBar::SwatchClicked, &m_bar,
                     [&](int index) { clicked.push_back(index); });
    QObject::connect(&m_bar, &CSwatchBar::CurrentClicked, &m_bar, [&] { ++current; });
    QTest::mouseClick(m_bar.Recent(2), Qt::LeftButton);
    QTest::mouseClick(m_bar.Recent(0), Qt::LeftButton);
    QTest::mouseClick(m_bar.Current(), Qt::LeftButton);
    EXPECT_EQ(clicked, (std::vector<int>{2, 0}));
    EXPECT_EQ(current, 1);
}

TEST_F(Platform_SwatchBar, AWhiteSwatchShowsItsFrameOnALightPaletteAndABlackOneOnADark)
{
    for (const QColor colour : {QColor(Qt::white), QColor(Qt::black)})
    {
        QPalette palette = m_bar.palette();
        const bool dark = colour == Qt::black;
        palette.setColor(QPalette::Window, dark ? Qt::black : Qt::white);
        palette.setColor(QPalette::WindowText, dark ? Qt::white : Qt::black);
        m_bar.setPalette(palette);
        m_bar.SetColours(colour, {colour}, QString());
        const QImage grabbed =
            m_bar.Recent(0)->grab().toImage().convertToFormat(QImage::Format_RGB32);
        int framed = 0;
        for (int y = 0; y < grabbed.height(); ++y)
            for (int x = 0; x < grabbed.width(); ++x)
                framed += (grabbed.pixel(x, y) & 0xFFFFFF) != (colour.rgb() & 0xFFFFFF);
        EXPECT_GT(framed, grabbed.width()) << colour.name().toStdString();
    }
}
