// A clip in the view: its frames stepped through with the zoom kept, painting that makes a frame
// a keyframe with an undo history of its own, the clip document saved and opened again at the
// frame worked on last, the prompts before changed scribbles are lost, a document whose clip
// moved, a keyframe mask that does not fit, and the live preview of a frame between keyframes.
// On a clip of numbered frames made here.

#include <filesystem>
#include <fstream>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <opencv2/imgproc.hpp>

#include "imageio/ClipDocument.h"
#include "imageio/ImageFiles.h"
#include "tests/view/ViewFixture.h"
#include "view/ClipWork.h"

namespace fs = std::filesystem;

namespace
{
constexpr int kFrames = 10;
const cv::Size kSize(160, 120);

class View_ClipWork : public ViewTest
{
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        m_clip = MakeClip("frames");
        m_work = std::make_unique<CClipWork>(*m_view, m_fake);
    }
    void TearDown() override
    {
        m_work.reset();
        ViewTest::TearDown();
    }

    // Frame i: the test image with a bright square moving across it, numbered from 1.
    std::string MakeClip(const std::string& name)
    {
        const fs::path folder = m_dir / name;
        fs::create_directories(folder);
        for (int i = 0; i < kFrames; ++i)
        {
            cv::Mat frame = MakeTestImage(kSize.width, kSize.height);
            cv::rectangle(frame, {10 + 8 * i, 50, 20, 20}, cv::Scalar::all(250), cv::FILLED);
            std::string reason;
            char file[32];
            std::snprintf(file, sizeof file, "frame%03d.png", i + 1);
            EXPECT_TRUE(WriteImageFile((folder / file).string(), frame, &reason)) << reason;
        }
        return folder.string();
    }

    QVector<int> Keys() const { return m_work->Keyframes(); }
    void Stroke(int y) { Drag({{20, y}, {60, y}, {100, y}}); }

    std::string m_clip;
    std::unique_ptr<CClipWork> m_work;
};
} // namespace

TEST_F(View_ClipWork, StepsShowTheirFramesAndKeepTheZoomAndPlace)
{
    ASSERT_TRUE(m_work->Open(m_clip));
    EXPECT_EQ(m_work->FrameCount(), kFrames);
    EXPECT_EQ(m_work->FirstNumber(), 1);
    EXPECT_EQ(m_work->CurrentFrame(), 0);
    m_view->OnZoomStep(2);
    const int zoom = m_view->Viewport().Ratio();
    for (const int index : {4, 9, 3})
    {
        const QImage before = m_record.canvas;
        ASSERT_TRUE(m_work->StepTo(index));
        EXPECT_EQ(m_view->Viewport().Ratio(), zoom);
        EXPECT_NE(m_record.canvas, before) << "the canvas shows the new frame";
        // The square of frame index is in the grey image the canvas shows.
        EXPECT_GT(m_view->Session().Grey().at<uchar>(60, 15 + 8 * index), 240) << index;
    }
    EXPECT_FALSE(m_work->StepTo(kFrames));
    EXPECT_EQ(m_work->CurrentFrame(), 3);
}

TEST_F(View_ClipWork, EachKeyframeHasItsOwnUndoHistory)
{
    ASSERT_TRUE(m_work->Open(m_clip));
    ASSERT_TRUE(m_work->StepTo(2));
    Stroke(20);
    EXPECT_EQ(Keys(), QVector<int>({2}));
    ASSERT_TRUE(m_work->StepTo(5));
    EXPECT_FALSE(m_view->CanUndo()) << "frame 5 has a history of its own";
    Stroke(30);
    Stroke(90);
    EXPECT_EQ(Keys(), QVector<int>({2, 5}));
    EXPECT_TRUE(m_work->IsModified());

    ASSERT_TRUE(m_work->StepTo(2));
    ASSERT_TRUE(m_view->CanUndo());
    m_view->OnUndo();
    // Its last stroke undone, frame 2 is an ordinary frame again; redo makes it a keyframe.
    EXPECT_EQ(Keys(), QVector<int>({5}));
    m_view->OnRedo();
    EXPECT_EQ(Keys(), QVector<int>({2, 5}));
    m_view->OnUndo();
    ASSERT_TRUE(m_work->StepTo(5));
    m_view->OnUndo();
    EXPECT_EQ(Keys(), QVector<int>({5}));
    m_view->OnCommand(ID_CLEAR_SCRIBBLES);
    EXPECT_TRUE(Keys().isEmpty());
    ASSERT_TRUE(m_work->StepTo(2));
    // Frame 2 kept its redo step across the steps away and back.
    EXPECT_TRUE(m_view->CanRedo());
}

TEST_F(View_ClipWork, TheSavedDocumentReopensAtTheFrameWorkedOnLast)
{
    ASSERT_TRUE(m_work->Open(m_clip));
    ASSERT_TRUE(m_work->StepTo(1));
    Stroke(20);
    const cv::Mat second = m_view->Session().Scribble().clone();
    ASSERT_TRUE(m_work->StepTo(7));
    Stroke(100);
    const cv::Mat eighth = m_view->Session().Scribble().clone();
    const std::string doc = (m_dir / "scribbles").string();
    m_fake.Dialogs().PushSaveFile(doc);
    ASSERT_TRUE(m_work->Save());
    EXPECT_FALSE(m_work->IsModified());
    EXPECT_TRUE(fs::exists(fs::path(doc) / "000002.png"));
    EXPECT_TRUE(fs::exists(fs::path(doc) / "000008.png"));

    ASSERT_TRUE(m_work->Close());
    EXPECT_FALSE(m_work->IsOpen());
    ASSERT_TRUE(m_work->Open(doc));
    EXPECT_EQ(m_work->CurrentFrame(), 7);
    EXPECT_EQ(Keys(), QVector<int>({1, 7}));
    EXPECT_FALSE(m_work->IsModified());
    EXPECT_EQ(cv::norm(m_view->Session().Scribble(), eighth, cv::NORM_INF), 0);
    ASSERT_TRUE(m_work->StepTo(1));
    EXPECT_EQ(cv::norm(m_view->Session().Scribble(), second, cv::NORM_INF), 0);
    // Saving again writes to the same document without asking.
    Stroke(60);
    ASSERT_TRUE(m_work->Save());
    EXPECT_TRUE(m_fake.Dialogs().AllAnswersUsed());
}

