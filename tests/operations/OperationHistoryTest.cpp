#include "operations/OperationHistory.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "TestImages.h"
#include "operations/EraseOp.h"
#include "operations/ReplaceOp.h"
#include "operations/StrokeOp.h"

namespace
{

// An operation with chosen results that reports its destruction.
class CProbeOp : public CImageOp
{
public:
    CProbeOp(int id, std::vector<int>* destroyed, int apply = 1, int undo = 1, int redo = 1)
        : m_id(id), m_destroyed(destroyed), m_apply(apply), m_undo(undo), m_redo(redo)
    {
    }
    ~CProbeOp() override { m_destroyed->push_back(m_id); }
    int Apply(cv::Mat&) override { return m_apply; }
    int Undo(cv::Mat&) override { return m_undo; }
    int Redo(cv::Mat&) override { return m_redo; }
    const char* GetName() const override { return "Probe"; }

private:
    int m_id;
    std::vector<int>* m_destroyed;
    int m_apply, m_undo, m_redo;
};

class Operations_History : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_history.SetRecompose([this] { ++m_recomposed; });
        SetDebugOutputSink([this](const char* line) { m_lines.emplace_back(line); });
    }
    void TearDown() override { SetDebugOutputSink({}); }

    // Hands a new probe to the history; the returned pointer only identifies it in the lists.
    const CImageOp* ApplyProbe(int id, int apply = 1, int undo = 1, int redo = 1)
    {
        auto op = std::make_unique<CProbeOp>(id, &m_destroyed, apply, undo, redo);
        const CImageOp* raw = op.get();
        m_history.ApplyOperation(std::move(op), m_mask);
        return raw;
    }

    // A stroke of one segment per move along `path`, recorded as the view records a drag.
    const CImageOp* Stroke(std::initializer_list<cv::Point> path, std::uint32_t colour,
                           int thickness)
    {
        std::unique_ptr<CStrokeOp> op;
        for (auto p = path.begin(); p + 1 != path.end(); ++p)
        {
            const StrokeParams params{p[0], p[1], Colour::FromStored(colour), thickness, 1, {}};
            if (!op)
            {
                op = std::make_unique<CStrokeOp>(&m_work, params);
                EXPECT_EQ(1, op->Apply(m_mask));
            }
            else
                EXPECT_EQ(1, op->Extend(m_mask, params));
        }
        op->EndGesture();
        const CImageOp* raw = op.get();
        m_history.RecordApplied(std::move(op));
        return raw;
    }

    const CImageOp* Stroke(cv::Point from, cv::Point to, std::uint32_t colour, int thickness)
    {
        return Stroke({from, to}, colour, thickness);
    }

    static std::vector<const CImageOp*> Contents(const COperationHistory::OpList& list)
    {
        std::vector<const CImageOp*> ops;
        for (const auto& op : list)
            ops.push_back(op.get());
        return ops;
    }

    static std::string Line(int n) { return "Create " + std::to_string(n) + " Command\n"; }

    // Declared before the history, which reports into it while it is destroyed.
    std::vector<int> m_destroyed;
    std::vector<std::string> m_lines;
    int m_recomposed = 0;
    cv::Mat m_mask = cv::Mat::zeros(40, 40, CV_8UC3);
    cv::Mat m_work;
    COperationHistory m_history;
};

