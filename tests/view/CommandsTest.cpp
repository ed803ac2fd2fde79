// The commands: enabling and check rules, tools, solves, clearing, the colour dialog and the saves.

#include <fstream>
#include <functional>
#include <iterator>
#include <set>

#include <QLoggingCategory>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "tests/view/ViewFixture.h"
#include "view/BrushSizes.h"
#include "view/StatusTexts.h"

namespace
{
// Every command whose button the view enables or disables.
const unsigned kEnabledByState[] = {
    ID_OPEN_IMAGE,     ID_CLOSE_IMAGE,     ID_SOLVE_FULL,     ID_SOLVE_FAST,
    ID_SELECT_REGION,  ID_CLEAR_SCRIBBLES, ID_SHOW_MASK,      ID_SAVE_RESULT,
    ID_SAVE_SCRIBBLED, ID_UNDO_OPERATION,  ID_REDO_OPERATION, ID_ZOOM_IN,
    ID_ZOOM_OUT,       ID_FILE_OPEN,       ID_FILE_SAVE,      ID_CANCEL_SOLVE};

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
} // namespace

class View_Commands : public ViewTest
{
protected:
    // The enabled commands among those above.
    std::set<unsigned> EnabledCommands()
    {
        std::set<unsigned> enabled;
        for (unsigned id : kEnabledByState)
            if (Enabled(id))
                enabled.insert(id);
        return enabled;
    }
};

TEST_F(View_Commands, BeforeAnOpenOnlyOpeningTheToolsAndTheColourDialogAreAvailable)
{
    EXPECT_EQ(EnabledCommands(), std::set<unsigned>{ID_OPEN_IMAGE});
    // The tools are always available, with their check mark.
    for (unsigned id : {ID_LINE_1, ID_LINE_2, ID_LINE_3, ID_LINE_7, ID_ERASER_1, ID_ERASER_3,
                        ID_ERASER_5, ID_ERASER_9})
    {
        EXPECT_TRUE(State(id).enabled) << id;
        EXPECT_TRUE(State(id).checkable) << id;
        EXPECT_EQ(State(id).checked, id == ID_LINE_3) << id;
    }
    EXPECT_TRUE(Enabled(ID_PALETTE));
    EXPECT_FALSE(State(ID_PALETTE).checkable);
}

TEST_F(View_Commands, AnyWholeImageSolveFollowsAnyOther)
{
    Open(160, 120);
    EXPECT_EQ(EnabledCommands(), (std::set<unsigned>{ID_OPEN_IMAGE, ID_CLOSE_IMAGE, ID_SOLVE_FULL,
                                                     ID_SOLVE_FAST, ID_SHOW_MASK, ID_SAVE_SCRIBBLED,
                                                     ID_ZOOM_IN, ID_ZOOM_OUT, ID_FILE_OPEN}));
    Drag({{10, 10}, {30, 30}});
    EXPECT_TRUE(Enabled(ID_UNDO_OPERATION));
    EXPECT_TRUE(Enabled(ID_FILE_SAVE));
    EXPECT_TRUE(Enabled(ID_CLEAR_SCRIBBLES));
    EXPECT_FALSE(Enabled(ID_REDO_OPERATION));
    EXPECT_FALSE(Enabled(ID_SELECT_REGION)) << "no result to refine yet";

    Solve(ID_SOLVE_FULL);
    EXPECT_TRUE(Enabled(ID_SOLVE_FULL));
    EXPECT_TRUE(Enabled(ID_SOLVE_FAST));
    EXPECT_TRUE(Enabled(ID_SELECT_REGION));
    EXPECT_TRUE(Enabled(ID_SAVE_RESULT));
    EXPECT_FALSE(Enabled(ID_CANCEL_SOLVE)) << "nothing runs";
    EXPECT_EQ(m_view->Session().SolveScale(), 1);
    Solve(ID_SOLVE_FAST);
    EXPECT_EQ(m_view->Session().SolveScale(), 4);
    EXPECT_TRUE(Enabled(ID_SOLVE_FULL));
    EXPECT_TRUE(Enabled(ID_SOLVE_FAST));
    EXPECT_TRUE(Enabled(ID_SELECT_REGION));
}

