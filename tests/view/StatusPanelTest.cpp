// The status panel's rows as the view words them: the texts, when they change, the progress text
// during a solve and the time after it.

#include "tests/view/ViewFixture.h"
#include "view/StatusTexts.h"

struct ZoomTextCase
{
    int zoom;
    const char* text;
};

void PrintTo(const ZoomTextCase& c, std::ostream* os)
{
    *os << c.zoom;
}

class View_StatusPanelZoom : public testing::TestWithParam<ZoomTextCase>
{
};

TEST_P(View_StatusPanelZoom, FormatsTheRatioAsAPercentage)
{
    EXPECT_EQ(FormatZoomText(GetParam().zoom), GetParam().text);
}

std::string ZoomCaseName(const testing::TestParamInfo<ZoomTextCase>& info)
{
    const int zoom = info.param.zoom;
    return zoom < 0 ? "minus" + std::to_string(-zoom) : std::to_string(zoom);
}

INSTANTIATE_TEST_SUITE_P(
    Ratios, View_StatusPanelZoom,
    testing::Values(ZoomTextCase{1, "Zoom Ratio 100%"}, ZoomTextCase{2, "Zoom Ratio 200%"},
                    ZoomTextCase{16, "Zoom Ratio 1600%"}, ZoomTextCase{-2, "Zoom Ratio 50%"},
                    ZoomTextCase{-3, "Zoom Ratio 33%"}, ZoomTextCase{-4, "Zoom Ratio 25%"},
                    ZoomTextCase{-8, "Zoom Ratio 12%"}, ZoomTextCase{-16, "Zoom Ratio 6%"}),
    ZoomCaseName);

using View_StatusPanel = ViewTest;

TEST_F(View_StatusPanel, FormatsColourToolAndTime)
{
    EXPECT_EQ(FormatColourText(Colour{255, 0, 0}), "R:255,G:  0,B:  0");
    EXPECT_EQ(FormatColourText(Colour{30, 20, 10}), "R: 30,G: 20,B: 10");
    EXPECT_EQ(FormatToolLabel(7), "Line Size:");
    EXPECT_EQ(FormatToolSize(7), "7 pixels");
    EXPECT_EQ(FormatToolLabel(-9), "Eraser Size:");
    EXPECT_EQ(FormatToolSize(-9), "9 pixels");
    EXPECT_EQ(FormatToolLabel(0), "Eraser Size:");
    EXPECT_EQ(FormatToolSize(0), "0 pixels");
    EXPECT_EQ(FormatProcessTime(1234), " 1.234 s");
    EXPECT_EQ(FormatProcessTime(65000), "65.000 s");
    EXPECT_EQ(FormatProcessTime(0), " 0.000 s");
}

struct ToolRowCase
{
    const char* name;
    unsigned command; // chosen after a full run of a photo with a scribble
    const char* label;
    const char* text;
};

void PrintTo(const ToolRowCase& c, std::ostream* os)
{
    *os << c.name;
}

class View_StatusPanelTool : public ViewTest, public testing::WithParamInterface<ToolRowCase>
{
};

