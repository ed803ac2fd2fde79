#include "tests/view/ViewFixture.h"

#include <algorithm>
#include <chrono>

#include <QCoreApplication>
#include <QEventLoop>

#include <QPainter>

#include <opencv2/imgcodecs.hpp>

void CViewRecord::Attach(CMirelView& view, QObject* context)
{
    QObject::connect(&view, &CMirelView::CanvasChanged, context,
                     [this](const QImage& picture)
                     {
                         canvas = picture;
                         ++canvasShown;
                     });
    // A stroke's move sends only the part it changed; the pane paints it into its picture.
    QObject::connect(&view, &CMirelView::CanvasAreaChanged, context,
                     [this](const QImage& patch, QPoint at)
                     {
                         QPainter painter(&canvas);
                         painter.setCompositionMode(QPainter::CompositionMode_Source);
                         painter.drawImage(at, patch);
                         ++canvasShown;
                     });
    QObject::connect(&view, &CMirelView::OriginalChanged, context,
                     [this](const QImage& picture) { original = picture; });
    QObject::connect(&view, &CMirelView::ResultChanged, context,
                     [this](const QImage& picture) { result = picture; });
    QObject::connect(&view, &CMirelView::PaneWanted, context,
                     [this](CMirelView::Pane pane) { panesWanted.push_back(pane); });
    QObject::connect(&view, &CMirelView::PicturesCreated, context,
                     [this](QSize size) { picturesCreated.push_back(size); });
    QObject::connect(&view, &CMirelView::PicturesReleased, context, [this] { ++picturesReleased; });
    QObject::connect(&view, &CMirelView::StatusChanged, context,
                     [this](const StatusRows& rows) { statusChanges.push_back(rows); });
    QObject::connect(&view, &CMirelView::CommandStatesChanged, context,
                     [this] { ++commandStateChanges; });
    QObject::connect(&view, &CMirelView::ModifiedChanged, context,
                     [this](bool modified) { modifiedChanges.push_back(modified); });
}

bool CViewRecord::Wanted(CMirelView::Pane pane) const
{
    return std::find(panesWanted.begin(), panesWanted.end(), pane) != panesWanted.end();
}

void ViewTest::SetUp()
{
    m_dir = TestOutputDir();
    const ColorizeSettings settings = InitialSettings();
    m_fake.WriteProfileInt("Colorize", "Live", settings.live ? 1 : 0);
    m_fake.WriteProfileInt("Colorize", "RefineColours", settings.refine ? 1 : 0);
    m_fake.WriteProfileInt("Colorize", "ExactRectangle", settings.exactRectangle ? 1 : 0);
    m_fake.WriteProfileInt("View", "LinkPanes", settings.linkPanes ? 1 : 0);
    m_view = std::make_unique<CMirelView>(m_fake);
    m_record.Attach(*m_view, &m_context);
}

std::string ViewTest::WriteImage(const cv::Mat& image, const std::string& name)
{
    std::string path = (m_dir / name).string();
    EXPECT_TRUE(cv::imwrite(path, image)) << path;
    return path;
}

void ViewTest::SaveScreenshot(const QImage& picture, const std::string& file)
{
    if (!ScreenshotsWanted())
        return;
    const std::string path = (m_dir / file).string();
    EXPECT_TRUE(picture.save(QString::fromStdString(path))) << path;
}

void ViewTest::WaitForSolves()
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (m_view->IsSolving())
    {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "a solve did not end";
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    // The signals the last one queued.
    QCoreApplication::processEvents();
}
