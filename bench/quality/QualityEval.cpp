// Runs the exact and the quality forms of the full and fast runs on the scribbled quality cases
// of a folder and prints, beside the scores of the reference method from the folder's README, the
// RGB and chroma PSNR of each against the true colours, their means and the cases won.
//
// A case is PHOTO/gt.png (the true colours), PHOTO/mask.png (the scribbles) and
// PHOTO/grey_sN.png (the grey input with grain of deviation N) in the folder; the README's table
// rows "| PHOTO sN | RGB / chroma | ... |" give the reference scores.

#include "engine/BlendSolver.h"
#include "engine/QualitySolver.h"
#include "imageio/ImageFiles.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

const char* const kUsage =
    "usage: mirel-quality-eval [FOLDER] [--threads N] [--pictures DIR]\n"
    "  FOLDER          the quality cases (default ../shared/data/quality beside the\n"
    "                  repository)\n"
    "  --threads N     threads of the solvers (0, the default, uses all cores)\n"
    "  --pictures DIR  also write, for every case, true colours | exact | quality side by side\n";

struct Reference
{
    double rgb = NAN;
    double chroma = NAN;
};

struct Case
{
    std::string photo;
    int grain = 0;
    fs::path greyPath;
    Reference reference;
};

struct Score
{
    double rgb = 0.0;
    double chroma = 0.0;
    double ms = 0.0;
};

// The forms measured, in the table's order.
enum Form
{
    kExactFull,
    kQualityFull,
    kExactFast,
    kQualityFast,
    kForms
};
const char* const kFormNames[kForms] = {"exact full", "quality full", "exact fast", "quality fast"};

std::string Name(const Case& c)
{
    return c.photo + " s" + std::to_string(c.grain);
}

double Psnr(const cv::Mat& a, const cv::Mat& b, int firstChannel, int channels)
{
    double squares = 0.0;
    for (int y = 0; y < a.rows; ++y)
    {
        const unsigned char* pa = a.ptr<unsigned char>(y);
        const unsigned char* pb = b.ptr<unsigned char>(y);
        for (int x = 0; x < a.cols; ++x)
            for (int c = firstChannel; c < firstChannel + channels; ++c)
            {
                const double d = static_cast<double>(pa[3 * x + c]) - pb[3 * x + c];
                squares += d * d;
            }
    }
    const double mse = squares / (static_cast<double>(a.total()) * channels);
    return mse == 0.0 ? INFINITY : 10.0 * std::log10(255.0 * 255.0 / mse);
}

Score ScoreAgainst(const cv::Mat& result, const cv::Mat& truth, double ms)
{
    cv::Mat resultYcc;
    cv::Mat truthYcc;
    cv::cvtColor(result, resultYcc, cv::COLOR_BGR2YCrCb);
    cv::cvtColor(truth, truthYcc, cv::COLOR_BGR2YCrCb);
    return {Psnr(result, truth, 0, 3), Psnr(resultYcc, truthYcc, 1, 2), ms};
}

// The README's rows by case name ("PHOTO sN"), with their order.
struct ReferenceTable
{
    std::map<std::string, Reference> scores;
    std::map<std::string, int> order;
};

ReferenceTable ReadReferenceTable(const fs::path& readme)
{
    ReferenceTable table;
    std::ifstream in(readme);
    const std::regex row(R"(^\|\s*(\S+\s+s\d+)\s*\|\s*([0-9.]+)\s*/\s*([0-9.]+)\s*\|)");
    std::string line;
    while (std::getline(in, line))
    {
        std::smatch m;
        if (!std::regex_search(line, m, row))
            continue;
        table.scores[m[1].str()] = {std::stod(m[2].str()), std::stod(m[3].str())};
        table.order.emplace(m[1].str(), static_cast<int>(table.order.size()));
    }
    return table;
}