TEST_F(View_Commands, ToolsSetTheBrushAndRepaintThePanel)
{
    struct Tool
    {
        unsigned id;
        int brush;
    };
    for (const Tool& tool : {Tool{ID_LINE_1, 1}, Tool{ID_LINE_2, 2}, Tool{ID_LINE_3, 3},
                             Tool{ID_LINE_7, 7}, Tool{ID_ERASER_1, -1}, Tool{ID_ERASER_3, -3},
                             Tool{ID_ERASER_5, -5}, Tool{ID_ERASER_9, -9}})
    {
        m_record.Clear();
        EXPECT_TRUE(m_view->OnCommand(tool.id));
        EXPECT_EQ(m_view->m_nBrush, tool.brush);
        EXPECT_EQ(m_view->m_nMouseMode, 1);
        EXPECT_TRUE(State(tool.id).checked);
        ASSERT_EQ(m_record.statusChanges.size(), 1u) << "the panel shows the new tool";
        EXPECT_EQ(m_record.statusChanges[0].toolSize, FormatToolSize(tool.brush));
        EXPECT_EQ(m_record.commandStateChanges, 1) << "the checks follow the tool";
    }
}

TEST(View_BrushSizes, StepOneByOneAmongTheSmallSizesAndFartherUpToTheLargest)
{
    std::vector<int> up = {1};
    while (up.back() < kLargestBrush)
        up.push_back(LargerBrush(up.back()));
    EXPECT_EQ(up,
              (std::vector<int>{1,  2,  3,  4,  5,  6,  7,  8,  9,  10,  12,  14,  16,  18,  20, 25,
                                30, 35, 40, 45, 50, 60, 70, 80, 90, 100, 120, 140, 160, 180, 200}));
    std::vector<int> down = {kLargestBrush};
    while (down.back() > kSmallestBrush)
        down.push_back(SmallerBrush(down.back()));
    EXPECT_EQ(std::vector<int>(down.rbegin(), down.rend()), up) << "the same steps back";
    // A size between two steps goes to the next one either way; the ends hold.
    EXPECT_EQ(LargerBrush(13), 14);
    EXPECT_EQ(SmallerBrush(13), 12);
    EXPECT_EQ(LargerBrush(kLargestBrush), kLargestBrush);
    EXPECT_EQ(SmallerBrush(kSmallestBrush), kSmallestBrush);
}

// ] and [ give the line and the eraser any size from 1 to 200; B and E bring each back at the
// size it had, and a stroke is as wide as its size.
TEST_F(View_Commands, BracketsSizeTheLineAndTheEraserAndBAndEKeepTheirSizes)
{
    Open(400, 300);
    m_view->OnCommand(ID_TOOL_BRUSH);
    for (int i = 0; i < 3; ++i)
        m_view->OnCommand(ID_BRUSH_LARGER);
    EXPECT_EQ(m_view->m_nBrush, 6);
    EXPECT_EQ(m_view->GetStatusRows().toolSize, "6 pixels");
    EXPECT_EQ(m_view->BrushOutlineSide(), 6) << "the outline follows the size";
    EXPECT_TRUE(State(ID_TOOL_BRUSH).checked);
    EXPECT_FALSE(State(ID_LINE_7).checked) << "no fixed size is checked for 6";

    m_view->OnCommand(ID_TOOL_ERASER);
    EXPECT_EQ(m_view->m_nBrush, -5);
    m_view->OnCommand(ID_BRUSH_SMALLER);
    EXPECT_EQ(m_view->m_nBrush, -4);
    EXPECT_TRUE(State(ID_TOOL_ERASER).checked);
    EXPECT_FALSE(State(ID_TOOL_BRUSH).checked);
    m_view->OnCommand(ID_TOOL_BRUSH);
    EXPECT_EQ(m_view->m_nBrush, 6);
    m_view->OnCommand(ID_TOOL_ERASER);
    EXPECT_EQ(m_view->m_nBrush, -4);

    m_view->OnCommand(ID_TOOL_BRUSH);
    while (Enabled(ID_BRUSH_LARGER))
        m_view->OnCommand(ID_BRUSH_LARGER);
    EXPECT_EQ(m_view->m_nBrush, kLargestBrush);
    m_view->OnCommand(ID_BRUSH_LARGER);
    EXPECT_EQ(m_view->m_nBrush, kLargestBrush);
    for (int i = 0; i < 12; ++i)
        m_view->OnCommand(ID_BRUSH_SMALLER);
    ASSERT_EQ(m_view->m_nBrush, 40);
    Drag({{100, 150}, {300, 150}});
    // A line 40 pixels wide about y = 150.
    EXPECT_NE(m_view->Session().Scribble().at<cv::Vec3b>(150 - 19, 200), cv::Vec3b(0, 0, 0));
    EXPECT_NE(m_view->Session().Scribble().at<cv::Vec3b>(150 + 19, 200), cv::Vec3b(0, 0, 0));
    EXPECT_EQ(m_view->Session().Scribble().at<cv::Vec3b>(150 - 22, 200), cv::Vec3b(0, 0, 0));

    // Without the line or the eraser the keys do nothing.
    m_view->OnCommand(ID_TOOL_PICKER);
    EXPECT_FALSE(Enabled(ID_BRUSH_LARGER));
    EXPECT_FALSE(Enabled(ID_BRUSH_SMALLER));
    m_view->OnCommand(ID_BRUSH_LARGER);
    EXPECT_EQ(m_view->m_nBrush, 0);
    m_view->OnCommand(ID_TOOL_BRUSH);
    EXPECT_EQ(m_view->m_nBrush, 40);
}

