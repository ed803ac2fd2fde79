// The pictures: the separate windows' places, the pictures' sizes, the canvas picture, the panes
// wanted back, the colour mask routines.

#include <fstream>
#include <iterator>

#include <opencv2/imgcodecs.hpp>

#include "tests/view/ViewFixture.h"
#include "view/DisplayLayout.h"

struct LayoutCase
{
    const char* name;
    int dispWidth, dispHeight;
    cv::Point original, canvas, result;
};

void PrintTo(const LayoutCase& c, std::ostream* os)
{
    *os << c.name;
}

class View_WindowsLayout : public testing::TestWithParam<LayoutCase>
{
};

TEST_P(View_WindowsLayout, PlacesTheThreeWindowsOnA1280Screen)
{
    const LayoutCase& c = GetParam();
    const WindowPlaces places = PlaceImageWindows(1280, c.dispWidth, c.dispHeight);
    EXPECT_EQ(places.original, c.original);
    EXPECT_EQ(places.canvas, c.canvas);
    EXPECT_EQ(places.result, c.result);
}

INSTANTIATE_TEST_SUITE_P(
    Displays, View_WindowsLayout,
    testing::Values(LayoutCase{"SideBySide400", 400, 300, {22, 0}, {434, 0}, {846, 0}},
                    LayoutCase{"StepAtLeast120", 100, 80, {460, 0}, {580, 0}, {700, 0}},
                    LayoutCase{"TooWide700", 700, 500, {0, 250}, {290, 0}, {580, 250}}),
    [](const testing::TestParamInfo<LayoutCase>& info) { return info.param.name; });

using View_Windows = ViewTest;

TEST_F(View_Windows, AnOpenAnnouncesItsPicturesAndWantsEveryPane)
{
    Open(400, 300);
    EXPECT_EQ(m_record.picturesCreated, std::vector<QSize>{QSize(400, 300)});
    EXPECT_EQ(m_record.canvas.size(), QSize(400, 300));
    EXPECT_EQ(m_record.original.size(), QSize(400, 300));
    EXPECT_TRUE(m_record.result.isNull()) << "no result before a solve";
    // Every pane comes back: the original after the result (in front of it when tabbed), the
    // canvas last (on top where it overlaps them).
    EXPECT_EQ(m_record.panesWanted,
              (std::vector<CMirelView::Pane>{CMirelView::Pane::Result, CMirelView::Pane::Original,
                                             CMirelView::Pane::Canvas}));
}

TEST_F(View_Windows, TheOriginalPaneShowsTheImageOrItsReduction)
{
    const cv::Mat small = MakeTestImage(1024, 768);
    Open(small);
    ASSERT_EQ(m_record.original.size(), QSize(1024, 768));
    const cv::Vec3b pixel = small.at<cv::Vec3b>(100, 200);
    EXPECT_EQ(m_record.original.pixelColor(200, 100), QColor(pixel[2], pixel[1], pixel[0]))
        << "the image itself, pixel for pixel";
    m_view->OnCommand(ID_CLOSE_IMAGE);
    Open(2000, 1000);
    EXPECT_EQ(m_record.original.size(), QSize(1000, 500));
    EXPECT_EQ(m_view->m_pDispOriginal.size(), cv::Size(1000, 500));
}

TEST_F(View_Windows, AScribbleOfGreyValue0ShowsOnlyInTheMaskOnlyView)
{
    Open(200, 150);
    cv::Mat mask(150, 200, CV_8UC3, cv::Scalar::all(0));
    mask(cv::Rect(10, 10, 20, 20)).setTo(cv::Scalar(2, 0, 0)); // very dark blue: grey 0
    mask(cv::Rect(50, 10, 20, 20)).setTo(cv::Scalar(0, 0, 255));
    ASSERT_TRUE(m_view->LoadMask(mask));

    const cv::Mat& canvas = m_view->m_pDispCanvas;
    EXPECT_EQ(canvas.at<cv::Vec3b>(15, 15), m_view->Session().Grey3().at<cv::Vec3b>(15, 15));
    EXPECT_EQ(canvas.at<cv::Vec3b>(15, 55), cv::Vec3b(0, 0, 255));

    m_view->OnCommand(ID_SHOW_MASK);
    EXPECT_TRUE(State(ID_SHOW_MASK).checked);
    EXPECT_EQ(cv::norm(canvas, mask, cv::NORM_INF), 0) << "the canvas is the mask alone";
    SaveScreenshot(m_record.canvas, "canvas-mask-only.png");
    m_view->OnCommand(ID_SHOW_MASK);
    EXPECT_EQ(canvas.at<cv::Vec3b>(15, 15), m_view->Session().Grey3().at<cv::Vec3b>(15, 15));
}

