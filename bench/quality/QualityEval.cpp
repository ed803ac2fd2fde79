// Runs the exact and the quality forms of the full and fast runs on folders of scribbled cases
// and prints, beside the reference method, how close each comes to the true colours: RGB PSNR,
// chroma PSNR, mean CIEDE2000 and the chroma error on the scribbled pixels, per stroke count and
// per grain of every folder and over all of them.
//
// A folder holds PHOTO/gt.png (the true colours), PHOTO/grey_sN.png (the grey input with grain of
// deviation N) and either PHOTO/mask.png (one mask for every grain) or PHOTO/mask_dK.png (K
// strokes). The reference method's scores come, in this order, from its result image
// PEER/PHOTO/peer_dK_sN.png (peer_sN.png beside mask.png), which is scored as ours are; from the
// folder's scores.json ("PHOTO_dK_sN": {"peer": {"rgb", "chroma", "de"}}); or from the folder's
// README rows "| PHOTO sN | RGB / chroma | ... |".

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
#include <sstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

const char* const kUsage =
    "usage: mirel-quality-eval [FOLDER ...] [--peer DIR] [--threads N] [--cases]\n"
    "                          [--pictures DIR]\n"
    "  FOLDER          a folder of cases (default: ../shared/data/quality and\n"
    "                  ../shared/data/sparse beside the repository)\n"
    "  --peer DIR      the reference method's results, DIR/FOLDERNAME/PHOTO/peer_dK_sN.png,\n"
    "                  where a case's own folder has none\n"
    "  --threads N     threads of the solvers (0, the default, uses all cores)\n"
    "  --cases         also print every case's scores\n"
    "  --pictures DIR  also write, for every case, true colours | exact | quality side by side\n";

// The scores of one result against the true colours; NAN where unknown.
struct Score
{
    double rgb = NAN;
    double chroma = NAN;
    double deltaE = NAN;
    double scribbled = NAN; // RMS chroma error on the scribbled pixels, in levels
    double ms = NAN;
};

struct Case
{
    std::string set;
    std::string photo;
    int strokes = 0; // 0: the folder's one mask.png
    int grain = 0;
    fs::path greyPath;
    fs::path maskPath;
    fs::path peerPath;
    Score reference;
};

// The forms measured, in the tables' order; the reference method stands before them.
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
    std::string name = c.photo;
    if (c.strokes > 0)
        name += " d" + std::to_string(c.strokes);
    return name + " s" + std::to_string(c.grain);
}

double Psnr(double squares, double count)
{
    const double mse = squares / count;
    return mse == 0.0 ? INFINITY : 10.0 * std::log10(255.0 * 255.0 / mse);
}

// CIEDE2000 of two L*a*b* colours, with kL = kC = kH = 1.
double Ciede2000(const cv::Vec3f& lab1, const cv::Vec3f& lab2)
{
    const double l1 = lab1[0], a1 = lab1[1], b1 = lab1[2];
    const double l2 = lab2[0], a2 = lab2[1], b2 = lab2[2];
    const double c1 = std::hypot(a1, b1);
    const double c2 = std::hypot(a2, b2);
    const double cMean7 = std::pow((c1 + c2) / 2.0, 7.0);
    const double g = 0.5 * (1.0 - std::sqrt(cMean7 / (cMean7 + std::pow(25.0, 7.0))));
    const double ap1 = (1.0 + g) * a1;
    const double ap2 = (1.0 + g) * a2;
    const double cp1 = std::hypot(ap1, b1);
    const double cp2 = std::hypot(ap2, b2);
    const double degrees = 180.0 / CV_PI;
    auto hue = [&](double b, double ap)
    {
        if (b == 0.0 && ap == 0.0)
            return 0.0;
        const double h = std::atan2(b, ap) * degrees;
        return h < 0.0 ? h + 360.0 : h;
    };
    const double hp1 = hue(b1, ap1);
    const double hp2 = hue(b2, ap2);
    const double dL = l2 - l1;
    const double dC = cp2 - cp1;
    double dh = 0.0;
    if (cp1 * cp2 != 0.0)
    {
        dh = hp2 - hp1;
        if (dh > 180.0)
            dh -= 360.0;
        else if (dh < -180.0)
            dh += 360.0;
    }
    const double dH = 2.0 * std::sqrt(cp1 * cp2) * std::sin(dh / 2.0 / degrees);
    const double lMean = (l1 + l2) / 2.0;
    const double cpMean = (cp1 + cp2) / 2.0;
    double hMean = hp1 + hp2;
    if (cp1 * cp2 != 0.0)
    {
        if (std::abs(hp1 - hp2) <= 180.0)
            hMean /= 2.0;
        else
            hMean = hMean < 360.0 ? (hMean + 360.0) / 2.0 : (hMean - 360.0) / 2.0;
    }
    const double t = 1.0 - 0.17 * std::cos((hMean - 30.0) / degrees) +
                     0.24 * std::cos(2.0 * hMean / degrees) +
                     0.32 * std::cos((3.0 * hMean + 6.0) / degrees) -
                     0.20 * std::cos((4.0 * hMean - 63.0) / degrees);
    const double dTheta = 30.0 * std::exp(-std::pow((hMean - 275.0) / 25.0, 2.0));
    const double cpMean7 = std::pow(cpMean, 7.0);
    const double rC = 2.0 * std::sqrt(cpMean7 / (cpMean7 + std::pow(25.0, 7.0)));
    const double l50 = (lMean - 50.0) * (lMean - 50.0);
    const double sL = 1.0 + 0.015 * l50 / std::sqrt(20.0 + l50);
    const double sC = 1.0 + 0.045 * cpMean;
    const double sH = 1.0 + 0.015 * cpMean * t;
    const double rT = -std::sin(2.0 * dTheta / degrees) * rC;
    const double tl = dL / sL;
    const double tc = dC / sC;
    const double th = dH / sH;
    return std::sqrt(tl * tl + tc * tc + th * th + rT * tc * th);
}

