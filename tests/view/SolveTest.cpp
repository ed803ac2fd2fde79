// The solves in the background: their results against the solver run directly on the same
// images, any run after any other, cancelling, closing during a run, painting during a run, the
// progress the view announces, the live preview, the refined colours and the seamless rectangle.

#include <QCoreApplication>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "engine/FastStrips.h"
#include "engine/QualitySolver.h"
#include "engine/SeamlessSeeds.h"
#include "tests/view/ViewFixture.h"

namespace
{
constexpr Colour kRed{255, 0, 0};
constexpr Colour kBlue{0, 0, 255};
constexpr Colour kGreen{0, 192, 0};

enum class Form
{
    Exact,
    Refined
};

// What the workbench's run of `kind` must give, computed directly on copies of its inputs.
// A seamless rectangle seeds its border from `chroma`, the chroma map of the base.
cv::Mat Expected(Form form, SolveKind kind, const cv::Mat& grey, const cv::Mat& scribble,
                 const cv::Mat& base, const cv::Rect& region = cv::Rect(),
                 const cv::Mat& chroma = cv::Mat())
{
    std::unique_ptr<CBlendSolver> solver;
    if (form == Form::Refined)
        solver = std::make_unique<CQualitySolver>();
    else
        solver = std::make_unique<CBlendSolver>();
    cv::Mat result = base.clone();
    const int scale = kind == SolveKind::Fast || kind == SolveKind::Preview ? 4 : 1;
    const cv::Mat seeds = chroma.empty() ? scribble : SeamlessScribbles(scribble, chroma, region);
    const SolveRegion r{region.x, region.y, region.width, region.height};
    EXPECT_EQ(solver->Run(result, grey, seeds, scale, r), SolveOutcome::Solved);
    if (region.empty())
        FillUnwrittenStrips(result, grey, scale);
    return result;
}

int Differences(const cv::Mat& a, const cv::Mat& b)
{
    cv::Mat diff;
    cv::absdiff(a, b, diff);
    return cv::countNonZero(diff.reshape(1));
}
} // namespace

class View_Solve : public ViewTest
{
protected:
    void PickColour(Colour colour)
    {
        m_fake.Dialogs().PushColor(colour, CScriptedDialogs::CustomColours{});
        m_view->OnCommand(ID_PALETTE);
    }
    // Two colours on a 160 x 120 picture.
    void OpenScribbled(int width = 160, int height = 120)
    {
        Open(width, height);
        m_view->OnCommand(ID_LINE_7);
        PickColour(kRed);
        Drag({{10, 10}, {width / 3, height / 2}});
        PickColour(kBlue);
        Drag({{width - 10, height - 10}, {width / 2, height / 3}});
    }
    // Arms the selection and drags the rectangle (display = image pixels here).
    void SolveRectangle(const cv::Rect& r)
    {
        m_view->OnCommand(ID_SELECT_REGION);
        ASSERT_EQ(m_view->m_bSelectArmed, 1);
        Drag({r.tl(), r.br()});
        WaitForSolves();
    }
    cv::Mat Grey() const { return m_view->Session().Grey().clone(); }
    cv::Mat Scribble() const { return m_view->Session().Scribble().clone(); }
    cv::Mat Result() const { return m_view->Session().Result().clone(); }
};

// --- Results: every run gives the solver's own result, whichever run came before ------------

struct SequenceCase
{
    const char* name;
    std::vector<SolveKind> runs; // the last one is checked; the ones before make its base
};

void PrintTo(const SequenceCase& c, std::ostream* os)
{
    *os << c.name;
}

class View_SolveSequence : public View_Solve, public testing::WithParamInterface<SequenceCase>
{
};