TEST_F(View_Commands, TheToolItsSizesAndTheColourAreKeptForTheNextStart)
{
    m_view->OnCommand(ID_LINE_7);
    m_view->OnCommand(ID_ERASER_9);
    m_view->OnCommand(ID_BRUSH_LARGER);
    m_fake.Dialogs().PushColor(Colour::FromStored(0x3366CC));
    m_view->OnCommand(ID_PALETTE);
    m_view.reset();

    m_view = std::make_unique<CMirelView>(m_fake);
    EXPECT_EQ(m_view->m_nBrush, -10);
    EXPECT_EQ(m_view->m_crColor, Colour::FromStored(0x3366CC));
    EXPECT_EQ(m_view->GetStatusRows().colourText, "R:204,G:102,B: 51");
    m_view->OnCommand(ID_TOOL_BRUSH);
    EXPECT_EQ(m_view->m_nBrush, 7);

    // A tool without a size comes back as the line.
    m_view->OnCommand(ID_TOOL_PICKER);
    m_view.reset();
    m_view = std::make_unique<CMirelView>(m_fake);
    EXPECT_EQ(m_view->m_nBrush, 7);
}

TEST_F(View_Commands, ClearIsOneStepThatUndoTakesBack)
{
    Open(160, 120);
    Drag({{10, 10}, {30, 30}});
    Drag({{50, 20}, {70, 30}});
    m_view->OnCommand(ID_UNDO_OPERATION);
    const cv::Mat painted = m_view->Session().Scribble().clone();
    ASSERT_GT(cv::countNonZero(painted.reshape(1)), 0);

    m_view->OnCommand(ID_CLEAR_SCRIBBLES);

    EXPECT_EQ(cv::countNonZero(m_view->Session().Scribble().reshape(1)), 0);
    EXPECT_EQ(cv::norm(m_view->m_pDispCanvas, m_view->m_pDispGrey, cv::NORM_INF), 0);
    EXPECT_EQ(m_view->GetUndoText(), "Undo Clear Scribbles");
    EXPECT_FALSE(Enabled(ID_CLEAR_SCRIBBLES)) << "nothing left to clear";
    EXPECT_FALSE(m_view->IsMaskModified()) << "as empty as the new image's mask";

    m_view->OnCommand(ID_UNDO_OPERATION);
    EXPECT_EQ(cv::norm(m_view->Session().Scribble(), painted, cv::NORM_INF), 0);
    EXPECT_NE(cv::norm(m_view->m_pDispCanvas, m_view->m_pDispGrey, cv::NORM_INF), 0);
    EXPECT_TRUE(m_view->IsMaskModified());
    EXPECT_EQ(m_view->GetRedoText(), "Redo Clear Scribbles");
    EXPECT_EQ(m_view->Session().History().GetUndoList().size(), 1u)
        << "the strokes' steps are all kept";
    m_view->OnCommand(ID_REDO_OPERATION);
    EXPECT_EQ(cv::countNonZero(m_view->Session().Scribble().reshape(1)), 0);
}