cv::Mat ToLab(const cv::Mat& bgr)
{
    cv::Mat unit;
    bgr.convertTo(unit, CV_32FC3, 1.0 / 255.0);
    cv::Mat lab;
    cv::cvtColor(unit, lab, cv::COLOR_BGR2Lab);
    return lab;
}

// What a result is scored against: the true colours and which pixels the solvers take as seeds.
struct Truth
{
    cv::Mat bgr;
    cv::Mat ycc;
    cv::Mat lab;
    cv::Mat seeds; // CV_8UC1, non-zero at a scribbled pixel
};

Truth MakeTruth(const cv::Mat& bgr, const cv::Mat& mask)
{
    Truth t;
    t.bgr = bgr;
    cv::cvtColor(bgr, t.ycc, cv::COLOR_BGR2YCrCb);
    t.lab = ToLab(bgr);
    t.seeds = cv::Mat::zeros(mask.size(), CV_8UC1);
    for (int y = 0; y < mask.rows; ++y)
        for (int x = 0; x < mask.cols; ++x)
        {
            // As the solver converts: a luminance below 1 is no seed.
            const cv::Vec3b& m = mask.at<cv::Vec3b>(y, x);
            double lum = 0.587 * m[1] + 0.299 * m[2];
            lum = lum + 0.114 * m[0];
            t.seeds.at<unsigned char>(y, x) = lum >= 1.0;
        }
    return t;
}

Score ScoreAgainst(const cv::Mat& result, const Truth& truth, double ms)
{
    cv::Mat ycc;
    cv::cvtColor(result, ycc, cv::COLOR_BGR2YCrCb);
    const cv::Mat lab = ToLab(result);
    double rgbSquares = 0.0;
    double chromaSquares = 0.0;
    double seedSquares = 0.0;
    double deltaE = 0.0;
    std::size_t seeds = 0;
    for (int y = 0; y < result.rows; ++y)
        for (int x = 0; x < result.cols; ++x)
        {
            const cv::Vec3b& a = result.at<cv::Vec3b>(y, x);
            const cv::Vec3b b = truth.bgr.at<cv::Vec3b>(y, x);
            for (int c = 0; c < 3; ++c)
                rgbSquares += (a[c] - b[c]) * (a[c] - b[c]);
            const cv::Vec3b p = ycc.at<cv::Vec3b>(y, x);
            const cv::Vec3b q = truth.ycc.at<cv::Vec3b>(y, x);
            const double chroma = (p[1] - q[1]) * (p[1] - q[1]) + (p[2] - q[2]) * (p[2] - q[2]);
            chromaSquares += chroma;
            if (truth.seeds.at<unsigned char>(y, x))
            {
                seedSquares += chroma;
                ++seeds;
            }
            deltaE += Ciede2000(lab.at<cv::Vec3f>(y, x), truth.lab.at<cv::Vec3f>(y, x));
        }
    const double pixels = static_cast<double>(result.total());
    Score s;
    s.rgb = Psnr(rgbSquares, 3.0 * pixels);
    s.chroma = Psnr(chromaSquares, 2.0 * pixels);
    s.deltaE = deltaE / pixels;
    s.scribbled = seeds > 0 ? std::sqrt(seedSquares / (2.0 * static_cast<double>(seeds))) : NAN;
    s.ms = ms;
    return s;
}

