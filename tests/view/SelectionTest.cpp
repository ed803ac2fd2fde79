// The region selection: arming, the dashed rectangle, and the selective solve of the dragged
// region.

#include <opencv2/imgproc.hpp>

#include "tests/view/ViewFixture.h"

namespace
{
// The rectangle around the result pixels that differ from `before`, or an empty rectangle.
cv::Rect ChangedRegion(const cv::Mat& before, const cv::Mat& result)
{
    cv::Mat difference, changed;
    cv::absdiff(before, result, difference);
    cv::cvtColor(difference, difference, cv::COLOR_BGR2GRAY);
    cv::compare(difference, 0, changed, cv::CMP_GT);
    return cv::boundingRect(changed);
}
} // namespace

class View_Selection : public ViewTest
{
protected:
    // Scribbles, a fast solve, the scribbles painted over in another colour, the selection
    // armed; the result kept, so that the pixels a selective solve writes stand out.
    void PrepareArmedSelection(int width, int height)
    {
        Open(width, height);
        m_view->OnCommand(ID_LINE_7);
        Drag({{5, 5}, {60, 40}});
        Solve(ID_SOLVE_FAST);
        // The same stroke in another colour: every pixel a selective solve writes differs.
        m_view->SetCurrentColour(Colour{0, 255, 0});
        Drag({{5, 5}, {60, 40}});
        m_view->OnCommand(ID_SELECT_REGION);
        ASSERT_EQ(m_view->m_bSelectArmed, 1);
        m_before = m_view->Session().Result().clone();
        m_record.Clear();
    }
    // The region of the solve running now; empty when none runs.
    cv::Rect RunningRegion() const
    {
        const CSolveJob* job = m_view->Solves().Running();
        return job ? job->Order().request.region : cv::Rect();
    }
    cv::Rect Changed() const { return ChangedRegion(m_before, m_view->Session().Result()); }
    // A selective solve shows its result; nothing else in a selection drag does.
    bool Solved() const { return m_record.Wanted(CMirelView::Pane::Result); }

    cv::Mat m_before;
};

struct SelectionCase
{
    const char* name;
    int width, height;  // image size (ratio 1 when it fits, -2 when halved once)
    cv::Point from, to; // the drag, display pixels
    cv::Rect region;    // the region solved, image pixels
};

void PrintTo(const SelectionCase& c, std::ostream* os)
{
    *os << c.name;
}

class View_SelectionRegion : public View_Selection,
                             public testing::WithParamInterface<SelectionCase>
{
};

TEST_P(View_SelectionRegion, SolvesExactlyTheDraggedRegionRoundedDownTo8)
{
    const SelectionCase& c = GetParam();
    PrepareArmedSelection(c.width, c.height);
    Drag({c.from, c.to});
    EXPECT_EQ(RunningRegion(), c.region);
    WaitForSolves();
    EXPECT_EQ(Changed(), c.region);
    EXPECT_EQ(m_view->m_bSelectArmed, 1) << "the tool stays for the next rectangle";
    EXPECT_TRUE(Solved());
    EXPECT_EQ(m_view->Session().SolveScale(), 4) << "a selective solve keeps the whole-image scale";
}

INSTANTIATE_TEST_SUITE_P(
    Regions, View_SelectionRegion,
    testing::Values(SelectionCase{"Ratio1", 400, 300, {10, 10}, {50, 30}, {10, 10, 40, 16}},
                    SelectionCase{"Ratio1Reversed", 400, 300, {50, 30}, {10, 10}, {10, 10, 40, 16}},
                    SelectionCase{"RatioMinus2", 1600, 1200, {10, 10}, {50, 30}, {20, 20, 80, 40}},
                    SelectionCase{
                        "ToTheDisplaysCorner", 400, 300, {10, 10}, {400, 300}, {10, 10, 384, 288}},
                    SelectionCase{"ToTheDisplaysCornerRatioMinus2",
                                  1600,
                                  1200,
                                  {10, 10},
                                  {800, 600},
                                  {20, 20, 1576, 1176}}),
    [](const testing::TestParamInfo<SelectionCase>& info) { return info.param.name; });

struct NothingSolvedCase
{
    const char* name;
    cv::Point from, to;
};

void PrintTo(const NothingSolvedCase& c, std::ostream* os)
{
    *os << c.name;
}

class View_SelectionNothing : public View_Selection,
                              public testing::WithParamInterface<NothingSolvedCase>
{
};

