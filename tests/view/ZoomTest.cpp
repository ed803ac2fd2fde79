// The zoom tools on the canvas: stepping, floor and bound, refused commands, the rubber band.

#include "tests/view/ViewFixture.h"

using View_Zoom = ViewTest;

class View_ZoomLarge : public ViewTest
{
protected:
    // One zoom command and a drag around the canvas's middle; returns the new ratio.
    int Step(unsigned command)
    {
        m_view->OnCommand(command);
        const cv::Point middle(m_view->m_pDispCanvas.cols / 2, m_view->m_pDispCanvas.rows / 2);
        Drag({middle - cv::Point(5, 5), middle + cv::Point(5, 5)});
        return m_view->m_nZoom;
    }
};

TEST_F(View_ZoomLarge, A3000x2000ImageStepsWithTheZoomToolsBetween16TimesAndASixteenth)
{
    Open(3000, 2000);
    ASSERT_EQ(m_view->m_nDispWidth, 750);
    ASSERT_EQ(m_view->m_nDispHeight, 500);
    EXPECT_EQ(m_view->ZoomFloorOfImage(), -32) << "some 64 pixels long at the lowest";
    EXPECT_EQ(m_view->m_nZoom, -4);

    for (int expected : {-2, 1, 2, 4, 8, 16})
        EXPECT_EQ(Step(ID_ZOOM_IN), expected);

    // Refused at 16: back to the draw mode, the button not pressed, the brush as it was.
    const int brush = m_view->m_nBrush;
    m_view->OnCommand(ID_ZOOM_IN);
    EXPECT_EQ(m_view->m_nMouseMode, 1);
    EXPECT_FALSE(State(ID_ZOOM_IN).checked);
    EXPECT_EQ(m_view->m_nBrush, brush);

    // The tools keep their own steps, down to a sixteenth; below the display the canvas is the
    // whole reduced image.
    for (int expected : {8, 4, 2, 1, -2, -4, -8, -16})
        EXPECT_EQ(Step(ID_ZOOM_OUT), expected);
    EXPECT_EQ(m_view->m_pDispCanvas.size(), cv::Size(187, 125));
    m_view->OnCommand(ID_ZOOM_OUT);
    EXPECT_EQ(m_view->m_nMouseMode, 1);
    SaveScreenshot(m_record.canvas, "canvas-zoom.png");
}

TEST_F(View_ZoomLarge, AClickWithoutADragZoomsAtTheClickedPointAlsoRightAfterTheOpen)
{
    Open(3000, 2000);
    // Right after the open the last rectangle is the image's own; a click must not zoom around
    // its centre read as a display point (which lies outside the image).
    m_view->OnCommand(ID_ZOOM_IN);
    Press(100, 100);
    Release(100, 100);
    EXPECT_EQ(m_view->m_nZoom, -2);
    EXPECT_EQ(m_view->m_rcSelect, cv::Rect(100, 100, 1, 1));
    EXPECT_EQ(m_view->m_ptZoomCentre, cv::Point(400, 400));

    // The next click zooms at its own point, not around the earlier one.
    m_view->OnCommand(ID_ZOOM_IN);
    Press(700, 50);
    Release(700, 50);
    EXPECT_EQ(m_view->m_nZoom, 1);
    // At -2 the window starts at the image's corner: display (700, 50) is image (1400, 100).
    EXPECT_EQ(m_view->m_ptZoomCentre, cv::Point(1400, 100));
}

TEST_F(View_ZoomLarge, AZoomedCanvasShowsTheImageMagnifiedAroundTheDragCentre)
{
    Open(3000, 2000);
    for (int i = 0; i < 3; ++i) // -2, 1, 2
        Step(ID_ZOOM_IN);
    ASSERT_EQ(m_view->m_nZoom, 2);
    // Every canvas pixel shows the grey image pixel that the viewport maps it to.
    const ZoomViewport vp = m_view->m_zoomViewport;
    for (cv::Point d : {cv::Point(0, 0), cv::Point(101, 37), cv::Point(749, 499)})
    {
        const cv::Point i(vp.originX + (d.x - vp.offsetX) / 2, vp.originY + (d.y - vp.offsetY) / 2);
        EXPECT_EQ(m_view->m_pDispCanvas.at<cv::Vec3b>(d),
                  m_view->Session().Grey3().at<cv::Vec3b>(i))
            << d;
    }
}

