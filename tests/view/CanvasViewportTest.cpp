// The canvas viewport: the window the canvas renders for a ratio and a pane, the lowest ratio,
// and lengths on the canvas.

#include <string>

#include <gtest/gtest.h>

#include "view/CanvasViewport.h"

namespace
{
struct WindowCase
{
    const char* name;
    cv::Size image, display;
    int ratio;
    cv::Rect visible; // the pane's view of the extent; empty before it has said
    cv::Size window;
};

void PrintTo(const WindowCase& c, std::ostream* os)
{
    *os << c.name;
}

class View_CanvasViewportWindow : public testing::TestWithParam<WindowCase>
{
};
} // namespace

TEST_P(View_CanvasViewportWindow, FillsThePaneWithinTheZoomedImage)
{
    const WindowCase& c = GetParam();
    CCanvasViewport viewport;
    viewport.Reset(c.image, c.display, 1);
    viewport.SetVisible(c.visible);
    EXPECT_EQ(viewport.WindowFor(c.ratio), c.window);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, View_CanvasViewportWindow,
    testing::Values(
        WindowCase{"DisplayBeforeThePaneSays", {400, 300}, {400, 300}, 2, {}, {400, 300}},
        WindowCase{"ThePaneWhereTheZoomedImageIsLarger",
                   {400, 300},
                   {400, 300},
                   2,
                   {0, 0, 700, 500},
                   {700, 500}},
        WindowCase{
            "NoLargerThanTheZoomedImage", {400, 300}, {400, 300}, 2, {0, 0, 1000, 900}, {800, 600}},
        WindowCase{"NeverBelowTheDisplay", {400, 300}, {400, 300}, 2, {0, 0, 100, 80}, {400, 300}},
        WindowCase{
            "TheWholeReducedImage", {400, 300}, {400, 300}, -4, {0, 0, 700, 500}, {100, 75}}),
    [](const testing::TestParamInfo<WindowCase>& test) { return std::string(test.param.name); });

TEST(View_CanvasViewport, ResetCentresAndClearLeavesNoImage)
{
    CCanvasViewport viewport;
    EXPECT_EQ(viewport.LowestRatio(), 1) << "no image";
    viewport.Reset({3000, 2000}, {750, 500}, -4);
    EXPECT_EQ(viewport.Ratio(), -4);
    EXPECT_EQ(viewport.Centre(), cv::Point(1500, 1000));
    EXPECT_EQ(viewport.VisibleSize(), cv::Size(750, 500)) << "the display's, before the pane's";
    EXPECT_LE(viewport.LowestRatio(), -4) << "never above the ratio it opened at";
    viewport.Clear();
    EXPECT_EQ(viewport.LowestRatio(), 1);
    EXPECT_EQ(viewport.Ratio(), -4) << "the status panel still names it";
}

TEST(View_CanvasViewport, DisplayLengthFollowsTheRatio)
{
    CCanvasViewport viewport;
    viewport.Reset({400, 300}, {400, 300}, 1);
    const struct
    {
        int ratio;
        double length;
    } cases[] = {{1, 6}, {3, 18}, {-2, 3}, {-4, 1.5}};
    for (const auto& c : cases)
    {
        viewport.SetRatio(c.ratio);
        EXPECT_DOUBLE_EQ(viewport.DisplayLength(6), c.length) << c.ratio;
    }
}