// Strokes of many moves that cross each other: each is one step, and the steps are undone one
// by one, newest first, each giving back the mask from before its press.
TEST_F(Operations_History, StrokesAreUndoneOneStepEachNewestFirst)
{
    std::vector<cv::Mat> states{m_mask.clone()};
    Stroke({{5, 5}, {12, 9}, {20, 9}, {14, 20}, {6, 8}}, 0x0000FF, 3); // crosses itself
    states.push_back(m_mask.clone());
    Stroke({{2, 30}, {20, 2}, {38, 30}}, 0x00FF00, 5);
    states.push_back(m_mask.clone());
    Stroke({{0, 12}, {39, 12}, {39, 13}, {0, 13}}, 0xFF0000, 1);
    states.push_back(m_mask.clone());
    ASSERT_EQ(3u, m_history.GetUndoList().size());

    for (int i = 3; i > 0; --i)
    {
        m_history.OnUndo(m_mask);
        EXPECT_TRUE(ShowsExpected(m_mask, states[i - 1], "undo" + std::to_string(i)));
    }
    EXPECT_FALSE(m_history.CanUndo());
    EXPECT_EQ(3u, m_history.GetRedoList().size());

    for (int i = 1; i <= 3; ++i)
    {
        m_history.OnRedo(m_mask);
        EXPECT_TRUE(ShowsExpected(m_mask, states[i], "redo" + std::to_string(i)));
    }
    EXPECT_FALSE(m_history.CanRedo());
    EXPECT_EQ(6, m_recomposed);
}

TEST_F(Operations_History, RedoListSurvivesNewOperationsAndRedoLandsOnTop)
{
    const CImageOp* a = Stroke({0, 20}, {39, 20}, 0x0000FF, 3); // red, across
    m_history.OnUndo(m_mask);
    const CImageOp* b = Stroke({20, 0}, {20, 39}, 0x00FF00, 3); // green, down
    const cv::Mat afterB = m_mask.clone();
    ASSERT_EQ(std::vector<const CImageOp*>{a}, Contents(m_history.GetRedoList()));

    m_history.OnRedo(m_mask);
    EXPECT_EQ((std::vector<const CImageOp*>{b, a}), Contents(m_history.GetUndoList()));
    EXPECT_TRUE(m_history.GetRedoList().empty());
    EXPECT_EQ(cv::Vec3b(0, 0, 255), m_mask.at<cv::Vec3b>(20, 20)); // A over B where they cross

    // A's records were taken again at the redo: undoing it brings back B's pixels.
    m_history.OnUndo(m_mask);
    EXPECT_TRUE(SameImage(afterB, m_mask));
}

TEST_F(Operations_History, UndoOfAnEraseBringsBackEveryColour)
{
    Stroke({2, 10}, {30, 10}, 0x0000FF, 5);
    Stroke({10, 2}, {10, 30}, 0x00FF00, 5);
    const cv::Mat scribbled = m_mask.clone();
    ASSERT_EQ(1, m_history.ApplyOperation(
                     std::make_unique<CEraseOp>(&m_work, EraseParams{{10, 10}, {10, 10}, 9, 1, {}}),
                     m_mask));
    EXPECT_EQ(cv::Vec3b(0, 0, 0), m_mask.at<cv::Vec3b>(10, 10));

    m_history.OnUndo(m_mask);
    EXPECT_TRUE(SameImage(scribbled, m_mask));
    m_history.OnRedo(m_mask);
    EXPECT_EQ(0, cv::countNonZero(m_mask(cv::Rect(6, 6, 9, 9)).reshape(1)));
}

TEST_F(Operations_History, TheThousandAndFirstOperationDestroysTheOldest)
{
    const int before = g_nCommandCount;
    const CImageOp* second = nullptr;
    for (int id = 1; id <= 1001; ++id)
    {
        const CImageOp* op = ApplyProbe(id);
        if (id == 2)
            second = op;
    }
    EXPECT_EQ(1000u, m_history.GetUndoList().size());
    EXPECT_EQ(std::vector<int>{1}, m_destroyed);
    EXPECT_EQ(second, m_history.GetUndoList().front().get());
    // The destroyed operation was counted all the same.
    EXPECT_EQ(before + 1001, g_nCommandCount);
    EXPECT_EQ(Line(before + 1001), m_lines.back());
}

