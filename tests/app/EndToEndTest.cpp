// The whole road through the real main window and the real image windows: open the sample, paint,
// colourise fast and by rectangle, undo and redo, save and reopen the scribbles, save the result;
// the enabling of every command; the custom colours across a restart; the close prompt.

#include <array>
#include <set>

#include <QApplication>
#include <QDockWidget>
#include <QSettings>
#include <QStatusBar>

#include <opencv2/imgproc.hpp>

#include "engine/BlendSolver.h"
#include "tests/app/AppFixture.h"

namespace
{
// The part of `image` outside `rect`, blacked out inside, for comparing what must not change.
cv::Mat Outside(const cv::Mat& image, const cv::Rect& rect)
{
    cv::Mat copy = image.clone();
    copy(rect).setTo(cv::Scalar::all(0));
    return copy;
}

// Saves the actual picture next to the test's files when a comparison fails.
void ExpectSamePicture(const cv::Mat& actual, const cv::Mat& expected,
                       const std::filesystem::path& dir, const std::string& what)
{
    const int differences = CountDifferences(actual, expected);
    if (differences != 0)
    {
        const std::filesystem::path saved = dir / (what + "-actual.png");
        if (!actual.empty())
            WriteImage(saved, actual);
        ADD_FAILURE() << what << ": " << differences
                      << " pixels differ from the expected picture (-1: size or type); actual "
                         "saved to "
                      << saved;
    }
}
} // namespace

class App_EndToEnd : public AppTest
{
};

