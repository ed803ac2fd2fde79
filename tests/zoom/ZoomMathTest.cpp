#include "zoom/ZoomMath.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

// Found by argument-dependent lookup, so beside LineSegment in the global namespace.
bool operator==(const LineSegment& a, const LineSegment& b)
{
    return a.from == b.from && a.to == b.to;
}

std::ostream& operator<<(std::ostream& os, const LineSegment& s)
{
    return os << s.from << "-" << s.to;
}

namespace
{

struct FloorCase
{
    const char* name;
    int imageWidth, imageHeight, dispWidth, dispHeight;
    int floor;
};

std::ostream& operator<<(std::ostream& os, const FloorCase& c)
{
    return os << c.name;
}

class Zoom_ZoomMathFloor : public ::testing::TestWithParam<FloorCase>
{
};

TEST_P(Zoom_ZoomMathFloor, LowestRatioKeepsTheReducedWindowInsideTheImage)
{
    const FloorCase& c = GetParam();
    const int floor = ZoomFloor(c.imageWidth, c.imageHeight, c.dispWidth, c.dispHeight);
    EXPECT_EQ(c.floor, floor);
    if (floor < 0)
    {
        EXPECT_LE(-floor * std::max(c.dispWidth, 1), c.imageWidth);
        EXPECT_LE(-floor * std::max(c.dispHeight, 1), c.imageHeight);
    }
}

INSTANTIATE_TEST_SUITE_P(Images, Zoom_ZoomMathFloor,
                         ::testing::Values(FloorCase{"FitsTheScreen", 800, 600, 800, 600, 1},
                                           FloorCase{"HalvedOnce", 1600, 1200, 800, 600, -2},
                                           FloorCase{"Wide3000On1280", 3000, 2000, 750, 500, -4},
                                           FloorCase{"OddWidthHalved", 1001, 700, 500, 350, -2},
                                           FloorCase{"NarrowTall", 3, 2000, 1, 1000, -2},
                                           FloorCase{"WidthQuotientNotAPower", 1500, 1600, 250, 200,
                                                     -6},
                                           FloorCase{"ZeroWideDisplay", 1, 4000, 0, 1000, 1},
                                           FloorCase{"ZeroTallDisplay", 4000, 1, 1000, 0, 1}),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

TEST(Zoom_ZoomMath, SteppingIn)
{
    const int floor = ZoomFloor(3000, 2000, 750, 500);
    std::vector<int> ratios;
    for (int z = floor, n = 0; n < 7; ++n)
        ratios.push_back(z = BoundZoom(ZoomInStep(z), floor));
    EXPECT_EQ((std::vector<int>{-2, 1, 2, 4, 8, 16, 16}), ratios);
}

TEST(Zoom_ZoomMath, SteppingOut)
{
    const int floor = ZoomFloor(3000, 2000, 750, 500);
    std::vector<int> ratios;
    for (int z = 16, n = 0; n < 7; ++n)
        ratios.push_back(z = BoundZoom(ZoomOutStep(z), floor));
    EXPECT_EQ((std::vector<int>{8, 4, 2, 1, -2, -4, -4}), ratios);
}

TEST(Zoom_ZoomMath, SingleStepsAndBounds)
{
    struct Step
    {
        int z, in, out;
    };
    const Step steps[] = {{16, 16, 8}, {8, 16, 4},   {2, 4, 1},      {1, 2, -2},    {-2, 1, -4},
                          {-3, 1, -6}, {-4, -2, -8}, {-16, -8, -16}, {-6, -3, -12}, {0, 1, -2}};
    for (const Step& s : steps)
    {
        EXPECT_EQ(s.in, ZoomInStep(s.z)) << s.z;
        EXPECT_EQ(s.out, ZoomOutStep(s.z)) << s.z;
        EXPECT_EQ(s.in, ZoomInStep(s.z)) << s.z;
        EXPECT_EQ(s.out, ZoomOutStep(s.z)) << s.z;
    }
    EXPECT_EQ(-2, BoundZoom(-4, -2)); // the first view's step out bounded back to the floor
    EXPECT_EQ(16, BoundZoom(32, -2));
    EXPECT_EQ(1, BoundZoom(-2, 1));
    EXPECT_EQ(4, BoundZoom(4, -8));
}

struct TrackCase
{
    const char* name;
    TrackMode mode;
    cv::Point start, current;
    bool accepted;
    cv::Rect rect;
};

std::ostream& operator<<(std::ostream& os, const TrackCase& c)
{
    return os << c.name;
}

class Zoom_ZoomMathTrack : public ::testing::TestWithParam<TrackCase>
{
};

// Display 640 x 480; the previous rectangle is (1, 2, 3, 4).
TEST_P(Zoom_ZoomMathTrack, RubberBandRectangle)
{
    const TrackCase& c = GetParam();
    cv::Rect rect(1, 2, 3, 4);
    EXPECT_EQ(c.accepted, TrackSelectionRect(c.start, c.current, 640, 480, c.mode, &rect));
    EXPECT_EQ(c.rect, rect);
}

INSTANTIATE_TEST_SUITE_P(
    Drags, Zoom_ZoomMathTrack,
    ::testing::Values(
        TrackCase{"ZoomBackAtStart", TrackMode::Zoom, {10, 10}, {10, 10}, true, {10, 10, 1, 1}},
        TrackCase{"ZoomUpAndLeft", TrackMode::Zoom, {100, 90}, {40, 30}, true, {40, 30, 60, 60}},
        TrackCase{"ZoomWholeDisplay", TrackMode::Zoom, {0, 0}, {640, 480}, true, {0, 0, 639, 479}},
        TrackCase{"ZoomPastRightEdge", TrackMode::Zoom, {10, 10}, {645, 20}, false, {1, 2, 3, 4}},
        TrackCase{"ZoomNegative", TrackMode::Zoom, {-1, 10}, {20, 20}, false, {1, 2, 3, 4}},
        TrackCase{"ZoomPastBottom", TrackMode::Zoom, {5, 481}, {20, 20}, false, {1, 2, 3, 4}},
        TrackCase{"Selection7x30", TrackMode::Selection, {20, 20}, {27, 50}, true, {20, 20, 8, 24}},
        TrackCase{"SelectionRoundsDown",
                  TrackMode::Selection,
                  {50, 60},
                  {10, 10},
                  true,
                  {10, 10, 40, 48}},
        TrackCase{"SelectionWholeDisplay",
                  TrackMode::Selection,
                  {0, 0},
                  {640, 480},
                  true,
                  {0, 0, 632, 472}},
        TrackCase{"SelectionRaisedPastTheMouse",
                  TrackMode::Selection,
                  {636, 476},
                  {638, 479},
                  true,
                  {636, 476, 8, 8}},
        TrackCase{
            "SelectionPastEdge", TrackMode::Selection, {0, 0}, {641, 10}, false, {1, 2, 3, 4}}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

TEST(Zoom_ZoomMath, CentreOfTheTrackedRectangle)
{
    EXPECT_EQ(cv::Point(10, 10), SelectionCentre({10, 10, 1, 1}));
    EXPECT_EQ(cv::Point(70, 60), SelectionCentre({40, 30, 61, 61}));
    // The first view's image-size rectangle of a 3000 x 2000 image.
    EXPECT_EQ(cv::Point(1500, 1000), SelectionCentre({0, 0, 3000, 2000}));
}

TEST(Zoom_ZoomMath, SelectiveSolveRegionFromTheMappedCorners)
{
    EXPECT_EQ(cv::Rect(10, 10, 40, 16), SelectionRegion({10, 10}, {50, 30}));  // ratio 1
    EXPECT_EQ(cv::Rect(20, 20, 80, 40), SelectionRegion({20, 20}, {100, 60})); // ratio -2
    EXPECT_EQ(cv::Rect(20, 20, 80, 40), SelectionRegion({100, 60}, {20, 20})); // dragged back
    EXPECT_EQ(cv::Rect(5, 3, 0, 8), SelectionRegion({5, 3}, {12, 14}));        // side below 8
}

std::vector<LineSegment> DashesOfSide(const std::vector<LineSegment>& all, int side)
{
    std::vector<LineSegment> dashes;
    for (std::size_t i = side; i < all.size(); i += 4)
        dashes.push_back(all[i]);
    return dashes;
}

TEST(Zoom_ZoomMath, SmallSelectionHasThreeDashesPerSide)
{
    // 20 x 40: 20 is not above 24, so n = 6; sx = 3, sy = 6.
    const auto all = DashedRectSegments({10, 10}, {30, 50});
    ASSERT_EQ(12u, all.size());
    EXPECT_EQ((std::vector<LineSegment>{
                  {{10, 10}, {10, 16}}, {{10, 22}, {10, 28}}, {{10, 34}, {10, 40}}}),
              DashesOfSide(all, 0));
    EXPECT_EQ((std::vector<LineSegment>{
                  {{30, 10}, {30, 16}}, {{30, 22}, {30, 28}}, {{30, 34}, {30, 40}}}),
              DashesOfSide(all, 1));
    EXPECT_EQ((std::vector<LineSegment>{
                  {{10, 10}, {13, 10}}, {{16, 10}, {19, 10}}, {{22, 10}, {25, 10}}}),
              DashesOfSide(all, 2));
    EXPECT_EQ((std::vector<LineSegment>{
                  {{10, 50}, {13, 50}}, {{16, 50}, {19, 50}}, {{22, 50}, {25, 50}}}),
              DashesOfSide(all, 3));
}

TEST(Zoom_ZoomMath, LargeSelectionHasFourDashesPerSide)
{
    // 100 x 100: n = 8, each piece 12 long, the last piece and the remainder undrawn.
    const auto all = DashedRectSegments({0, 0}, {100, 100});
    ASSERT_EQ(16u, all.size());
    EXPECT_EQ((std::vector<LineSegment>{
                  {{0, 0}, {0, 12}}, {{0, 24}, {0, 36}}, {{0, 48}, {0, 60}}, {{0, 72}, {0, 84}}}),
              DashesOfSide(all, 0));
    EXPECT_EQ((LineSegment{{72, 100}, {84, 100}}), all[15]);
}

TEST(Zoom_ZoomMath, EightPiecesOnlyWhenBothSidesAreLongerThan24)
{
    struct Case
    {
        cv::Point br; // from (0, 0)
        std::size_t segments;
    };
    for (const Case& c :
         {Case{{25, 25}, 16u}, Case{{24, 25}, 12u}, Case{{25, 24}, 12u}, Case{{24, 24}, 12u}})
    {
        EXPECT_EQ(DashedRectSegments({0, 0}, c.br).size(), c.segments) << c.br.x << " x " << c.br.y;
    }
}

TEST(Zoom_ZoomMath, TinyRectangleDashesStayInsideIt)
{
    // Sides shorter than n: zero-length pieces, all at the top-left corner's coordinates.
    for (const LineSegment& s : DashedRectSegments({7, 9}, {12, 10}))
    {
        EXPECT_TRUE(s.from.x >= 7 && s.to.x <= 12 && s.from.y >= 9 && s.to.y <= 10) << s;
    }
}

} // namespace
