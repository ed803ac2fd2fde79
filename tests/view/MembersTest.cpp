// The view's members, its working images and their lifetime.

#include <opencv2/imgproc.hpp>

#include "tests/view/ViewFixture.h"

namespace
{
std::vector<const cv::Mat*> AllImages(const CMirelView& v)
{
    return {&v.Session().Original(), &v.Session().Grey(),     &v.Session().Grey3(),
            &v.Session().Scribble(), &v.Session().WorkMask(), &v.Session().Result(),
            &v.CanvasGrey(),         &v.CanvasScribble(),     &v.CanvasPicture(),
            &v.ResultPicture(),      &v.OriginalPicture(),    &v.CanvasMask()};
}
} // namespace

using View_Members = ViewTest;

TEST_F(View_Members, NewViewHoldsNoImageAndTheStartingTools)
{
    const CMirelView& v = *m_view;
    for (const cv::Mat* image : AllImages(v))
        EXPECT_TRUE(image->empty());
    EXPECT_EQ(v.KeptSolver().solver, nullptr);
    EXPECT_EQ(v.Session().IsOpen(), 0);
    EXPECT_EQ(v.ShowsMaskOnly(), 0);
    EXPECT_EQ(v.HasRunTime(), 0);
    EXPECT_EQ(v.Session().SolveScale(), 0);
    EXPECT_EQ(v.CurrentTool(), CanvasTool::Line(3));
    EXPECT_EQ(v.Swatches().Current(), Colour::FromStored(255));
    EXPECT_EQ(v.Viewport().Ratio(), 1);
    EXPECT_FALSE(v.CurrentTool().Zooms());
    EXPECT_NE(v.CurrentTool().kind, Tool::Rectangle);
    EXPECT_TRUE(v.Session().History().GetUndoList().empty());
    EXPECT_TRUE(v.Session().History().GetRedoList().empty());
    EXPECT_TRUE(v.StatusLine().empty());
    EXPECT_FALSE(v.IsMaskModified());
}

TEST_F(View_Members, OpenCreatesTheWorkingImagesAtImageAndDisplaySize)
{
    Open(3000, 2000); // shown halved twice: 750 x 500
    const CMirelView& v = *m_view;
    const cv::Size image(3000, 2000), display(750, 500);
    struct Expected
    {
        const cv::Mat* mat;
        cv::Size size;
        int type;
    };
    const Expected expected[] = {
        {&v.Session().Original(), image, CV_8UC3}, {&v.Session().Grey3(), image, CV_8UC3},
        {&v.Session().Grey(), image, CV_8UC1},     {&v.Session().Scribble(), image, CV_8UC3},
        {&v.Session().Result(), image, CV_8UC3},   {&v.Session().WorkMask(), image, CV_8UC1},
        {&v.ResultPicture(), display, CV_8UC3},    {&v.OriginalPicture(), display, CV_8UC3},
        {&v.CanvasGrey(), display, CV_8UC3},       {&v.CanvasScribble(), display, CV_8UC3},
        {&v.CanvasPicture(), display, CV_8UC3},    {&v.CanvasMask(), display, CV_8UC1},
    };
    for (const Expected& e : expected)
    {
        EXPECT_EQ(e.mat->size(), e.size);
        EXPECT_EQ(e.mat->type(), e.type);
    }
    // The result holds nothing computed yet: black, so a save or a pick before a solve is sane.
    EXPECT_EQ(cv::countNonZero(v.Session().Result().reshape(1)), 0);
    EXPECT_EQ(cv::countNonZero(v.ResultPicture().reshape(1)), 0);
    EXPECT_EQ(v.TrackedRect(), cv::Rect(0, 0, 3000, 2000));
    EXPECT_EQ(v.Viewport().Centre(), cv::Point(1500, 1000));
    EXPECT_FALSE(v.CurrentTool().Zooms());
}

TEST_F(View_Members, CloseReleasesEveryImageTheSolverAndTheWindows)
{
    Open(200, 150);
    Drag({{10, 10}, {20, 20}});
    Solve(ID_SOLVE_FAST);
    ASSERT_NE(m_view->KeptSolver().solver, nullptr);

    m_fake.Dialogs().PushSaveChoice(SaveChoice::Discard);
    m_view->OnCommand(ID_CLOSE_IMAGE);

    for (const cv::Mat* image : AllImages(*m_view))
        EXPECT_TRUE(image->empty());
    EXPECT_EQ(m_view->KeptSolver().solver, nullptr);
    EXPECT_EQ(m_view->Session().SolveScale(), 0);
    EXPECT_EQ(m_view->Session().IsOpen(), 0);
    EXPECT_TRUE(m_view->Session().History().GetUndoList().empty());
    EXPECT_EQ(m_record.picturesReleased, 1) << "the panes let go of the pictures";
    // The names stay.
    EXPECT_EQ(m_view->PaneName(CMirelView::Pane::Canvas), "Grey Scale Image");
}

TEST_F(View_Members, DestroyingTheViewClosesTheOpenImage)
{
    Open(120, 90);
    Solve(ID_SOLVE_FULL);
    m_view.reset();
    EXPECT_EQ(m_record.picturesReleased, 1);
}
