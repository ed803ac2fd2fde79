#pragma once
// A view on fake platform services (screen 1280 x 1024, scripted dialogs, a clock the test
// moves), a record of everything the view announces by its signals, and helpers that open
// generated images and drive the view's gesture slots as the canvas pane does.

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QImage>
#include <QObject>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include "tests/support/FakePlatform.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestOutput.h"
#include "view/CommandIds.h"
#include "view/MirelView.h"

// Folder for the files a test writes; one per test, emptied first.
inline std::filesystem::path TestOutputDir()
{
    return CurrentTestOutputDir("view");
}

inline bool ScreenshotsWanted()
{
    const char* flag = std::getenv("MIREL_SCREENSHOTS");
    return flag && std::string(flag) == "1";
}

// A grey-level pattern with some structure (gradients and a bright square), in BGR.
inline cv::Mat MakeTestImage(int width, int height)
{
    cv::Mat image(height, width, CV_8UC3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const auto v = static_cast<unsigned char>((x * 7 + y * 3) % 200 + 20);
            image.at<cv::Vec3b>(y, x) = cv::Vec3b(v, static_cast<unsigned char>(255 - v),
                                                  static_cast<unsigned char>((x + y) % 256));
        }
    return image;
}

// What the view announced, in order.
struct CViewRecord
{
    QImage canvas, original, result; // the last picture of each pane
    int canvasShown = 0;             // pictures sent to the canvas
    std::vector<CMirelView::Pane> panesWanted;
    std::vector<QSize> picturesCreated;
    int picturesReleased = 0;
    std::vector<StatusRows> statusChanges;
    int commandStateChanges = 0;
    std::vector<bool> modifiedChanges;

    void Attach(CMirelView& view, QObject* context);
    void Clear() { *this = CViewRecord(); }
    bool Wanted(CMirelView::Pane pane) const;
};

// The settings a suite starts with: today's exact runs, none by itself, and the result pane
// showing the whole result (not linked to the canvas's zoom).
struct ColorizeSettings
{
    bool live = false;
    bool refine = false;
    bool exactRectangle = true;
    bool linkPanes = false;
};

class ViewTest : public testing::Test
{
protected:
    void SetUp() override;
    // The settings the view is made with; a suite of the new forms overrides it.
    virtual ColorizeSettings InitialSettings() const { return {}; }
    void TearDown() override { m_view.reset(); }

    std::string WriteImage(const cv::Mat& image, const std::string& name = "image.png");

    // Opens the picture through the open command and its dialog, in place of an open image
    // (whose changed scribbles the test answers for).
    void Open(const cv::Mat& image)
    {
        ASSERT_TRUE(Enabled(ID_OPEN_IMAGE));
        m_fake.Dialogs().PushOpenFile(WriteImage(image));
        ASSERT_TRUE(m_view->OnCommand(ID_OPEN_IMAGE));
        ASSERT_TRUE(m_view->Session().IsOpen());
        ASSERT_EQ(cv::Size(m_view->Session().Width(), m_view->Session().Height()), image.size());
    }
    void Open(int width, int height) { Open(MakeTestImage(width, height)); }

    // The canvas pane's gestures with the left button, as the picture widget reports them.
    void Press(int x, int y)
    {
        m_bHeld = true;
        m_view->OnCanvasPressed(QPoint(x, y), Qt::LeftButton);
    }
    void MoveTo(int x, int y)
    {
        m_view->OnCanvasMoved(QPoint(x, y), m_bHeld ? Qt::LeftButton : Qt::NoButton);
    }
    void Release(int x, int y)
    {
        m_bHeld = false;
        m_view->OnCanvasReleased(QPoint(x, y), Qt::LeftButton);
    }
    // Press, one move per point after the first, release at the last.
    void Drag(std::initializer_list<cv::Point> points)
    {
        const cv::Point* p = points.begin();
        Press(p->x, p->y);
        for (++p; p != points.end(); ++p)
            MoveTo(p->x, p->y);
        Release((points.end() - 1)->x, (points.end() - 1)->y);
    }
    // A left click on the Original Image or the Colorized Image.
    void ClickOriginal(int x, int y) { m_view->OnOriginalPressed(QPoint(x, y), Qt::LeftButton); }
    void ClickResult(int x, int y) { m_view->OnResultPressed(QPoint(x, y), Qt::LeftButton); }

    // Gives the running and waiting solves time to end, as the event loop does between user
    // actions; fails the test when they take more than a minute.
    void WaitForSolves();
    // A solve command, run to its end.
    void Solve(unsigned id)
    {
        m_view->OnCommand(id);
        WaitForSolves();
    }

    CommandState State(unsigned id) const { return m_view->GetCommandState(id); }
    bool Enabled(unsigned id) const { return State(id).enabled; }

    // The last picture of a pane, saved for a person to look at when MIREL_SCREENSHOTS=1.
    void SaveScreenshot(const QImage& picture, const std::string& file);

    CFakePlatform m_fake;
    std::unique_ptr<CMirelView> m_view;
    CViewRecord m_record;
    QObject m_context; // the record's connections end with it
    std::filesystem::path m_dir;
    bool m_bHeld = false;
};