TEST_F(App_EndToEnd, ColouriseTheSampleFastAndByRectangleThenSaveAndReopen)
{
    Start();
    const std::string photo = (SamplesDir() / "coffee-grey.png").string();
    const std::string sampleMask = (SamplesDir() / "coffee-mask.png").string();
    m_dialogs.PushOpenFile(photo);
    Trigger(ID_OPEN_IMAGE);
    ASSERT_TRUE(View().Session().IsOpen());
    // Larger than the canvas pane of the offscreen window, the sample opens fitted to it; at
    // 100 % the canvas is the whole image, and canvas points are image points.
    EXPECT_LT(View().m_nZoom, 1);
    Trigger(ID_ZOOM_ACTUAL);
    ASSERT_EQ(View().m_nZoom, 1);
    m_dialogs.PushOpenFile(sampleMask);
    Trigger(ID_FILE_OPEN);
    ASSERT_EQ(CountDifferences(View().Session().Scribble(), ReadImage(sampleMask)), 0);

    // A green 7-pixel stroke painted with the mouse on the canvas window: one segment.
    m_dialogs.PushColor(Colour::FromStored(0x00C000));
    Trigger(ID_PALETTE);
    Trigger(ID_LINE_7);
    const cv::Mat beforeStroke = View().Session().Scribble().clone();
    DragOnCanvas({{420, 60}, {520, 70}});
    EXPECT_EQ(View().Session().Scribble().at<cv::Vec3b>(65, 470), cv::Vec3b(0, 0xC0, 0));
    const cv::Mat afterStroke = View().Session().Scribble().clone();
    EXPECT_TRUE(Doc().IsModified());

    // Ctrl+Z on the canvas undoes the stroke; Redo brings it back.
    QApplication::processEvents();
    QTest::keyClick(Picture(CMirelView::Pane::Canvas), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(CountDifferences(View().Session().Scribble(), beforeStroke), 0);
    Trigger(ID_REDO_OPERATION);
    EXPECT_EQ(CountDifferences(View().Session().Scribble(), afterStroke), 0);

    Trigger(ID_SOLVE_FAST);
    WaitForSolves();
    EXPECT_TRUE(View().m_bTimeValid);
    const cv::Mat fast = View().Session().Result().clone();
    cv::Mat grey3;
    cv::cvtColor(View().Session().Grey(), grey3, cv::COLOR_GRAY2BGR);
    EXPECT_GT(CountDifferences(fast, grey3), 0) << "the fast solve brought no colour";
    EXPECT_TRUE(Frame().Dock(CMirelView::Pane::Result)->isVisible()) << "the result is shown";
    const cv::Vec3b shown = fast.at<cv::Vec3b>(200, 300);
    EXPECT_EQ(Picture(CMirelView::Pane::Result)->Picture().pixelColor(300, 200),
              QColor(shown[2], shown[1], shown[0]));

    // Arm the selection and drag a rectangle: only that rectangle of the result changes.
    Trigger(ID_SELECT_REGION);
    ASSERT_TRUE(Action(ID_SELECT_REGION)->isChecked());
    DragOnCanvas({{96, 80}, {180, 150}, {256, 200}});
    WaitForSolves();
    EXPECT_TRUE(View().m_bSelectArmed) << "the rectangle is the tool until another is chosen";
    Trigger(ID_LINE_7);
    const cv::Rect region(96, 80, 160, 120);
    const cv::Mat selective = View().Session().Result().clone();
    ExpectSamePicture(Outside(selective, region), Outside(fast, region), m_dir, "outside-region");
    EXPECT_GT(CountDifferences(selective(region), fast(region)), 0)
        << "the rectangle was not solved again";
    EXPECT_EQ(CountDifferences(View().Session().Scribble(), afterStroke), 0) << "the drag painted";

    // The result file is the engine's own output for the same grey image and mask.
    const std::string resultPath = (m_dir / "coffee-grey-colorized.png").string();
    m_dialogs.PushSaveFile(resultPath);
    Trigger(ID_SAVE_RESULT);
    EXPECT_EQ(m_dialogs.SaveCalls().back().initialName, "coffee-grey-colorized.png");
    cv::Mat grey;
    cv::cvtColor(ReadImage(photo), grey, cv::COLOR_BGR2GRAY);
    cv::Mat expected(grey.size(), CV_8UC3, cv::Scalar::all(0));
    CBlendSolver whole;
    whole.Run(expected, grey, afterStroke, 4, SolveRegion{0, 0, 0, 0});
    CBlendSolver part;
    part.Run(expected, grey, afterStroke, 1,
             SolveRegion{region.x, region.y, region.width, region.height});
    ExpectSamePicture(ReadImage(resultPath), expected, m_dir, "result-file");

    // A picture of the workbench for people to look at.
    Frame().repaint();
    SaveScreenshot(&Frame(), "main-window.png");

    // Save the scribbles under a new name (Save would write back to the sample's mask), close,
    // reopen the photo and the saved mask.
    const std::string maskPath = (m_dir / "coffee-scribbles.bmp").string();
    m_dialogs.PushSaveFile(maskPath);
    Trigger(ID_FILE_SAVE_AS);
    EXPECT_EQ(Frame().windowTitle(), "coffee-grey.png (coffee-scribbles.bmp)[*] - Mirel");
    Trigger(ID_CLOSE_IMAGE); // saved, so no prompt
    EXPECT_FALSE(View().Session().IsOpen());
    m_dialogs.PushOpenFile(photo);
    Trigger(ID_OPEN_IMAGE);
    m_dialogs.PushOpenFile(maskPath);
    Trigger(ID_FILE_OPEN);
    EXPECT_EQ(CountDifferences(View().Session().Scribble(), afterStroke), 0);
    EXPECT_EQ(Frame().windowTitle(), "coffee-grey.png (coffee-scribbles.bmp)[*] - Mirel");
    EXPECT_TRUE(m_dialogs.SaveChangesPrompts().empty());
}

// Every command's enabled state in one situation.
struct EnablingCase
{
    const char* name;
    unsigned solve; // 0: no image open; otherwise the solve command run after one stroke
    std::set<unsigned> disabled;
};

void PrintTo(const EnablingCase& c, std::ostream* os)
{
    *os << c.name;
}

class App_EndToEndEnabling : public App_EndToEnd, public testing::WithParamInterface<EnablingCase>
{
};

TEST_P(App_EndToEndEnabling, EveryCommandIsEnabledExactlyWhenItMayRun)
{
    const EnablingCase& c = GetParam();
    Start();
    if (c.solve)
    {
        OpenPhoto(MakePhoto(96, 64));
        DragOnCanvas({{10, 10}, {40, 20}, {60, 40}});
        Trigger(c.solve);
        WaitForSolves();
    }
    QApplication::processEvents();
    const unsigned all[] = {ID_FILE_OPEN,        ID_FILE_SAVE,        ID_FILE_SAVE_AS,
                            ID_FILE_MRU_FILE1,   ID_APP_EXIT,         ID_VIEW_TOOLBAR,
                            ID_VIEW_STATUS_BAR,  ID_APP_ABOUT,        ID_VIEW_ORIGINAL_PANE,
                            ID_VIEW_CANVAS_PANE, ID_VIEW_RESULT_PANE, ID_VIEW_SEPARATE_WINDOWS,
                            ID_FILE_NEW,         ID_OPEN_IMAGE,       ID_CLOSE_IMAGE,
                            ID_SAVE_SCRIBBLED,   ID_UNDO_OPERATION,   ID_REDO_OPERATION,
                            ID_CLEAR_SCRIBBLES,  ID_SHOW_MASK,        ID_SOLVE_FULL,
                            ID_SOLVE_FAST,       ID_SELECT_REGION,    ID_SAVE_RESULT,
                            ID_LINE_1,           ID_LINE_2,           ID_LINE_3,
                            ID_LINE_7,           ID_ERASER_1,         ID_ERASER_3,
                            ID_ERASER_5,         ID_ERASER_9,         ID_PALETTE,
                            ID_ZOOM_IN,          ID_ZOOM_OUT,         ID_CANCEL_SOLVE,
                            ID_LIVE_PREVIEW,     ID_REFINE_COLOURS,   ID_EXACT_RECTANGLE};
    for (unsigned id : all)
    {
        ASSERT_NE(Action(id), nullptr) << id;
        EXPECT_EQ(Action(id)->isEnabled(), c.disabled.count(id) == 0) << "command " << id;
    }
}

INSTANTIATE_TEST_SUITE_P(
    States, App_EndToEndEnabling,
    testing::Values(
        // Only opening an image, the tools, the colour dialog and the shell's own commands.
        EnablingCase{"NoImageOpen",
                     0,
                     {ID_FILE_OPEN, ID_FILE_SAVE, ID_FILE_MRU_FILE1, ID_CLOSE_IMAGE,
                      ID_SAVE_SCRIBBLED, ID_UNDO_OPERATION, ID_REDO_OPERATION, ID_CLEAR_SCRIBBLES,
                      ID_SHOW_MASK, ID_SOLVE_FULL, ID_SOLVE_FAST, ID_SELECT_REGION, ID_SAVE_RESULT,
                      ID_ZOOM_IN, ID_ZOOM_OUT, ID_VIEW_CANVAS_PANE, ID_CANCEL_SOLVE}},
        // After either whole-image solve every solve may follow, and nothing is left to cancel;
        // the open photo is the recent list's first entry, and another photo may replace it.
        EnablingCase{"AfterFullSolve",
                     ID_SOLVE_FULL,
                     {ID_REDO_OPERATION, ID_VIEW_CANVAS_PANE, ID_CANCEL_SOLVE}},
        EnablingCase{"AfterFastSolve",
                     ID_SOLVE_FAST,
                     {ID_REDO_OPERATION, ID_VIEW_CANVAS_PANE, ID_CANCEL_SOLVE}}),
    [](const testing::TestParamInfo<EnablingCase>& info) { return std::string(info.param.name); });

TEST_F(App_EndToEnd, CustomColoursComeBackAfterARestart)
{
    Start();
    CScriptedDialogs::CustomColours custom;
    for (int i = 0; i < 16; ++i)
        custom[i] = Colour::FromStored(static_cast<std::uint32_t>(0x010203 * (i + 1)));
    m_dialogs.PushColor(Colour::FromStored(0x0000FF), custom);
    Trigger(ID_PALETTE);
    ASSERT_EQ(m_dialogs.ColorCalls().size(), 1u);
    for (Colour first : m_dialogs.ColorCalls()[0].custom)
        EXPECT_EQ(first, (Colour{255, 255, 255})) << "custom colours start white";

    Start(); // a new program over the same settings
    m_dialogs.PushColorCancel();
    Trigger(ID_PALETTE);
    ASSERT_EQ(m_dialogs.ColorCalls().size(), 2u);
    EXPECT_EQ(m_dialogs.ColorCalls()[1].custom, custom);
}

// An earlier version's settings: the custom colours and the recent masks come along once.
TEST_F(App_EndToEnd, TheOldSettingsCustomColoursAndRecentMasksComeAlong)
{
    QSettings old("Local AppWizard-Generated Applications", "Mirel");
    old.clear();
    old.setValue("Custom Color/Color3", 0x00AA00);
    const QString mask = QString::fromStdString((m_dir / "old-mask.png").string());
    old.setValue("Recent File List/File1", mask);
    old.sync();

    Start();
    EXPECT_EQ(m_app->RecentFiles().Files(), QStringList{mask});
    m_dialogs.PushColorCancel();
    Trigger(ID_PALETTE);
    ASSERT_EQ(m_dialogs.ColorCalls().size(), 1u);
    EXPECT_EQ(m_dialogs.ColorCalls()[0].custom[3], Colour::FromStored(0x00AA00));
    EXPECT_EQ(m_dialogs.ColorCalls()[0].custom[4], Colour::FromStored(0xFFFFFF));
    old.clear();
}

TEST_F(App_EndToEnd, ClosingAChangedImageAsksAndSavesThroughTheDocument)
{
    Start();
    OpenPhoto(MakePhoto(96, 64));
    DragOnCanvas({{10, 10}, {40, 20}});
    const cv::Mat painted = View().Session().Scribble().clone();

    m_dialogs.PushSaveChoice(SaveChoice::Cancel);
    Trigger(ID_CLOSE_IMAGE);
    EXPECT_TRUE(View().Session().IsOpen());
    EXPECT_FALSE(Picture(CMirelView::Pane::Canvas)->Picture().isNull());

    // Save: the unnamed document asks for a name, writes, then the image closes.
    const std::string path = (m_dir / "closing.bmp").string();
    m_dialogs.PushSaveChoice(SaveChoice::Save);
    m_dialogs.PushSaveFile(path);
    Trigger(ID_CLOSE_IMAGE);
    EXPECT_EQ(m_dialogs.SaveChangesPrompts().size(), 2u);
    EXPECT_FALSE(View().Session().IsOpen());
    EXPECT_EQ(CountDifferences(ReadImage(path), painted), 0);
    EXPECT_TRUE(Action(ID_OPEN_IMAGE)->isEnabled());
    EXPECT_EQ(Frame().windowTitle(), "Untitled[*] - Mirel");
}