// The cap counts steps, not segments: the 1001st stroke drops the oldest stroke whole. Undoing
// every step left then gives back the mask with all of the oldest stroke's segments on it.
TEST_F(Operations_History, TheThousandAndFirstStrokeDropsTheOldestWithAllItsSegments)
{
    Stroke({{2, 4}, {20, 4}, {20, 10}, {36, 10}}, 0x0000FF, 3);
    const cv::Mat afterOldest = m_mask.clone();
    for (int n = 1; n <= static_cast<int>(COperationHistory::kMaxUndo); ++n)
        Stroke({{n % 40, 20}, {(n * 7) % 40, 30}, {(n * 13) % 40, 38}},
               static_cast<std::uint32_t>(0x010203 * n) & 0xFFFFFFu, 1 + n % 4);
    EXPECT_EQ(COperationHistory::kMaxUndo, m_history.GetUndoList().size());

    while (m_history.CanUndo())
        m_history.OnUndo(m_mask);
    EXPECT_TRUE(ShowsExpected(m_mask, afterOldest, "oldest"));
}

// The Edit menu names the step that Undo and Redo would take.
TEST_F(Operations_History, NamesTheStepsForTheEditMenu)
{
    EXPECT_EQ("Undo", m_history.GetUndoText());
    EXPECT_EQ("Redo", m_history.GetRedoText());

    Stroke({{1, 1}, {9, 9}, {20, 3}}, 0x0000FF, 3);
    EXPECT_EQ("Undo Stroke", m_history.GetUndoText());
    m_history.ApplyOperation(
        std::make_unique<CEraseOp>(&m_work, EraseParams{{5, 5}, {5, 5}, 3, 1, {}}), m_mask);
    EXPECT_EQ("Undo Erase", m_history.GetUndoText());
    const cv::Mat loaded(40, 40, CV_8UC3, cv::Scalar(0, 0, 9));
    m_history.ApplyOperation(std::make_unique<CReplaceOp>(loaded), m_mask);
    EXPECT_EQ("Undo Load Scribbles", m_history.GetUndoText());
    EXPECT_EQ("Redo", m_history.GetRedoText());

    const std::pair<const char*, const char*> afterUndo[] = {
        {"Undo Erase", "Redo Load Scribbles"},
        {"Undo Stroke", "Redo Erase"},
        {"Undo", "Redo Stroke"},
    };
    for (const auto& [undo, redo] : afterUndo)
    {
        m_history.OnUndo(m_mask);
        EXPECT_EQ(undo, m_history.GetUndoText());
        EXPECT_EQ(redo, m_history.GetRedoText());
    }
    m_history.OnRedo(m_mask);
    EXPECT_EQ("Undo Stroke", m_history.GetUndoText());
    EXPECT_EQ("Redo Erase", m_history.GetRedoText());
}

TEST_F(Operations_History, RedoIsNotCappedAndTheNextOperationRemovesOnlyOne)
{
    for (int id = 1; id <= 1000; ++id)
        ApplyProbe(id);
    m_history.OnUndo(m_mask);
    ApplyProbe(1001);
    m_history.OnRedo(m_mask);
    EXPECT_EQ(1001u, m_history.GetUndoList().size());
    EXPECT_TRUE(m_destroyed.empty());

    ApplyProbe(1002);
    EXPECT_EQ(1001u, m_history.GetUndoList().size());
    EXPECT_EQ(std::vector<int>{1}, m_destroyed);
}

TEST_F(Operations_History, EachRecordedOperationWritesTheNextNumber)
{
    const int before = g_nCommandCount;
    ApplyProbe(1);
    ApplyProbe(2, /*apply=*/0); // not recorded: no number, no line
    ApplyProbe(3);
    EXPECT_EQ((std::vector<std::string>{Line(before + 1), Line(before + 2)}), m_lines);
    if (before == 0)
    {
        EXPECT_EQ("Create 1 Command\n", m_lines.front());
    }

    // The count belongs to the process: clearing and a new history go on counting.
    m_history.ClearHistory();
    COperationHistory another;
    cv::Mat mask = cv::Mat::zeros(4, 4, CV_8UC3);
    another.ApplyOperation(std::make_unique<CProbeOp>(4, &m_destroyed), mask);
    EXPECT_EQ(Line(before + 3), m_lines.back());

    // Without a sink the line is dropped, and the count goes on.
    SetDebugOutputSink({});
    ApplyProbe(5);
    EXPECT_EQ(before + 4, g_nCommandCount);
    EXPECT_EQ(3u, m_lines.size());
}

