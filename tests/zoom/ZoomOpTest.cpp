#include "zoom/ZoomOp.h"

#include "tests/support/TestOutput.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include <opencv2/imgcodecs.hpp>

namespace
{

cv::Mat Noise(cv::Size size, int type, unsigned seed)
{
    cv::Mat image(size, type);
    cv::RNG rng(seed);
    rng.fill(image, cv::RNG::UNIFORM, 0, 256);
    return image;
}

// An image whose rows lie further apart than its width: a view into a larger one.
cv::Mat Padded(const cv::Mat& image)
{
    cv::Mat big = Noise(image.size() + cv::Size(7, 3), image.type(), 99);
    cv::Mat view = big(cv::Rect(cv::Point(5, 2), image.size()));
    image.copyTo(view);
    return view;
}

// What the display must show, pixel by pixel, for a source, ratio and viewport.
cv::Mat ExpectedDisplay(const cv::Mat& src, cv::Size dsize, int ratio, const ZoomViewport& vp)
{
    cv::Mat out = cv::Mat::zeros(dsize, CV_8UC3);
    const int f = ratio >= 1 ? ratio : 1;
    const int k = ratio <= -2 ? -ratio : 1;
    const int blockW = f * (dsize.width / f);
    const int blockH = f * (dsize.height / f);
    for (int y = 0; y < dsize.height; ++y)
        for (int x = 0; x < dsize.width; ++x)
        {
            int sx = 0, sy = 0;
            if (ratio <= -2)
            {
                sx = vp.originX + k * x;
                sy = vp.originY + k * y;
            }
            else
            {
                const int bx = x - vp.offsetX, by = y - vp.offsetY;
                if (bx < 0 || by < 0 || bx >= blockW || by >= blockH)
                    continue;
                sx = vp.originX + bx / f;
                sy = vp.originY + by / f;
            }
            if (sx < src.cols && sy < src.rows)
                out.at<cv::Vec3b>(y, x) = src.at<cv::Vec3b>(sy, sx);
        }
    return out;
}

std::string SaveActual(const cv::Mat& image, const std::string& name)
{
    std::string path = (TestOutputArea("zoom") / (name + ".png")).string();
    cv::imwrite(path, image);
    return path;
}

::testing::AssertionResult ShowsExpected(const cv::Mat& actual, const cv::Mat& expected,
                                         const std::string& name)
{
    cv::Mat diff;
    cv::absdiff(actual, expected, diff);
    const int wrong = cv::countNonZero(diff.reshape(1));
    if (wrong == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << wrong << " channel values differ from the expected "
           << "display; actual picture saved to " << SaveActual(actual, name);
}

struct RenderCase
{
    const char* name;
    cv::Size source;
    cv::Size display;
    int ratio;
    cv::Point centre;
    ZoomViewport viewport;
};

std::ostream& operator<<(std::ostream& os, const RenderCase& c)
{
    return os << c.name;
}

class Zoom_ZoomOpRender : public ::testing::TestWithParam<std::tuple<RenderCase, bool>>
{
};

// The viewport numbers follow from the display and window sizes, and every display pixel shows
// its source pixel or black; a destination full of old pixels is overwritten everywhere.
TEST_P(Zoom_ZoomOpRender, PlacesTheWindowAndFillsTheWholeDisplay)
{
    const RenderCase& c = std::get<0>(GetParam());
    const bool padded = std::get<1>(GetParam());
    cv::Mat src = Noise(c.source, CV_8UC3, 1);
    cv::Mat dst = Noise(c.display, CV_8UC3, 2);
    if (padded)
    {
        src = Padded(src);
        dst = Padded(dst);
    }
    const cv::Mat reference = src.clone();

    CZoomOp zoom;
    ASSERT_EQ(1, zoom.Render(dst, ZoomParams{c.centre.x, c.centre.y, c.ratio}, src));
    EXPECT_EQ(1, zoom.GetResult());

    const ZoomViewport vp = zoom.GetViewport();
    EXPECT_EQ(c.viewport.offsetX, vp.offsetX);
    EXPECT_EQ(c.viewport.offsetY, vp.offsetY);
    EXPECT_EQ(c.viewport.originX, vp.originX);
    EXPECT_EQ(c.viewport.originY, vp.originY);
    EXPECT_TRUE(ShowsExpected(dst, ExpectedDisplay(reference, c.display, c.ratio, c.viewport),
                              std::string("zoom_") + c.name + (padded ? "_padded" : "")));
    EXPECT_EQ(0, cv::norm(reference, src, cv::NORM_INF)) << "the source was written";
}

const RenderCase kRenders[] = {
    {"Ratio1SameSize", {64, 48}, {64, 48}, 1, {10, 10}, {0, 0, 0, 0}},
    {"Ratio1HalfDisplay", {1024, 768}, {512, 384}, 1, {512, 384}, {0, 0, 256, 192}},
    {"Ratio2OddWidth", {200, 150}, {101, 80}, 2, {100, 75}, {0, 0, 75, 55}},
    {"Ratio4Width403", {400, 300}, {403, 200}, 4, {200, 150}, {1, 0, 150, 125}},
    {"Ratio16BothOffsets", {100, 100}, {100, 90}, 16, {50, 50}, {2, 5, 47, 48}},
    {"MagnifiedAtOrigin", {100, 80}, {40, 40}, 2, {0, 0}, {0, 0, 0, 0}},
    {"MagnifiedAtLastColumn", {100, 80}, {40, 40}, 2, {99, 40}, {0, 0, 79, 30}},
    {"MagnifiedAtLastRow", {100, 80}, {40, 40}, 2, {50, 79}, {0, 0, 40, 59}},
    // A window that would end exactly on the right or bottom edge stops one pixel short too.
    {"MagnifiedEndingOnTheRightEdge", {100, 80}, {40, 40}, 2, {90, 40}, {0, 0, 79, 30}},
    {"MagnifiedEndingOnTheBottomEdge", {100, 80}, {40, 40}, 2, {50, 70}, {0, 0, 40, 59}},
    {"Reduced2Width1001Left", {1001, 700}, {500, 300}, -2, {0, 0}, {0, 0, 0, 0}},
    {"Reduced2Width1001Right", {1001, 700}, {500, 300}, -2, {1000, 699}, {0, 0, 1, 100}},
    {"Reduced4Middle", {400, 300}, {50, 40}, -4, {200, 150}, {0, 0, 100, 70}},
    // Windows that do not fit inside the source start at its first pixel; the rest is black.
    {"Ratio1DisplayTallerThanSource", {100, 50}, {80, 60}, 1, {50, 25}, {0, 0, 10, 0}},
    {"MagnifiedWindowWiderThanSource", {10, 10}, {50, 16}, 2, {5, 5}, {0, 0, 0, 1}},
    {"ReducedWindowTallerThanImage", {3, 2000}, {1, 1000}, -3, {1, 1000}, {0, 0, 0, 0}},
    // 7 columns at a step of 3: columns 0, 3 and 6 show, the last one although 7 is no multiple.
    {"ReducedWindowWiderThanSourceOddWidth", {7, 30}, {5, 10}, -3, {3, 15}, {0, 0, 0, 0}},
};

INSTANTIATE_TEST_SUITE_P(Windows, Zoom_ZoomOpRender,
                         ::testing::Combine(::testing::ValuesIn(kRenders), ::testing::Bool()),
                         [](const auto& paramInfo)
                         {
                             return std::string(std::get<0>(paramInfo.param).name) +
                                    (std::get<1>(paramInfo.param) ? "_PaddedRows" : "_PlainRows");
                         });

TEST(Zoom_ZoomOp, BlackStripsOfAMagnifiedDisplay)
{
    const cv::Mat src(300, 400, CV_8UC3, cv::Scalar(10, 20, 30));
    cv::Mat dst = Noise({403, 200}, CV_8UC3, 5);
    CZoomOp zoom;
    ZoomParams params{200, 150, 4};
    ASSERT_EQ(1, zoom.Render(dst, params, src));
    // 100 columns of 4: one black column on the left, two on the right.
    EXPECT_EQ(0, cv::countNonZero(dst.col(0).reshape(1)));
    EXPECT_EQ(0, cv::countNonZero(dst.colRange(401, 403).reshape(1)));
    EXPECT_EQ(400 * 200, cv::countNonZero(dst.colRange(1, 401).reshape(1)) / 3);

    // Ratio 2 with an odd width: no left strip, the rightmost column black.
    cv::Mat odd = Noise({101, 80}, CV_8UC3, 6);
    params.ratio = 2;
    ASSERT_EQ(1, zoom.Render(odd, params, src));
    EXPECT_EQ(0, zoom.GetViewport().offsetX);
    EXPECT_EQ(0, cv::countNonZero(odd.col(100).reshape(1)));
    EXPECT_EQ(100 * 80, cv::countNonZero(odd.colRange(0, 100).reshape(1)) / 3);
}

TEST(Zoom_ZoomOp, MapToImagePassesPointsThroughUntilTheFirstRendering)
{
    CZoomOp zoom;
    for (const cv::Point p : {cv::Point(1500, 1000), cv::Point(-5, -7), cv::Point(0, 40000)})
    {
        cv::Point out(1, 1);
        EXPECT_TRUE(zoom.MapToImage(p.x, p.y, &out));
        EXPECT_EQ(p, out);
    }

    // Reset after a rendering brings the pass-through back.
    const cv::Mat src = Noise({400, 300}, CV_8UC3, 1);
    cv::Mat dst(100, 100, CV_8UC3);
    ASSERT_EQ(1, zoom.Render(dst, ZoomParams{200, 150, 2}, src));
    zoom.Reset();
    cv::Point out;
    EXPECT_TRUE(zoom.MapToImage(-3, 900, &out));
    EXPECT_EQ(cv::Point(-3, 900), out);
    EXPECT_EQ(0, zoom.GetViewport().originX);
    EXPECT_EQ(1, zoom.GetParams().ratio);
    EXPECT_EQ(1, zoom.GetResult()); // the last result stays
}

struct MapCase
{
    cv::Point display;
    cv::Point image;
    bool inside;
};

TEST(Zoom_ZoomOp, MapToImageUsesTheLastRenderingAndTestsTheRange)
{
    const cv::Mat src = Noise({400, 300}, CV_8UC3, 1);
    cv::Mat dst(200, 403, CV_8UC3);
    CZoomOp zoom;
    ASSERT_EQ(1, zoom.Render(dst, ZoomParams{200, 150, 4}, src)); // viewport (1, 0, 150, 125)
    const MapCase magnified[] = {
        {{0, 0}, {150, 125}, true}, // in the left strip: the first shown column
        {{4, 3}, {150, 125}, true},     {{5, 4}, {151, 126}, true},
        {{402, 199}, {250, 174}, true}, {{-2000, 0}, {-350, 125}, false},
        {{1100, 0}, {424, 125}, false},
    };
    for (const MapCase& c : magnified)
    {
        cv::Point out;
        EXPECT_EQ(c.inside, zoom.MapToImage(c.display.x, c.display.y, &out)) << c.display;
        EXPECT_EQ(c.image, out) << c.display;
    }

    cv::Mat small(40, 50, CV_8UC3);
    ASSERT_EQ(1, zoom.Render(small, ZoomParams{200, 150, -4}, src)); // viewport (0, 0, 100, 70)
    const MapCase reduced[] = {
        {{0, 0}, {100, 70}, true},
        {{49, 39}, {296, 226}, true},
        {{75, 10}, {400, 110}, false},
        {{0, 58}, {100, 302}, false},
    };
    for (const MapCase& c : reduced)
    {
        cv::Point out;
        EXPECT_EQ(c.inside, zoom.MapToImage(c.display.x, c.display.y, &out)) << c.display;
        EXPECT_EQ(c.image, out) << c.display;
    }
}

struct RefusalCase
{
    const char* name;
    int sourceType;
    int displayType;
    int ratio;
};

std::ostream& operator<<(std::ostream& os, const RefusalCase& c)
{
    return os << c.name;
}

class Zoom_ZoomOpRefusal : public ::testing::TestWithParam<RefusalCase>
{
};

// A refused rendering draws nothing and leaves the renderer as the last good one left it: its
// parameters, viewport and mapping stay together.
TEST_P(Zoom_ZoomOpRefusal, LeavesDisplayAndRendererAlone)
{
    const RefusalCase& c = GetParam();
    const cv::Mat src = Noise({400, 300}, CV_8UC3, 1);
    cv::Mat dst(100, 100, CV_8UC3);
    CZoomOp zoom;
    ASSERT_EQ(1, zoom.Render(dst, ZoomParams{200, 150, 2}, src));
    const ZoomViewport before = zoom.GetViewport();
    cv::Point mappedBefore;
    zoom.MapToImage(30, 40, &mappedBefore);

    const cv::Mat badSrc = Noise({400, 300}, c.sourceType, 3);
    cv::Mat badDst = Noise({100, 100}, c.displayType, 4);
    const cv::Mat untouched = badDst.clone();
    EXPECT_EQ(0, zoom.Render(badDst, ZoomParams{10, 20, c.ratio}, badSrc));
    EXPECT_EQ(0, zoom.GetResult());
    EXPECT_EQ(0, cv::norm(untouched, badDst, cv::NORM_INF));
    EXPECT_EQ(before.originX, zoom.GetViewport().originX);
    EXPECT_EQ(before.originY, zoom.GetViewport().originY);
    EXPECT_EQ(2, zoom.GetParams().ratio);
    EXPECT_EQ(200, zoom.GetParams().centreX);
    cv::Point mapped;
    zoom.MapToImage(30, 40, &mapped);
    EXPECT_EQ(mappedBefore, mapped);
}

INSTANTIATE_TEST_SUITE_P(Cases, Zoom_ZoomOpRefusal,
                         ::testing::Values(RefusalCase{"OneChannelDisplay", CV_8UC3, CV_8UC1, 2},
                                           RefusalCase{"OneChannelSource", CV_8UC1, CV_8UC3, 2},
                                           RefusalCase{"FourChannels", CV_8UC4, CV_8UC4, 2},
                                           RefusalCase{"OneChannel", CV_8UC1, CV_8UC1, 1},
                                           RefusalCase{"SixteenBitImages", CV_16UC3, CV_16UC3, 2},
                                           RefusalCase{"RatioZero", CV_8UC3, CV_8UC3, 0},
                                           RefusalCase{"RatioMinusOne", CV_8UC3, CV_8UC3, -1}),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

TEST(Zoom_ZoomOp, RefusesMissingImages)
{
    cv::Mat dst = Noise({50, 50}, CV_8UC3, 4);
    const cv::Mat untouched = dst.clone();
    const cv::Mat empty;
    const cv::Mat src = Noise({100, 100}, CV_8UC3, 1);
    CZoomOp zoom;
    EXPECT_EQ(0, zoom.Render(dst, ZoomParams{50, 50, 2}, empty));
    EXPECT_EQ(0, cv::norm(untouched, dst, cv::NORM_INF));
    cv::Mat noDisplay;
    EXPECT_EQ(0, zoom.Render(noDisplay, ZoomParams{50, 50, 2}, src));
    EXPECT_TRUE(noDisplay.empty());
    cv::Point out;
    EXPECT_TRUE(zoom.MapToImage(-4, 7, &out)) << "still no rendering: points pass through";
    EXPECT_EQ(cv::Point(-4, 7), out);
}

// The canvas renders the grey image on a zoom, then the mask again after each edit with the
// stored parameters: both come out in the same window.
TEST(Zoom_ZoomOp, ASecondSourceWithTheStoredParametersShowsTheSameWindow)
{
    const cv::Mat grey = Noise({400, 300}, CV_8UC3, 1);
    const cv::Mat scribble = Noise({400, 300}, CV_8UC3, 2);
    cv::Mat dispGrey(120, 160, CV_8UC3);
    cv::Mat dispScribble = Noise({160, 120}, CV_8UC3, 3);
    CZoomOp zoom;
    ASSERT_EQ(1, zoom.Render(dispGrey, ZoomParams{300, 200, 2}, grey));
    const ZoomViewport vp = zoom.GetViewport();

    ASSERT_EQ(1, zoom.Render(dispScribble, zoom.GetParams(), scribble));
    EXPECT_EQ(vp.originX, zoom.GetViewport().originX);
    EXPECT_EQ(vp.originY, zoom.GetViewport().originY);
    EXPECT_TRUE(ShowsExpected(dispScribble, ExpectedDisplay(scribble, {160, 120}, 2, vp),
                              "zoom_second_source_scribble"));
    EXPECT_TRUE(ShowsExpected(dispGrey, ExpectedDisplay(grey, {160, 120}, 2, vp),
                              "zoom_second_source_grey"));
}

} // namespace

namespace
{
struct AreaCase
{
    const char* name;
    cv::Rect area; // fractions of the display in per mille: x, y, width, height
};

std::ostream& operator<<(std::ostream& os, const AreaCase& c)
{
    return os << c.name;
}

const AreaCase kAreas[] = {
    {"Whole", {0, 0, 1000, 1000}},          {"TopLeftCorner", {0, 0, 300, 200}},
    {"MiddleBlock", {350, 400, 250, 300}},  {"RightStrip", {900, 0, 100, 1000}},
    {"PastTheEdges", {700, 700, 600, 600}},
};

class Zoom_ZoomOpRenderArea : public ::testing::TestWithParam<std::tuple<RenderCase, AreaCase>>
{
};
} // namespace

// Re-rendering part of the display after an edit of the source gives there what a whole
// rendering gives, and leaves every other display pixel alone.
TEST_P(Zoom_ZoomOpRenderArea, GivesTheWholeRenderingsPixelsInsideTheAreaOnly)
{
    const RenderCase& c = std::get<0>(GetParam());
    const AreaCase& a = std::get<1>(GetParam());
    cv::Mat src = Noise(c.source, CV_8UC3, 1);
    cv::Mat dst(c.display, CV_8UC3);
    CZoomOp zoom;
    const ZoomParams params{c.centre.x, c.centre.y, c.ratio};
    ASSERT_EQ(1, zoom.Render(dst, params, src));
    const cv::Mat before = dst.clone();

    src = Noise(c.source, CV_8UC3, 7); // the edit
    const cv::Rect area(a.area.x * c.display.width / 1000, a.area.y * c.display.height / 1000,
                        (a.area.width * c.display.width + 999) / 1000,
                        (a.area.height * c.display.height + 999) / 1000);
    ASSERT_EQ(1, zoom.RenderArea(dst, src, area));

    cv::Mat whole(c.display, CV_8UC3);
    CZoomOp reference;
    reference.Render(whole, params, src);
    cv::Mat expected = before.clone();
    const cv::Rect inside = area & cv::Rect(cv::Point(0, 0), c.display);
    whole(inside).copyTo(expected(inside));
    EXPECT_TRUE(ShowsExpected(dst, expected, std::string("area_") + c.name + "_" + a.name));
}

INSTANTIATE_TEST_SUITE_P(Windows, Zoom_ZoomOpRenderArea,
                         ::testing::Combine(::testing::ValuesIn(kRenders),
                                            ::testing::ValuesIn(kAreas)),
                         [](const auto& paramInfo)
                         {
                             return std::string(std::get<0>(paramInfo.param).name) + "_" +
                                    std::get<1>(paramInfo.param).name;
                         });

TEST(Zoom_ZoomOpRenderAreaRefusal, NeedsARenderingOfTheSameSizes)
{
    cv::Mat src(40, 40, CV_8UC3, cv::Scalar::all(9));
    cv::Mat dst(20, 20, CV_8UC3, cv::Scalar::all(1));
    CZoomOp zoom;
    EXPECT_EQ(0, zoom.RenderArea(dst, src, cv::Rect(0, 0, 5, 5))) << "before any rendering";
    ASSERT_EQ(1, zoom.Render(dst, ZoomParams{20, 20, 1}, src));
    cv::Mat other(21, 20, CV_8UC3, cv::Scalar::all(1));
    EXPECT_EQ(0, zoom.RenderArea(other, src, cv::Rect(0, 0, 5, 5)));
    EXPECT_EQ(cv::Vec3b(1, 1, 1), other.at<cv::Vec3b>(0, 0));
}
