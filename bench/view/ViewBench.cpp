// The live preview as the user meets it: the time from the release of a stroke on the canvas to
// the Colorized Image pane's new picture, at 1 and 12 megapixels, with the exact and the refined
// fast run; and a step to another frame of a 1080p clip. The view runs on a minimal platform (no
// dialogs, settings in memory, a screen of 1920 x 1080) and the Qt event loop of a
// QCoreApplication, as the workbench does.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include <QCoreApplication>
#include <QEventLoop>

#include <benchmark/benchmark.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "view/ClipWork.h"
#include "view/CommandIds.h"
#include "view/MirelView.h"

namespace
{
class CNoDialogs : public CDialogs
{
public:
    bool GetOpenFileName(const FileRequest&, std::string*) override { return false; }
    bool GetSaveFileName(const FileRequest&, std::string*) override { return false; }
    bool ChooseColor(Colour*, Colour*) override { return false; }
    void ShowError(const QString&) override {}
    SaveChoice AskSaveChanges(const QString&) override { return SaveChoice::Discard; }
    bool Confirm(const QString&, const QString&) override { return false; }
};

class CBenchPlatform : public CPlatformServices
{
public:
    CDialogs& Dialogs() override { return m_dialogs; }
    int GetProfileInt(const std::string& section, const std::string& entry,
                      int defaultValue) override
    {
        const auto it = m_values.find(section + "/" + entry);
        return it == m_values.end() ? defaultValue : it->second;
    }
    void WriteProfileInt(const std::string& section, const std::string& entry, int value) override
    {
        m_values[section + "/" + entry] = value;
    }
    std::uint32_t TimeGetTime() override
    {
        return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                              std::chrono::steady_clock::now().time_since_epoch())
                                              .count());
    }
    QSize AvailableScreenPixels() override { return QSize(1920, 1080); }

private:
    CNoDialogs m_dialogs;
    std::map<std::string, int> m_values;
};

// The sample photo scaled to width x height, written once into the temporary folder.
std::string PhotoOfSize(int width, int height)
{
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() /
        ("mirel-bench-" + std::to_string(width) + "x" + std::to_string(height) + ".png");
    if (!std::filesystem::exists(path))
    {
        cv::Mat photo = cv::imread(std::string(MIREL_PHOTOS) + "/astronaut.png", cv::IMREAD_COLOR);
        if (photo.empty())
            photo = cv::Mat(512, 512, CV_8UC3, cv::Scalar(90, 120, 150));
        cv::resize(photo, photo, cv::Size(width, height), 0, 0, cv::INTER_CUBIC);
        cv::imwrite(path.string(), photo);
    }
    return path.string();
}

void WaitForSolves(CMirelView& view)
{
    while (view.IsSolving())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    QCoreApplication::processEvents();
}

// state.range(0): megapixels (1 or 12); state.range(1): 1 for the refined colours.
void BM_StrokeToPreview(benchmark::State& state)
{
    const bool twelve = state.range(0) == 12;
    const int width = twelve ? 4000 : 1152;
    const int height = twelve ? 3000 : 864;
    CBenchPlatform platform;
    platform.WriteProfileInt("Colorize", "Live", 1);
    platform.WriteProfileInt("Colorize", "RefineColours", static_cast<int>(state.range(1)));
    CMirelView view(platform);
    if (!view.OpenImageFile(PhotoOfSize(width, height)))
    {
        state.SkipWithError("the photo did not open");
        return;
    }
    bool shown = false;
    QObject::connect(&view, &CMirelView::ResultChanged, &view,
                     [&shown](const QImage&) { shown = true; });
    view.OnCommand(ID_LINE_7);
    const QSize display(view.Viewport().DisplaySize().width, view.Viewport().DisplaySize().height);
    int stroke = 0;
    for (auto _ : state)
    {
        // A stroke across the picture, a little lower each time; its release is timed.
        const int y = 20 + (stroke++ * 37) % (display.height() - 40);
        view.OnCanvasPressed(QPoint(20, y), Qt::LeftButton);
        for (int x = 40; x < display.width() - 20; x += 40)
            view.OnCanvasMoved(QPoint(x, y + (x / 40) % 7), Qt::LeftButton);
        shown = false;
        const auto start = std::chrono::steady_clock::now();
        view.OnCanvasReleased(QPoint(display.width() - 20, y), Qt::LeftButton);
        WaitForSolves(view);
        const auto end = std::chrono::steady_clock::now();
        if (!shown)
        {
            state.SkipWithError("no preview was shown");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    state.counters["megapixels"] = width * height / 1e6;
}
BENCHMARK(BM_StrokeToPreview)
    ->ArgNames({"MP", "refine"})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({12, 0})
    ->Args({12, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
// A 1080p clip (the sample photo moving across) written once: 40 numbered PNG frames, or an
// XVID video of them.
std::string ClipOf1080p(bool video)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / "mirel-bench-clip-1920x1080";
    const std::filesystem::path avi = folder.string() + ".avi";
    if (!std::filesystem::exists(folder / "done"))
    {
        std::filesystem::create_directories(folder);
        const cv::Mat photo = cv::imread(PhotoOfSize(2400, 1080), cv::IMREAD_COLOR);
        cv::VideoWriter writer(avi.string(), cv::CAP_FFMPEG,
                               cv::VideoWriter::fourcc('X', 'V', 'I', 'D'), 25.0, {1920, 1080});
        for (int i = 0; i < 40; ++i)
        {
            char name[32];
            std::snprintf(name, sizeof name, "f%03d.png", i + 1);
            const cv::Mat frame = photo(cv::Rect(8 * i, 0, 1920, 1080));
            cv::imwrite((folder / name).string(), frame);
            writer.write(frame);
        }
        writer.release();
        std::ofstream(folder / "done") << "made\n";
    }
    return video ? avi.string() : folder.string();
}

// A step to another frame of a 1080p clip, until the canvas shows it: range(0) 0 a frame not
// seen yet of PNG files, 1 one of a video (decoded on), 2 back and forth between two keyframes
// (their sessions kept); each step also starts the clip's preview of the frame, as in the
// workbench.
void BM_ClipStep(benchmark::State& state)
{
    CBenchPlatform platform;
    platform.WriteProfileInt("Colorize", "Live", 1);
    CMirelView view(platform);
    CClipWork work(view, platform);
    if (!work.Open(ClipOf1080p(state.range(0) == 1)))
    {
        state.SkipWithError("the clip did not open");
        return;
    }
    int shown = 0;
    QObject::connect(&view, &CMirelView::CanvasChanged, &view, [&shown] { ++shown; });
    const auto paint = [&view]
    {
        view.OnCanvasPressed(QPoint(40, 40), Qt::LeftButton);
        for (int x = 80; x < 600; x += 40)
            view.OnCanvasMoved(QPoint(x, 40 + x / 10), Qt::LeftButton);
        view.OnCanvasReleased(QPoint(600, 100), Qt::LeftButton);
    };
    paint();
    work.StepTo(20);
    paint();
    int next = 1;
    for (auto _ : state)
    {
        const int index = state.range(0) < 2 ? next : (work.CurrentFrame() == 0 ? 20 : 0);
        const int before = shown;
        const auto start = std::chrono::steady_clock::now();
        work.StepTo(index);
        const auto end = std::chrono::steady_clock::now();
        if (shown == before)
            state.SkipWithError("the canvas was not shown");
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        next = next % 39 + 1;
        if (next == 20)
            ++next;
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_ClipStep)
    ->ArgName("kind")
    ->DenseRange(0, 2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
