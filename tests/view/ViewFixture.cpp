#include "tests/view/ViewFixture.h"

#include <QImage>
#include <QPixmap>

#include <opencv2/imgcodecs.hpp>

std::string ViewTest::WriteImage(const cv::Mat& image, const std::string& name)
{
    const std::string path = (m_dir / name).string();
    EXPECT_TRUE(cv::imwrite(path, image)) << path;
    return path;
}

void ViewTest::SaveScreenshot(const char* windowName, const std::string& file)
{
    if (!ScreenshotsWanted())
        return;
    QWidget* window = Window(windowName);
    ASSERT_NE(window, nullptr) << windowName;
    const std::string path = (m_dir / file).string();
    EXPECT_TRUE(window->grab().save(QString::fromStdString(path))) << path;
}
