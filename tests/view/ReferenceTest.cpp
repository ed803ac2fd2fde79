// The reference photo and the pickers: a colour photo of its own to pick from, kept across
// images; a pick on the canvas (Alt or Ctrl held) takes the loaded photo's colour at any zoom and
// leaves the tool and the scribbles alone.

#include <fstream>
#include <ostream>

#include "tests/view/ViewFixture.h"

namespace
{
Colour ColourAt(const cv::Mat& image, cv::Point p)
{
    const cv::Vec3b v = image.at<cv::Vec3b>(p);
    return Colour{v[2], v[1], v[0]};
}

class View_Reference : public ViewTest
{
};
} // namespace

TEST_F(View_Reference, APhotoOpensInItsPaneAndAClickPicksItsOwnPixel)
{
    QImage shown;
    int wanted = 0;
    QObject::connect(m_view.get(), &CMirelView::ReferenceChanged, &m_context,
                     [&](const QImage& picture) { shown = picture; });
    QObject::connect(m_view.get(), &CMirelView::ReferenceWanted, &m_context, [&] { ++wanted; });
    // Larger than the 1280 x 1024 screen: shown halved, picked at full size.
    const cv::Mat photo = MakeTestImage(2400, 1000);
    m_fake.Dialogs().PushOpenFile(WriteImage(photo, "reference.png"));
    m_view->OnCommand(ID_OPEN_REFERENCE);
    EXPECT_EQ(QSize(1200, 500), shown.size());
    EXPECT_EQ(1, wanted);
    m_view->OnReferencePressed(QPoint(101, 37), Qt::LeftButton);
    EXPECT_EQ(ColourAt(photo, {203, 75}), m_view->m_crColor);
    // Outside the picture, or another button: nothing.
    const Colour picked = m_view->m_crColor;
    m_view->OnReferencePressed(QPoint(1200, 10), Qt::LeftButton);
    m_view->OnReferencePressed(QPoint(5, 5), Qt::RightButton);
    EXPECT_EQ(picked, m_view->m_crColor);
    EXPECT_EQ(m_record.statusChanges.back().colour, QColor(picked.red, picked.green, picked.blue));

    // It stays while images are opened and closed.
    Open(200, 100);
    m_view->OnCommand(ID_CLOSE_IMAGE);
    m_view->OnReferencePressed(QPoint(0, 0), Qt::LeftButton);
    EXPECT_EQ(ColourAt(photo, {1, 1}), m_view->m_crColor);
}

TEST_F(View_Reference, AnUnreadableFileIsReportedAndTheEarlierPhotoStays)
{
    const cv::Mat photo = MakeTestImage(60, 40);
    ASSERT_TRUE(m_view->OpenReferenceFile(WriteImage(photo, "reference.png")));
    const std::string broken = (m_dir / "broken.png").string();
    std::ofstream(broken) << "not a picture";
    EXPECT_FALSE(m_view->OpenReferenceFile(broken));
    ASSERT_EQ(1u, m_fake.Dialogs().Errors().size());
    EXPECT_NE(m_fake.Dialogs().Errors()[0].find("Cannot open the reference photo"),
              std::string::npos);
    EXPECT_EQ(60, m_view->m_pReference.cols);
}

namespace
{
struct PickCase
{
    const char* name;
    int wheelSteps; // from the first view of a 3000 x 2000 image at -4
    unsigned tool;
};

std::ostream& operator<<(std::ostream& os, const PickCase& c)
{
    return os << c.name;
}

class View_CanvasPick : public ViewTest, public ::testing::WithParamInterface<PickCase>
{
};
} // namespace

TEST_P(View_CanvasPick, TakesThePhotosColourUnderThePointAtAnyZoom)
{
    const PickCase& c = GetParam();
    Open(3000, 2000);
    m_view->OnCanvasVisibleArea(QRect(0, 0, 600, 400));
    m_view->OnCanvasWheel(QPoint(300, 200), c.wheelSteps, QPoint(300, 200));
    m_view->OnCommand(c.tool);
    const int brush = m_view->m_nBrush;
    const int mode = m_view->m_nMouseMode;
    for (const QPoint p : {QPoint(0, 0), QPoint(123, 45), QPoint(749, 499)})
    {
        m_view->OnCanvasPick(p);
        cv::Point image;
        ASSERT_TRUE(m_view->m_zoomOp.MapToImage(p.x(), p.y(), &image));
        EXPECT_EQ(ColourAt(m_view->Session().Original(), image), m_view->m_crColor)
            << p.x() << "," << p.y();
    }
    EXPECT_EQ(brush, m_view->m_nBrush) << "the tool stays";
    EXPECT_EQ(mode, m_view->m_nMouseMode);
    EXPECT_FALSE(m_view->CanUndo()) << "nothing painted";
    const Colour picked = m_view->m_crColor;
    m_view->OnCanvasPick(QPoint(750, 10)); // past the display
    m_view->OnCanvasPick(QPoint(-1, 10));
    EXPECT_EQ(picked, m_view->m_crColor);
}

INSTANTIATE_TEST_SUITE_P(Zooms, View_CanvasPick,
                         ::testing::Values(PickCase{"ReducedWithALine", 0, ID_LINE_3},
                                           PickCase{"OneToOneWithAnEraser", 2, ID_ERASER_5},
                                           PickCase{"MagnifiedWithTheZoomTool", 4, ID_ZOOM_IN}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(View_Reference, ACanvasPickDuringADragOrWithoutAnImageDoesNothing)
{
    m_view->OnCanvasPick(QPoint(1, 1));
    EXPECT_EQ(Colour::FromStored(255), m_view->m_crColor);
    Open(100, 80);
    Press(10, 10);
    m_view->OnCanvasPick(QPoint(20, 20));
    EXPECT_EQ(Colour::FromStored(255), m_view->m_crColor);
    Release(10, 10);
}