TEST_F(View_Commands, ClearingALoadedMaskLeavesItChangedFromItsFile)
{
    Open(160, 120);
    const cv::Mat green(120, 160, CV_8UC3, cv::Scalar(0, 255, 0));
    ASSERT_TRUE(m_view->LoadMask(green));
    ASSERT_TRUE(Enabled(ID_CLEAR_SCRIBBLES)) << "there are scribbles to clear";
    ASSERT_FALSE(m_view->IsMaskModified());

    m_view->OnCommand(ID_CLEAR_SCRIBBLES);

    EXPECT_EQ(cv::countNonZero(m_view->Session().Scribble().reshape(1)), 0);
    EXPECT_TRUE(m_view->IsMaskModified());
    EXPECT_TRUE(Enabled(ID_FILE_SAVE));
    m_view->OnCommand(ID_UNDO_OPERATION);
    EXPECT_EQ(cv::norm(m_view->Session().Scribble(), green, cv::NORM_INF), 0);
    EXPECT_FALSE(m_view->IsMaskModified()) << "back to the file's scribbles";
}

namespace
{
std::vector<std::string> g_history;

void KeepHistoryLines(QtMsgType, const QMessageLogContext& context, const QString& text)
{
    if (context.category && std::string(context.category) == "mirel.history")
        g_history.push_back(text.toStdString());
}
} // namespace

TEST_F(View_Commands, UndoAndRedoMoveTheNewestStrokeAndRedrawTheCanvas)
{
    g_history.clear();
    QLoggingCategory::setFilterRules("mirel.history.debug=true");
    const QtMessageHandler previous = qInstallMessageHandler(KeepHistoryLines);
    Open(160, 120);
    m_view->OnCommand(ID_LINE_1);
    Drag({{10, 10}, {30, 10}});
    ASSERT_EQ(m_view->m_pDispCanvas.at<cv::Vec3b>(10, 20), cv::Vec3b(0, 0, 255));
    m_view->OnCommand(ID_UNDO_OPERATION);
    EXPECT_EQ(m_view->m_pDispCanvas.at<cv::Vec3b>(10, 20),
              m_view->m_pDispGrey.at<cv::Vec3b>(10, 20));
    m_view->OnCommand(ID_REDO_OPERATION);
    EXPECT_EQ(m_view->m_pDispCanvas.at<cv::Vec3b>(10, 20), cv::Vec3b(0, 0, 255));
    EXPECT_EQ(m_view->Session().History().GetUndoList().size(), 1u);
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    // The history's line per recorded operation goes to the category "mirel.history".
    ASSERT_EQ(g_history.size(), 1u);
    EXPECT_EQ(g_history[0].rfind("Create ", 0), 0u) << g_history[0];
    EXPECT_EQ(g_history[0].back(), 'd') << "no line end of its own";
}

TEST_F(View_Commands, ThePaletteKeepsItsCustomColoursOnlyOnOk)
{
    CScriptedDialogs::CustomColours custom;
    for (int i = 0; i < 16; ++i)
        custom[i] = Colour::FromStored(0x010101u * static_cast<std::uint32_t>(i));

    const auto firstSettings = m_fake.Settings();
    m_fake.Dialogs().PushColorCancel();
    m_view->OnCommand(ID_PALETTE);
    ASSERT_EQ(m_fake.Dialogs().ColorCalls().size(), 1u);
    EXPECT_EQ(m_fake.Dialogs().ColorCalls()[0].colour, Colour::FromStored(255));
    for (Colour c : m_fake.Dialogs().ColorCalls()[0].custom)
        EXPECT_EQ(c, (Colour{255, 255, 255})) << "white on the first use";
    EXPECT_EQ(m_fake.Settings(), firstSettings) << "a cancelled dialog writes nothing";

    m_fake.Dialogs().PushColor(Colour::FromStored(0x00FF00), custom);
    m_view->OnCommand(ID_PALETTE);
    EXPECT_EQ(m_view->m_crColor, Colour::FromStored(0x00FF00));
    EXPECT_EQ(m_fake.Settings().at("Custom Color/Color0"), 0);
    EXPECT_EQ(m_fake.Settings().at("Custom Color/Color15"), 0x0F0F0F);

    const auto settingsBefore = m_fake.Settings();
    m_fake.Dialogs().PushColorCancel();
    m_view->OnCommand(ID_PALETTE);
    EXPECT_EQ(m_fake.Dialogs().ColorCalls()[2].custom, custom);
    EXPECT_EQ(m_fake.Dialogs().ColorCalls()[2].colour, Colour::FromStored(0x00FF00));
    EXPECT_EQ(m_view->m_crColor, Colour::FromStored(0x00FF00));
}