TEST_F(Operations_History, FailedOperationsAreDestroyedAndLeaveBothLists)
{
    ApplyProbe(1, /*apply=*/0);
    EXPECT_EQ(std::vector<int>{1}, m_destroyed);
    EXPECT_FALSE(m_history.CanUndo());

    ApplyProbe(2, 1, /*undo=*/0);
    m_history.OnUndo(m_mask);
    EXPECT_EQ((std::vector<int>{1, 2}), m_destroyed);
    EXPECT_FALSE(m_history.CanUndo());
    EXPECT_FALSE(m_history.CanRedo());

    ApplyProbe(3, 1, 1, /*redo=*/0);
    m_history.OnUndo(m_mask);
    EXPECT_EQ(1, m_recomposed);
    m_history.OnRedo(m_mask);
    EXPECT_EQ((std::vector<int>{1, 2, 3}), m_destroyed);
    EXPECT_FALSE(m_history.CanUndo());
    EXPECT_FALSE(m_history.CanRedo());
    EXPECT_EQ(1, m_recomposed); // only the one successful undo asked for a recomposition

    EXPECT_EQ(0, m_history.ApplyOperation(nullptr, m_mask));
    m_history.RecordApplied(nullptr);
    EXPECT_FALSE(m_history.CanUndo());
}

TEST_F(Operations_History, EmptyListsChangeNothing)
{
    const cv::Mat before = NoisyMask(m_mask.size());
    before.copyTo(m_mask);
    m_history.OnUndo(m_mask);
    m_history.OnRedo(m_mask);
    m_history.ClearHistory();
    EXPECT_EQ(0, m_recomposed);
    EXPECT_TRUE(SameImage(before, m_mask));
    EXPECT_FALSE(m_history.CanUndo());
    EXPECT_FALSE(m_history.CanRedo());
}

TEST_F(Operations_History, ClearAndDestructionDestroyEveryOperationUndoListFirst)
{
    for (int id = 1; id <= 4; ++id)
        ApplyProbe(id);
    m_history.OnUndo(m_mask); // 4
    m_history.OnUndo(m_mask); // 3
    m_history.ClearHistory();
    EXPECT_EQ((std::vector<int>{1, 2, 4, 3}), m_destroyed);
    EXPECT_FALSE(m_history.CanUndo());
    EXPECT_FALSE(m_history.CanRedo());

    m_destroyed.clear();
    {
        COperationHistory scoped;
        scoped.ApplyOperation(std::make_unique<CProbeOp>(7, &m_destroyed), m_mask);
        scoped.ApplyOperation(std::make_unique<CProbeOp>(8, &m_destroyed), m_mask);
        scoped.OnUndo(m_mask);
    }
    EXPECT_EQ((std::vector<int>{7, 8}), m_destroyed);
}

} // namespace

namespace
{
struct CleanCase
{
    const char* name;
    // One step per letter: a apply, f apply an edit whose undo fails, g apply an edit whose redo
    // fails, u undo, r redo, m mark the present state clean, c clear the history.
    const char* steps;
    const char* clean; // after each step: 1 clean, 0 not
};

void PrintTo(const CleanCase& c, std::ostream* os)
{
    *os << c.name << " (" << c.steps << ")";
}

class Operations_HistoryClean : public Operations_History,
                                public ::testing::WithParamInterface<CleanCase>
{
};
} // namespace

