// The status panel: its texts, what OnDraw paints, the progress text during a solve.

#include <QImage>

#include "platform/ViewWidget.h"
#include "tests/support/RecordingDC.h"
#include "tests/view/ViewFixture.h"
#include "view/StatusPanel.h"

using Call = CDrawRecord::TextOutCall;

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

// Forwards the view's messages and moves the clock when the solver reports, as a solve that
// takes that long would; it also keeps what was drawn at once at that moment.
class CSlowSolveTarget : public CMessageTarget
{
public:
    CSlowSolveTarget(CFakeServices& fake, CMirelView& view, std::uint32_t ms)
        : m_fake(fake), m_view(view), m_ms(ms)
    {
    }
    std::intptr_t SendMessage(unsigned message, std::uintptr_t wParam,
                              std::intptr_t lParam) override
    {
        const std::intptr_t result = m_view.SendMessage(message, wParam, lParam);
        if (message == WM_SOLVER_PROGRESS)
        {
            m_fake.AdvanceTime(m_ms);
            m_drawnDuringSolve = m_fake.DirectDrawing();
            m_nReleasedDuringSolve = m_fake.ViewDCsReleased();
        }
        return result;
    }
    CDrawRecord m_drawnDuringSolve;
    int m_nReleasedDuringSolve = 0;

private:
    CFakeServices& m_fake;
    CMirelView& m_view;
    std::uint32_t m_ms;
};

class View_StatusPanel : public ViewTest
{
protected:
    CDrawRecord Paint()
    {
        CDrawRecord record;
        CRecordingDC dc(record);
        m_view->OnDraw(dc);
        return record;
    }
};