struct SaveFormatCase
{
    const char* extension;
    std::string magic; // first bytes of the file
};

void PrintTo(const SaveFormatCase& c, std::ostream* os)
{
    *os << c.extension;
}

class View_CommandsSaveResult : public ViewTest, public testing::WithParamInterface<SaveFormatCase>
{
};

TEST_P(View_CommandsSaveResult, WritesTheFormatOfTheChosenExtension)
{
    Open(160, 120);
    Drag({{10, 10}, {30, 30}});
    Solve(ID_SOLVE_FULL);
    const std::string path = (m_dir / (std::string("result") + GetParam().extension)).string();
    m_fake.Dialogs().PushSaveFile(path);
    m_view->OnCommand(ID_SAVE_RESULT);

    const CScriptedDialogs::FileDialogCall& call = m_fake.Dialogs().SaveCalls().at(0);
    EXPECT_EQ(call.kind, FileKind::Result);
    EXPECT_EQ(call.initialName, "image-colorized.png") << "after the photo";
    EXPECT_EQ(call.defaultSuffix, "png");
    EXPECT_TRUE(m_fake.Dialogs().Errors().empty());
    EXPECT_EQ(ReadFile(path).substr(0, GetParam().magic.size()), GetParam().magic);
    const cv::Mat read = cv::imread(path, cv::IMREAD_COLOR);
    EXPECT_EQ(read.size(), cv::Size(160, 120));
    if (std::string(GetParam().extension) != ".jpg")
    {
        EXPECT_EQ(cv::norm(read, m_view->Session().Result(), cv::NORM_INF), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, View_CommandsSaveResult,
                         testing::Values(SaveFormatCase{".bmp", "BM"},
                                         SaveFormatCase{".jpg", "\xFF\xD8"},
                                         SaveFormatCase{".png", "\x89PNG"}),
                         [](const testing::TestParamInfo<SaveFormatCase>& info)
                         { return std::string(info.param.extension + 1); });

TEST_F(View_Commands, TheScribbledImageKeepsDarkScribblesGrey)
{
    Open(200, 150);
    cv::Mat mask(150, 200, CV_8UC3, cv::Scalar::all(0));
    mask(cv::Rect(10, 10, 20, 20)).setTo(cv::Scalar(2, 0, 0)); // grey value 0
    mask(cv::Rect(50, 10, 20, 20)).setTo(cv::Scalar(0, 0, 255));
    ASSERT_TRUE(m_view->LoadMask(mask));
    const std::string path = (m_dir / "scribble.png").string();
    m_fake.Dialogs().PushSaveFile(path);
    m_view->OnCommand(ID_SAVE_SCRIBBLED);

    const CScriptedDialogs::FileDialogCall& call = m_fake.Dialogs().SaveCalls().at(0);
    EXPECT_EQ(call.kind, FileKind::Scribbled);
    EXPECT_EQ(call.initialName, "Scribble.jpg");
    EXPECT_EQ(call.defaultSuffix, "jpg");
    cv::Mat expected = m_view->Session().Grey3().clone();
    expected(cv::Rect(50, 10, 20, 20)).setTo(cv::Scalar(0, 0, 255));
    const cv::Mat read = cv::imread(path, cv::IMREAD_COLOR);
    EXPECT_EQ(cv::norm(read, expected, cv::NORM_INF), 0);
    // The grey image is plain grey again afterwards.
    cv::Mat grey3;
    cv::cvtColor(m_view->Session().Grey(), grey3, cv::COLOR_GRAY2BGR);
    EXPECT_EQ(cv::norm(grey3, m_view->Session().Grey3(), cv::NORM_INF), 0);
}

TEST_F(View_Commands, AFailedSaveSaysWhyAndLeavesTheEarlierFileIntact)
{
    // 65536 pixels wide: more than a JPEG can hold, so the encoder refuses.
    Open(65536, 2);
    Solve(ID_SOLVE_FULL);
    const std::string earlier = "an earlier file";
    struct Save
    {
        const char* file;
        std::function<bool(const std::string&)> save;
    };
    const Save saves[] = {
        {"result.jpg", [this](const std::string& p) { return m_view->SaveResultTo(p); }},
        {"scribble.jpg", [this](const std::string& p) { return m_view->SaveScribbledTo(p); }},
        {"mask.jpg", [this](const std::string& p) { return m_view->SaveMask(p); }},
        {"mask.unknown", [this](const std::string& p) { return m_view->SaveMask(p); }},
        {"readonly.png", [this](const std::string& p) { return m_view->SaveResultTo(p); }},
    };
    for (const Save& s : saves)
    {
        const std::string path = (m_dir / s.file).string();
        std::ofstream(path) << earlier;
        if (std::string(s.file) == "readonly.png")
            std::filesystem::permissions(path, std::filesystem::perms::owner_read |
                                                   std::filesystem::perms::group_read |
                                                   std::filesystem::perms::others_read);
        const std::size_t errors = m_fake.Dialogs().Errors().size();
        EXPECT_FALSE(s.save(path)) << s.file;
        ASSERT_EQ(m_fake.Dialogs().Errors().size(), errors + 1) << s.file;
        const std::string& message = m_fake.Dialogs().Errors().back();
        EXPECT_EQ(message.rfind("Cannot save the ", 0), 0u) << message;
        EXPECT_NE(message.find(path + ": "), std::string::npos) << message;
        EXPECT_EQ(ReadFile(path), earlier) << s.file;
    }
    // Nothing is left behind next to the targets.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir),
                            std::filesystem::directory_iterator()),
              6); // the opened image and the five earlier files
}

