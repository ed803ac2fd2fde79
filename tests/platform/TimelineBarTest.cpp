// The clip's timeline: the keys that step through the frames, the frame number and time, the
// keyframes' marks where their frames are (in the palette's highlight colour), and the
// keyframe steps.

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/TimelineBar.h"
#include "tests/support/QtPrinters.h"

namespace
{
class Platform_Timeline : public testing::Test
{
protected:
    void SetUp() override
    {
        m_bar.resize(600, m_bar.sizeHint().height());
        m_bar.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_bar));
        m_bar.Slider()->setFocus();
    }

    void Key(Qt::Key key) { QTest::keyClick(m_bar.Slider(), key); }

    // The slider as painted, in device pixels.
    QImage Painted() { return m_bar.Slider()->grab().toImage(); }

    CTimelineBar m_bar;
};

struct KeyCase
{
    const char* name;
    int from;
    Qt::Key key;
    int to; // in a clip of 200 frames at 25 frames a second
};

class Platform_TimelineKeys : public Platform_Timeline, public testing::WithParamInterface<KeyCase>
{
};
} // namespace

TEST_P(Platform_TimelineKeys, StepAFrameASecondOrToAnEnd)
{
    const KeyCase& c = GetParam();
    m_bar.SetClip(200, 1, 25.0);
    m_bar.SetCurrentFrame(c.from);
    QSignalSpy changed(&m_bar, &CTimelineBar::CurrentFrameChanged);
    Key(c.key);
    EXPECT_EQ(m_bar.CurrentFrame(), c.to);
    EXPECT_EQ(changed.count(), c.from == c.to ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Keys, Platform_TimelineKeys,
                         testing::Values(KeyCase{"RightAFrame", 10, Qt::Key_Right, 11},
                                         KeyCase{"LeftAFrame", 10, Qt::Key_Left, 9},
                                         KeyCase{"LeftStaysAtTheFirst", 0, Qt::Key_Left, 0},
                                         KeyCase{"RightStaysAtTheLast", 199, Qt::Key_Right, 199},
                                         KeyCase{"PageDownASecond", 10, Qt::Key_PageDown, 35},
                                         KeyCase{"PageUpASecond", 100, Qt::Key_PageUp, 75},
                                         KeyCase{"PageUpStopsAtTheFirst", 10, Qt::Key_PageUp, 0},
                                         KeyCase{"HomeTheFirst", 120, Qt::Key_Home, 0},
                                         KeyCase{"EndTheLast", 3, Qt::Key_End, 199}),
                         [](const testing::TestParamInfo<KeyCase>& paramInfo)
                         { return std::string(paramInfo.param.name); });

TEST_F(Platform_Timeline, ShowsTheFramesNumberAndTime)
{
    m_bar.SetClip(795, 1, 10.0);
    EXPECT_EQ(m_bar.Position()->text(), "Frame 1 of 795  0:00.00");
    m_bar.SetCurrentFrame(654);
    EXPECT_EQ(m_bar.Position()->text(), "Frame 655 of 795  1:05.40");
    // Frame files keep their own numbers and have no time; a second is 25 of them.
    m_bar.SetClip(40, 120, 0.0);
    EXPECT_EQ(m_bar.Position()->text(), "Frame 120 of 159");
    Key(Qt::Key_PageDown);
    EXPECT_EQ(m_bar.CurrentFrame(), 25);
    m_bar.SetClip(0, 1, 25.0);
    EXPECT_EQ(m_bar.Position()->text(), "No clip");
    EXPECT_FALSE(m_bar.isEnabled());
    EXPECT_EQ(m_bar.Slider()->accessibleName(), "Timeline");
    EXPECT_EQ(m_bar.Position()->accessibleName(), "Frame Number and Time");
}

TEST_F(Platform_Timeline, PreviousAndNextKeyframeStepOverTheMarks)
{
    m_bar.SetClip(100, 1, 25.0);
    m_bar.SetKeyframes({60, 5, 30, 30});
    EXPECT_FALSE(m_bar.HasPreviousKeyframe());
    EXPECT_TRUE(m_bar.HasNextKeyframe());
    std::vector<int> visited;
    for (int i = 0; i < 4; ++i)
    {
        m_bar.NextKeyframe();
        visited.push_back(m_bar.CurrentFrame());
    }
    EXPECT_EQ(visited, (std::vector<int>{5, 30, 60, 60}));
    EXPECT_FALSE(m_bar.HasNextKeyframe());
    m_bar.SetCurrentFrame(45);
    m_bar.PreviousKeyframe();
    EXPECT_EQ(m_bar.CurrentFrame(), 30);
    m_bar.PreviousKeyframe();
    m_bar.PreviousKeyframe();
    EXPECT_EQ(m_bar.CurrentFrame(), 5);
    EXPECT_FALSE(m_bar.HasPreviousKeyframe());
}

// The marks are drawn in the highlight colour of the palette in use, at their frames' places
// along the slider, and go when the frames stop being keyframes.
TEST_F(Platform_Timeline, MarksStandAtTheirFramesInTheHighlightColour)
{
    for (const QColor highlight : {QColor(255, 0, 200), QColor(0, 220, 90)})
    {
        SCOPED_TRACE(highlight.name().toStdString());
        QPalette palette = m_bar.palette();
        palette.setColor(QPalette::Highlight, highlight);
        palette.setColor(QPalette::Window, QColor(30, 30, 30));
        m_bar.setPalette(palette);
        m_bar.SetClip(101, 1, 25.0);
        m_bar.SetCurrentFrame(0);
        const QImage without = Painted();
        m_bar.SetKeyframes({75});
        const QImage with = Painted();
        ASSERT_EQ(with.size(), without.size());
        int left = with.width();
        int right = -1;
        int highlighted = 0;
        for (int y = 0; y < with.height(); ++y)
            for (int x = 0; x < with.width(); ++x)
                if (with.pixel(x, y) != without.pixel(x, y))
                {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    highlighted += QColor(with.pixel(x, y)) == highlight;
                }
        ASSERT_GE(right, 0) << "no mark was drawn";
        EXPECT_GT(highlighted, 0);
        const double centre = (left + right) / 2.0 / with.width();
        EXPECT_NEAR(centre, 0.75, 0.05);
        m_bar.SetKeyframes({});
        EXPECT_EQ(Painted(), without);
    }
}
