// What the canvas costs the user interface at 24 megapixels: one mouse move of a stroke or an
// eraser drag with the canvas update it sends (the part it changed, painted into the pane's
// picture as the pane does), the whole-canvas update that every move cost before, and one pan
// step that leaves the rendered window (the window rendered again and sent whole).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include <QGuiApplication>
#include <QPainter>

#include <opencv2/imgcodecs.hpp>

#include "view/CommandIds.h"
#include "view/MirelView.h"

namespace
{

class CNoDialogs final : public CDialogs
{
public:
    bool GetOpenFileName(const FileRequest&, std::string*) override { return false; }
    bool GetSaveFileName(const FileRequest&, std::string*) override { return false; }
    bool ChooseColor(Colour*, Colour*) override { return false; }
    void ShowError(const QString& text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
    SaveChoice AskSaveChanges(const QString&) override { return SaveChoice::Discard; }
    bool Confirm(const QString&, const QString&) override { return false; }
};

// A 1920 x 1080 screen: a 6000 x 4000 photo is shown on a 1500 x 1000 display, floor -4.
class CBenchPlatform final : public CPlatformServices
{
public:
    CDialogs& Dialogs() override { return m_dialogs; }
    int GetProfileInt(const std::string&, const std::string&, int fallback) override
    {
        return fallback;
    }
    void WriteProfileInt(const std::string&, const std::string&, int) override {}
    std::uint32_t TimeGetTime() override { return 0; }
    QSize AvailableScreenPixels() override { return QSize(1920, 1080); }

private:
    CNoDialogs m_dialogs;
};

// The view on a 6000 x 4000 photo, its canvas pictures painted into a QImage as the pane does.
struct CBenchView
{
    CBenchPlatform platform;
    CMirelView view{platform};
    QImage pane;

    CBenchView()
    {
        const std::filesystem::path path =
            std::filesystem::temp_directory_path() / "mirel-view-bench-24mp.bmp";
        if (!std::filesystem::exists(path))
        {
            cv::Mat photo(4000, 6000, CV_8UC3);
            cv::randu(photo, cv::Scalar::all(0), cv::Scalar::all(256));
            cv::imwrite(path.string(), photo);
        }
        QObject::connect(&view, &CMirelView::CanvasChanged, &view,
                         [this](const QImage& picture) { pane = picture; });
        QObject::connect(&view, &CMirelView::CanvasAreaChanged, &view,
                         [this](const QImage& patch, QPoint at)
                         {
                             QPainter painter(&pane);
                             painter.setCompositionMode(QPainter::CompositionMode_Source);
                             painter.drawImage(at, patch);
                         });
        view.OpenImageFile(path.string());
        // A pane of 1200 x 800 device pixels.
        view.OnCanvasVisibleArea(QRect(0, 0, 1200, 800));
    }
    // Wheel notches in the middle of the display, from the first view at -4.
    void ZoomTo(int notches)
    {
        if (notches != 0)
            view.OnCanvasWheel(QPoint(750, 500), notches, QPoint(600, 400));
    }
};

CBenchView& SharedView()
{
    static CBenchView bench;
    return bench;
}

// One move of a drag of 5-pixel moves across the display and back; a new drag every 100 moves,
// so that each stays a stroke of ordinary length. Arguments: wheel notches from -4 (0: -4,
// 2: 1:1, 4: 4x), and the tool.
void BM_CanvasMove(benchmark::State& state)
{
    CBenchView& bench = SharedView();
    bench.view.OnCommand(ID_ZOOM_FIT);
    bench.ZoomTo(static_cast<int>(state.range(0)));
    bench.view.OnCommand(static_cast<unsigned>(state.range(1)));
    int moves = 0;
    int x = 300;
    int step = 5;
    bench.view.OnCanvasPressed(QPoint(x, 500), Qt::LeftButton);
    for (auto _ : state)
    {
        if (++moves % 100 == 0)
        {
            bench.view.OnCanvasReleased(QPoint(x, 500), Qt::LeftButton);
            bench.view.OnCanvasPressed(QPoint(x, 500), Qt::LeftButton);
        }
        if (x + step > 1200 || x + step < 300)
            step = -step;
        x += step;
        bench.view.OnCanvasMoved(QPoint(x, 500 + (moves % 7)), Qt::LeftButton);
        benchmark::DoNotOptimize(bench.pane.constBits());
    }
    bench.view.OnCanvasReleased(QPoint(x, 500), Qt::LeftButton);
    if (!bench.view.CanUndo())
        state.SkipWithError("the drags recorded no step");
    bench.view.OnCommand(ID_CLEAR_SCRIBBLES);
    bench.view.OnCommand(ID_LINE_3);
}
BENCHMARK(BM_CanvasMove)
    ->ArgNames({"notches", "tool"})
    ->Args({0, ID_LINE_3})
    ->Args({2, ID_LINE_3})
    ->Args({4, ID_LINE_7})
    ->Args({2, ID_ERASER_9})
    ->Unit(benchmark::kMicrosecond);

// The whole canvas composed again and sent, as every move did before only the changed part was.
void BM_WholeCanvasUpdate(benchmark::State& state)
{
    CBenchView& bench = SharedView();
    bench.view.OnCommand(ID_ZOOM_FIT);
    bench.ZoomTo(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        bench.view.ComposeCanvas(true);
        benchmark::DoNotOptimize(bench.pane.constBits());
    }
}
BENCHMARK(BM_WholeCanvasUpdate)->ArgName("notches")->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

// One pan step that leaves the rendered window: the window rendered around the new place (the
// grey image and the mask), composed and sent whole. Argument: wheel notches from -4.
void BM_PanStep(benchmark::State& state)
{
    CBenchView& bench = SharedView();
    bench.view.OnCommand(ID_ZOOM_FIT);
    bench.ZoomTo(static_cast<int>(state.range(0)));
    const CMirelView& view = bench.view;
    const cv::Size extent = CViewportMath(cv::Size(view.Session().Width(), view.Session().Height()),
                                          cv::Size(view.m_nDispWidth, view.m_nDispHeight))
                                .Extent(view.m_nZoom);
    const QRect visible = QRect(0, 0, 1200, 800);
    const QPoint far(extent.width - visible.width(), extent.height - visible.height());
    bool right = false;
    int renders = 0;
    const auto counter = QObject::connect(&bench.view, &CMirelView::CanvasChanged, &bench.view,
                                          [&renders] { ++renders; });
    for (auto _ : state)
    {
        // From corner to corner of the extent and back, each step beyond the rendered window.
        right = !right;
        bench.view.OnCanvasVisibleArea(right ? visible.translated(far) : visible);
        benchmark::DoNotOptimize(bench.pane.constBits());
    }
    QObject::disconnect(counter);
    if (renders < state.iterations())
        state.SkipWithError("a pan step did not render");
}
BENCHMARK(BM_PanStep)->ArgName("notches")->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