// Every tool says what it is in the tool row; those without a size name no "0 pixels".
TEST_P(View_StatusPanelTool, NamesTheToolAndItsSizeOrUse)
{
    Open(400, 300);
    Drag({{20, 20}, {60, 40}});
    Solve(ID_SOLVE_FULL);
    m_view->OnCommand(GetParam().command);
    const StatusRows rows = m_view->GetStatusRows();
    EXPECT_EQ(rows.toolLabel, GetParam().label);
    EXPECT_EQ(rows.toolSize, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Tools, View_StatusPanelTool,
    testing::Values(ToolRowCase{"Line", ID_LINE_7, "Line Size:", "7 pixels"},
                    ToolRowCase{"Eraser", ID_ERASER_9, "Eraser Size:", "9 pixels"},
                    ToolRowCase{"ZoomIn", ID_ZOOM_IN, "Zoom In:", "click, or drag a rectangle"},
                    ToolRowCase{"ZoomOut", ID_ZOOM_OUT, "Zoom Out:", "click"},
                    ToolRowCase{"Picker", ID_TOOL_PICKER, "Color Picker:", "click to pick a color"},
                    ToolRowCase{"Rectangle", ID_SELECT_REGION,
                                "Colorize a Rectangle:", "drag a rectangle"}),
    [](const testing::TestParamInfo<ToolRowCase>& info) { return std::string(info.param.name); });

TEST_F(View_StatusPanel, ANewViewShowsFiveRowsWithoutTheTime)
{
    const StatusRows rows = m_view->GetStatusRows();
    EXPECT_EQ(rows.zoom, "Zoom Ratio 100%");
    EXPECT_EQ(rows.colourLabel, "Current Color:");
    EXPECT_EQ(rows.colour, QColor(255, 0, 0));
    EXPECT_EQ(rows.colourText, "R:255,G:  0,B:  0");
    EXPECT_EQ(rows.toolLabel, "Line Size:");
    EXPECT_EQ(rows.toolSize, "3 pixels");
    EXPECT_EQ(rows.status, "");
    EXPECT_EQ(rows.timeLabel, "");
    EXPECT_EQ(rows.time, "");
    EXPECT_EQ(rows.progress, "");
}

TEST_F(View_StatusPanel, ASolveShowsItsProgressAtOnceAndItsTimeAfterwards)
{
    Open(120, 90);
    Drag({{20, 20}, {60, 40}});
    // The solve takes 1234 ms by the clock, which moves when the solver reports.
    QObject::connect(m_view.get(), &CMirelView::StatusChanged, &m_context,
                     [this](const StatusRows& rows)
                     {
                         if (!rows.progress.isEmpty())
                             m_fake.AdvanceTime(1234);
                     });
    m_record.Clear();

    Solve(ID_SOLVE_FULL);

    // During the solve: the solver's text in the tool row, the waiting text in the status row,
    // announced while the solve ran.
    ASSERT_EQ(m_record.statusChanges.size(), 2u);
    const StatusRows& during = m_record.statusChanges[0];
    const QString solverText = during.progress;
    EXPECT_FALSE(solverText.isEmpty());
    EXPECT_TRUE(solverText.contains("pixels are colored")) << solverText.toStdString();
    EXPECT_EQ(during.status, "Please wait, processing......");
    EXPECT_EQ(QString::fromStdString(m_view->m_strStatus), solverText);

    // After it: the tool back in its row, the solver's text below, the time.
    const StatusRows& after = m_record.statusChanges[1];
    EXPECT_EQ(after, m_view->GetStatusRows());
    EXPECT_EQ(after.progress, "");
    EXPECT_EQ(after.toolLabel, "Line Size:");
    EXPECT_EQ(after.status, solverText);
    EXPECT_EQ(after.timeLabel, "Process time:");
    EXPECT_EQ(after.time, " 1.234 s");
}

TEST_F(View_StatusPanel, ToolsZoomAndPickedColoursShowAtOnce)
{
    m_view->OnCommand(ID_ERASER_9);
    ASSERT_FALSE(m_record.statusChanges.empty());
    EXPECT_EQ(m_record.statusChanges.back().toolLabel, "Eraser Size:");
    EXPECT_EQ(m_record.statusChanges.back().toolSize, "9 pixels");

    // A command that changes nothing the panel shows announces nothing.
    m_record.Clear();
    m_view->OnCommand(ID_ERASER_9);
    EXPECT_TRUE(m_record.statusChanges.empty());

    cv::Mat image = MakeTestImage(1600, 1200); // shown halved: picture pixel 5 is image pixel 11
    image.at<cv::Vec3b>(11, 11) = cv::Vec3b(10, 20, 30);
    Open(image);
    EXPECT_EQ(m_record.statusChanges.back().zoom, "Zoom Ratio 50%");
    m_record.Clear();
    ClickOriginal(5, 5);
    ASSERT_EQ(m_record.statusChanges.size(), 1u);
    EXPECT_EQ(m_record.statusChanges[0].colourText, "R: 30,G: 20,B: 10");
}