TEST_P(View_SolveSequence, TheLastRunGivesTheSolversResultOnItsBase)
{
    OpenScribbled(161, 122); // neither side a multiple of 4
    const cv::Rect rectangle(40, 32, 64, 48);
    const auto run = [&](SolveKind kind)
    {
        if (kind == SolveKind::Full)
            Solve(ID_SOLVE_FULL);
        else if (kind == SolveKind::Fast)
            Solve(ID_SOLVE_FAST);
        else
            SolveRectangle(rectangle);
    };
    const std::vector<SolveKind>& runs = GetParam().runs;
    for (std::size_t i = 0; i + 1 < runs.size(); ++i)
        run(runs[i]);
    const cv::Mat base = Result();
    run(runs.back());
    const cv::Rect region = runs.back() == SolveKind::Rectangle ? rectangle : cv::Rect();
    const cv::Mat expected = Expected(Form::Exact, runs.back(), Grey(), Scribble(), base, region);
    EXPECT_EQ(Differences(Result(), expected), 0);
    EXPECT_TRUE(m_view->Session().HasResult());
    EXPECT_TRUE(m_view->m_bTimeValid);
    EXPECT_FALSE(m_view->IsSolving());
    EXPECT_EQ(m_view->ResultPaneTitle(), "Colorized Image");
}

INSTANTIATE_TEST_SUITE_P(
    Runs, View_SolveSequence,
    testing::Values(SequenceCase{"Full", {SolveKind::Full}},
                    SequenceCase{"Fast", {SolveKind::Fast}},
                    SequenceCase{"FullAfterFast", {SolveKind::Fast, SolveKind::Full}},
                    SequenceCase{"FastAfterFull", {SolveKind::Full, SolveKind::Fast}},
                    SequenceCase{"FastAfterFullAfterFast",
                                 {SolveKind::Fast, SolveKind::Full, SolveKind::Fast}},
                    SequenceCase{"RectangleAfterFast", {SolveKind::Fast, SolveKind::Rectangle}},
                    SequenceCase{"RectangleAfterFull", {SolveKind::Full, SolveKind::Rectangle}},
                    SequenceCase{"FullAfterRectangle",
                                 {SolveKind::Fast, SolveKind::Rectangle, SolveKind::Full}}),
    [](const testing::TestParamInfo<SequenceCase>& info) { return std::string(info.param.name); });

// --- While a run runs ------------------------------------------------------------------------

TEST_F(View_Solve, TheWorkbenchStaysLiveAndPaintingMarksTheRunningResultOutOfDate)
{
    OpenScribbled();
    const cv::Mat grey = Grey();
    const cv::Mat scribble = Scribble();
    const cv::Mat base = Result();
    m_view->OnCommand(ID_SOLVE_FULL);
    ASSERT_TRUE(m_view->IsSolving());
    EXPECT_TRUE(Enabled(ID_CANCEL_SOLVE));
    EXPECT_FALSE(Enabled(ID_SOLVE_FULL)) << "one run the user asked for at a time";
    EXPECT_FALSE(Enabled(ID_SOLVE_FAST));
    // The canvas takes a stroke while the run goes on.
    PickColour(kGreen);
    Drag({{80, 100}, {120, 110}});
    EXPECT_EQ(m_view->Session().History().GetUndoList().size(), 3u);
    WaitForSolves();
    EXPECT_EQ(Differences(Result(), Expected(Form::Exact, SolveKind::Full, grey, scribble, base)),
              0)
        << "the run solves the scribbles it started with";
    EXPECT_EQ(m_view->ResultPaneTitle(), "Colorized Image (out of date)");
    ASSERT_FALSE(m_record.statusChanges.empty());
    Solve(ID_SOLVE_FULL);
    EXPECT_EQ(m_view->ResultPaneTitle(), "Colorized Image");
}

TEST_F(View_Solve, ProgressIsAnnouncedFromTheStartToTheEnd)
{
    OpenScribbled();
    std::vector<std::pair<bool, double>> progress;
    QObject::connect(m_view.get(), &CMirelView::SolveProgressChanged, &m_context,
                     [&progress](bool running, double fraction)
                     { progress.emplace_back(running, fraction); });
    m_view->OnCommand(ID_SOLVE_FULL);
    ASSERT_EQ(progress.size(), 1u);
    EXPECT_TRUE(progress[0].first);
    EXPECT_EQ(progress[0].second, 0.0);
    WaitForSolves();
    ASSERT_GE(progress.size(), 2u);
    double last = 0.0;
    for (std::size_t i = 0; i + 1 < progress.size(); ++i)
    {
        EXPECT_TRUE(progress[i].first);
        EXPECT_GE(progress[i].second, last) << "the bar never goes back";
        last = progress[i].second;
    }
    EXPECT_FALSE(progress.back().first) << "the bar goes when the run ends";
    // The solver's own status line stands in the status row afterwards.
    EXPECT_TRUE(m_view->GetStatusRows().status.contains("pixels are colored"));
    EXPECT_TRUE(m_view->GetStatusRows().progress.isEmpty());
}