TEST_F(View_Windows, LoadMaskTakesOnlyAMaskOfTheImageSize)
{
    std::string reason;
    EXPECT_FALSE(m_view->LoadMask(cv::Mat(150, 200, CV_8UC3, cv::Scalar(0, 255, 0)), &reason));
    EXPECT_EQ(reason, "no image is open");

    Open(200, 150);
    Drag({{10, 10}, {40, 40}});
    const cv::Mat before = m_view->Session().Scribble().clone();
    EXPECT_FALSE(m_view->LoadMask(cv::Mat(151, 200, CV_8UC3, cv::Scalar(0, 255, 0)), &reason));
    EXPECT_EQ(reason, "the mask's size 200x151 differs from the image's 200x150");
    EXPECT_EQ(cv::norm(before, m_view->Session().Scribble(), cv::NORM_INF), 0);

    const cv::Mat green(150, 200, CV_8UC3, cv::Scalar(0, 255, 0));
    EXPECT_TRUE(m_view->LoadMask(green, &reason));
    EXPECT_EQ(cv::norm(green, m_view->Session().Scribble(), cv::NORM_INF), 0);
    EXPECT_EQ(m_view->m_pDispCanvas.at<cv::Vec3b>(100, 100), cv::Vec3b(0, 255, 0))
        << "the canvas shows a loaded mask at once";
    EXPECT_FALSE(m_view->IsMaskModified());

    // The load is one step of its own: Undo brings back the scribbles from before it, Redo the
    // loaded mask, and no pixel of the older history mixes in.
    ASSERT_EQ(m_view->Session().History().GetUndoList().size(), 2u);
    m_view->OnCommand(ID_UNDO_OPERATION);
    EXPECT_EQ(cv::norm(before, m_view->Session().Scribble(), cv::NORM_INF), 0);
    EXPECT_TRUE(m_view->IsMaskModified());
    m_view->OnCommand(ID_REDO_OPERATION);
    EXPECT_EQ(cv::norm(green, m_view->Session().Scribble(), cv::NORM_INF), 0);
    EXPECT_FALSE(m_view->IsMaskModified());
    m_view->OnCommand(ID_UNDO_OPERATION);
    m_view->OnCommand(ID_UNDO_OPERATION);
    EXPECT_EQ(cv::countNonZero(m_view->Session().Scribble().reshape(1)), 0);
}

struct MaskCheckCase
{
    const char* name;
    bool imageOpen; // a 200 x 150 image
    cv::Size size;
    int type;
    const char* reason; // empty when the mask is taken
};

void PrintTo(const MaskCheckCase& c, std::ostream* os)
{
    *os << c.name;
}

class View_WindowsMaskCheck : public ViewTest, public testing::WithParamInterface<MaskCheckCase>
{
};

