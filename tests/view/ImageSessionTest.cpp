// The image session: the photo's grey forms, the mask's history and clean state, the open step
// of a drag and the result's form.

#include <opencv2/imgproc.hpp>

#include "operations/ReplaceOp.h"
#include "tests/view/ViewFixture.h"
#include "view/ImageSession.h"

namespace
{
StrokeParams Segment(cv::Point from, cv::Point to, Colour colour = Colour{255, 0, 0})
{
    return StrokeParams{from, to, colour, 3, 1, ZoomViewport{}};
}

class View_ImageSession : public testing::Test
{
protected:
    void SetUp() override { m_session.Open(MakeTestImage(120, 80), "/photos/a.png", "/photos"); }
    // A stroke painted and recorded as one step, as a drag paints it.
    void Paint(cv::Point from, cv::Point to)
    {
        ASSERT_TRUE(m_session.BeginStroke(
            std::make_unique<CStrokeOp>(&m_session.WorkMask(), Segment(from, to))));
        m_session.NoteEdit();
        m_session.EndOpenStep();
    }
    int ScribblePixels() const { return cv::countNonZero(m_session.Scribble().reshape(1)); }

    CImageSession m_session;
};
} // namespace

TEST_F(View_ImageSession, OpenDerivesTheGreyFormsAndStartsABlackCleanMaskAndResult)
{
    Paint({10, 10}, {50, 60});
    ASSERT_GT(ScribblePixels(), 0);
    m_session.Open(MakeTestImage(200, 150), "/photos/b.png", "/photos");

    EXPECT_EQ(m_session.Size(), cv::Size(200, 150));
    EXPECT_EQ(m_session.Path(), "/photos/b.png");
    EXPECT_EQ(ScribblePixels(), 0);
    EXPECT_EQ(cv::countNonZero(m_session.Result().reshape(1)), 0);
    EXPECT_EQ(m_session.Result().size(), m_session.Size());
    EXPECT_EQ(m_session.WorkMask().type(), CV_8UC1);
    cv::Mat grey;
    cv::cvtColor(m_session.Original(), grey, cv::COLOR_BGR2GRAY);
    EXPECT_EQ(cv::norm(grey, m_session.Grey(), cv::NORM_INF), 0);
    std::vector<cv::Mat> planes;
    cv::split(m_session.Grey3(), planes);
    for (const cv::Mat& plane : planes)
        EXPECT_EQ(cv::norm(grey, plane, cv::NORM_INF), 0);
    EXPECT_TRUE(m_session.History().GetUndoList().empty());
    EXPECT_FALSE(m_session.IsModified());
    EXPECT_FALSE(m_session.HasResult());
}

TEST_F(View_ImageSession, UndoAndRedoReturnToTheCleanState)
{
    Paint({10, 10}, {50, 60});
    EXPECT_TRUE(m_session.IsModified());
    EXPECT_EQ(m_session.UndoText(), "Undo Stroke");
    EXPECT_EQ(m_session.RedoText(), "Redo");
    m_session.Undo();
    EXPECT_FALSE(m_session.IsModified()) << "back to the empty mask it opened with";
    EXPECT_EQ(ScribblePixels(), 0);
    m_session.Redo();
    EXPECT_TRUE(m_session.IsModified());
    m_session.MarkClean();
    EXPECT_FALSE(m_session.IsModified());
    m_session.Undo();
    EXPECT_TRUE(m_session.IsModified()) << "the clean state is the painted mask now";
}

TEST_F(View_ImageSession, ACleanStateThatWasBlankComesBackWithAClearedMask)
{
    const cv::Mat black = cv::Mat::zeros(m_session.Size(), CV_8UC3);
    Paint({10, 10}, {50, 60});
    m_session.ApplyOperation(std::make_unique<CReplaceOp>(black, "Clear Scribbles"));
    ASSERT_TRUE(m_session.IsModified());
    m_session.MarkCleanIfCleanWasBlank();
    EXPECT_FALSE(m_session.IsModified());

    // A clean state with scribbles stays where it was.
    Paint({10, 10}, {50, 60});
    m_session.MarkClean();
    m_session.ApplyOperation(std::make_unique<CReplaceOp>(black, "Clear Scribbles"));
    m_session.MarkCleanIfCleanWasBlank();
    EXPECT_TRUE(m_session.IsModified());
}