TEST_P(View_SelectionNothing, SolvesNothingAndKeepsTheTool)
{
    PrepareArmedSelection(400, 300);
    Drag({GetParam().from, GetParam().to});
    EXPECT_TRUE(Changed().empty());
    EXPECT_FALSE(Solved());
    EXPECT_EQ(m_view->m_bSelectArmed, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Refused, View_SelectionNothing,
    testing::Values(NothingSolvedCase{"NarrowerThan8", {10, 10}, {17, 60}},
                    NothingSolvedCase{"LowerThan8", {10, 10}, {60, 15}},
                    NothingSolvedCase{"EndPastTheDisplay", {10, 10}, {405, 60}},
                    NothingSolvedCase{"EndAboveTheDisplay", {10, 10}, {60, -3}}),
    [](const testing::TestParamInfo<NothingSolvedCase>& info) { return info.param.name; });

TEST_F(View_Selection, TheDragShowsADashedBlueRectangleThatTheReleaseWipes)
{
    PrepareArmedSelection(400, 300);
    Press(100, 100);
    MoveTo(107, 130); // 7 x 30 display pixels: an 8 x 24 rectangle
    EXPECT_EQ(m_view->m_rcSelect, cv::Rect(100, 100, 8, 24));
    // The first dash of the left side starts at the corner, in blue.
    EXPECT_EQ(m_view->m_pDispCanvas.at<cv::Vec3b>(101, 100), cv::Vec3b(255, 0, 0));
    SaveScreenshot(m_record.canvas, "canvas-selection.png");
    Release(107, 130); // 7 image pixels wide: nothing to solve, but the rectangle goes
    EXPECT_EQ(m_view->m_pDispCanvas.at<cv::Vec3b>(101, 100),
              m_view->m_pDispGrey.at<cv::Vec3b>(101, 100));
}

// Colorize a Rectangle is a tool: chosen again it stays, its status row says what to do, and
// any other tool ends it.
TEST_F(View_Selection, TheRectangleIsAToolUntilAnotherIsChosen)
{
    PrepareArmedSelection(1024, 768); // fits: ratio 1
    m_view->OnCommand(ID_SELECT_REGION);
    EXPECT_EQ(m_view->m_bSelectArmed, 1);
    EXPECT_TRUE(State(ID_SELECT_REGION).checked);
    EXPECT_EQ(m_view->GetStatusRows().toolLabel, "Colorize a Rectangle:");
    EXPECT_EQ(m_view->GetStatusRows().toolSize, "drag a rectangle");
    for (unsigned tool :
         {ID_ZOOM_IN, ID_TOOL_BRUSH, ID_TOOL_ERASER, ID_TOOL_PICKER, ID_LINE_2, ID_ERASER_9})
    {
        m_view->OnCommand(ID_SELECT_REGION);
        ASSERT_EQ(m_view->m_bSelectArmed, 1);
        m_view->OnCommand(tool);
        EXPECT_EQ(m_view->m_bSelectArmed, 0) << tool;
        EXPECT_FALSE(State(ID_SELECT_REGION).checked) << tool;
    }
    // With the zoom tool the drag zooms and solves nothing.
    m_view->OnCommand(ID_SELECT_REGION);
    m_view->OnCommand(ID_ZOOM_IN);
    Drag({{100, 100}, {164, 164}});
    WaitForSolves();
    EXPECT_EQ(m_view->m_nZoom, 2);
    EXPECT_TRUE(Changed().empty());
}

TEST_F(View_Selection, ArmingNeedsAResultAndStopsTheDrawingTool)
{
    Open(200, 150);
    m_view->OnCommand(ID_SELECT_REGION);
    EXPECT_EQ(m_view->m_bSelectArmed, 0) << "no solve yet";
    Drag({{100, 100}, {150, 120}});
    Solve(ID_SOLVE_FULL);

    m_view->OnCommand(ID_SELECT_REGION);
    EXPECT_EQ(m_view->m_bSelectArmed, 1);
    EXPECT_EQ(m_view->m_nBrush, 0);
    EXPECT_TRUE(State(ID_SELECT_REGION).checked);
    Press(10, 10);
    MoveTo(30, 30);
    EXPECT_EQ(m_view->Session().History().GetUndoList().size(), 1u)
        << "no stroke while no tool is chosen";
    Release(30, 30);
    WaitForSolves();

    // A line tool ends the rectangle: its drag paints and selects nothing.
    m_view->OnCommand(ID_SELECT_REGION);
    m_view->OnCommand(ID_LINE_2);
    EXPECT_EQ(m_view->m_bSelectArmed, 0);
    Drag({{10, 10}, {60, 60}});
    WaitForSolves();
    EXPECT_EQ(m_view->Session().History().GetUndoList().size(), 2u);
}
