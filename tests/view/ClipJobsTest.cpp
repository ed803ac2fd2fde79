// A clip's work off the user-interface thread: a frame's preview in its two forms, and the whole
// clip written as frames or a video, with its progress, a cancel that keeps what was finished,
// and a clip that cannot be read. On a small clip of numbered frames made here.

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/clip/ClipFramePreview.h"
#include "imageio/ClipFiles.h"
#include "imageio/ImageFiles.h"
#include "tests/support/TestOutput.h"
#include "view/ClipJobs.h"

namespace fs = std::filesystem;

namespace
{
constexpr int kFrames = 12;
const cv::Size kSize(64, 48);

class View_ClipJobs : public testing::Test
{
protected:
    void SetUp() override
    {
        m_dir = CurrentTestOutputDir("view");
        m_clip = (m_dir / "frames").string();
        fs::create_directories(m_clip);
        cv::Mat background(kSize, CV_8UC1);
        cv::RNG rng(5);
        rng.fill(background, cv::RNG::NORMAL, 110, 35);
        cv::GaussianBlur(background, background, {0, 0}, 1.5);
        for (int i = 0; i < kFrames; ++i)
        {
            cv::Mat grey = background.clone();
            cv::rectangle(grey, {6 + 2 * i, 20, 10, 10}, cv::Scalar(230), cv::FILLED);
            cv::Mat frame;
            cv::cvtColor(grey, frame, cv::COLOR_GRAY2BGR);
            std::string reason;
            ASSERT_TRUE(
                WriteImageFile(m_clip + "/f" + std::to_string(100 + i) + ".png", frame, &reason))
                << reason;
        }
        ClipKeyframe key{2, cv::Mat::zeros(kSize, CV_8UC3)};
        cv::line(key.mask, {2, 4}, {60, 6}, cv::Scalar(200, 120, 30), 3);
        cv::line(key.mask, {2, 42}, {60, 44}, cv::Scalar(40, 200, 60), 3);
        m_keys.push_back(key);
    }

    ClipRunOrder Order(const std::string& output) const
    {
        ClipRunOrder order;
        order.clip = m_clip;
        order.output = output;
        order.keyframes = m_keys;
        order.first = 0;
        order.last = kFrames - 1;
        return order;
    }

    static void WaitFor(QSignalSpy& finished)
    {
        ASSERT_TRUE(finished.count() > 0 || finished.wait(60000)) << "the job never finished";
    }

    fs::path m_dir;
    std::string m_clip;
    std::vector<ClipKeyframe> m_keys;
};
} // namespace

TEST_F(View_ClipJobs, APreviewShowsTheFastFormThenTheClipRunsOwn)
{
    auto frames = std::make_shared<CClipFrameSource>();
    std::string reason;
    ASSERT_TRUE(frames->Open(m_clip, &reason)) << reason;
    CClipPreviewJob job(frames, m_keys, 7, false, false);
    std::vector<std::pair<bool, cv::Mat>> forms;
    QObject::connect(&job, &CClipPreviewJob::Ready, &job,
                     [&](int index, bool full)
                     {
                         EXPECT_EQ(index, 7);
                         forms.emplace_back(full, job.Colours());
                     });
    QSignalSpy finished(&job, &CClipPreviewJob::Finished);
    job.Start();
    WaitFor(finished);
    QCoreApplication::processEvents();
    EXPECT_EQ(finished.at(0).at(0).toInt(), CClipColorizer::kDone);
    ASSERT_EQ(forms.size(), 2u);
    EXPECT_FALSE(forms[0].first);
    EXPECT_TRUE(forms[1].first);
    CClipGreyFrames source(*frames);
    cv::Mat expected;
    ASSERT_EQ(PreviewFrame(source, m_keys, 7, {1, false, nullptr}, expected, reason),
              CClipColorizer::kDone);
    EXPECT_EQ(cv::norm(forms[1].second, expected, cv::NORM_INF), 0);
}

TEST_F(View_ClipJobs, TheClipIsWrittenAsFramesOrAVideo)
{
    for (const std::string name : {"out", "out.mkv"})
    {
        SCOPED_TRACE(name);
        const std::string output = (m_dir / name).string();
        CClipRunJob job(Order(output));
        QSignalSpy finished(&job, &CClipRunJob::Finished);
        QSignalSpy progress(&job, &CClipRunJob::Progress);
        QSignalSpy written(&job, &CClipRunJob::FrameWritten);
        job.Start();
        WaitFor(finished);
        QCoreApplication::processEvents();
        EXPECT_EQ(finished.at(0).at(0).toInt(), CClipColorizer::kDone)
            << finished.at(0).at(1).toString().toStdString();
        EXPECT_EQ(finished.at(0).at(2).toInt(), kFrames);
        EXPECT_EQ(written.count(), kFrames);
        ASSERT_FALSE(progress.isEmpty());
        EXPECT_EQ(progress.last().at(0).toInt(), kFrames);
        EXPECT_EQ(progress.last().at(1).toInt(), kFrames);
        // Read back: the frames keep the clip's numbers, coloured.
        CClipReader reader;
        std::string reason;
        ASSERT_TRUE(reader.Open(output, &reason)) << reason;
        EXPECT_EQ(reader.FrameCount(), kFrames);
        EXPECT_EQ(reader.NumberOf(0), name == "out" ? 100 : 1);
        cv::Mat frame;
        ASSERT_TRUE(reader.Read(2, &frame, &reason)) << reason;
        const cv::Scalar top = cv::mean(frame.rowRange(2, 8));
        EXPECT_GT(top[0], top[2] + 20) << top;
    }
}

TEST_F(View_ClipJobs, ACancelledRunKeepsTheFramesItFinished)
{
    const std::string output = (m_dir / "cancelled").string();
    CClipRunJob job(Order(output));
    QSignalSpy finished(&job, &CClipRunJob::Finished);
    QObject::connect(&job, &CClipRunJob::FrameWritten, &job,
                     [&](int index)
                     {
                         if (index == 3)
                             job.Cancel();
                     });
    job.Start();
    WaitFor(finished);
    QCoreApplication::processEvents();
    EXPECT_EQ(finished.at(0).at(0).toInt(), CClipColorizer::kCancelled);
    const int written = finished.at(0).at(2).toInt();
    EXPECT_GE(written, 4);
    EXPECT_LT(written, kFrames);
    EXPECT_EQ(std::distance(fs::directory_iterator(output), fs::directory_iterator()), written);
}

TEST_F(View_ClipJobs, AFrameThatCannotBeReadIsNamed)
{
    const std::string damaged = m_clip + "/f105.png";
    std::ofstream(damaged, std::ios::binary) << "not a picture";
    CClipRunJob job(Order((m_dir / "failed").string()));
    QSignalSpy finished(&job, &CClipRunJob::Finished);
    job.Start();
    WaitFor(finished);
    EXPECT_EQ(finished.at(0).at(0).toInt(), CClipColorizer::kFailed);
    const std::string message = finished.at(0).at(1).toString().toStdString();
    EXPECT_NE(message.find("f105.png"), std::string::npos) << message;

    ClipRunOrder gone = Order((m_dir / "none").string());
    gone.clip = (m_dir / "gone.avi").string();
    CClipRunJob missing(gone);
    QSignalSpy ended(&missing, &CClipRunJob::Finished);
    missing.Start();
    WaitFor(ended);
    EXPECT_EQ(ended.at(0).at(0).toInt(), CClipColorizer::kFailed);
    EXPECT_NE(ended.at(0).at(1).toString().toStdString().find("gone.avi"), std::string::npos);
}