TEST_F(View_ImageSession, AnOpenStepHoldsUndoBackAndCountsAsModifiedAndScribbled)
{
    Paint({10, 10}, {20, 20});
    m_session.Undo();
    ASSERT_TRUE(m_session.CanRedo());
    ASSERT_TRUE(m_session.BeginStroke(
        std::make_unique<CStrokeOp>(&m_session.WorkMask(), Segment({60, 10}, {70, 20}))));
    EXPECT_TRUE(m_session.HasOpenStep());
    EXPECT_FALSE(m_session.CanUndo()) << "never half a stroke";
    EXPECT_FALSE(m_session.CanRedo());
    EXPECT_EQ(m_session.UndoText(), "Undo");
    EXPECT_TRUE(m_session.IsModified());
    EXPECT_TRUE(m_session.HasScribbles());

    m_session.EndOpenStep();
    EXPECT_FALSE(m_session.HasOpenStep());
    EXPECT_EQ(m_session.History().GetUndoList().size(), 1u);
}

TEST_F(View_ImageSession, ARefusedFirstSegmentKeepsNoStep)
{
    const StrokeParams tooThick{{10, 10}, {20, 20}, Colour{255, 0, 0}, 0, 1, ZoomViewport{}};
    EXPECT_FALSE(
        m_session.BeginStroke(std::make_unique<CStrokeOp>(&m_session.WorkMask(), tooThick)));
    EXPECT_FALSE(m_session.HasOpenStep());
    EXPECT_FALSE(m_session.IsModified());
}

TEST_F(View_ImageSession, HasScribblesFollowsTheEdits)
{
    EXPECT_FALSE(m_session.HasScribbles());
    Paint({10, 10}, {20, 20});
    EXPECT_TRUE(m_session.HasScribbles());
    m_session.Undo();
    EXPECT_FALSE(m_session.HasScribbles());
}

TEST_F(View_ImageSession, ARectangleRefinesTheResultAndKeepsItsForm)
{
    const cv::Mat result(m_session.Size(), CV_8UC3, cv::Scalar(1, 2, 3));
    const cv::Mat chroma(m_session.Size(), CV_32FC2, cv::Scalar(0, 0));
    m_session.TakeResult(result.clone(), chroma.clone(), m_session.EditCount(), 4, true);
    EXPECT_TRUE(m_session.HasResult());
    EXPECT_TRUE(m_session.IsPreviewResult());
    EXPECT_EQ(m_session.SolveScale(), 4);
    EXPECT_FALSE(m_session.IsResultFinal()) << "a preview";

    m_session.TakeResult(result.clone(), chroma.clone(), m_session.EditCount(), 0, false);
    EXPECT_TRUE(m_session.IsPreviewResult()) << "a rectangle of a preview is a preview";
    EXPECT_EQ(m_session.SolveScale(), 4);

    m_session.TakeResult(result.clone(), chroma.clone(), m_session.EditCount(), 1, false);
    EXPECT_TRUE(m_session.IsResultFinal());
    m_session.NoteEdit();
    EXPECT_TRUE(m_session.IsResultOutOfDate());
    EXPECT_FALSE(m_session.IsResultFinal());
}

TEST_F(View_ImageSession, CloseReleasesEverything)
{
    Paint({10, 10}, {20, 20});
    m_session.TakeResult(cv::Mat(m_session.Size(), CV_8UC3, cv::Scalar::all(9)), cv::Mat(),
                         m_session.EditCount(), 1, false);
    m_session.Close();
    EXPECT_FALSE(m_session.IsOpen());
    const CImageSession& session = m_session;
    for (const cv::Mat* image : {&session.Original(), &session.Grey(), &session.Grey3(),
                                 &session.Scribble(), &session.WorkMask(), &session.Result()})
        EXPECT_TRUE(image->empty());
    EXPECT_TRUE(m_session.Path().empty());
    EXPECT_TRUE(m_session.History().GetUndoList().empty());
    EXPECT_FALSE(m_session.HasResult());
    EXPECT_EQ(m_session.SolveScale(), 0);
    EXPECT_FALSE(m_session.IsModified());
    EXPECT_FALSE(m_session.HasScribbles());
}