// Every PHOTO/grey_sN.png with gt.png and mask.png beside it: the README's cases in its order,
// then any others by photo and grain.
std::vector<Case> FindCases(const fs::path& folder)
{
    const ReferenceTable table = ReadReferenceTable(folder / "README.md");
    std::vector<Case> cases;
    const std::regex greyName(R"(grey_s(\d+)\.png)");
    std::error_code error;
    for (const fs::directory_entry& dir : fs::directory_iterator(folder, error))
    {
        if (!dir.is_directory() || !fs::exists(dir.path() / "gt.png") ||
            !fs::exists(dir.path() / "mask.png"))
            continue;
        for (const fs::directory_entry& file : fs::directory_iterator(dir.path(), error))
        {
            std::smatch m;
            const std::string name = file.path().filename().string();
            if (!std::regex_match(name, m, greyName))
                continue;
            Case c;
            c.photo = dir.path().filename().string();
            c.grain = std::stoi(m[1].str());
            c.greyPath = file.path();
            const auto found = table.scores.find(Name(c));
            if (found != table.scores.end())
                c.reference = found->second;
            cases.push_back(c);
        }
    }
    auto rank = [&](const Case& c)
    {
        const auto found = table.order.find(Name(c));
        return found != table.order.end() ? found->second : static_cast<int>(table.order.size());
    };
    std::sort(cases.begin(), cases.end(),
              [&](const Case& a, const Case& b)
              {
                  if (rank(a) != rank(b))
                      return rank(a) < rank(b);
                  return a.photo != b.photo ? a.photo < b.photo : a.grain < b.grain;
              });
    return cases;
}

bool Read(const fs::path& path, cv::Mat* image)
{
    std::string reason;
    if (ReadColourImage(path.string(), image, &reason))
        return true;
    std::fprintf(stderr, "cannot read %s: %s\n", path.string().c_str(), reason.c_str());
    return false;
}

cv::Mat RunForm(Form form, const cv::Mat& grey, const cv::Mat& mask, int threads, double* ms)
{
    cv::Mat result(grey.size(), CV_8UC3, cv::Scalar::all(0));
    const int scale = form == kExactFast || form == kQualityFast ? 4 : 1;
    CBlendSolver exact;
    CQualitySolver quality;
    exact.SetThreadCount(threads);
    quality.SetThreadCount(threads);
    CChromaSolver& solver = form == kExactFull || form == kExactFast
                                ? static_cast<CChromaSolver&>(exact)
                                : static_cast<CChromaSolver&>(quality);
    const auto start = std::chrono::steady_clock::now();
    solver.Run(result, grey, mask, scale, {0, 0, 0, 0});
    *ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return result;
}

std::string Cell(double rgb, double chroma)
{
    char text[64];
    if (std::isnan(rgb))
        std::snprintf(text, sizeof text, "-");
    else
        std::snprintf(text, sizeof text, "%.2f / %.2f", rgb, chroma);
    return text;
}
} // namespace

