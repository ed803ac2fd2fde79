// The canvas's place in the whole zoomed image: viewports, extents, the window's place, the
// mapping both ways, fitting, wheel steps and the display area of an image rectangle.

#include "zoom/ViewportMath.h"

#include <gtest/gtest.h>

#include <ostream>

#include <opencv2/imgproc.hpp>

#include "zoom/ZoomOp.h"

namespace
{

struct PlaceCase
{
    const char* name;
    cv::Size image;
    cv::Size display;
    int ratio;
    cv::Point centre;
    cv::Size extent;
    cv::Point place;
};

std::ostream& operator<<(std::ostream& os, const PlaceCase& c)
{
    return os << c.name;
}

class Zoom_ViewportPlace : public ::testing::TestWithParam<PlaceCase>
{
};

// The viewport is the renderer's, and the window stands in the extent where its first shown
// image pixel lies at that ratio.
TEST_P(Zoom_ViewportPlace, TheRenderedWindowStandsWhereItsImagePixelsAreInTheExtent)
{
    const PlaceCase& c = GetParam();
    const CViewportMath math(c.image, c.display);
    cv::Mat source(c.image, CV_8UC3, cv::Scalar::all(0));
    cv::Mat display(c.display, CV_8UC3);
    CZoomOp zoom;
    ASSERT_EQ(1, zoom.Render(display, ZoomParams{c.centre.x, c.centre.y, c.ratio}, source));
    const ZoomViewport vp = math.Viewport(c.centre, c.ratio);
    const ZoomViewport rendered = zoom.GetViewport();
    EXPECT_EQ(rendered.offsetX, vp.offsetX);
    EXPECT_EQ(rendered.offsetY, vp.offsetY);
    EXPECT_EQ(rendered.originX, vp.originX);
    EXPECT_EQ(rendered.originY, vp.originY);
    EXPECT_EQ(c.extent, math.Extent(c.ratio));
    EXPECT_EQ(c.place, math.WindowPlace(c.ratio, vp));
}

INSTANTIATE_TEST_SUITE_P(
    Windows, Zoom_ViewportPlace,
    ::testing::Values(
        PlaceCase{"AsIs", {400, 300}, {400, 300}, 1, {10, 10}, {400, 300}, {0, 0}},
        PlaceCase{
            "WholeAtTheFloor", {3000, 2000}, {750, 500}, -4, {1500, 1000}, {750, 500}, {0, 0}},
        PlaceCase{
            "HalfAtMinus2", {3000, 2000}, {750, 500}, -2, {1500, 1000}, {1500, 1000}, {375, 250}},
        PlaceCase{"OneToOneInTheMiddle",
                  {3000, 2000},
                  {750, 500},
                  1,
                  {1500, 1000},
                  {3000, 2000},
                  {1125, 750}},
        PlaceCase{"OneToOneAtTheRightEdge",
                  {3000, 2000},
                  {750, 500},
                  1,
                  {2999, 1999},
                  {3000, 2000},
                  {2249, 1499}},
        PlaceCase{
            "MagnifiedOddDisplay", {400, 300}, {403, 200}, 4, {200, 150}, {1600, 1200}, {599, 500}},
        PlaceCase{"MagnifiedAtTheOrigin", {400, 300}, {403, 200}, 4, {0, 0}, {1600, 1200}, {0, 0}},
        PlaceCase{
            "ReducedOddImage", {3001, 2001}, {750, 500}, -4, {1500, 1000}, {750, 500}, {0, 0}},
        // Ten rows magnified four times are lower than the display: the window stands at the
        // extent's top, not a row above it.
        PlaceCase{"ThinImageMagnified", {300, 10}, {200, 103}, 4, {150, 5}, {1200, 103}, {500, 0}},
        // Reduced below the display, the window is the whole extent.
        PlaceCase{
            "ReducedBelowTheDisplay", {3000, 2000}, {375, 250}, -8, {0, 0}, {375, 250}, {0, 0}}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

TEST(Zoom_ViewportMapping, ExtentAndImagePointsMapBothWays)
{
    const CViewportMath math({3000, 2000}, {750, 500});
    for (int ratio : {-4, -2, 1, 2, 16})
    {
        const cv::Point2d image(1234.5, 567.25);
        const cv::Point2d back = math.ExtentToImage(math.ImageToExtent(image, ratio), ratio);
        EXPECT_NEAR(image.x, back.x, 1e-9) << ratio;
        EXPECT_NEAR(image.y, back.y, 1e-9) << ratio;
    }
    // The middle of a visible part, as an image pixel, inside the image.
    EXPECT_EQ(cv::Point(200, 100), math.CentreOf(cv::Rect(0, 0, 800, 400), 2));
    EXPECT_EQ(cv::Point(1600, 800), math.CentreOf(cv::Rect(0, 0, 800, 400), -4));
    EXPECT_EQ(cv::Point(2999, 1999), math.CentreOf(cv::Rect(9000, 9000, 10, 10), 1));
}

struct FitCase
{
    const char* name;
    cv::Size image;
    cv::Size pane;
    int floor;
    int ratio;
};

std::ostream& operator<<(std::ostream& os, const FitCase& c)
{
    return os << c.name;
}

class Zoom_ViewportFit : public ::testing::TestWithParam<FitCase>
{
};

TEST_P(Zoom_ViewportFit, TakesTheLargestStepThatFitsThePane)
{
    const FitCase& c = GetParam();
    EXPECT_EQ(c.ratio, CViewportMath::FitRatio(c.image, c.pane, c.floor));
}

INSTANTIATE_TEST_SUITE_P(
    Panes, Zoom_ViewportFit,
    ::testing::Values(FitCase{"SmallImageMagnified", {400, 300}, {1000, 700}, -4, 2},
                      FitCase{"ExactlyTwice", {400, 300}, {800, 600}, -4, 2},
                      FitCase{"ThreeTimes", {300, 200}, {1000, 700}, -4, 3},
                      FitCase{"TinyImageUpTo16", {20, 10}, {1000, 700}, 1, 16},
                      FitCase{"SmallImageInASmallerPane", {400, 300}, {300, 300}, -4, -2},
                      FitCase{"ATwelfth", {6000, 4000}, {700, 400}, -64, -12},
                      FitCase{"LargeImageInABigPane", {6000, 4000}, {1600, 1100}, -64, -4},
                      FitCase{"ASixth", {4240, 2830}, {800, 600}, -64, -6},
                      FitCase{"NothingFitsTheFloorStays", {6000, 4000}, {50, 50}, -64, -64}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

struct WheelCase
{
    const char* name;
    int ratio;
    int steps;
    int floor;
    int expected;
};

std::ostream& operator<<(std::ostream& os, const WheelCase& c)
{
    return os << c.name;
}

class Zoom_ViewportWheel : public ::testing::TestWithParam<WheelCase>
{
};

TEST_P(Zoom_ViewportWheel, StepsThroughTheZoomRatios)
{
    const WheelCase& c = GetParam();
    EXPECT_EQ(c.expected, CViewportMath::WheelRatio(c.ratio, c.steps, c.floor));
}

INSTANTIATE_TEST_SUITE_P(Notches, Zoom_ViewportWheel,
                         ::testing::Values(WheelCase{"InFromTheFloor", -4, 1, -4, -3},
                                           WheelCase{"InPastMinus2", -2, 1, -4, 1},
                                           WheelCase{"ThreeIn", 1, 3, -4, 4},
                                           WheelCase{"InAt16Stays", 16, 1, -4, 16},
                                           WheelCase{"OutTo1", 2, -1, -4, 1},
                                           WheelCase{"OutPast1", 1, -1, -4, -2},
                                           WheelCase{"OutStopsAtTheFloor", -2, -5, -4, -4},
                                           WheelCase{"OddFloor", -2, -3, -5, -5},
                                           WheelCase{"FromBetweenTwoSteps", -5, -1, -16, -6},
                                           WheelCase{"NoNotch", 4, 0, -4, 4}),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// The fine steps, in and out, from 16 down past the image's usual floors and back.
TEST(Zoom_ViewportSteps, TheFineStepsGoThroughTwoAndThreeTimesThePowersOfTwo)
{
    std::vector<int> out = {16};
    while (out.back() > -96)
        out.push_back(CViewportMath::FineZoomOut(out.back()));
    EXPECT_EQ(out, (std::vector<int>{16, 12, 8,  6,   4,   3,   2,   1,   -2,  -3,
                                     -4, -6, -8, -12, -16, -24, -32, -48, -64, -96}));
    std::vector<int> in = {-96};
    while (in.back() < 16)
        in.push_back(CViewportMath::FineZoomIn(in.back()));
    EXPECT_EQ(std::vector<int>(in.rbegin(), in.rend()), out) << "the same steps back";
    // A ratio between two steps goes to the next one.
    EXPECT_EQ(CViewportMath::FineZoomIn(-5), -4);
    EXPECT_EQ(CViewportMath::FineZoomOut(-5), -6);
    EXPECT_EQ(CViewportMath::FineZoomIn(5), 6);
    EXPECT_EQ(CViewportMath::FineZoomOut(5), 4);
}

struct LowestCase
{
    const char* name;
    cv::Size image;
    int ratio;
};

std::ostream& operator<<(std::ostream& os, const LowestCase& c)
{
    return os << c.name;
}

class Zoom_ViewportLowest : public ::testing::TestWithParam<LowestCase>
{
};

TEST_P(Zoom_ViewportLowest, ShowsTheImageSomeSixtyFourPixelsLongAndOneHigh)
{
    EXPECT_EQ(GetParam().ratio, CViewportMath::LowestRatio(GetParam().image));
}

INSTANTIATE_TEST_SUITE_P(Images, Zoom_ViewportLowest,
                         ::testing::Values(LowestCase{"Sample", {600, 400}, -8},
                                           LowestCase{"TwelveMegapixels", {4240, 2830}, -64},
                                           LowestCase{"TwentyFourMegapixels", {6000, 4000}, -64},
                                           LowestCase{"TooSmallToReduce", {120, 90}, 1},
                                           LowestCase{"JustTwice", {128, 128}, -2},
                                           LowestCase{"AFewRows", {4000, 10}, -8}),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

struct AreaCase
{
    const char* name;
    cv::Size image;
    cv::Size display;
    int ratio;
    cv::Point centre;
    cv::Rect imageArea;
};

std::ostream& operator<<(std::ostream& os, const AreaCase& c)
{
    return os << c.name;
}

class Zoom_ViewportArea : public ::testing::TestWithParam<AreaCase>
{
};

// Every display pixel that shows a pixel of the image area lies in the display area, which is
// no larger than the pixels that show it (up to the black strips of a magnified display).
TEST_P(Zoom_ViewportArea, HoldsEveryDisplayPixelThatShowsTheArea)
{
    const AreaCase& c = GetParam();
    cv::Mat source(c.image, CV_8UC3, cv::Scalar::all(0));
    source(c.imageArea & cv::Rect(cv::Point(0, 0), c.image)).setTo(cv::Scalar::all(255));
    cv::Mat display(c.display, CV_8UC3);
    CZoomOp zoom;
    ASSERT_EQ(1, zoom.Render(display, ZoomParams{c.centre.x, c.centre.y, c.ratio}, source));
    cv::Mat shown;
    cv::extractChannel(display, shown, 0);
    const cv::Rect painted = cv::boundingRect(shown);

    const CViewportMath math(c.image, c.display);
    const cv::Rect area = math.DisplayAreaOf(c.imageArea, c.ratio, zoom.GetViewport());
    EXPECT_EQ(painted & area, painted) << "area " << area << ", painted " << painted;
    if (c.ratio < 1 || painted.empty())
        EXPECT_EQ(painted, area);
    else
        EXPECT_LE(area.width, painted.width + 2 * c.ratio) << area;
}

INSTANTIATE_TEST_SUITE_P(
    Areas, Zoom_ViewportArea,
    ::testing::Values(
        AreaCase{"AsIs", {200, 100}, {200, 100}, 1, {0, 0}, {10, 20, 30, 5}},
        AreaCase{"OneToOneWindow", {400, 300}, {200, 100}, 1, {200, 150}, {150, 120, 40, 20}},
        AreaCase{"MagnifiedOddDisplay", {400, 300}, {403, 200}, 4, {200, 150}, {170, 130, 9, 3}},
        AreaCase{
            "MagnifiedPartlyOutside", {400, 300}, {403, 200}, 4, {200, 150}, {120, 100, 40, 40}},
        AreaCase{"ReducedUnaligned", {3001, 2001}, {750, 500}, -4, {1500, 1000}, {1001, 998, 7, 3}},
        AreaCase{"ReducedBetweenShownPixels",
                 {3000, 2000},
                 {750, 500},
                 -4,
                 {1500, 1000},
                 {1001, 1001, 2, 2}},
        AreaCase{"NotShownAtAll", {400, 300}, {200, 100}, 1, {100, 50}, {350, 250, 10, 10}}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

} // namespace