TEST_P(View_WindowsMaskCheck, CanLoadMaskAnswersAsLoadMaskAndChangesNothing)
{
    const MaskCheckCase& c = GetParam();
    if (c.imageOpen)
    {
        Open(200, 150);
        Drag({{10, 10}, {40, 40}});
    }
    const cv::Mat scribble = m_view->Session().Scribble().clone();
    const cv::Mat canvas = m_view->m_pDispCanvas.clone();
    const cv::Mat mask(c.size, c.type, cv::Scalar::all(200));

    std::string checked = "unset";
    const bool can = m_view->CanLoadMask(mask, &checked);
    EXPECT_EQ(can, *c.reason == '\0');
    EXPECT_EQ(checked, can ? "unset" : c.reason);
    EXPECT_EQ(m_view->IsMaskModified(), c.imageOpen) << "the check changed the modified flag";
    EXPECT_EQ(cv::norm(scribble, m_view->Session().Scribble(), cv::NORM_INF), 0);
    EXPECT_EQ(cv::norm(canvas, m_view->m_pDispCanvas, cv::NORM_INF), 0);

    std::string loaded;
    EXPECT_EQ(m_view->LoadMask(mask, &loaded), can);
    if (!can)
    {
        EXPECT_EQ(loaded, c.reason);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Masks, View_WindowsMaskCheck,
    testing::Values(MaskCheckCase{"NoImageOpen", false, {200, 150}, CV_8UC3, "no image is open"},
                    MaskCheckCase{"Wider",
                                  true,
                                  {201, 150},
                                  CV_8UC3,
                                  "the mask's size 201x150 differs from the image's 200x150"},
                    MaskCheckCase{"Transposed",
                                  true,
                                  {150, 200},
                                  CV_8UC3,
                                  "the mask's size 150x200 differs from the image's 200x150"},
                    MaskCheckCase{"OneChannel",
                                  true,
                                  {200, 150},
                                  CV_8UC1,
                                  "the mask is not a three-channel 8-bit colour image"},
                    MaskCheckCase{"SixteenBit",
                                  true,
                                  {200, 150},
                                  CV_16UC3,
                                  "the mask is not a three-channel 8-bit colour image"},
                    MaskCheckCase{"Fits", true, {200, 150}, CV_8UC3, ""}),
    [](const testing::TestParamInfo<MaskCheckCase>& info) { return std::string(info.param.name); });

TEST_F(View_Windows, SaveMaskWritesTheMaskAndReportsFailures)
{
    EXPECT_FALSE(m_view->SaveMask((m_dir / "none.bmp").string()));
    ASSERT_EQ(m_fake.Dialogs().Errors().size(), 1u);
    EXPECT_NE(m_fake.Dialogs().Errors()[0].find("no image is open"), std::string::npos);

    Open(200, 150);
    Drag({{10, 10}, {40, 40}});
    const std::string path = (m_dir / "mask.bmp").string();
    ASSERT_TRUE(m_view->SaveMask(path));
    EXPECT_FALSE(m_view->IsMaskModified());
    const cv::Mat read = cv::imread(path, cv::IMREAD_COLOR);
    EXPECT_EQ(cv::norm(read, m_view->Session().Scribble(), cv::NORM_INF), 0);

    const std::string missingFolder = (m_dir / "missing" / "mask.bmp").string();
    Drag({{50, 50}, {60, 60}});
    EXPECT_FALSE(m_view->SaveMask(missingFolder));
    ASSERT_EQ(m_fake.Dialogs().Errors().size(), 2u);
    EXPECT_NE(m_fake.Dialogs().Errors()[1].find(missingFolder), std::string::npos);
    EXPECT_TRUE(m_view->IsMaskModified()) << "a failed save leaves the mask unsaved";
}

// A pane the user closed stays closed while its picture is redrawn; only a solve (its result)
// and the next open (every pane) want panes back.
TEST_F(View_Windows, OnlyASolveAndAnOpenWantPanesBack)
{
    Open(200, 150);
    Drag({{10, 10}, {40, 30}});
    m_record.Clear();
    m_view->OnCommand(ID_UNDO_OPERATION); // redraws the canvas
    m_view->OnCommand(ID_REDO_OPERATION);
    m_view->OnCommand(ID_SHOW_MASK);
    EXPECT_GT(m_record.canvasShown, 0);
    EXPECT_TRUE(m_record.panesWanted.empty());

    Solve(ID_SOLVE_FAST);
    EXPECT_EQ(m_record.panesWanted, std::vector<CMirelView::Pane>{CMirelView::Pane::Result});
    EXPECT_EQ(m_record.result.size(), QSize(200, 150));

    m_record.Clear();
    m_fake.Dialogs().PushSaveChoice(SaveChoice::Discard);
    m_view->OnCommand(ID_CLOSE_IMAGE);
    EXPECT_EQ(m_record.picturesReleased, 1);
    Open(200, 150);
    EXPECT_EQ(m_record.panesWanted.size(), 3u);
}
