// Scores clip colourisation on real colour clips: greys each clip, draws keyframe scribbles from
// the true colours (short strokes in the true colours, about 2.5 % of a keyframe's pixels) every K
// frames, colourises, and prints per clip and K the mean RGB PSNR against the true frames over
// all frames and over frames at least 10 from any keyframe, the flicker (mean absolute change of
// chroma from one frame to the next, of the result minus that of the true frames), and the same
// for the baseline: every frame solved with its nearest keyframe's scribbles as they are.

#include "engine/BlendSolver.h"
#include "engine/QualitySolver.h"
#include "engine/WorkerPool.h"
#include "engine/clip/ClipColorizer.h"
#include "imageio/ClipFiles.h"

#include "ClipCases.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
namespace fs = std::filesystem;

const char* const kUsage =
    "usage: mirel-clip-eval [FOLDER] [--quality] [--threads N] [--every K,K,...] [--only NAME]\n"
    "                       [--per-frame FILE]\n"
    "  FOLDER        the clips (default ../shared/data/clips beside the repository): every\n"
    "                .avi, .mkv, .mov or .mp4 file in it\n"
    "  --quality     the quality form of every frame's solve (the baseline's too)\n"
    "  --threads N   threads (0, the default, uses all cores)\n"
    "  --every LIST  keyframe spacings; 0 is the first frame only (default 30,60,0)\n"
    "  --only NAME   only the clip of this file name\n"
    "  --per-frame FILE  every frame's scores as lines of: clip, K, frame number, distance to\n"
    "                the nearest keyframe, PSNR ours, PSNR baseline\n";

// Frames at least this far from every keyframe are the "far" ones.
constexpr int kFarFrames = 10;

// The grey frames of a clip for the colouriser, converted as the batch tool converts them.
class CGreySource : public CClipSource
{
public:
    explicit CGreySource(CClipReader& reader) : m_reader(reader) {}
    int FrameCount() const override { return m_reader.FrameCount(); }
    cv::Size FrameSize() const override { return m_reader.FrameSize(); }
    bool ReadGrey(int index, cv::Mat& grey, std::string& reason) override
    {
        cv::Mat colour;
        if (!m_reader.Read(index, &colour, &reason))
            return false;
        cv::cvtColor(colour, grey, cv::COLOR_BGR2GRAY);
        return true;
    }

private:
    CClipReader& m_reader;
};

double Psnr(const cv::Mat& a, const cv::Mat& b)
{
    const double mse = cv::norm(a, b, cv::NORM_L2SQR) / static_cast<double>(a.total() * 3);
    return mse == 0.0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

cv::Mat ChromaOf(const cv::Mat& bgr)
{
    cv::Mat ycc;
    cv::cvtColor(bgr, ycc, cv::COLOR_BGR2YCrCb);
    cv::Mat chroma;
    const int pairs[] = {1, 0, 2, 1};
    chroma.create(bgr.size(), CV_8UC2);
    cv::mixChannels(&ycc, 1, &chroma, 1, pairs, 2);
    return chroma;
}

// Mean absolute change of chroma between two frames, per channel.
double ChromaChange(const cv::Mat& a, const cv::Mat& b)
{
    return cv::norm(a, b, cv::NORM_L1) / static_cast<double>(a.total() * 2);
}

// Per-frame scores of one way of colourising a clip.
struct Scores
{
    std::vector<double> psnr;
    double flicker = 0.0; // summed over frame pairs
    cv::Mat lastChroma;

    void Add(const cv::Mat& result, const cv::Mat& truth)
    {
        psnr.push_back(Psnr(result, truth));
        const cv::Mat chroma = ChromaOf(result);
        if (!lastChroma.empty())
            flicker += ChromaChange(chroma, lastChroma);
        lastChroma = chroma;
    }
};

struct Summary
{
    double all = 0.0;
    double far = 0.0;
    double flicker = 0.0;
};

Summary Summarise(const Scores& scores, const std::vector<int>& distance)
{
    Summary s;
    int farFrames = 0;
    for (std::size_t i = 0; i < scores.psnr.size(); ++i)
    {
        s.all += scores.psnr[i];
        if (distance[i] >= kFarFrames)
        {
            s.far += scores.psnr[i];
            ++farFrames;
        }
    }
    s.all /= static_cast<double>(scores.psnr.size());
    s.far = farFrames ? s.far / farFrames : NAN;
    s.flicker = scores.psnr.size() > 1 ? scores.flicker / (scores.psnr.size() - 1) : 0.0;
    return s;
}

struct Options
{
    fs::path folder = MIREL_CLIP_DATA;
    bool quality = false;
    int threads = 0;
    std::vector<int> spacings = {30, 60, 0};
    std::string only;
    std::string perFrame;
};

bool ParseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--quality")
            options.quality = true;
        else if (arg == "--threads" && i + 1 < argc)
            options.threads = std::atoi(argv[++i]);
        else if (arg == "--only" && i + 1 < argc)
            options.only = argv[++i];
        else if (arg == "--per-frame" && i + 1 < argc)
            options.perFrame = argv[++i];
        else if (arg == "--every" && i + 1 < argc)
        {
            options.spacings.clear();
            std::string list = argv[++i];
            for (std::size_t start = 0; start <= list.size();)
            {
                const std::size_t comma = std::min(list.find(',', start), list.size());
                options.spacings.push_back(std::atoi(list.substr(start, comma - start).c_str()));
                start = comma + 1;
            }
        }
        else if (!arg.empty() && arg[0] != '-')
            options.folder = arg;
        else
            return false;
    }
    return true;
}