TEST_F(View_ClipWork, ChangedScribblesAreAskedAboutBeforeTheyAreLost)
{
    ASSERT_TRUE(m_work->Open(m_clip));
    ASSERT_TRUE(m_work->StepTo(3));
    Stroke(20);
    ASSERT_TRUE(m_work->StepTo(6));
    // The change is on a keyframe not shown.
    m_fake.Dialogs().PushSaveChoice(SaveChoice::Cancel);
    EXPECT_FALSE(m_work->Close());
    EXPECT_TRUE(m_work->IsOpen());
    EXPECT_EQ(Keys(), QVector<int>({3}));
    m_fake.Dialogs().PushSaveChoice(SaveChoice::Cancel);
    EXPECT_FALSE(m_work->Open(MakeClip("other")));
    EXPECT_EQ(m_work->ClipPath(), fs::absolute(m_clip).string());
    // Discarded, the changes on the frame shown too are not asked about again.
    Stroke(60);
    m_fake.Dialogs().PushSaveChoice(SaveChoice::Discard);
    EXPECT_TRUE(m_work->Open(MakeClip("third")));
    EXPECT_EQ(m_fake.Dialogs().SaveChangesPrompts().size(), 3u);
    EXPECT_TRUE(Keys().isEmpty());
    Stroke(20);
    m_fake.Dialogs().PushSaveChoice(SaveChoice::Discard);
    EXPECT_TRUE(m_work->Close());
    EXPECT_EQ(m_fake.Dialogs().SaveChangesPrompts().size(), 4u);
}

TEST_F(View_ClipWork, ADocumentWhoseClipMovedAsksForItAndKeepsTheScribbles)
{
    ASSERT_TRUE(m_work->Open(m_clip));
    ASSERT_TRUE(m_work->StepTo(4));
    Stroke(20);
    const std::string doc = (m_dir / "kept").string();
    ASSERT_TRUE(m_work->SaveDocument(doc));
    ASSERT_TRUE(m_work->Close());
    const std::string moved = (m_dir / "moved").string();
    fs::rename(m_clip, moved);
    m_fake.Dialogs().PushConfirm(true);
    m_fake.Dialogs().PushOpenFile(moved + "/frame001.png");
    ASSERT_TRUE(m_work->Open(doc));
    ASSERT_EQ(m_fake.Dialogs().ConfirmPrompts().size(), 1u);
    EXPECT_NE(m_fake.Dialogs().ConfirmPrompts()[0].find(fs::absolute(m_clip).string()),
              std::string::npos);
    EXPECT_EQ(m_work->ClipPath(), fs::absolute(moved).string());
    EXPECT_EQ(Keys(), QVector<int>({4}));
}

TEST_F(View_ClipWork, AKeyframeMaskThatDoesNotFitIsNamedAndNothingIsLost)
{
    ASSERT_TRUE(m_work->Open(m_clip));
    ASSERT_TRUE(m_work->StepTo(2));
    Stroke(20);
    const std::string doc = (m_dir / "bad").string();
    ASSERT_TRUE(m_work->SaveDocument(doc));
    std::string reason;
    ASSERT_TRUE(WriteImageFile(doc + "/000006.png", cv::Mat::zeros(20, 20, CV_8UC3), &reason));
    Stroke(60);
    EXPECT_FALSE(m_work->Open(doc));
    ASSERT_EQ(m_fake.Dialogs().Errors().size(), 1u);
    const std::string& error = m_fake.Dialogs().Errors()[0];
    EXPECT_NE(error.find("000006.png"), std::string::npos) << error;
    EXPECT_NE(error.find("20x20"), std::string::npos) << error;
    // The open clip and its unsaved stroke are still there.
    EXPECT_TRUE(m_work->IsModified());
    EXPECT_EQ(m_work->CurrentFrame(), 2);
}

TEST_F(View_ClipWork, AFrameBetweenKeyframesShowsTheClipsColours)
{
    ASSERT_TRUE(m_work->Open(m_clip));
    m_view->SetCurrentColour({30, 90, 220});
    Stroke(20);
    Stroke(100);
    ASSERT_TRUE(m_work->StepTo(3));
    EXPECT_FALSE(m_view->Session().HasResult());
    QElapsedTimer waited;
    waited.start();
    while (!(m_view->Session().HasResult() && m_view->Session().SolveScale() == 1) &&
           waited.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(m_view->Session().HasResult());
    EXPECT_TRUE(m_view->Session().IsPreviewResult());
    const cv::Scalar top = cv::mean(m_view->Session().Result().rowRange(10, 30));
    // Blue over red (BGR), as painted.
    EXPECT_GT(top[0], top[2] + 20) << top;
}
