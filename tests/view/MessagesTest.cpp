// The private messages: what the image windows' callbacks send, and the handlers they reach.

#include "operations/EraseOp.h"
#include "operations/StrokeOp.h"
#include "tests/view/ViewFixture.h"

namespace
{
cv::Point PointAt(std::uintptr_t value)
{
    return *reinterpret_cast<const cv::Point*>(value);
}
} // namespace

using View_Messages = ViewTest;

TEST_F(View_Messages, TheCanvasCallbackTurnsAGestureIntoItsMessages)
{
    Open(200, 150);
    m_fake.ClearRecords();
    Press(10, 20);
    MoveTo(30, 40);
    Release(30, 40);

    const std::vector<CFakeServices::Message>& sent = m_fake.ViewMessages();
    ASSERT_EQ(sent.size(), 6u);
    const unsigned expected[] = {WM_CANVAS_ERASE,   WM_CANVAS_STROKE, WM_TRACK_SELECTION,
                                 WM_CANVAS_RELEASE, WM_APPLY_ZOOM,    WM_SOLVE_SELECTION};
    for (std::size_t i = 0; i < sent.size(); ++i)
        EXPECT_EQ(sent[i].message, expected[i]) << i;
    EXPECT_EQ(sent[0].wParam, 10u);
    EXPECT_EQ(sent[0].lParam, 20);
    // Release: from the press point to the last move's point.
    EXPECT_EQ(PointAt(sent[4].wParam), cv::Point(10, 20));
    EXPECT_EQ(PointAt(static_cast<std::uintptr_t>(sent[4].lParam)), cv::Point(30, 40));

    // A click without a move sends the previous drag's end as the current point.
    m_fake.ClearRecords();
    Press(5, 5);
    Release(5, 5);
    ASSERT_EQ(m_fake.ViewMessages().size(), 4u);
    const CFakeServices::Message& zoom = m_fake.ViewMessages()[2];
    EXPECT_EQ(zoom.message, WM_APPLY_ZOOM);
    EXPECT_EQ(PointAt(zoom.wParam), cv::Point(5, 5));
    EXPECT_EQ(PointAt(static_cast<std::uintptr_t>(zoom.lParam)), cv::Point(30, 40));

    // A release without a press on the canvas sends nothing.
    m_fake.ClearRecords();
    Release(7, 7);
    EXPECT_TRUE(m_fake.ViewMessages().empty());
}

TEST_F(View_Messages, EachMessageReachesItsHandler)
{
    cv::Mat image = MakeTestImage(200, 150);
    image.at<cv::Vec3b>(9, 8) = cv::Vec3b(10, 20, 30);
    Open(image);

    m_view->SendMessage(WM_PICK_ORIGINAL, 8, 9);
    EXPECT_EQ(m_view->m_crColor, 30u + 20u * 256u + 10u * 65536u);

    const cv::Point from(3, 4), to(9, 4);
    m_view->SendMessage(WM_CANVAS_STROKE, reinterpret_cast<std::uintptr_t>(&from),
                        reinterpret_cast<std::intptr_t>(&to));
    m_view->SendMessage(WM_CANVAS_RELEASE, 0, 0);
    ASSERT_EQ(m_view->m_history.GetUndoList().size(), 1u);
    const auto* stroke =
        dynamic_cast<const CStrokeOp*>(m_view->m_history.GetUndoList().back().get());
    ASSERT_NE(stroke, nullptr);
    EXPECT_EQ(stroke->GetSegments().back().to, to);

    m_view->OnCommand(ID_ERASER_3);
    m_view->SendMessage(WM_CANVAS_ERASE, 50, 60);
    m_view->SendMessage(WM_CANVAS_RELEASE, 0, 0);
    ASSERT_EQ(m_view->m_history.GetUndoList().size(), 2u);
    EXPECT_NE(dynamic_cast<const CEraseOp*>(m_view->m_history.GetUndoList().back().get()), nullptr);

    m_view->SendMessage(WM_SOLVER_PROGRESS, reinterpret_cast<std::uintptr_t>("status line"), 0);
    EXPECT_EQ(m_view->m_strStatus, "status line");

    // Unknown messages, and the frame's own, change nothing.
    EXPECT_EQ(m_view->SendMessage(WM_FIT_FRAME, 10, 10), 0);
    EXPECT_EQ(m_view->SendMessage(WM_USER + 99, 1, 2), 0);
    EXPECT_EQ(m_view->m_history.GetUndoList().size(), 2u);
}

TEST_F(View_Messages, APickOutsideTheImageIsIgnored)
{
    Open(200, 150);
    m_fake.ClearRecords();
    for (cv::Point p : {cv::Point(200, 10), cv::Point(10, 150), cv::Point(-1, 5), cv::Point(5, -1)})
    {
        m_view->SendMessage(WM_PICK_ORIGINAL,
                            static_cast<std::uintptr_t>(static_cast<std::intptr_t>(p.x)), p.y);
        m_view->SendMessage(WM_PICK_RESULT,
                            static_cast<std::uintptr_t>(static_cast<std::intptr_t>(p.x)), p.y);
    }
    EXPECT_EQ(m_view->m_crColor, 255u);
    EXPECT_TRUE(m_fake.Invalidations().empty());
}

TEST_F(View_Messages, PointHandlersActOnlyWithAnImageOpen)
{
    const cv::Point a(1, 1), b(5, 5);
    m_view->SendMessage(WM_CANVAS_STROKE, reinterpret_cast<std::uintptr_t>(&a),
                        reinterpret_cast<std::intptr_t>(&b));
    m_view->OnCommand(ID_ERASER_1);
    m_view->SendMessage(WM_CANVAS_ERASE, 1, 1);
    m_view->SendMessage(WM_PICK_ORIGINAL, 1, 1);
    m_view->SendMessage(WM_PICK_RESULT, 1, 1);
    m_view->SendMessage(WM_APPLY_ZOOM, reinterpret_cast<std::uintptr_t>(&a),
                        reinterpret_cast<std::intptr_t>(&b));
    EXPECT_TRUE(m_view->m_history.GetUndoList().empty());
    EXPECT_EQ(m_view->m_crColor, 255u);
    EXPECT_EQ(m_view->m_nZoom, 1);
}