struct CancelCase
{
    const char* name;
    unsigned command; // the run to cancel
};

void PrintTo(const CancelCase& c, std::ostream* os)
{
    *os << c.name;
}

class View_SolveCancel : public View_Solve, public testing::WithParamInterface<CancelCase>
{
};

TEST_P(View_SolveCancel, LeavesThePreviousResultAndTimeAsTheyWere)
{
    OpenScribbled(400, 300);
    Solve(ID_SOLVE_FAST);
    const cv::Mat before = Result();
    const StatusRows rowsBefore = m_view->GetStatusRows();
    m_view->OnCommand(GetParam().command);
    ASSERT_TRUE(m_view->IsSolving());
    m_record.Clear();
    m_view->OnCommand(ID_CANCEL_SOLVE);
    // Answered at once, before the run's thread has ended.
    EXPECT_FALSE(Enabled(ID_CANCEL_SOLVE));
    EXPECT_TRUE(Enabled(ID_SOLVE_FULL));
    EXPECT_EQ(m_view->GetStatusRows().status, "Colorization cancelled");
    EXPECT_EQ(m_view->GetStatusRows().time, rowsBefore.time);
    WaitForSolves();
    EXPECT_EQ(Differences(Result(), before), 0);
    EXPECT_TRUE(m_record.result.isNull()) << "the result pane was not touched";
    EXPECT_EQ(m_view->Session().SolveScale(), 4);
    // The kept solver serves the next run as before.
    Solve(ID_SOLVE_FULL);
    EXPECT_EQ(
        Differences(Result(), Expected(Form::Exact, SolveKind::Full, Grey(), Scribble(), before)),
        0);
}

INSTANTIATE_TEST_SUITE_P(Runs, View_SolveCancel,
                         testing::Values(CancelCase{"Full", ID_SOLVE_FULL},
                                         CancelCase{"Fast", ID_SOLVE_FAST}),
                         [](const testing::TestParamInfo<CancelCase>& info)
                         { return std::string(info.param.name); });

TEST_F(View_Solve, CancelWithNothingRunningDoesNothing)
{
    OpenScribbled();
    const StatusRows rows = m_view->GetStatusRows();
    EXPECT_FALSE(Enabled(ID_CANCEL_SOLVE));
    m_view->OnCommand(ID_CANCEL_SOLVE);
    EXPECT_EQ(m_view->GetStatusRows(), rows);
}

struct EndCase
{
    const char* name;
    std::function<void(View_Solve&)> end; // what ends the work on the image mid-run
};

void PrintTo(const EndCase& c, std::ostream* os)
{
    *os << c.name;
}

class View_SolveEnded : public View_Solve, public testing::WithParamInterface<EndCase>
{
public:
    void CloseDiscarding()
    {
        m_fake.Dialogs().PushSaveChoice(SaveChoice::Discard);
        m_view->OnCommand(ID_CLOSE_IMAGE);
    }
    void OpenAnother()
    {
        m_fake.Dialogs().PushSaveChoice(SaveChoice::Discard);
        ASSERT_TRUE(m_view->OpenImageFile(WriteImage(MakeTestImage(90, 70), "other.png")));
    }
    void DestroyView() { m_view.reset(); }
    CMirelView* View() const { return m_view.get(); }
    CViewRecord& Record() { return m_record; }
};

TEST_P(View_SolveEnded, DuringARunNothingReachesTheClosedImage)
{
    OpenScribbled(400, 300);
    m_view->OnCommand(ID_SOLVE_FULL);
    ASSERT_TRUE(m_view->IsSolving());
    m_record.Clear();
    GetParam().end(*this);
    // Whatever the run had queued is gone with it.
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_record.result.isNull());
    if (!m_view)
        return;
    EXPECT_FALSE(m_view->IsSolving());
    EXPECT_FALSE(m_view->Session().HasResult());
    EXPECT_TRUE(m_view->GetStatusRows().progress.isEmpty());
    EXPECT_FALSE(Enabled(ID_CANCEL_SOLVE));
}