TEST_P(Operations_HistoryClean, FollowsTheMarkedStateThroughUndoAndRedo)
{
    const CleanCase& c = GetParam();
    ASSERT_EQ(std::string(c.steps).size(), std::string(c.clean).size());
    EXPECT_TRUE(m_history.IsClean()) << "a new history is clean";
    for (std::size_t i = 0; c.steps[i] != '\0'; ++i)
    {
        switch (c.steps[i])
        {
        case 'a':
            ApplyProbe(static_cast<int>(i));
            break;
        case 'f':
            ApplyProbe(static_cast<int>(i), 1, 0);
            break;
        case 'g':
            ApplyProbe(static_cast<int>(i), 1, 1, 0);
            break;
        case 'u':
            m_history.OnUndo(m_mask);
            break;
        case 'r':
            m_history.OnRedo(m_mask);
            break;
        case 'm':
            m_history.MarkClean();
            break;
        case 'c':
            m_history.ClearHistory();
            break;
        }
        EXPECT_EQ(m_history.IsClean(), c.clean[i] == '1')
            << "after step " << i + 1 << " '" << c.steps[i] << "' of " << c.steps;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Steps, Operations_HistoryClean,
    ::testing::Values(CleanCase{"UndoAndRedoAroundTheMark", "aamurr", "001011"},
                      CleanCase{"UndoAllTheWayBack", "aauu", "0001"},
                      CleanCase{"EditAfterTheMarkKeepsIt", "amaauu", "010001"},
                      CleanCase{"EditAfterUndoingPastTheMarkLosesIt", "amuaruu", "0100000"},
                      CleanCase{"ClearLosesItUntilMarkedAgain", "macm", "1001"},
                      CleanCase{"FailedUndoLosesIt", "mfu", "100"},
                      // A failed redo changes nothing but drops its edit: the mask stays clean
                      // where it was, and a state that held the edit cannot come back.
                      CleanCase{"FailedRedoAtTheMarkKeepsIt", "amgur", "01011"},
                      CleanCase{"FailedRedoAfterTheMarkKeepsIt", "maguru", "100001"},
                      CleanCase{"FailedRedoOfAnEditTheMarkHoldsLosesIt", "gmauurr", "0101000"}),
    [](const ::testing::TestParamInfo<CleanCase>& info) { return std::string(info.param.name); });

TEST_F(Operations_History, TheCapMovesTheCleanStateAndDropsItOnceItsEditIsGone)
{
    ApplyProbe(0);
    m_history.MarkClean(); // one edit in
    for (int i = 1; i <= static_cast<int>(COperationHistory::kMaxUndo); ++i)
        ApplyProbe(i); // the last one drops edit 0, whose change is part of the clean state
    while (m_history.CanUndo())
        m_history.OnUndo(m_mask);
    EXPECT_TRUE(m_history.IsClean()) << "the clean state is now the oldest reachable one";

    m_history.ClearHistory();
    m_history.MarkClean();
    for (int i = 0; i <= static_cast<int>(COperationHistory::kMaxUndo); ++i)
        ApplyProbe(i); // edit 0 dropped: the clean state before it cannot come back
    while (m_history.CanUndo())
        m_history.OnUndo(m_mask);
    EXPECT_FALSE(m_history.IsClean());
}

// A redo onto a target that is no 8-bit BGR picture writes nothing into it, nor into anything
// else: the edit is dropped as any edit whose redo fails, and the clean state stays.
TEST_F(Operations_History, ARedoOntoATargetOfTheWrongKindChangesNothing)
{
    const cv::Mat loaded = NoisyMask(m_mask.size(), 3);
    const std::pair<const char*, std::function<std::unique_ptr<CImageOp>()>> edits[] = {
        {"stroke",
         [this]
         {
             return std::make_unique<CStrokeOp>(
                 &m_work, StrokeParams{{2, 2}, {30, 20}, Colour::FromStored(0x0000FF), 3, 1, {}});
         }},
        {"erase",
         [this] {
             return std::make_unique<CEraseOp>(&m_work, EraseParams{{9, 9}, {20, 9}, 5, 1, {}});
         }},
        {"load", [&] { return std::make_unique<CReplaceOp>(loaded); }},
    };
    const std::pair<const char*, cv::Mat> targets[] = {
        {"grey", cv::Mat(40, 40, CV_8UC1, cv::Scalar(7))},
        {"four channels", cv::Mat(40, 40, CV_8UC4, cv::Scalar(7, 8, 9, 10))},
        {"16-bit", cv::Mat(40, 40, CV_16UC3, cv::Scalar(7, 8, 9))},
        {"floating point", cv::Mat(40, 40, CV_32FC3, cv::Scalar(0.5, 0.25, 1))},
        {"empty", cv::Mat()},
    };
    for (const auto& [editName, makeEdit] : edits)
        for (const auto& [targetName, targetPicture] : targets)
        {
            SCOPED_TRACE(std::string(editName) + " onto a " + targetName + " target");
            NoisyMask(m_mask.size()).copyTo(m_mask);
            COperationHistory history;
            int recomposed = 0;
            history.SetRecompose([&] { ++recomposed; });
            ASSERT_EQ(1, history.ApplyOperation(makeEdit(), m_mask));
            history.OnUndo(m_mask);
            history.MarkClean();
            const cv::Mat mask = m_mask.clone();
            cv::Mat target = targetPicture.clone();
            const uchar* buffer = target.data;

            history.OnRedo(target);
            EXPECT_EQ(target.data, buffer) << "the target was made anew";
            if (targetPicture.empty())
                EXPECT_TRUE(target.empty());
            else
                EXPECT_TRUE(SameImage(target, targetPicture));
            EXPECT_TRUE(SameImage(m_mask, mask));
            EXPECT_EQ(recomposed, 1) << "only the undo asks for a recomposition";
            EXPECT_FALSE(history.CanRedo());
            EXPECT_FALSE(history.CanUndo());
            EXPECT_TRUE(history.IsClean());
        }
}

// An undo into a target smaller than the one the edit saved its pixels from writes the saved
// pixels that fall inside it and skips the rest, never past the target's edge.
TEST(Operations_Restore, UndoIntoASmallerTargetSkipsTheRecordsOutsideIt)
{
    const cv::Mat original = NoisyMask(cv::Size(40, 30));
    cv::Mat work;
    for (const char* kind : {"stroke", "erase"})
    {
        cv::Mat target = original.clone();
        std::unique_ptr<CImageOp> op;
        if (std::string(kind) == "stroke")
            op = std::make_unique<CStrokeOp>(
                &work, StrokeParams{{2, 2}, {38, 28}, Colour::FromStored(0xFFFFFF), 3, 1, {}});
        else
            op = std::make_unique<CEraseOp>(&work, EraseParams{{20, 15}, {30, 5}, 9, 1, {}});
        ASSERT_EQ(1, op->Apply(target)) << kind;
        // The top-left quarter, as a view into a larger picture whose rest must stay as it is.
        cv::Mat larger(30, 40, CV_8UC3, cv::Scalar(1, 2, 3));
        target(cv::Rect(0, 0, 20, 15)).copyTo(larger(cv::Rect(0, 0, 20, 15)));
        cv::Mat small = larger(cv::Rect(0, 0, 20, 15));
        EXPECT_EQ(1, op->Undo(small)) << kind;
        EXPECT_TRUE(SameImage(small, original(cv::Rect(0, 0, 20, 15)))) << kind;
        cv::Mat outside = larger.clone();
        outside(cv::Rect(0, 0, 20, 15)).setTo(cv::Scalar(1, 2, 3));
        EXPECT_EQ(0, cv::norm(outside, cv::Mat(30, 40, CV_8UC3, cv::Scalar(1, 2, 3)), cv::NORM_INF))
            << kind << ": a record outside the target was written";
    }
}
