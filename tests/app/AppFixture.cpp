#include "tests/app/AppFixture.h"

#include <cstdlib>

#include <QApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QTimer>

#include <opencv2/imgcodecs.hpp>

#include "platform/Settings.h"
#include "tests/support/TestOutput.h"

std::filesystem::path AppTestOutputDir()
{
    return CurrentTestOutputDir("app");
}

std::filesystem::path ScreenshotDir()
{
    return TestOutputArea("app/screenshots");
}

std::filesystem::path SamplesDir()
{
    const char* samples = std::getenv("MIREL_SAMPLES");
    return samples ? std::filesystem::path(samples) : std::filesystem::path("samples");
}

cv::Mat MakePhoto(int width, int height)
{
    cv::Mat image(height, width, CV_8UC3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            auto v = static_cast<unsigned char>((x * 5 + y * 3) % 180 + 30);
            if (x > width / 3 && x < width / 2 && y > height / 3 && y < height / 2)
                v = 240;
            image.at<cv::Vec3b>(y, x) = cv::Vec3b(v, v, v);
        }
    return image;
}

void WriteImage(const std::filesystem::path& path, const cv::Mat& image)
{
    ASSERT_TRUE(cv::imwrite(path.string(), image)) << path;
}

cv::Mat ReadImage(const std::filesystem::path& path)
{
    return cv::imread(path.string(), cv::IMREAD_COLOR);
}

int CountDifferences(const cv::Mat& a, const cv::Mat& b)
{
    if (a.size() != b.size() || a.type() != b.type())
        return -1;
    cv::Mat diff;
    cv::absdiff(a, b, diff);
    cv::Mat channels = diff.reshape(1, diff.rows * diff.cols);
    int count = 0;
    for (int i = 0; i < channels.rows; ++i)
        if (cv::countNonZero(channels.row(i)) > 0)
            ++count;
    return count;
}

void AppTest::SetUp()
{
    m_dir = AppTestOutputDir();
    QSettings settings = MirelSettings();
    settings.clear();
    // Today's exact runs, none by itself, the result pane showing the whole result; the suites
    // of the new forms switch them.
    settings.setValue("Colorize/Live", 0);
    settings.setValue("Colorize/RefineColours", 0);
    settings.setValue("Colorize/ExactRectangle", 1);
    settings.setValue("View/LinkPanes", 0);
}

void AppTest::WaitForSolves()
{
    QElapsedTimer timer;
    timer.start();
    while (m_app && m_app->View()->IsSolving())
    {
        ASSERT_LT(timer.elapsed(), 60000) << "a solve did not end";
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    QApplication::processEvents();
}

void AppTest::TearDown()
{
    Stop();
    EXPECT_TRUE(m_dialogs.AllAnswersUsed()) << "a scripted dialog answer was not asked for";
}

void AppTest::Start(const std::vector<std::string>& files)
{
    Stop();
    m_app = std::make_unique<CMirelApp>(&m_dialogs);
    ASSERT_TRUE(m_app->InitInstance(files));
    // The window fits itself to its screen once it has settled; a test that worked on it before
    // would see it change under its hands whenever the machine is slow.
    QElapsedTimer settling;
    settling.start();
    while (settling.elapsed() <= CMainFrame::kSettleMs + 50)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    QApplication::processEvents();
}

void AppTest::Stop()
{
    m_app.reset();
    QApplication::processEvents(); // let deferred deletions run
}

void AppTest::Trigger(unsigned id)
{
    QApplication::processEvents(); // the idle update pass, as between two user actions
    QAction* action = Action(id);
    ASSERT_NE(action, nullptr) << "no action for command " << id;
    ASSERT_TRUE(action->isEnabled()) << "command " << id << " is disabled";
    action->trigger();
}

std::string AppTest::OpenPhoto(const cv::Mat& image, const std::string& name)
{
    const std::string path = (m_dir / name).string();
    WriteImage(path, image);
    m_dialogs.PushOpenFile(path);
    Trigger(ID_OPEN_IMAGE);
    EXPECT_TRUE(View().Session().IsOpen()) << "the photo did not open";
    return path;
}

CPictureWidget* AppTest::Picture(CMirelView::Pane pane) const
{
    return Frame().PicturePane(pane)->Picture();
}

void AppTest::DragOnCanvas(std::initializer_list<cv::Point> points)
{
    CPictureWidget* canvas = Picture(CMirelView::Pane::Canvas);
    const cv::Point* p = points.begin();
    QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(p->x, p->y));
    for (++p; p != points.end(); ++p)
        QTest::mouseMove(canvas, QPoint(p->x, p->y));
    const cv::Point last = *(points.end() - 1);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(last.x, last.y));
}

void AppTest::SaveScreenshot(QWidget* widget, const std::string& file) const
{
    ASSERT_NE(widget, nullptr);
    const std::string path = (ScreenshotDir() / file).string();
    EXPECT_TRUE(widget->grab().save(QString::fromStdString(path))) << path;
}

void AppTest::AnswerModal(std::function<void(QWidget*)> answer)
{
    auto* poll = new QTimer(qApp);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll,
                     [poll, answer]
                     {
                         if (QWidget* modal = QApplication::activeModalWidget())
                         {
                             poll->stop();
                             poll->deleteLater();
                             answer(modal);
                         }
                     });
    poll->start();
}