INSTANTIATE_TEST_SUITE_P(
    Ends, View_SolveEnded,
    testing::Values(EndCase{"Close", [](View_Solve& t)
                            { static_cast<View_SolveEnded&>(t).CloseDiscarding(); }},
                    EndCase{"OpenAnother",
                            [](View_Solve& t) { static_cast<View_SolveEnded&>(t).OpenAnother(); }},
                    EndCase{"DestroyTheView",
                            [](View_Solve& t) { static_cast<View_SolveEnded&>(t).DestroyView(); }}),
    [](const testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

TEST_F(View_Solve, AFastRunOnAThirteenByTenPhotoLeavesNoBlackStrip)
{
    Open(13, 10);
    m_view->OnCommand(ID_LINE_3);
    PickColour(kRed);
    Drag({{2, 2}, {10, 7}});
    Solve(ID_SOLVE_FAST);
    cv::Mat black;
    cv::inRange(m_view->Session().Result(), cv::Scalar::all(0), cv::Scalar::all(0), black);
    EXPECT_EQ(cv::countNonZero(black), 0);
    // The last column and rows are coloured as the blocks beside them.
    const cv::Vec3b inside = m_view->Session().Result().at<cv::Vec3b>(7, 11);
    const cv::Vec3b corner = m_view->Session().Result().at<cv::Vec3b>(9, 12);
    const int shift = m_view->Session().Grey().at<unsigned char>(9, 12) -
                      m_view->Session().Grey().at<unsigned char>(7, 11);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(corner[c], cv::saturate_cast<unsigned char>(inside[c] + shift));
}

// Neither side a multiple of 4: the status line names the image's own size, and the last column
// and the last two rows, which the reduced run does not write, take the colour differences of
// their nearest written pixel on their own grey.
TEST_F(View_Solve, AFastRunOn161By122NamesItsSizeAndColoursItsLastColumnAndRows)
{
    OpenScribbled(161, 122);
    Solve(ID_SOLVE_FAST);
    const QString status = m_view->GetStatusRows().status;
    EXPECT_TRUE(status.endsWith("in 161 X 122 image")) << status.toStdString();
    EXPECT_TRUE(status.startsWith("Fast process ")) << status.toStdString();
    const cv::Mat result = Result();
    const cv::Mat grey = Grey();
    const auto expectNearest = [&](int x, int y, int nx, int ny)
    {
        const int shift = grey.at<unsigned char>(y, x) - grey.at<unsigned char>(ny, nx);
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(result.at<cv::Vec3b>(y, x)[c],
                      cv::saturate_cast<unsigned char>(result.at<cv::Vec3b>(ny, nx)[c] + shift))
                << x << "," << y << " channel " << c;
    };
    for (int y : {0, 60, 119})
        expectNearest(160, y, 159, y);
    for (int x : {0, 80, 159})
    {
        expectNearest(x, 120, x, 119);
        expectNearest(x, 121, x, 119);
    }
    expectNearest(160, 121, 159, 119);
}

// --- The live preview -----------------------------------------------------------------------

class View_Live : public View_Solve
{
protected:
    ColorizeSettings InitialSettings() const override
    {
        ColorizeSettings s;
        s.live = true;
        return s;
    }
};

struct LiveEditCase
{
    const char* name;
    std::function<void(View_Live&)> edit;
};

void PrintTo(const LiveEditCase& c, std::ostream* os)
{
    *os << c.name;
}

class View_LiveEdit : public View_Live, public testing::WithParamInterface<LiveEditCase>
{
public:
    void Stroke() { Drag({{20, 90}, {140, 100}}); }
    void Erase()
    {
        m_view->OnCommand(ID_ERASER_9);
        Drag({{20, 20}, {40, 40}});
    }
    void Command(unsigned id) { m_view->OnCommand(id); }
    void LoadMask()
    {
        cv::Mat mask = cv::Mat::zeros(120, 160, CV_8UC3);
        cv::rectangle(mask, cv::Rect(60, 50, 30, 20), cv::Scalar(0, 200, 0), cv::FILLED);
        ASSERT_TRUE(m_view->LoadMask(mask));
    }
};

TEST_P(View_LiveEdit, EachFinishedEditStartsAFastRunOfTheNewScribbles)
{
    OpenScribbled();
    WaitForSolves();
    m_record.Clear();
    GetParam().edit(*this);
    EXPECT_TRUE(m_view->IsSolving()) << "the preview starts by itself";
    WaitForSolves();
    EXPECT_EQ(Differences(Result(),
                          Expected(Form::Exact, SolveKind::Preview, Grey(), Scribble(), Result())),
              0);
    EXPECT_FALSE(m_record.result.isNull()) << "the pane shows it";
    EXPECT_FALSE(m_record.Wanted(CMirelView::Pane::Result))
        << "a preview does not pull the pane forward";
    EXPECT_EQ(m_view->ResultPaneTitle(), "Colorized Image (live preview)");
}

INSTANTIATE_TEST_SUITE_P(
    Edits, View_LiveEdit,
    testing::Values(
        LiveEditCase{"Stroke", [](View_Live& t) { static_cast<View_LiveEdit&>(t).Stroke(); }},
        LiveEditCase{"Erase", [](View_Live& t) { static_cast<View_LiveEdit&>(t).Erase(); }},
        LiveEditCase{"Undo", [](View_Live& t)
                     { static_cast<View_LiveEdit&>(t).Command(ID_UNDO_OPERATION); }},
        LiveEditCase{"Redo",
                     [](View_Live& t)
                     {
                         auto& test = static_cast<View_LiveEdit&>(t);
                         test.Command(ID_UNDO_OPERATION);
                         test.Command(ID_REDO_OPERATION);
                     }},
        LiveEditCase{"Clear", [](View_Live& t)
                     { static_cast<View_LiveEdit&>(t).Command(ID_CLEAR_SCRIBBLES); }},
        LiveEditCase{"LoadMask", [](View_Live& t) { static_cast<View_LiveEdit&>(t).LoadMask(); }}),
    [](const testing::TestParamInfo<LiveEditCase>& info) { return std::string(info.param.name); });

TEST_F(View_Live, NoPreviewStartsWhileADragPaints)
{
    Open(160, 120);
    m_view->OnCommand(ID_LINE_7);
    Press(10, 10);
    MoveTo(50, 50);
    MoveTo(80, 60);
    EXPECT_FALSE(m_view->IsSolving());
    Release(80, 60);
    EXPECT_TRUE(m_view->IsSolving());
    WaitForSolves();
}

// A Full asked for while a preview runs waits for it; a stroke meanwhile asks for a preview of
// its own, which must not take the Full's place: the Full runs (of the newest scribbles).
TEST_F(View_Live, AFullAskedForDuringAPreviewStillRunsAfterAStroke)
{
    OpenScribbled();
    ASSERT_TRUE(m_view->IsSolving()) << "the preview of the scribbles";
    m_view->OnCommand(ID_SOLVE_FULL);
    PickColour(kGreen);
    Drag({{20, 100}, {140, 110}});
    WaitForSolves();
    EXPECT_EQ(m_view->Session().SolveScale(), 1) << "the full run was dropped for the preview";
    EXPECT_EQ(m_view->ResultPaneTitle(), "Colorized Image");
    EXPECT_EQ(
        Differences(Result(), Expected(Form::Exact, SolveKind::Full, Grey(), Scribble(), Result())),
        0);
}

// A press holds the button down: an Undo taken then (no stroke is open yet) starts no preview
// before the release, and the release starts one.
TEST_F(View_Live, AnUndoWhileTheButtonIsHeldStartsNoPreviewBeforeTheRelease)
{
    OpenScribbled();
    WaitForSolves();
    Press(80, 60);
    m_view->OnCommand(ID_UNDO_OPERATION);
    EXPECT_EQ(m_view->Session().History().GetUndoList().size(), 1u) << "the undo was taken";
    EXPECT_FALSE(m_view->IsSolving());
    Release(80, 60);
    EXPECT_TRUE(m_view->IsSolving());
    WaitForSolves();
    EXPECT_EQ(Differences(Result(),
                          Expected(Form::Exact, SolveKind::Preview, Grey(), Scribble(), Result())),
              0);
}

TEST_F(View_Live, ANewerEditSupersedesTheRunningPreview)
{
    OpenScribbled(400, 300);
    // No event loop between the strokes: every one but the last supersedes the one before.
    PickColour(kGreen);
    for (int i = 0; i < 4; ++i)
        Drag({{20, 200 + 10 * i}, {380, 200 + 10 * i}});
    WaitForSolves();
    EXPECT_EQ(Differences(Result(),
                          Expected(Form::Exact, SolveKind::Preview, Grey(), Scribble(), Result())),
              0)
        << "the shown preview is of the last scribbles";
    EXPECT_EQ(m_view->ResultPaneTitle(), "Colorized Image (live preview)");
}

TEST_F(View_Live, AFullRunIsACommandAndAPreviewFollowsTheEditsAfterIt)
{
    OpenScribbled();
    WaitForSolves();
    Solve(ID_SOLVE_FULL);
    EXPECT_EQ(m_view->ResultPaneTitle(), "Colorized Image");
    EXPECT_EQ(
        Differences(Result(), Expected(Form::Exact, SolveKind::Full, Grey(), Scribble(), Result())),
        0);
    // An edit during a full run: the full result lands out of date, then the preview follows.
    m_view->OnCommand(ID_SOLVE_FULL);
    PickColour(kGreen);
    Drag({{20, 100}, {140, 110}});
    WaitForSolves();
    EXPECT_EQ(m_view->ResultPaneTitle(), "Colorized Image (live preview)");
    EXPECT_EQ(m_view->Session().SolveScale(), 4);
}

// Save Colorized Image never saves a preview or a result of older scribbles: it runs the full
// colourisation of the scribbles as they are, with its progress and Cancel, and saves that.
TEST_F(View_Live, SavingAPreviewSavesTheFullRunOfThePresentScribbles)
{
    OpenScribbled();
    WaitForSolves();
    ASSERT_EQ(m_view->ResultPaneTitle(), "Colorized Image (live preview)");
    const std::string first = (m_dir / "first.png").string();
    m_fake.Dialogs().PushSaveFile(first);
    m_view->OnCommand(ID_SAVE_RESULT);
    EXPECT_TRUE(Enabled(ID_CANCEL_SOLVE)) << "the full run shows its progress and Cancel";
    EXPECT_FALSE(Enabled(ID_SAVE_RESULT)) << "one such run at a time";
    EXPECT_FALSE(std::filesystem::exists(first)) << "not before the full run has ended";
    WaitForSolves();
    const cv::Mat full = Expected(Form::Exact, SolveKind::Full, Grey(), Scribble(), Result());
    EXPECT_EQ(Differences(cv::imread(first, cv::IMREAD_COLOR), full), 0);
    EXPECT_EQ(m_view->ResultPaneTitle(), "Colorized Image");

    // Out of date after a stroke; cancelled, the run saves nothing and says so.
    PickColour(kGreen);
    Drag({{20, 100}, {140, 110}});
    const std::string second = (m_dir / "second.png").string();
    m_fake.Dialogs().PushSaveFile(second);
    m_view->OnCommand(ID_SAVE_RESULT);
    m_view->OnCommand(ID_CANCEL_SOLVE);
    WaitForSolves();
    EXPECT_FALSE(std::filesystem::exists(second));
    EXPECT_EQ(m_view->GetStatusRows().status,
              "Colorization cancelled: the colorized image was not saved");

    // The full run of the present scribbles is saved at once.
    Solve(ID_SOLVE_FULL);
    const std::string third = (m_dir / "third.png").string();
    m_fake.Dialogs().PushSaveFile(third);
    m_view->OnCommand(ID_SAVE_RESULT);
    EXPECT_FALSE(m_view->IsSolving());
    EXPECT_EQ(Differences(cv::imread(third, cv::IMREAD_COLOR), Result()), 0);
}

TEST_F(View_Live, ARectangleOnAPreviewLeavesItAPreviewAndOnAFullRunAFullRun)
{
    OpenScribbled();
    WaitForSolves();
    ASSERT_EQ(m_view->ResultPaneTitle(), "Colorized Image (live preview)");
    SolveRectangle({40, 30, 60, 40});
    EXPECT_EQ(m_view->ResultPaneTitle(), "Colorized Image (live preview)");
    Solve(ID_SOLVE_FULL);
    SolveRectangle({40, 30, 60, 40});
    EXPECT_EQ(m_view->ResultPaneTitle(), "Colorized Image");
}

TEST_F(View_Live, SwitchedOffNoRunStartsByItselfAndTheChoiceIsKept)
{
    Open(160, 120);
    EXPECT_TRUE(State(ID_LIVE_PREVIEW).checked);
    m_view->OnCommand(ID_LIVE_PREVIEW);
    EXPECT_FALSE(State(ID_LIVE_PREVIEW).checked);
    EXPECT_EQ(m_fake.Settings().at("Colorize/Live"), 0);
    m_view->OnCommand(ID_LINE_7);
    Drag({{10, 10}, {50, 50}});
    EXPECT_FALSE(m_view->IsSolving());
    // Switched on again, the preview catches up with the scribbles.
    m_view->OnCommand(ID_LIVE_PREVIEW);
    EXPECT_EQ(m_fake.Settings().at("Colorize/Live"), 1);
    EXPECT_TRUE(m_view->IsSolving());
    WaitForSolves();
    // A new view reads the choice back.
    m_view->OnCommand(ID_LIVE_PREVIEW);
    CMirelView second(m_fake);
    EXPECT_FALSE(second.GetCommandState(ID_LIVE_PREVIEW).checked);
}

TEST_F(View_Live, EscCancelsAPreviewAndItDoesNotRestartItself)
{
    OpenScribbled(400, 300);
    WaitForSolves();
    const cv::Mat before = Result();
    PickColour(kGreen);
    Drag({{20, 200}, {380, 220}});
    ASSERT_TRUE(m_view->IsSolving());
    m_view->OnCommand(ID_CANCEL_SOLVE);
    WaitForSolves();
    EXPECT_EQ(Differences(Result(), before), 0);
    EXPECT_EQ(m_view->ResultPaneTitle(), "Colorized Image (out of date)");
}

// --- Refined colours and the seamless rectangle ---------------------------------------------

struct FormCase
{
    const char* name;
    bool refine;
    bool exactRectangle;
};

void PrintTo(const FormCase& c, std::ostream* os)
{
    *os << c.name;
}

class View_SolveForm : public View_Solve, public testing::WithParamInterface<FormCase>
{
protected:
    ColorizeSettings InitialSettings() const override
    {
        ColorizeSettings s;
        s.refine = GetParam().refine;
        s.exactRectangle = GetParam().exactRectangle;
        return s;
    }
};

TEST_P(View_SolveForm, EveryRunUsesTheChosenForm)
{
    const FormCase& c = GetParam();
    const Form form = c.refine ? Form::Refined : Form::Exact;
    OpenScribbled(161, 122);
    Solve(ID_SOLVE_FAST);
    EXPECT_EQ(Differences(Result(), Expected(form, SolveKind::Fast, Grey(), Scribble(), Result())),
              0);
    Solve(ID_SOLVE_FULL);
    const cv::Mat full = Result();
    EXPECT_EQ(Differences(full, Expected(form, SolveKind::Full, Grey(), Scribble(), full)), 0);
    const cv::Rect rectangle(40, 32, 64, 48);
    const cv::Mat chroma = m_view->Session().ResultChroma().clone();
    SolveRectangle(rectangle);
    EXPECT_EQ(Differences(Result(), Expected(form, SolveKind::Rectangle, Grey(), Scribble(), full,
                                             rectangle, c.exactRectangle ? cv::Mat() : chroma)),
              0);
}

INSTANTIATE_TEST_SUITE_P(Forms, View_SolveForm,
                         testing::Values(FormCase{"ExactSeamless", false, false},
                                         FormCase{"RefinedExactRectangle", true, true},
                                         FormCase{"RefinedSeamless", true, false}),
                         [](const testing::TestParamInfo<FormCase>& info)
                         { return std::string(info.param.name); });

TEST_F(View_Solve, ASeamlessRectangleContinuesItsSurroundingsWhereTheExactOneShowsASeam)
{
    // Red left, blue right, a full run; then a rectangle over the middle with no scribble in it.
    Open(160, 120);
    m_view->OnCommand(ID_LINE_7);
    PickColour(kRed);
    Drag({{10, 10}, {10, 110}});
    PickColour(kBlue);
    Drag({{150, 10}, {150, 110}});
    Solve(ID_SOLVE_FULL);
    const cv::Mat full = Result();
    const cv::Rect rectangle(48, 32, 64, 56);
    // The ring just outside the rectangle against its own outermost ring.
    const auto seam = [&](const cv::Mat& image)
    {
        double sum = 0;
        int count = 0;
        for (int x = rectangle.x; x < rectangle.br().x; ++x)
            for (const auto& [in, out] : {std::pair{rectangle.y, rectangle.y - 1},
                                          std::pair{rectangle.br().y - 1, rectangle.br().y}})
            {
                sum += cv::norm(cv::Vec3d(image.at<cv::Vec3b>(in, x)) -
                                cv::Vec3d(image.at<cv::Vec3b>(out, x)));
                ++count;
            }
        return sum / count;
    };
    const cv::Mat exact =
        Expected(Form::Exact, SolveKind::Rectangle, Grey(), Scribble(), full, rectangle);
    const cv::Mat seamless = Expected(Form::Exact, SolveKind::Rectangle, Grey(), Scribble(), full,
                                      rectangle, m_view->Session().ResultChroma());
    EXPECT_LT(seam(seamless), seam(full) + 3.0) << "no edge beyond the picture's own";
    EXPECT_GT(seam(exact), seam(seamless) + 10.0) << "the exact rectangle loses its colours";
}

TEST_F(View_Solve, SwitchingRefineColoursChangesTheNextRunsFormAndIsKept)
{
    OpenScribbled(161, 122);
    Solve(ID_SOLVE_FULL);
    EXPECT_EQ(
        Differences(Result(), Expected(Form::Exact, SolveKind::Full, Grey(), Scribble(), Result())),
        0);
    m_view->OnCommand(ID_REFINE_COLOURS);
    EXPECT_TRUE(State(ID_REFINE_COLOURS).checked);
    EXPECT_EQ(m_fake.Settings().at("Colorize/RefineColours"), 1);
    Solve(ID_SOLVE_FULL);
    EXPECT_EQ(Differences(Result(),
                          Expected(Form::Refined, SolveKind::Full, Grey(), Scribble(), Result())),
              0);
    m_view->OnCommand(ID_REFINE_COLOURS);
    Solve(ID_SOLVE_FAST);
    EXPECT_EQ(
        Differences(Result(), Expected(Form::Exact, SolveKind::Fast, Grey(), Scribble(), Result())),
        0);
    EXPECT_EQ(m_fake.Settings().at("Colorize/RefineColours"), 0);
}

TEST_F(View_Live, ARunAskedForDuringAPreviewWaitsForItAndCancelTakesBoth)
{
    OpenScribbled(400, 300);
    WaitForSolves();
    const cv::Mat before = Result();
    PickColour(kGreen);
    Drag({{20, 200}, {380, 220}});
    ASSERT_TRUE(m_view->IsSolving());
    m_view->OnCommand(ID_SOLVE_FULL);
    EXPECT_FALSE(Enabled(ID_SOLVE_FULL)) << "the full run waits for the preview to give way";
    EXPECT_TRUE(Enabled(ID_CANCEL_SOLVE));
    m_view->OnCommand(ID_CANCEL_SOLVE);
    EXPECT_FALSE(Enabled(ID_CANCEL_SOLVE));
    EXPECT_TRUE(Enabled(ID_SOLVE_FULL));
    WaitForSolves();
    EXPECT_EQ(Differences(Result(), before), 0) << "neither run reached the result";

    // Asked for and left alone, the full run follows the cancelled preview.
    Drag({{20, 250}, {380, 260}});
    m_view->OnCommand(ID_SOLVE_FULL);
    WaitForSolves();
    EXPECT_EQ(m_view->ResultPaneTitle(), "Colorized Image");
    EXPECT_EQ(m_view->Session().SolveScale(), 1);
}
