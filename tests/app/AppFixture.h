#pragma once
// The whole workbench, headless: the real main window, its panes, the view and the document, with
// scripted dialogs so that no test blocks, and per-test folders for the files it writes.

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include "app/MainFrame.h"
#include "app/MirelApp.h"
#include "platform/PictureView.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedDialogs.h"
#include "view/CommandIds.h"
#include "view/MirelView.h"

// The test's own folder under MIREL_TEST_OUTPUT/app, emptied first.
std::filesystem::path AppTestOutputDir();
// Where the screenshots of the workbench go: MIREL_TEST_OUTPUT/app/screenshots.
std::filesystem::path ScreenshotDir();
// The repository's samples folder.
std::filesystem::path SamplesDir();

// A small grey-level picture with structure (gradients, a bright square), in BGR.
cv::Mat MakePhoto(int width, int height);
void WriteImage(const std::filesystem::path& path, const cv::Mat& image);
cv::Mat ReadImage(const std::filesystem::path& path);
// Number of pixels in which two pictures of one size and type differ.
int CountDifferences(const cv::Mat& a, const cv::Mat& b);

class AppTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A fresh program, as after a start with these command-line files. A running one is ended
    // first (without a save prompt: its view is destroyed as at exit).
    void Start(const std::vector<std::string>& files = {});
    void Stop();

    CMainFrame& Frame() const { return *m_app->MainFrame(); }
    CMirelView& View() const { return *m_app->View(); }
    CMirelDoc& Doc() const { return m_app->Document(); }
    QAction* Action(unsigned id) const { return Frame().Action(id); }
    // Triggers the command's action as a click on its button or menu item would.
    void Trigger(unsigned id);
    // Runs the event loop until no solve runs or waits (at most a minute).
    void WaitForSolves();

    // Writes the picture into the test's folder and opens it through the open command.
    std::string OpenPhoto(const cv::Mat& image, const std::string& name = "photo.png");

    // The picture widget of a pane, which takes the mouse.
    CPictureWidget* Picture(CMirelView::Pane pane) const;
    // A drag with real mouse events on the canvas's picture: press, one move per later point,
    // release at the last (picture points; the tests run at a device pixel ratio of 1).
    void DragOnCanvas(std::initializer_list<cv::Point> points);
    // Once a modal dialog is shown, hands it to `answer`, which must close it.
    static void AnswerModal(const std::function<void(QWidget*)>& answer);
    void SaveScreenshot(QWidget* widget, const std::string& file) const;

    CScriptedDialogs m_dialogs;
    std::unique_ptr<CMirelApp> m_app;
    std::filesystem::path m_dir;
};
