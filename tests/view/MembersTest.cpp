// The view's members, its working images and their lifetime.

#include <opencv2/imgproc.hpp>

#include "tests/view/ViewFixture.h"

namespace
{
std::vector<const cv::Mat*> AllImages(const CMirelView& v)
{
    return {&v.Session().Original(), &v.Session().Grey(),     &v.Session().Grey3(),
            &v.Session().Scribble(), &v.Session().WorkMask(), &v.Session().Result(),
            &v.m_pDispGrey,          &v.m_pDispScribble,      &v.m_pDispCanvas,
            &v.m_pDispResult,        &v.m_pDispOriginal,      &v.m_pDispMask};
}
} // namespace

using View_Members = ViewTest;

TEST_F(View_Members, NewViewHoldsNoImageAndTheStartingTools)
{
    const CMirelView& v = *m_view;
    for (const cv::Mat* image : AllImages(v))
        EXPECT_TRUE(image->empty());
    EXPECT_EQ(v.m_keptSolver.solver, nullptr);
    EXPECT_EQ(v.Session().IsOpen(), 0);
    EXPECT_EQ(v.m_bMaskOnly, 0);
    EXPECT_EQ(v.m_bTimeValid, 0);
    EXPECT_EQ(v.Session().SolveScale(), 0);
    EXPECT_EQ(v.m_nBrush, 3);
    EXPECT_EQ(v.m_crColor, Colour::FromStored(255));
    EXPECT_EQ(v.m_nZoom, 1);
    EXPECT_EQ(v.m_nMouseMode, 1);
    EXPECT_EQ(v.m_bSelectArmed, 0);
    EXPECT_TRUE(v.Session().History().GetUndoList().empty());
    EXPECT_TRUE(v.Session().History().GetRedoList().empty());
    EXPECT_TRUE(v.m_strStatus.empty());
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
        {&v.m_pDispResult, display, CV_8UC3},      {&v.m_pDispOriginal, display, CV_8UC3},
        {&v.m_pDispGrey, display, CV_8UC3},        {&v.m_pDispScribble, display, CV_8UC3},
        {&v.m_pDispCanvas, display, CV_8UC3},      {&v.m_pDispMask, display, CV_8UC1},
    };
    for (const Expected& e : expected)
    {
        EXPECT_EQ(e.mat->size(), e.size);
        EXPECT_EQ(e.mat->type(), e.type);
    }
    // The result holds nothing computed yet: black, so a save or a pick before a solve is sane.
    EXPECT_EQ(cv::countNonZero(v.Session().Result().reshape(1)), 0);
    EXPECT_EQ(cv::countNonZero(v.m_pDispResult.reshape(1)), 0);
    EXPECT_EQ(v.m_rcSelect, cv::Rect(0, 0, 3000, 2000));
    EXPECT_EQ(v.m_ptZoomCentre, cv::Point(1500, 1000));
    EXPECT_EQ(v.m_nMouseMode, 1);
}

TEST_F(View_Members, CloseReleasesEveryImageTheSolverAndTheWindows)
{
    Open(200, 150);
    Drag({{10, 10}, {20, 20}});
    Solve(ID_SOLVE_FAST);
    ASSERT_NE(m_view->m_keptSolver.solver, nullptr);

    m_fake.Dialogs().PushSaveChoice(SaveChoice::Discard);
    m_view->OnCommand(ID_CLOSE_IMAGE);

    for (const cv::Mat* image : AllImages(*m_view))
        EXPECT_TRUE(image->empty());
    EXPECT_EQ(m_view->m_keptSolver.solver, nullptr);
    EXPECT_EQ(m_view->Session().SolveScale(), 0);
    EXPECT_EQ(m_view->Session().IsOpen(), 0);
    EXPECT_TRUE(m_view->Session().History().GetUndoList().empty());
    EXPECT_EQ(m_record.picturesReleased, 1) << "the panes let go of the pictures";
    // The names stay.
    EXPECT_EQ(m_view->m_szWindow[1], "Grey Scale Image");
}

TEST_F(View_Members, DestroyingTheViewClosesTheOpenImage)
{
    Open(120, 90);
    Solve(ID_SOLVE_FULL);
    m_view.reset();
    EXPECT_EQ(m_record.picturesReleased, 1);
}
