// The background runs in the real main window: the status bar's progress bar and Cancel button,
// Esc, quitting mid-run, the Colorize menu's settings across starts and the result pane's title.

#include <QDockWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>

#include "platform/SolveProgress.h"
#include "platform/StatusPanel.h"
#include "tests/app/AppFixture.h"

class App_Background : public AppTest
{
protected:
    // A photo with two strokes, a fast run done; returns its result.
    cv::Mat PrepareResult()
    {
        Start();
        OpenPhoto(MakePhoto(640, 480));
        DragOnCanvas({{20, 20}, {200, 100}, {300, 200}});
        Trigger(ID_SOLVE_FAST);
        WaitForSolves();
        return View().Session().Result().clone();
    }
    CSolveProgress* Progress() const { return Frame().SolveProgress(); }
};

struct CancelWayCase
{
    const char* name;
    bool escape; // the Esc key, else the Cancel button
};

void PrintTo(const CancelWayCase& c, std::ostream* os)
{
    *os << c.name;
}

class App_BackgroundCancel : public App_Background,
                             public testing::WithParamInterface<CancelWayCase>
{
};

TEST_P(App_BackgroundCancel, StopsTheRunAndKeepsTheResult)
{
    const cv::Mat before = PrepareResult();
    ASSERT_FALSE(Progress()->isVisibleTo(&Frame())) << "no bar while nothing runs";
    EXPECT_FALSE(Action(ID_CANCEL_SOLVE)->isEnabled());
    Trigger(ID_SOLVE_FULL);
    ASSERT_TRUE(View().IsSolving());
    EXPECT_TRUE(Progress()->isVisibleTo(&Frame()));
    EXPECT_FALSE(Progress()->Bar()->accessibleName().isEmpty());
    EXPECT_FALSE(Progress()->CancelButton()->accessibleName().isEmpty());
    EXPECT_TRUE(Action(ID_CANCEL_SOLVE)->isEnabled());
    if (GetParam().escape)
        QTest::keyClick(Picture(CMirelView::Pane::Canvas), Qt::Key_Escape);
    else
        QTest::mouseClick(Progress()->CancelButton(), Qt::LeftButton);
    EXPECT_FALSE(Progress()->isVisibleTo(&Frame())) << "the bar goes at once";
    EXPECT_FALSE(Action(ID_CANCEL_SOLVE)->isEnabled());
    WaitForSolves();
    EXPECT_EQ(CountDifferences(View().Session().Result(), before), 0);
    EXPECT_EQ(Frame().StatusPanel()->Rows().status, "Colorization cancelled");
}

INSTANTIATE_TEST_SUITE_P(Ways, App_BackgroundCancel,
                         testing::Values(CancelWayCase{"Escape", true},
                                         CancelWayCase{"CancelButton", false}),
                         [](const testing::TestParamInfo<CancelWayCase>& info)
                         { return std::string(info.param.name); });

TEST_F(App_Background, QuittingDuringARunEndsIt)
{
    PrepareResult();
    Trigger(ID_SOLVE_FULL);
    ASSERT_TRUE(View().IsSolving());
    // The program goes as at exit: the view waits for the run's thread, nothing outlives it.
    Stop();
    Start();
    EXPECT_FALSE(View().IsSolving());
}

TEST_F(App_Background, TheColorizeChoicesAreKeptForTheNextStart)
{
    Start();
    // The fixture starts from today's exact runs.
    EXPECT_FALSE(Action(ID_LIVE_PREVIEW)->isChecked());
    EXPECT_FALSE(Action(ID_REFINE_COLOURS)->isChecked());
    EXPECT_TRUE(Action(ID_EXACT_RECTANGLE)->isChecked());
    Trigger(ID_LIVE_PREVIEW);
    Trigger(ID_REFINE_COLOURS);
    Trigger(ID_EXACT_RECTANGLE);
    EXPECT_TRUE(Action(ID_LIVE_PREVIEW)->isChecked());
    Stop();
    Start();
    EXPECT_TRUE(Action(ID_LIVE_PREVIEW)->isChecked());
    EXPECT_TRUE(Action(ID_REFINE_COLOURS)->isChecked());
    EXPECT_FALSE(Action(ID_EXACT_RECTANGLE)->isChecked());
}

TEST_F(App_Background, TheResultPaneSaysWhenItIsOutOfDateOrAPreview)
{
    PrepareResult();
    QDockWidget* dock = Frame().Dock(CMirelView::Pane::Result);
    EXPECT_EQ(dock->windowTitle(), "Colorized Image");
    DragOnCanvas({{40, 300}, {400, 320}});
    EXPECT_EQ(dock->windowTitle(), "Colorized Image (out of date)");
    Trigger(ID_LIVE_PREVIEW);
    WaitForSolves();
    EXPECT_EQ(dock->windowTitle(), "Colorized Image (live preview)");
    Trigger(ID_SOLVE_FULL);
    WaitForSolves();
    EXPECT_EQ(dock->windowTitle(), "Colorized Image");
}

// Which of the tabbed panes is in front: the tab bar's current tab names it.
std::string FrontTab(const CMainFrame& frame)
{
    for (const QTabBar* bar : frame.findChildren<QTabBar*>())
        if (bar->count() > 1 && bar->isVisible())
            return bar->tabText(bar->currentIndex()).toStdString();
    return {};
}

// With the photo and the result tabbed (as a user may put them), the first preview comes forward.
TEST_F(App_Background, TheFirstPreviewComesForwardAndLaterOnesStayBehind)
{
    Start();
    Frame().tabifyDockWidget(Frame().Dock(CMirelView::Pane::Result),
                             Frame().Dock(CMirelView::Pane::Original));
    Trigger(ID_LIVE_PREVIEW);
    OpenPhoto(MakePhoto(640, 480));
    ASSERT_EQ(FrontTab(Frame()), "Original Image") << "an open shows the photo";
    DragOnCanvas({{20, 20}, {200, 100}});
    WaitForSolves();
    EXPECT_EQ(FrontTab(Frame()), "Colorized Image (live preview)");

    // The user looks at the photo again: a later preview leaves it in front.
    Frame().Dock(CMirelView::Pane::Original)->raise();
    QApplication::processEvents();
    ASSERT_EQ(FrontTab(Frame()), "Original Image");
    DragOnCanvas({{40, 300}, {400, 320}});
    WaitForSolves();
    EXPECT_EQ(FrontTab(Frame()), "Original Image");
}