// The reference scores that a folder states, by case name (Name()).
std::map<std::string, Score> ReadStatedScores(const fs::path& folder)
{
    std::map<std::string, Score> scores;
    std::ifstream readme(folder / "README.md");
    const std::regex row(R"(^\|\s*(\S+)\s+s(\d+)\s*\|\s*([0-9.]+)\s*/\s*([0-9.]+)\s*\|)");
    std::string line;
    while (std::getline(readme, line))
    {
        std::smatch m;
        if (std::regex_search(line, m, row))
        {
            Score& s = scores[m[1].str() + " s" + m[2].str()];
            s.rgb = std::stod(m[3].str());
            s.chroma = std::stod(m[4].str());
        }
    }
    std::ifstream json(folder / "scores.json");
    std::stringstream text;
    text << json.rdbuf();
    const std::string all = text.str();
    const std::regex entry(
        R"re("([^"]+)_d(\d+)_s(\d+)"\s*:\s*\{\s*"peer"\s*:\s*\{\s*"rgb"\s*:\s*([0-9.]+)\s*,\s*"chroma"\s*:\s*([0-9.]+)\s*,\s*"de"\s*:\s*([0-9.]+))re");
    for (std::sregex_iterator it(all.begin(), all.end(), entry), end; it != end; ++it)
    {
        const std::smatch& m = *it;
        Score& s = scores[m[1].str() + " d" + m[2].str() + " s" + m[3].str()];
        s.rgb = std::stod(m[4].str());
        s.chroma = std::stod(m[5].str());
        s.deltaE = std::stod(m[6].str());
    }
    return scores;
}

// Every case of the folder, by photo, strokes and grain.
std::vector<Case> FindCases(const fs::path& folder, const fs::path& peerRoot)
{
    const std::map<std::string, Score> stated = ReadStatedScores(folder);
    const std::string set = folder.filename().string();
    std::vector<Case> cases;
    const std::regex greyName(R"(grey_s(\d+)\.png)");
    const std::regex maskName(R"(mask(_d(\d+))?\.png)");
    std::error_code error;
    for (const fs::directory_entry& dir : fs::directory_iterator(folder, error))
    {
        if (!dir.is_directory() || !fs::exists(dir.path() / "gt.png"))
            continue;
        std::vector<int> grains;
        std::vector<int> strokes;
        for (const fs::directory_entry& file : fs::directory_iterator(dir.path(), error))
        {
            std::smatch m;
            const std::string name = file.path().filename().string();
            if (std::regex_match(name, m, greyName))
                grains.push_back(std::stoi(m[1].str()));
            else if (std::regex_match(name, m, maskName))
                strokes.push_back(m[2].matched ? std::stoi(m[2].str()) : 0);
        }
        for (int k : strokes)
            for (int g : grains)
            {
                Case c;
                c.set = set;
                c.photo = dir.path().filename().string();
                c.strokes = k;
                c.grain = g;
                c.greyPath = dir.path() / ("grey_s" + std::to_string(g) + ".png");
                const std::string tag = k > 0 ? "_d" + std::to_string(k) : "";
                c.maskPath = dir.path() / ("mask" + tag + ".png");
                const std::string peerName = "peer" + tag + "_s" + std::to_string(g) + ".png";
                c.peerPath = dir.path() / peerName;
                if (!peerRoot.empty() && fs::exists(peerRoot / set / c.photo / peerName))
                    c.peerPath = peerRoot / set / c.photo / peerName;
                const auto found = stated.find(Name(c));
                if (found != stated.end())
                    c.reference = found->second;
                cases.push_back(c);
            }
    }
    std::sort(cases.begin(), cases.end(),
              [](const Case& a, const Case& b)
              {
                  if (a.photo != b.photo)
                      return a.photo < b.photo;
                  return a.strokes != b.strokes ? a.strokes < b.strokes : a.grain < b.grain;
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

// A scored case: the reference method's score first, then the forms'.
struct Scored
{
    Case c;
    Score forms[kForms];
};

// Means over a group of cases; a score that is unknown for any case of the group is unknown.
struct Means
{
    int cases = 0;
    Score column[kForms + 1];
};

Means MeanOf(const std::vector<const Scored*>& group)
{
    Means m;
    m.cases = static_cast<int>(group.size());
    for (int f = 0; f <= kForms; ++f)
    {
        Score sum{0.0, 0.0, 0.0, 0.0, 0.0};
        for (const Scored* s : group)
        {
            const Score& x = f == 0 ? s->c.reference : s->forms[f - 1];
            sum.rgb += x.rgb;
            sum.chroma += x.chroma;
            sum.deltaE += x.deltaE;
            sum.scribbled += x.scribbled;
        }
        const double n = static_cast<double>(group.size());
        m.column[f] = {sum.rgb / n, sum.chroma / n, sum.deltaE / n, sum.scribbled / n, NAN};
    }
    return m;
}

std::string Number(double v, const char* format)
{
    if (std::isnan(v))
        return "-";
    char text[32];
    std::snprintf(text, sizeof text, format, v);
    return text;
}

std::string Cell(const Score& s)
{
    return Number(s.rgb, "%.2f") + " / " + Number(s.chroma, "%.2f") + " / " +
           Number(s.deltaE, "%.2f") + " / " + Number(s.scribbled, "%.1f");
}

void PrintHeader(const char* first)
{
    std::printf("| %s | cases | reference method |", first);
    for (const char* name : kFormNames)
        std::printf(" %s |", name);
    std::printf("\n|---|---|---|---|---|---|---|\n");
}

void PrintRow(const std::string& label, const Means& m)
{
    std::printf("| %s | %d |", label.c_str(), m.cases);
    for (const Score& s : m.column)
        std::printf(" %s |", Cell(s).c_str());
    std::printf("\n");
}

// The groups of one set (or of all, when set is empty): per stroke count, per grain, all.
void PrintGroups(const std::vector<Scored>& scored, const std::string& set)
{
    std::map<int, std::vector<const Scored*>> byStrokes;
    std::map<int, std::vector<const Scored*>> byGrain;
    std::vector<const Scored*> all;
    for (const Scored& s : scored)
        if (set.empty() || s.c.set == set)
        {
            byStrokes[s.c.strokes].push_back(&s);
            byGrain[s.c.grain].push_back(&s);
            all.push_back(&s);
        }
    if (all.empty())
        return;
    std::printf("\n%s: RGB PSNR / chroma PSNR (dB) / mean CIEDE2000 / chroma RMS on the scribbled "
                "pixels\n\n",
                set.empty() ? "all folders" : set.c_str());
    PrintHeader("group");
    if (byStrokes.size() > 1 || byStrokes.begin()->first != 0)
        for (const auto& [strokes, group] : byStrokes)
            PrintRow(strokes > 0 ? std::to_string(strokes) + " strokes" : "its mask",
                     MeanOf(group));
    for (const auto& [grain, group] : byGrain)
        PrintRow("grain " + std::to_string(grain), MeanOf(group));
    PrintRow("**all**", MeanOf(all));

    int overReference = 0;
    int withReference = 0;
    int overExact = 0;
    double worstOverReference = INFINITY;
    double worstOverExact = INFINITY;
    for (const Scored* s : all)
    {
        const double q = s->forms[kQualityFull].rgb;
        if (!std::isnan(s->c.reference.rgb))
        {
            ++withReference;
            overReference += q > s->c.reference.rgb;
            worstOverReference = std::min(worstOverReference, q - s->c.reference.rgb);
        }
        overExact += q > s->forms[kExactFull].rgb;
        worstOverExact = std::min(worstOverExact, q - s->forms[kExactFull].rgb);
    }
    std::printf("\nquality full: RGB PSNR above the exact full run in %d of %zu cases (least "
                "difference %+.2f dB)",
                overExact, all.size(), worstOverExact);
    if (withReference > 0)
        std::printf(", above the reference method in %d of %d (least difference %+.2f dB)",
                    overReference, withReference, worstOverReference);
    std::printf("\n");
}
} // namespace

// An evaluation that fails on the way ends with the exception's message, as it should.
int main(int argc, char** argv) // NOLINT(bugprone-exception-escape)
{
    std::vector<fs::path> folders;
    fs::path pictures;
    fs::path peerRoot;
    int threads = 0;
    bool perCase = false;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h")
        {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if ((arg == "--threads" || arg == "--pictures" || arg == "--peer") && i + 1 >= argc)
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
        else if (arg == "--peer")
            peerRoot = argv[++i];
        else if (arg == "--cases")
            perCase = true;
        else if (!arg.empty() && arg[0] == '-')
        {
            std::fprintf(stderr, "%s: unknown option\n%s", arg.c_str(), kUsage);
            return 2;
        }
        else
            folders.emplace_back(arg);
    }
    if (folders.empty())
        for (const char* set : {"quality", "sparse"})
            folders.push_back((fs::path(MIREL_SHARED_DATA) / set).lexically_normal());

    std::vector<Case> cases;
    for (const fs::path& folder : folders)
    {
        const std::vector<Case> found = FindCases(folder, peerRoot);
        if (found.empty())
        {
            std::fprintf(stderr,
                         "%s: no cases (PHOTO/gt.png, mask.png or mask_dK.png, "
                         "grey_sN.png)\n",
                         folder.string().c_str());
            return 1;
        }
        cases.insert(cases.end(), found.begin(), found.end());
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

    if (perCase)
    {
        std::printf("| case | reference method |");
        for (const char* name : kFormNames)
            std::printf(" %s |", name);
        std::printf("\n|---|---|---|---|---|---|\n");
    }
    // A case whose files cannot be read is named on stderr, left out, and makes the exit
    // status 1.
    std::vector<Scored> scored;
    bool allRead = true;
    for (const Case& c : cases)
    {
        cv::Mat truthBgr;
        cv::Mat mask;
        cv::Mat greyColour;
        const fs::path dir = c.greyPath.parent_path();
        if (!Read(dir / "gt.png", &truthBgr) || !Read(c.maskPath, &mask) ||
            !Read(c.greyPath, &greyColour))
        {
            allRead = false;
            continue;
        }
        if (truthBgr.size() != mask.size() || truthBgr.size() != greyColour.size())
        {
            std::fprintf(stderr, "%s: the true colours, mask and grey image differ in size\n",
                         c.greyPath.string().c_str());
            allRead = false;
            continue;
        }
        const Truth truth = MakeTruth(truthBgr, mask);
        cv::Mat grey;
        cv::cvtColor(greyColour, grey, cv::COLOR_BGR2GRAY);
        Scored s{c, {}};
        cv::Mat peer;
        std::string reason;
        if (fs::exists(c.peerPath) && ReadColourImage(c.peerPath.string(), &peer, &reason) &&
            peer.size() == truthBgr.size())
            s.c.reference = ScoreAgainst(peer, truth, NAN);
        std::vector<cv::Mat> results;
        for (int f = 0; f < kForms; ++f)
        {
            double ms = 0.0;
            results.push_back(RunForm(static_cast<Form>(f), grey, mask, threads, &ms));
            s.forms[f] = ScoreAgainst(results.back(), truth, ms);
        }
        if (perCase)
        {
            std::printf("| %s %s | %s |", c.set.c_str(), Name(c).c_str(),
                        Cell(s.c.reference).c_str());
            for (const Score& f : s.forms)
                std::printf(" %s |", Cell(f).c_str());
            std::printf("\n");
            std::fflush(stdout);
        }
        scored.push_back(s);
        if (!pictures.empty())
        {
            cv::Mat side;
            cv::hconcat(std::vector<cv::Mat>{truthBgr, results[kExactFull], results[kQualityFull]},
                        side);
            std::string file = c.set + "_" + Name(c) + ".png";
            std::replace(file.begin(), file.end(), ' ', '_');
            const fs::path out = pictures / file;
            if (!WriteImageFile(out.string(), side, &reason))
            {
                std::fprintf(stderr, "cannot write %s: %s\n", out.string().c_str(), reason.c_str());
                return 1;
            }
        }
    }
    if (scored.empty())
        return 1;

    for (const fs::path& folder : folders)
        PrintGroups(scored, folder.filename().string());
    if (folders.size() > 1)
        PrintGroups(scored, "");
    double ms[kForms] = {};
    for (const Scored& s : scored)
        for (int f = 0; f < kForms; ++f)
            ms[f] += s.forms[f].ms;
    std::printf("\nmilliseconds a case:");
    for (int f = 0; f < kForms; ++f)
        std::printf(" %s %.0f;", kFormNames[f], ms[f] / static_cast<double>(scored.size()));
    std::printf("\n");
    return allRead ? 0 : 1;
}