int main(int argc, char** argv)
{
    fs::path folder = fs::path(MIREL_QUALITY_DATA).lexically_normal();
    fs::path pictures;
    int threads = 0;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h")
        {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if ((arg == "--threads" || arg == "--pictures") && i + 1 >= argc)
        {
            std::fprintf(stderr, "%s needs a value\n%s", arg.c_str(), kUsage);
            return 2;
        }
        if (arg == "--threads")
        {
            char* end = nullptr;
            const long n = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || end == argv[i] || n < 0 || n > 1024)
            {
                std::fprintf(stderr, "--threads %s: not a count from 0 to 1024\n", argv[i]);
                return 2;
            }
            threads = static_cast<int>(n);
        }
        else if (arg == "--pictures")
            pictures = argv[++i];
        else if (!arg.empty() && arg[0] == '-')
        {
            std::fprintf(stderr, "%s: unknown option\n%s", arg.c_str(), kUsage);
            return 2;
        }
        else
            folder = arg;
    }

    const std::vector<Case> cases = FindCases(folder);
    if (cases.empty())
    {
        std::fprintf(stderr, "%s: no quality cases (PHOTO/gt.png, mask.png, grey_sN.png)\n",
                     folder.string().c_str());
        return 1;
    }
    if (!pictures.empty())
    {
        std::error_code error;
        fs::create_directories(pictures, error);
        if (!fs::is_directory(pictures))
        {
            std::fprintf(stderr, "%s: cannot make the folder\n", pictures.string().c_str());
            return 1;
        }
    }

    std::printf("| case | reference method RGB / chroma | %s | %s | %s | %s |\n", kFormNames[0],
                kFormNames[1], kFormNames[2], kFormNames[3]);
    std::printf("|---|---|---|---|---|---|\n");
    // The cases whose files could be read, with their scores; a case that cannot be read is
    // named on stderr, left out of the means, and makes the exit status 1.
    std::vector<Case> scored;
    std::vector<std::vector<Score>> scores;
    bool allRead = true;
    for (const Case& c : cases)
    {
        cv::Mat truth;
        cv::Mat mask;
        cv::Mat greyColour;
        const fs::path dir = c.greyPath.parent_path();
        if (!Read(dir / "gt.png", &truth) || !Read(dir / "mask.png", &mask) ||
            !Read(c.greyPath, &greyColour))
        {
            allRead = false;
            continue;
        }
        if (truth.size() != mask.size() || truth.size() != greyColour.size())
        {
            std::fprintf(stderr, "%s: the true colours, mask and grey image differ in size\n",
                         c.greyPath.string().c_str());
            allRead = false;
            continue;
        }
        cv::Mat grey;
        cv::cvtColor(greyColour, grey, cv::COLOR_BGR2GRAY);
        std::vector<Score> row;
        std::vector<cv::Mat> results;
        for (int f = 0; f < kForms; ++f)
        {
            double ms = 0.0;
            results.push_back(RunForm(static_cast<Form>(f), grey, mask, threads, &ms));
            row.push_back(ScoreAgainst(results.back(), truth, ms));
        }
        std::printf("| %s | %s |", Name(c).c_str(),
                    Cell(c.reference.rgb, c.reference.chroma).c_str());
        for (const Score& s : row)
            std::printf(" %s |", Cell(s.rgb, s.chroma).c_str());
        std::printf("\n");
        std::fflush(stdout);
        scored.push_back(c);
        scores.push_back(row);
        if (!pictures.empty())
        {
            cv::Mat side;
            cv::hconcat(std::vector<cv::Mat>{truth, results[kExactFull], results[kQualityFull]},
                        side);
            const fs::path out = pictures / (c.photo + "_s" + std::to_string(c.grain) + ".png");
            std::string reason;
            if (!WriteImageFile(out.string(), side, &reason))
            {
                std::fprintf(stderr, "cannot write %s: %s\n", out.string().c_str(), reason.c_str());
                return 1;
            }
        }
    }

    if (scored.empty())
        return 1;
    const double n = static_cast<double>(scored.size());
    double referenceRgb = 0.0;
    double referenceChroma = 0.0;
    int withReference = 0;
    for (const Case& c : scored)
        if (!std::isnan(c.reference.rgb))
        {
            referenceRgb += c.reference.rgb;
            referenceChroma += c.reference.chroma;
            ++withReference;
        }
    std::printf("| mean | %s |", withReference == static_cast<int>(scored.size())
                                     ? Cell(referenceRgb / n, referenceChroma / n).c_str()
                                     : "-");
    for (int f = 0; f < kForms; ++f)
    {
        double rgb = 0.0;
        double chroma = 0.0;
        for (const auto& row : scores)
        {
            rgb += row[f].rgb;
            chroma += row[f].chroma;
        }
        std::printf(" %s |", Cell(rgb / n, chroma / n).c_str());
    }
    std::printf("\n\n");

    for (int f = 0; f < kForms; ++f)
    {
        int overReference = 0;
        int overExact = 0;
        double worstOverExact = INFINITY;
        double ms = 0.0;
        for (std::size_t i = 0; i < scored.size(); ++i)
        {
            const Score& s = scores[i][f];
            if (!std::isnan(scored[i].reference.rgb) && s.rgb > scored[i].reference.rgb)
                ++overReference;
            if (s.rgb > scores[i][kExactFull].rgb)
                ++overExact;
            worstOverExact = std::min(worstOverExact, s.rgb - scores[i][kExactFull].rgb);
            ms += s.ms;
        }
        std::printf("%-12s ", kFormNames[f]);
        if (withReference > 0)
            std::printf(" RGB PSNR above the reference method in %d of %d cases;", overReference,
                        withReference);
        if (f != kExactFull)
            std::printf(" above the exact full run in %d of %zu (least difference %+.2f dB);",
                        overExact, scored.size(), worstOverExact);
        std::printf(" %.0f ms a case\n", ms / n);
    }
    return allRead ? 0 : 1;
}