// An image that fits the screen is shown reduced too, so that it fits a smaller pane, down to
// where it is some 64 pixels long.
TEST_F(View_Zoom, AnImageThatFitsIsShownBelowOneToOneDownToItsFloor)
{
    Open(400, 300);
    EXPECT_EQ(m_view->ZoomFloorOfImage(), -6);
    m_view->OnCommand(ID_ZOOM_IN);
    Drag({{190, 140}, {210, 160}});
    EXPECT_EQ(m_view->m_nZoom, 2);
    for (int expected : {1, -2, -4, -6})
    {
        m_view->OnCommand(ID_ZOOM_OUT);
        EXPECT_EQ(m_view->m_nMouseMode, -2);
        EXPECT_TRUE(State(ID_ZOOM_OUT).checked);
        const cv::Point middle(m_view->m_pDispCanvas.cols / 2, m_view->m_pDispCanvas.rows / 2);
        Drag({middle, middle});
        EXPECT_EQ(m_view->m_nZoom, expected);
    }
    EXPECT_EQ(m_view->m_pDispCanvas.size(), cv::Size(66, 50)) << "the whole image, reduced";
    m_view->OnCommand(ID_ZOOM_OUT);
    EXPECT_EQ(m_view->m_nMouseMode, 1) << "refused at the floor";
    EXPECT_EQ(m_view->m_nBrush, 0);
}

TEST_F(View_Zoom, ANarrowTallImageIsBoundByItsHeightsToo)
{
    // 3 x 2000 is shown 1 x 1000; reduced three times it is one pixel wide: the floor. Its
    // canvas is then the whole image reduced, 666 rows, not the display's 1000.
    Open(3, 2000);
    EXPECT_EQ(m_view->m_nDispWidth, 1);
    EXPECT_EQ(m_view->m_nDispHeight, 1000);
    EXPECT_EQ(m_view->ZoomFloorOfImage(), -3);
    EXPECT_EQ(m_view->m_nZoom, -2);
    m_view->OnCommand(ID_ZOOM_OUT);
    Drag({{0, 500}, {0, 500}});
    EXPECT_EQ(m_view->m_nZoom, -3);
    EXPECT_EQ(m_view->m_pDispCanvas.size(), cv::Size(1, 666));
    m_view->OnCommand(ID_ZOOM_OUT);
    EXPECT_EQ(m_view->m_nMouseMode, 1);
}

TEST_F(View_Zoom, TheRubberBandFollowsTheDragAndKeepsItsLastValidRectangle)
{
    Open(400, 300);
    m_view->OnCommand(ID_ZOOM_IN);
    Press(10, 10);
    MoveTo(30, 25);
    EXPECT_EQ(m_view->m_rcSelect, cv::Rect(10, 10, 20, 15));
    // A thin red rectangle on the canvas picture.
    EXPECT_EQ(m_view->m_pDispCanvas.at<cv::Vec3b>(10, 10), cv::Vec3b(0, 0, 255));
    EXPECT_EQ(m_view->m_pDispCanvas.at<cv::Vec3b>(25, 30), cv::Vec3b(0, 0, 255));
    SaveScreenshot(m_record.canvas, "canvas-rubber-band.png");

    MoveTo(405, 20); // past the display: the rectangle stays
    EXPECT_EQ(m_view->m_rcSelect, cv::Rect(10, 10, 20, 15));
    MoveTo(10, 10); // back at the start: raised to 1 x 1
    EXPECT_EQ(m_view->m_rcSelect, cv::Rect(10, 10, 1, 1));
    // The previous rectangle is gone from the picture.
    EXPECT_EQ(m_view->m_pDispCanvas.at<cv::Vec3b>(25, 30),
              m_view->m_pDispGrey.at<cv::Vec3b>(25, 30));
    Release(10, 10);
    EXPECT_EQ(m_view->m_nZoom, 2);
}

TEST_F(View_Zoom, InDrawModeADragTracksNoRectangle)
{
    Open(400, 300);
    Drag({{10, 10}, {60, 60}});
    EXPECT_EQ(m_view->m_rcSelect, cv::Rect(0, 0, 400, 300));
    EXPECT_EQ(m_view->m_nZoom, 1);
}
