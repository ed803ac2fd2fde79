// A clip in the workbench as a user meets it: opened from the command line with the timeline
// under the panes, its keys stepping the frames, a stroke making a keyframe with its mark, the
// prompt before quitting with changed scribbles, and Save Scribbles through Qt's own dialog
// writing the clip document that the next start opens at the frame worked on last.

#include <filesystem>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>

#include <opencv2/imgproc.hpp>

#include "app/ClipControls.h"
#include "platform/TimelineBar.h"
#include "tests/app/AppFixture.h"
#include "view/ClipWork.h"

namespace fs = std::filesystem;

namespace
{
constexpr int kFrames = 12;

class App_Clip : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        m_clip = (m_dir / "frames").string();
        fs::create_directories(m_clip);
        for (int i = 0; i < kFrames; ++i)
        {
            cv::Mat frame = MakePhoto(64, 48);
            cv::rectangle(frame, {4 + 4 * i, 30, 8, 8}, cv::Scalar::all(250), cv::FILLED);
            WriteImage(fs::path(m_clip) / ("f" + std::to_string(10 + i) + ".png"), frame);
        }
    }

    CClipControls& Clip() const { return *m_app->Clip(); }
    CTimelineBar& Timeline() const { return *Clip().Timeline(); }
    void Key(Qt::Key key)
    {
        QTest::keyClick(Timeline().Slider(), key);
        QApplication::processEvents();
    }

    std::string m_clip;
};
} // namespace

TEST_F(App_Clip, TheTimelineStepsTheFramesAndMarksTheKeyframes)
{
    Start({m_clip});
    ASSERT_TRUE(Clip().Work().IsOpen());
    EXPECT_TRUE(Clip().TimelineBar()->isVisible());
    EXPECT_EQ(Timeline().Position()->text(), "Frame 10 of 21");
    Timeline().Slider()->setFocus();
    Key(Qt::Key_Right);
    Key(Qt::Key_Right);
    EXPECT_EQ(Clip().Work().CurrentFrame(), 2);
    EXPECT_EQ(Timeline().Position()->text(), "Frame 12 of 21");
    DragOnCanvas({{5, 5}, {20, 12}, {40, 20}});
    EXPECT_EQ(Timeline().Slider()->Keyframes(), QVector<int>({2}));
    EXPECT_TRUE(Frame().isWindowModified());
    Key(Qt::Key_End);
    EXPECT_EQ(Clip().Work().CurrentFrame(), kFrames - 1);
    Trigger(ID_PREVIOUS_KEYFRAME);
    EXPECT_EQ(Clip().Work().CurrentFrame(), 2);
    EXPECT_TRUE(View().CanUndo()) << "the keyframe's stroke came back with it";

    // Quitting asks about the keyframe's scribbles; Cancel keeps the window and the clip.
    m_dialogs.PushSaveChoice(SaveChoice::Cancel);
    Key(Qt::Key_Home);
    Frame().close();
    QApplication::processEvents();
    EXPECT_TRUE(Frame().isVisible());
    ASSERT_EQ(m_dialogs.SaveChangesPrompts().size(), 1u);
    EXPECT_TRUE(Clip().Work().IsOpen());
}

TEST_F(App_Clip, SaveScribblesWritesTheClipDocumentThatReopensWhereTheWorkStopped)
{
    Start({m_clip});
    Timeline().Slider()->setFocus();
    Key(Qt::Key_Right);
    DragOnCanvas({{5, 5}, {20, 12}, {40, 20}});
    const cv::Mat painted = View().Session().Scribble().clone();
    Key(Qt::Key_Right);
    Key(Qt::Key_Right);
    m_app->Services().SetDialogs(nullptr); // the real Qt dialogs from here on
    const std::string document = (m_dir / "frames-scribbles").string();
    AnswerModal(
        [&](QWidget* modal)
        {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(name, nullptr);
            name->setText(QString::fromStdString(document));
            QTest::keyClick(name, Qt::Key_Return);
        });
    Trigger(ID_FILE_SAVE);
    EXPECT_TRUE(fs::exists(fs::path(document) / "000011.png"));
    EXPECT_TRUE(fs::exists(fs::path(document) / "mirel-clip.txt"));
    EXPECT_FALSE(Frame().isWindowModified());

    Start({document});
    ASSERT_TRUE(Clip().Work().IsOpen());
    EXPECT_EQ(Clip().Work().CurrentFrame(), 3);
    EXPECT_EQ(Timeline().CurrentFrame(), 3);
    EXPECT_EQ(Timeline().Slider()->Keyframes(), QVector<int>({1}));
    Trigger(ID_PREVIOUS_KEYFRAME);
    EXPECT_EQ(CountDifferences(View().Session().Scribble(), painted), 0);
    EXPECT_FALSE(Frame().isWindowModified());
}

TEST_F(App_Clip, ExportIntoAFolderThatHoldsFilesAsksFirstAndWritesTheFrames)
{
    Start({m_clip});
    DragOnCanvas({{5, 5}, {20, 12}, {40, 20}});
    const fs::path out = m_dir / "out";
    fs::create_directories(out);
    WriteImage(out / "000010.png", MakePhoto(8, 8));
    m_dialogs.PushSaveFile(out.string());
    m_dialogs.PushConfirm(false);
    Trigger(ID_EXPORT_CLIP);
    EXPECT_FALSE(Clip().IsRunning());
    EXPECT_EQ(ReadImage(out / "000010.png").cols, 8) << "replaced unasked";

    m_dialogs.PushSaveFile(out.string());
    m_dialogs.PushConfirm(true);
    Trigger(ID_EXPORT_CLIP);
    QElapsedTimer waited;
    waited.start();
    while (Clip().IsRunning() && waited.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_FALSE(Clip().IsRunning());
    for (int number = 10; number < 10 + kFrames; ++number)
        EXPECT_TRUE(fs::exists(out / ("0000" + std::to_string(number) + ".png"))) << number;
    EXPECT_EQ(ReadImage(out / "000010.png").cols, 64);
    EXPECT_EQ(m_dialogs.ConfirmPrompts().size(), 2u);
}