struct Row
{
    std::string clip;
    int spacing = 0;
    int frames = 0;
    Summary ours;
    Summary baseline;
    Summary truth;
    int worseFrames = 0; // ours more than 1 dB below the baseline
    double fps = 0.0;
};

bool Evaluate(const fs::path& path, int spacing, const Options& options, Row& row)
{
    CClipReader reader;
    std::string reason;
    if (!reader.Open(path.string(), &reason))
    {
        std::fprintf(stderr, "%s: %s\n", path.string().c_str(), reason.c_str());
        return false;
    }
    const int count = reader.FrameCount();
    std::vector<ClipKeyframe> keyframes;
    for (int index = 0; index<count; index += spacing> 0 ? spacing : count)
    {
        cv::Mat truth;
        if (!reader.Read(index, &truth, &reason))
        {
            std::fprintf(stderr, "%s\n", reason.c_str());
            return false;
        }
        keyframes.push_back({index, clipcases::DrawScribbles(truth, 1000u * index + 17u)});
    }
    std::vector<int> distance(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        int nearest = count;
        for (const ClipKeyframe& key : keyframes)
            nearest = std::min(nearest, std::abs(i - key.index));
        distance[static_cast<std::size_t>(i)] = nearest;
    }

    CClipReader truthReader;
    truthReader.Open(path.string(), &reason);
    CClipReader greyReader;
    greyReader.Open(path.string(), &reason);
    CGreySource source(greyReader);
    Scores ours;
    Scores truths;
    CClipColorizer colorizer;
    colorizer.SetThreadCount(options.threads);
    colorizer.SetQuality(options.quality);
    const auto start = std::chrono::steady_clock::now();
    double scoring = 0.0;
    const int outcome = colorizer.Run(
        source, keyframes, 0, count - 1,
        [&](const ClipFrame& frame, std::string& why)
        {
            const auto scoreStart = std::chrono::steady_clock::now();
            cv::Mat truth;
            if (!truthReader.Read(frame.index, &truth, &why))
                return false;
            ours.Add(*frame.colour, truth);
            truths.Add(truth, truth);
            scoring += std::chrono::duration<double>(std::chrono::steady_clock::now() - scoreStart)
                           .count();
            return true;
        });
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() - scoring;
    if (outcome != CClipColorizer::kDone)
    {
        std::fprintf(stderr, "%s: %s\n", path.string().c_str(), colorizer.Report().error.c_str());
        return false;
    }

    // The baseline: each frame from its nearest keyframe's scribbles (the earlier one of two at
    // the same distance), frames solved side by side.
    Scores baseline;
    const int threads = options.threads > 0 ? options.threads : CWorkerPool::CoreCount();
    CClipReader baseReader;
    baseReader.Open(path.string(), &reason);
    for (int batchStart = 0; batchStart < count; batchStart += threads)
    {
        const int batch = std::min(threads, count - batchStart);
        std::vector<cv::Mat> truth(static_cast<std::size_t>(batch));
        std::vector<cv::Mat> result(static_cast<std::size_t>(batch));
        for (int k = 0; k < batch; ++k)
            baseReader.Read(batchStart + k, &truth[static_cast<std::size_t>(k)], &reason);
        std::vector<std::thread> workers;
        workers.reserve(static_cast<std::size_t>(batch));
        for (int k = 0; k < batch; ++k)
            workers.emplace_back(
                [&, k]
                {
                    const int index = batchStart + k;
                    const ClipKeyframe* nearest = &keyframes.front();
                    for (const ClipKeyframe& key : keyframes)
                        if (std::abs(key.index - index) < std::abs(nearest->index - index))
                            nearest = &key;
                    cv::Mat grey;
                    cv::cvtColor(truth[static_cast<std::size_t>(k)], grey, cv::COLOR_BGR2GRAY);
                    std::unique_ptr<CBlendSolver> solver;
                    if (options.quality)
                        solver = std::make_unique<CQualitySolver>();
                    else
                        solver = std::make_unique<CBlendSolver>();
                    solver->SetThreadCount(1);
                    cv::Mat& out = result[static_cast<std::size_t>(k)];
                    out.create(grey.size(), CV_8UC3);
                    out.setTo(cv::Scalar::all(0));
                    solver->Run(out, grey, nearest->mask, 1, {0, 0, 0, 0});
                });
        for (std::thread& worker : workers)
            worker.join();
        for (int k = 0; k < batch; ++k)
            baseline.Add(result[static_cast<std::size_t>(k)], truth[static_cast<std::size_t>(k)]);
    }

    row.clip = path.filename().string();
    row.spacing = spacing;
    row.frames = count;
    row.ours = Summarise(ours, distance);
    row.baseline = Summarise(baseline, distance);
    row.truth = Summarise(truths, distance);
    std::string worse;
    for (std::size_t i = 0; i < ours.psnr.size(); ++i)
        if (ours.psnr[i] < baseline.psnr[i] - 1.0)
        {
            ++row.worseFrames;
            worse += " " + std::to_string(reader.NumberOf(static_cast<int>(i)));
        }
    if (!options.perFrame.empty())
    {
        std::FILE* table = std::fopen(options.perFrame.c_str(), "a");
        for (std::size_t i = 0; table && i < ours.psnr.size(); ++i)
            std::fprintf(table, "%s %d %d %d %.3f %.3f\n", row.clip.c_str(), spacing,
                         reader.NumberOf(static_cast<int>(i)), distance[i], ours.psnr[i],
                         baseline.psnr[i]);
        if (table)
            std::fclose(table);
    }
    if (!worse.empty())
        std::fprintf(stderr, "%s K=%d: frames more than 1 dB below the baseline:%s\n",
                     path.filename().string().c_str(), spacing, worse.c_str());
    row.fps = count / seconds;
    std::fprintf(stderr, "%s K=%d: cuts after", row.clip.c_str(), spacing);
    for (int cut : colorizer.Report().cuts)
        std::fprintf(stderr, " %d", cut + 1);
    std::fprintf(stderr, "; peak %d frames, %.1f MB\n", colorizer.Report().peakFrames,
                 colorizer.Report().peakBytes / 1e6);
    return true;
}