TEST_F(View_StatusPanel, FormatsColourToolAndTime)
{
    EXPECT_EQ(FormatColourText(255), "R:255,G:  0,B:  0");
    EXPECT_EQ(FormatColourText(30 + 20 * 256 + 10 * 65536), "R: 30,G: 20,B: 10");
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

TEST_F(View_StatusPanel, ANewViewPaintsFiveRowsWithoutTheTime)
{
    const CDrawRecord record = Paint();
    const std::vector<Call> expected = {
        {0, 0, "Zoom Ratio 100%"}, {0, 20, "Current Color:"}, {105, 20, "R:255,G:  0,B:  0"},
        {0, 40, "Line Size:"},     {92, 40, "3 pixels"},      {0, 60, ""},
    };
    EXPECT_EQ(record.textOuts, expected);
    ASSERT_EQ(record.rectangles.size(), 1u);
    EXPECT_EQ(record.rectangles[0], (CDrawRecord::RectangleCall{92, 23, 102, 33, 255, 1, 255}));
}

TEST_F(View_StatusPanel, ASolveShowsItsProgressAtOnceAndItsTimeAfterwards)
{
    Open(120, 90);
    Drag({{20, 20}, {60, 40}});
    CSlowSolveTarget target(m_fake, *m_view, 1234);
    m_fake.SetActiveView(&target);
    m_fake.ClearRecords();

    m_view->OnCommand(ID_SOLVE_FULL);

    // During the solve: the solver's text in the tool row, the waiting text in the status row,
    // drawn and shown before the solve returned.
    ASSERT_EQ(target.m_drawnDuringSolve.textOuts.size(), 2u);
    const std::string solverText = target.m_drawnDuringSolve.textOuts[0].text;
    EXPECT_FALSE(solverText.empty());
    EXPECT_EQ(target.m_drawnDuringSolve.textOuts[0], (Call{0, 40, solverText}));
    EXPECT_EQ(target.m_drawnDuringSolve.textOuts[1],
              (Call{0, 60, "Please wait, processing......"}));
    EXPECT_EQ(target.m_nReleasedDuringSolve, 1);
    EXPECT_EQ(m_view->m_strStatus, solverText);

    // The repaint that follows: tool size back in its row, the solver's text below, the time.
    EXPECT_FALSE(m_fake.Invalidations().empty());
    const CDrawRecord record = Paint();
    EXPECT_EQ(*record.LastTextAt(0, 40), (Call{0, 40, "Line Size:"}));
    EXPECT_EQ(*record.LastTextAt(0, 60), (Call{0, 60, solverText}));
    EXPECT_EQ(*record.LastTextAt(0, 80), (Call{0, 80, "Process time:"}));
    EXPECT_EQ(*record.LastTextAt(92, 80), (Call{92, 80, " 1.234 s"}));
    m_fake.SetActiveView(m_view.get());
}

TEST_F(View_StatusPanel, ToolsAndPickedColoursShowAtTheNextRepaint)
{
    m_view->OnCommand(ID_ERASER_9);
    CDrawRecord record = Paint();
    EXPECT_EQ(*record.LastTextAt(0, 40), (Call{0, 40, "Eraser Size:"}));
    EXPECT_EQ(*record.LastTextAt(92, 40), (Call{92, 40, "9 pixels"}));

    cv::Mat image = MakeTestImage(100, 80);
    image.at<cv::Vec3b>(5, 5) = cv::Vec3b(10, 20, 30);
    Open(image);
    m_fake.ClearRecords();
    ClickWindow(kOriginalWindow, 5, 5);
    EXPECT_EQ(m_fake.Invalidations(), std::vector<bool>{true});
    record = Paint();
    EXPECT_EQ(*record.LastTextAt(105, 20), (Call{105, 20, "R: 30,G: 20,B: 10"}));
    EXPECT_EQ(record.rectangles.at(0).brushColour, 30u + 20u * 256u + 10u * 65536u);
}

TEST_F(View_StatusPanel, TheQtPanelShowsTheSwatchAndTheTexts)
{
    CViewWidget widget;
    widget.resize(320, 110);
    widget.SetPaintTarget(m_view.get());
    m_view->OnCommand(ID_LINE_7);
    const QImage panel = widget.GrabPanel();
    ASSERT_FALSE(panel.isNull());
    if (ScreenshotsWanted())
        panel.save(QString::fromStdString((m_dir / "status-panel.png").string()));

    // The swatch: red outline and fill inside (92, 23)-(102, 33).
    EXPECT_EQ(panel.pixelColor(97, 28), QColor(255, 0, 0));
    EXPECT_EQ(panel.pixelColor(92, 23), QColor(255, 0, 0));
    // Text in each of the rows that hold some, nothing in the time row.
    const QImage* shown = &panel;
    auto inkIn = [&shown](int top, int left, int right)
    {
        int ink = 0;
        for (int y = top; y < top + 16 && y < shown->height(); ++y)
            for (int x = left; x < right; ++x)
                ink += shown->pixelColor(x, y).lightness() < 128;
        return ink;
    };
    EXPECT_GT(inkIn(0, 0, 90), 0);
    EXPECT_GT(inkIn(20, 0, 90), 0);
    EXPECT_GT(inkIn(20, 105, 250), 0);
    EXPECT_GT(inkIn(40, 0, 90), 0);
    EXPECT_GT(inkIn(40, 92, 200), 0);
    EXPECT_EQ(inkIn(80, 0, 300), 0) << "no time row before a solve";

    Open(120, 90);
    Drag({{20, 20}, {60, 40}});
    CSlowSolveTarget target(m_fake, *m_view, 65000);
    m_fake.SetActiveView(&target);
    m_view->OnCommand(ID_SOLVE_FAST);
    m_fake.SetActiveView(m_view.get());
    // The solve asked for a repaint; the fake only records it, so pass it on to the widget.
    ASSERT_EQ(m_fake.Invalidations().back(), true);
    widget.Invalidate(true);
    const QImage solved = widget.GrabPanel();
    shown = &solved;
    if (ScreenshotsWanted())
        solved.save(QString::fromStdString((m_dir / "status-panel-after-solve.png").string()));
    EXPECT_GT(inkIn(60, 0, 300), 0) << "the solver's text";
    EXPECT_GT(inkIn(80, 0, 90), 0) << "Process time:";
    EXPECT_GT(inkIn(80, 92, 200), 0) << "65.000 s";
}