TEST_F(View_Commands, AFastSolveColoursASamplePhotoFromItsScribbles)
{
    const char* samples = std::getenv("MIREL_SAMPLES");
    ASSERT_NE(samples, nullptr);
    const std::string photo = std::string(samples) + "/photos/astronaut.png";
    m_fake.Dialogs().PushOpenFile(photo);
    m_view->OnCommand(ID_OPEN_IMAGE);
    ASSERT_EQ(m_view->Session().IsOpen(), 1) << photo;

    struct Scribble
    {
        Colour colour;
        cv::Point from, to;
    };
    m_view->OnCommand(ID_LINE_7);
    for (const Scribble& s : {Scribble{Colour::FromStored(0x0000FF), {60, 60}, {120, 90}},
                              Scribble{Colour::FromStored(0xFF8000), {300, 420}, {420, 440}},
                              Scribble{Colour::FromStored(0x00C000), {400, 100}, {450, 200}}})
    {
        m_fake.Dialogs().PushColor(s.colour);
        m_view->OnCommand(ID_PALETTE);
        Drag({s.from, (s.from + s.to) / 2, s.to});
    }
    Solve(ID_SOLVE_FAST);

    // The result is the engine's fast run on the grey photo and the mask,
    cv::Mat expected = cv::Mat::zeros(m_view->Session().Result().size(), CV_8UC3);
    CBlendSolver solver;
    solver.Run(expected, m_view->Session().Grey(), m_view->Session().Scribble(), 4,
               SolveRegion{0, 0, 0, 0});
    EXPECT_EQ(cv::norm(expected, m_view->Session().Result(), cv::NORM_INF), 0);
    // and the scribbles spread over the photo: most of it is coloured now.
    std::vector<cv::Mat> bgr;
    cv::split(m_view->Session().Result(), bgr);
    cv::Mat spread =
        cv::max(cv::max(bgr[0], bgr[1]), bgr[2]) - cv::min(cv::min(bgr[0], bgr[1]), bgr[2]);
    EXPECT_GT(cv::countNonZero(spread > 30), 512 * 512 / 2);
    SaveScreenshot(m_record.canvas, "sample-canvas.png");
    SaveScreenshot(m_record.result, "sample-result.png");
    SaveScreenshot(m_record.original, "sample-original.png");
}