std::string SpacingName(int spacing)
{
    return spacing > 0 ? std::to_string(spacing) : "first only";
}
} // namespace

int main(int argc, char** argv)
{
    // As the batch tool runs clips: the run's threads are its own, OpenCV's loops in them serial.
    cv::setNumThreads(1);
    Options options;
    if (!ParseOptions(argc, argv, options))
    {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::vector<fs::path> clips;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(options.folder, error))
    {
        const std::string extension = entry.path().extension().string();
        if ((extension == ".avi" || extension == ".mkv" || extension == ".mov" ||
             extension == ".mp4") &&
            (options.only.empty() || entry.path().filename() == options.only))
            clips.push_back(entry.path());
    }
    std::sort(clips.begin(), clips.end());
    if (clips.empty())
    {
        std::fprintf(stderr, "no clips in %s\n", options.folder.string().c_str());
        return 1;
    }

    std::map<int, std::vector<Row>> bySpacing;
    std::printf("| clip | K | frames | PSNR all: ours / baseline | PSNR far: ours / baseline | "
                "gain far | flicker above truth: ours / baseline | frames > 1 dB below | fps |\n"
                "|---|---|---|---|---|---|---|---|---|\n");
    for (int spacing : options.spacings)
        for (const fs::path& clip : clips)
        {
            Row row;
            if (!Evaluate(clip, spacing, options, row))
                return 1;
            bySpacing[spacing].push_back(row);
            std::printf("| %s | %s | %d | %.2f / %.2f | %.2f / %.2f | %+.2f | %+.3f / %+.3f | "
                        "%.1f %% | %.1f |\n",
                        row.clip.c_str(), SpacingName(spacing).c_str(), row.frames, row.ours.all,
                        row.baseline.all, row.ours.far, row.baseline.far,
                        row.ours.far - row.baseline.far, row.ours.flicker - row.truth.flicker,
                        row.baseline.flicker - row.truth.flicker,
                        100.0 * row.worseFrames / row.frames, row.fps);
            std::fflush(stdout);
        }
    for (const auto& [spacing, rows] : bySpacing)
    {
        Summary ours;
        Summary baseline;
        double flicker = 0.0;
        double baseFlicker = 0.0;
        int worse = 0;
        int frames = 0;
        for (const Row& row : rows)
        {
            ours.all += row.ours.all / rows.size();
            baseline.all += row.baseline.all / rows.size();
            ours.far += row.ours.far / rows.size();
            baseline.far += row.baseline.far / rows.size();
            flicker += (row.ours.flicker - row.truth.flicker) / rows.size();
            baseFlicker += (row.baseline.flicker - row.truth.flicker) / rows.size();
            worse += row.worseFrames;
            frames += row.frames;
        }
        std::printf(
            "| **mean** | %s | %d | %.2f / %.2f | %.2f / %.2f | **%+.2f** | %+.3f / %+.3f | "
            "%.1f %% | |\n",
            SpacingName(spacing).c_str(), frames, ours.all, baseline.all, ours.far, baseline.far,
            ours.far - baseline.far, flicker, baseFlicker, 100.0 * worse / frames);
    }
    return 0;
}
