#pragma once
// A view on fake framework services (screen 1280 x 1024, scripted dialogs, a clock the test
// moves) with helpers that open generated images and drive the real image windows with QTest.

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include "platform/CommandIds.h"
#include "tests/support/FakeServices.h"
#include "tests/support/TestOutput.h"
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

// Records what an update handler did to its button.
class CRecordingCmdUI : public CCmdUI
{
public:
    explicit CRecordingCmdUI(unsigned id) : CCmdUI(id) {}
    void Enable(bool enabled) override { m_enabled = enabled; }
    void SetCheck(int check) override { m_check = check; }
    std::optional<bool> m_enabled;
    std::optional<int> m_check;
};

class ViewTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_dir = TestOutputDir();
        m_view = std::make_unique<CMirelView>();
        m_fake.SetActiveView(m_view.get());
        m_fake.SetViewClientRect({0, 0, 400, 300});
    }

    void TearDown() override
    {
        // The canvas callback's state is process-wide: never leave the button down.
        if (QWidget* canvas = Window(kCanvasWindow))
            QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(0, 0));
        m_view.reset();
    }

    std::string WriteImage(const cv::Mat& image, const std::string& name = "image.png");

    // Opens the picture through the open command and its dialog.
    void Open(const cv::Mat& image)
    {
        m_fake.Dialogs().PushOpenFile(WriteImage(image));
        ASSERT_TRUE(m_view->OnCommand(ID_OPEN_IMAGE));
        ASSERT_TRUE(m_view->m_bImageOpen);
    }
    void Open(int width, int height) { Open(MakeTestImage(width, height)); }

    QWidget* Window(const char* name) { return m_fake.ImageWindows().FindWindow(name); }

    // Real mouse events on the canvas window.
    void Press(int x, int y)
    {
        QTest::mousePress(Window(kCanvasWindow), Qt::LeftButton, {}, QPoint(x, y));
    }
    void MoveTo(int x, int y) { QTest::mouseMove(Window(kCanvasWindow), QPoint(x, y)); }
    void Release(int x, int y)
    {
        QTest::mouseRelease(Window(kCanvasWindow), Qt::LeftButton, {}, QPoint(x, y));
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
    void ClickWindow(const char* name, int x, int y)
    {
        QTest::mouseClick(Window(name), Qt::LeftButton, {}, QPoint(x, y));
    }

    CRecordingCmdUI Update(unsigned id)
    {
        CRecordingCmdUI ui(id);
        m_view->OnUpdateCommand(ui);
        return ui;
    }
    bool Enabled(unsigned id) { return Update(id).m_enabled.value_or(true); }

    void SaveScreenshot(const char* windowName, const std::string& file);

    CFakeServices m_fake;
    std::unique_ptr<CMirelView> m_view;
    std::filesystem::path m_dir;
};
