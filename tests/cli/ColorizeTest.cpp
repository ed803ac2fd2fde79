#include "CliImages.h"
#include "ToolRunner.h"
#include "engine/BlendSolver.h"
#include "engine/QualitySolver.h"
#include "tests/imageio/HostileFiles.h"
#include "tests/support/TestOutput.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using clitest::MakeBase;
using clitest::MakeMask;
using clitest::MakePhoto;

namespace
{

const std::string kTool = MIREL_COLORIZE_EXE;

void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::set<std::string> FilesIn(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// Text ending in its only line break, with something before it.
bool IsOneLine(const std::string& text)
{
    return text.size() > 1 && text.find('\n') == text.size() - 1;
}

// The engine's own answer for the inputs the tool is given: the exact run's, or the quality
// form's.
cv::Mat SolveDirectly(const cv::Mat& photo, const cv::Mat& mask, const cv::Mat& start, int scale,
                      SolveRegion region, std::string& status, bool quality = false)
{
    cv::Mat grey;
    cv::cvtColor(photo, grey, cv::COLOR_BGR2GRAY);
    cv::Mat result = start.clone();
    CBlendSolver exact;
    CQualitySolver refined;
    CBlendSolver& solver = quality ? refined : exact;
    status.clear();
    solver.SetReports({[&status](const std::string& line) { status = line; }, {}});
    solver.Run(result, grey, mask, scale, region);
    return result;
}

// Pixels where two images differ, as a short printable list.
std::string Differences(const cv::Mat& actual, const cv::Mat& expected)
{
    if (actual.size() != expected.size() || actual.type() != expected.type())
        return "size or type differs";
    std::string text;
    int count = 0;
    for (int y = 0; y < actual.rows; ++y)
        for (int x = 0; x < actual.cols; ++x)
            if (actual.at<cv::Vec3b>(y, x) != expected.at<cv::Vec3b>(y, x) && count++ < 5)
                text += "(" + std::to_string(x) + "," + std::to_string(y) + ") ";
    return count == 0 ? std::string() : std::to_string(count) + " pixels, first " + text;
}

// Keeps a picture of a failed comparison for a person to look at; returns where, for the message.
std::string SaveActual(const cv::Mat& image, const std::string& name)
{
    const std::string path = (TestOutputArea("cli") / name).string();
    cv::imwrite(path, image);
    return "saved to " + path;
}

// Pixels of actual outside rect that differ from start.
int ChangedOutside(const cv::Mat& actual, const cv::Mat& start, const cv::Rect& rect)
{
    int count = 0;
    for (int y = 0; y < actual.rows; ++y)
        for (int x = 0; x < actual.cols; ++x)
            if (!rect.contains({x, y}) && actual.at<cv::Vec3b>(y, x) != start.at<cv::Vec3b>(y, x))
                ++count;
    return count;
}

// Test files in a scratch folder: image.png (a colour photo stand-in), mask.png, base.png, all
// 42 x 31 (not a multiple of the fast scale).
class CliFiles : public testing::Test
{
protected:
    static constexpr int kWidth = 42;
    static constexpr int kHeight = 31;

    void SetUp() override
    {
        m_photo = MakePhoto(kWidth, kHeight);
        m_mask = MakeMask(kWidth, kHeight);
        m_base = MakeBase(kWidth, kHeight);
        cv::imwrite(m_dir / "image.png", m_photo);
        cv::imwrite(m_dir / "mask.png", m_mask);
        cv::imwrite(m_dir / "base.png", m_base);
    }

    // Arguments starting with "@" name files in the scratch folder.
    ToolRun Run(std::vector<std::string> args, const ToolConditions& conditions = {})
    {
        for (std::string& arg : args)
            arg = Expand(arg);
        return RunTool(m_tool, args, m_dir.Path(), conditions);
    }

    std::string Expand(const std::string& text) const
    {
        std::string expanded;
        for (const char c : text)
            expanded += c == '@' ? m_dir.Path().string() + "/" : std::string(1, c);
        return expanded;
    }

    CScratchFolder m_dir;
    std::string m_tool = kTool;
    cv::Mat m_photo;
    cv::Mat m_mask;
    cv::Mat m_base;
};

// ---------------------------------------------------------------------------------------------
// Good runs: OUT holds the engine's own result for the same inputs, and stdout its status line.

struct GoodRunCase
{
    const char* name;
    std::vector<std::string> args;
    int scale;
    SolveRegion region; // as the engine is asked, a width or height of 0 already reaching the edge
    cv::Rect written;   // the pixels the run may change; the rest keep the starting result
    bool withBase;
    bool greyMaskFile; // mask.png saved with one channel
    const char* outName;
    bool quality = false; // --quality given: the quality form's result
};

void PrintTo(const GoodRunCase& c, std::ostream* os)
{
    *os << c.name;
}

class Cli_ColorizeRun : public CliFiles, public testing::WithParamInterface<GoodRunCase>
{
};

TEST_P(Cli_ColorizeRun, WritesTheEngineResult)
{
    const GoodRunCase& c = GetParam();
    cv::Mat mask = m_mask;
    if (c.greyMaskFile)
    {
        cv::Mat grey;
        cv::cvtColor(m_mask, grey, cv::COLOR_BGR2GRAY);
        cv::imwrite(m_dir / "mask.png", grey);
        cv::cvtColor(grey, mask, cv::COLOR_GRAY2BGR);
    }
    const std::string out = m_dir / c.outName;
    WriteBytes(out, "an older file that the run replaces");
    const std::set<std::string> before = FilesIn(m_dir.Path());

    const ToolRun run = Run(c.args);

    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const cv::Mat start = c.withBase ? m_base : cv::Mat::zeros(m_photo.size(), CV_8UC3);
    std::string status;
    const cv::Mat expected =
        SolveDirectly(m_photo, mask, start, c.scale, c.region, status, c.quality);
    EXPECT_FALSE(status.empty()) << "the engine made no status report";
    EXPECT_EQ(run.out, status + "\n");

    const cv::Mat actual = cv::imread(out, cv::IMREAD_UNCHANGED);
    ASSERT_FALSE(actual.empty()) << out << " is not an image";
    ASSERT_EQ(actual.type(), CV_8UC3);
    const std::string differences = Differences(actual, expected);
    if (!differences.empty())
        ADD_FAILURE() << "the tool's result differs from the engine's in " << differences
                      << "; actual picture "
                      << SaveActual(actual, std::string("cli-") + c.name + "-actual.png");
    EXPECT_EQ(ChangedOutside(actual, start, c.written), 0)
        << "pixels outside " << c.written << " lost the starting result";
    EXPECT_EQ(FilesIn(m_dir.Path()), before) << "the run left other files behind";
}

const GoodRunCase kGoodRuns[] = {
    {"Full",
     {"@image.png", "@mask.png", "@out.png"},
     1,
     {0, 0, 42, 31},
     {0, 0, 42, 31},
     false,
     false,
     "out.png"},
    // At scale 4 the last 42 % 4 columns and 31 % 4 rows keep the base.
    {"FastOnBase",
     {"@image.png", "@mask.png", "@out.png", "--scale", "4", "--base", "@base.png"},
     4,
     {0, 0, 42, 31},
     {0, 0, 40, 28},
     true,
     false,
     "out.png"},
    {"SelectiveOnBase",
     {"--region", "8,4,16,12", "--base", "@base.png", "@image.png", "@mask.png", "@out.png"},
     1,
     {8, 4, 16, 12},
     {8, 4, 16, 12},
     true,
     false,
     "out.png"},
    {"RegionToTheEdges",
     {"@image.png", "--region", "10,5,0,0", "@mask.png", "@out.png"},
     1,
     {10, 5, 32, 26},
     {10, 5, 32, 26},
     false,
     false,
     "out.png"},
    {"FastRegionInlineValues",
     {"@image.png", "@mask.png", "@out.png", "--scale=4", "--region=3,5,30,20"},
     4,
     {3, 5, 30, 20},
     {0, 4, 28, 20},
     false,
     false,
     "out.png"},
    // A region exactly one block wide and high at the scale.
    {"RegionOfOneBlock",
     {"@image.png", "@mask.png", "@out.png", "--scale", "4", "--region", "8,4,4,4"},
     4,
     {8, 4, 4, 4},
     {8, 4, 4, 4},
     false,
     false,
     "out.png"},
    {"SerialSolver",
     {"@image.png", "@mask.png", "@out.png", "--threads", "1"},
     1,
     {0, 0, 42, 31},
     {0, 0, 42, 31},
     false,
     false,
     "out.png"},
    {"EveryCoreAsDocumented",
     {"@image.png", "@mask.png", "@out.png", "--threads", "0"},
     1,
     {0, 0, 42, 31},
     {0, 0, 42, 31},
     false,
     false,
     "out.png"},
    {"ThreeThreadsFast",
     {"--threads=3", "@image.png", "@mask.png", "@out.png", "--scale", "4"},
     4,
     {0, 0, 42, 31},
     {0, 0, 40, 28},
     false,
     false,
     "out.png"},
    {"GreyMaskFileToBmp",
     {"@image.png", "@mask.png", "@out.bmp"},
     1,
     {0, 0, 42, 31},
     {0, 0, 42, 31},
     false,
     true,
     "out.bmp"},
    {"QualityFull",
     {"@image.png", "@mask.png", "@out.png", "--quality"},
     1,
     {0, 0, 42, 31},
     {0, 0, 42, 31},
     false,
     false,
     "out.png",
     true},
    {"QualityFastOnBase",
     {"--quality", "@image.png", "@mask.png", "@out.png", "--scale", "4", "--base", "@base.png"},
     4,
     {0, 0, 42, 31},
     {0, 0, 40, 28},
     true,
     false,
     "out.png",
     true},
    {"QualityFastRegionSerial",
     {"@image.png", "@mask.png", "--quality", "@out.png", "--scale=4", "--region=3,5,30,20",
      "--threads", "1"},
     4,
     {3, 5, 30, 20},
     {0, 4, 28, 20},
     false,
     false,
     "out.png",
     true},
    {"QualityRegionOnBase",
     {"@image.png", "@mask.png", "@out.png", "--region", "8,4,16,12", "--base", "@base.png",
      "--quality"},
     1,
     {8, 4, 16, 12},
     {8, 4, 16, 12},
     true,
     false,
     "out.png",
     true},
};

INSTANTIATE_TEST_SUITE_P(Cli, Cli_ColorizeRun, testing::ValuesIn(kGoodRuns),
                         [](const testing::TestParamInfo<GoodRunCase>& info)
                         { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// The quality form keeps the grey image's luminance where it writes, and only when asked for.

struct QualityLuminanceCase
{
    const char* name;
    std::vector<std::string> options;
    int scale;
    SolveRegion region; // as the engine is asked
    cv::Rect written;
};

void PrintTo(const QualityLuminanceCase& c, std::ostream* os)
{
    *os << c.name;
}

class Cli_QualityLuminance : public CliFiles,
                             public testing::WithParamInterface<QualityLuminanceCase>
{
};

TEST_P(Cli_QualityLuminance, IsTheGreyImagesAndTheDefaultRunStaysExact)
{
    // Within one level of rounding; a colour that only fits the RGB cube with its luminance
    // moved (it then lies on a face of the cube) by at most half the grain the engine estimates.
    const QualityLuminanceCase& c = GetParam();
    std::vector<std::string> args = {"@image.png", "@mask.png", "@quality.png", "--quality"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const ToolRun quality = Run(args);
    ASSERT_EQ(quality.exitCode, 0) << quality.err;
    args = {"@image.png", "@mask.png", "@exact.png"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const ToolRun exact = Run(args);
    ASSERT_EQ(exact.exitCode, 0) << exact.err;

    cv::Mat grey;
    cv::cvtColor(m_photo, grey, cv::COLOR_BGR2GRAY);
    const cv::Mat refined = cv::imread(m_dir / "quality.png", cv::IMREAD_UNCHANGED);
    ASSERT_EQ(refined.type(), CV_8UC3);
    CQualitySolver engine;
    cv::Mat scratch(grey.size(), CV_8UC3, cv::Scalar::all(0));
    ASSERT_EQ(engine.Run(scratch, grey, m_mask, c.scale, c.region), SolveOutcome::Solved);
    const double allowed = 1.0 + CQualitySolver::kLumShiftPerGrain * engine.GetGrainEstimate();
    cv::Mat lum;
    cv::cvtColor(refined, lum, cv::COLOR_BGR2GRAY);
    for (int y = c.written.y; y < c.written.br().y; ++y)
        for (int x = c.written.x; x < c.written.br().x; ++x)
        {
            const cv::Vec3b bgr = refined.at<cv::Vec3b>(y, x);
            const bool face = bgr[0] == 0 || bgr[1] == 0 || bgr[2] == 0 || bgr[0] == 255 ||
                              bgr[1] == 255 || bgr[2] == 255;
            const int error = std::abs(lum.at<unsigned char>(y, x) - grey.at<unsigned char>(y, x));
            ASSERT_LE(error, face ? allowed : 1.0) << "at (" << x << ", " << y << "), " << bgr;
        }

    // The default run is still the exact one, which the quality form does not give.
    std::string status;
    const cv::Mat expected = SolveDirectly(m_photo, m_mask, cv::Mat::zeros(m_photo.size(), CV_8UC3),
                                           c.scale, c.region, status);
    const cv::Mat exactResult = cv::imread(m_dir / "exact.png", cv::IMREAD_UNCHANGED);
    EXPECT_EQ(Differences(exactResult, expected), "");
    EXPECT_NE(Differences(refined, exactResult), "") << "--quality gave the exact result";
    EXPECT_EQ(quality.out, exact.out) << "the status lines differ";
}

INSTANTIATE_TEST_SUITE_P(
    Cli, Cli_QualityLuminance,
    testing::Values(QualityLuminanceCase{"Full", {}, 1, {0, 0, 42, 31}, {0, 0, 42, 31}},
                    QualityLuminanceCase{
                        "Fast", {"--scale", "4"}, 4, {0, 0, 42, 31}, {0, 0, 40, 28}},
                    QualityLuminanceCase{
                        "Region", {"--region", "8,4,16,12"}, 1, {8, 4, 16, 12}, {8, 4, 16, 12}}),
    [](const testing::TestParamInfo<QualityLuminanceCase>& info)
    { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Bad input: one line on stderr naming the file or argument and why, a non-zero exit, nothing
// written.

struct BadInputCase
{
    const char* name;
    std::vector<std::string> args;
    int exitCode; // 2 for a malformed command line, 1 for files that cannot be used
    std::vector<std::string> message; // fragments the message must contain ("@" as in args)
};

void PrintTo(const BadInputCase& c, std::ostream* os)
{
    *os << c.name;
}

class Cli_ColorizeBadInput : public CliFiles, public testing::WithParamInterface<BadInputCase>
{
protected:
    CScratchFolder m_toolDir{"tool"};

    void SetUp() override
    {
        CliFiles::SetUp();
        cv::imwrite(m_dir / "small.png", MakeBase(20, 10));
        WriteBytes(m_dir / "garbage.png", "this is text, not a picture");
        WriteBytes(m_dir / "empty.png", "");
        WriteBytes(m_dir / "plain.txt", "a file, not a folder");
        // A valid header announcing 40000 x 40000 pixels, beyond the image library's limit.
        WriteBytes(m_dir / "huge.pgm", "P5\n40000 40000\n255\n");
        fs::create_directories(m_dir / "sub");
        fs::create_directories(m_dir / "taken.png");
        // The tool runs unprivileged, so that these permissions hold for it; a copy in the
        // temporary folder stays reachable when the build tree lies in root's own folder.
        if (geteuid() == 0)
        {
            m_tool = m_toolDir / "mirel-colorize";
            fs::copy_file(kTool, m_tool);
        }
        cv::imwrite(m_dir / "locked.png", m_photo);
        fs::permissions(m_dir / "locked.png", fs::perms::none);
        fs::create_directories(m_dir / "readonly");
        fs::permissions(m_dir / "readonly", fs::perms::owner_read | fs::perms::owner_exec |
                                                fs::perms::others_read | fs::perms::others_exec);
        WriteBytes(m_dir / "kept.png", "an earlier result, write-protected");
        fs::permissions(m_dir / "kept.png", fs::perms::owner_read | fs::perms::others_read);
        fs::create_symlink(m_dir / "image.png", m_dir / "photo-link.png");
        WriteBytes(m_dir / "empty.txt", "");
        WriteBytes(m_dir / "comments.txt", "# nothing yet\n\n   \n");
        WriteBytes(m_dir / "utf16.txt", std::string("\xFF\xFE"
                                                    "a\0.\0p\0n\0g\0",
                                                    12));
        fs::permissions(m_dir.Path(), fs::perms::all);
    }
};

TEST_P(Cli_ColorizeBadInput, IsRefusedWithAMessage)
{
    const BadInputCase& c = GetParam();
    const std::set<std::string> before = FilesIn(m_dir.Path());

    ToolConditions unprivileged;
    unprivileged.unprivileged = true;
    const ToolRun run = Run(c.args, unprivileged);

    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(IsOneLine(run.err) && run.err.rfind("mirel-colorize: ", 0) == 0)
        << "not one line of message: " << run.err;
    for (const std::string& fragment : c.message)
        EXPECT_NE(run.err.find(Expand(fragment)), std::string::npos)
            << "the message lacks \"" << Expand(fragment) << "\": " << run.err;
    EXPECT_EQ(FilesIn(m_dir.Path()), before) << "a refused run wrote a file";
}

const BadInputCase kBadInputs[] = {
    // Input files
    {"MissingImage",
     {"@nothing.png", "@mask.png", "@out.png"},
     1,
     {"IMAGE '@nothing.png'", "does not exist"}},
    {"MissingMask",
     {"@image.png", "@nothing.png", "@out.png"},
     1,
     {"MASK '@nothing.png'", "does not exist"}},
    {"MissingBase",
     {"@image.png", "@mask.png", "@out.png", "--base", "@nothing.png"},
     1,
     {"RESULT '@nothing.png'", "does not exist"}},
    {"ImageNotAnImage",
     {"@garbage.png", "@mask.png", "@out.png"},
     1,
     {"IMAGE '@garbage.png'", "not an image"}},
    {"MaskEmptyFile",
     {"@image.png", "@empty.png", "@out.png"},
     1,
     {"MASK '@empty.png'", "not an image"}},
    {"ImageUnreadable",
     {"@locked.png", "@mask.png", "@out.png"},
     1,
     {"IMAGE '@locked.png'", "Permission denied"}},
    {"ImageIsAFolder", {"@sub", "@mask.png", "@out.png"}, 1, {"IMAGE '@sub'", "folder"}},
    {"ImageTooLarge",
     {"@huge.pgm", "@mask.png", "@out.png"},
     1,
     {"IMAGE '@huge.pgm'", "too large"}},
    {"MaskSizeDiffers",
     {"@image.png", "@small.png", "@out.png"},
     1,
     {"MASK '@small.png' is 20x10 but IMAGE is 42x31"}},
    {"BaseSizeDiffers",
     {"@image.png", "@mask.png", "@out.png", "--base", "@small.png"},
     1,
     {"RESULT '@small.png' is 20x10 but IMAGE is 42x31"}},
    // Region and scale
    {"RegionTooFewFields",
     {"@image.png", "@mask.png", "@out.png", "--region", "1,2,3"},
     2,
     {"--region '1,2,3'"}},
    {"RegionNotANumber",
     {"@image.png", "@mask.png", "@out.png", "--region", "1,2,x,4"},
     2,
     {"--region '1,2,x,4'"}},
    {"RegionNegative",
     {"@image.png", "@mask.png", "@out.png", "--region", "-1,0,4,4"},
     2,
     {"--region '-1,0,4,4'"}},
    {"RegionPastTheEdge",
     {"@image.png", "@mask.png", "@out.png", "--region", "30,0,20,10"},
     1,
     {"--region 30,0,20,10", "42x31"}},
    {"RegionStartsOutside",
     {"@image.png", "@mask.png", "@out.png", "--region", "42,0,0,0"},
     1,
     {"--region 42,0,0,0", "42x31"}},
    {"RegionFieldsOverflowTogether",
     {"@image.png", "@mask.png", "@out.png", "--region", "10,0,2147483647,5"},
     1,
     {"--region 10,0,2147483647,5"}},
    {"ScaleZero", {"@image.png", "@mask.png", "@out.png", "--scale", "0"}, 2, {"--scale '0'"}},
    {"ScaleNotWhole",
     {"@image.png", "@mask.png", "@out.png", "--scale", "1.5"},
     2,
     {"--scale '1.5'"}},
    {"ScaleOverflows",
     {"@image.png", "@mask.png", "@out.png", "--scale", "99999999999"},
     2,
     {"--scale '99999999999'"}},
    {"ScaleAboveImageSize",
     {"@image.png", "@mask.png", "@out.png", "--scale", "32"},
     1,
     {"--scale 32", "IMAGE is 42x31"}},
    {"ScaleAboveRegionSize",
     {"@image.png", "@mask.png", "@out.png", "--scale", "4", "--region", "0,0,3,10"},
     1,
     {"--scale 4", "region is 3x10"}},
    // Command line
    {"UnknownOption",
     {"@image.png", "@mask.png", "@out.png", "--colour"},
     2,
     {"unknown option '--colour'"}},
    {"OptionWithoutValue",
     {"@image.png", "@mask.png", "@out.png", "--scale"},
     2,
     {"'--scale' needs a value"}},
    {"BaseEmptyValue",
     {"@image.png", "@mask.png", "@out.png", "--base="},
     2,
     {"--base needs a file name"}},
    {"ThreadsNotANumber",
     {"@image.png", "@mask.png", "@out.png", "--threads", "all"},
     2,
     {"--threads 'all'"}},
    {"ThreadsNegative",
     {"@image.png", "@mask.png", "@out.png", "--threads", "-2"},
     2,
     {"--threads '-2'"}},
    {"ThreadsAboveTheMost",
     {"@image.png", "@mask.png", "@out.png", "--threads", "100000"},
     2,
     {"--threads '100000' is more than 1024"}},
    {"TimeTwice",
     {"--time", "@image.png", "@mask.png", "@out.png", "--time"},
     2,
     {"'--time' is given twice"}},
    // Batches
    {"BatchWithFiles",
     {"--batch", "@list.txt", "@image.png"},
     2,
     {"unexpected argument '@image.png'", "--batch LIST takes the place of IMAGE MASK OUT"}},
    {"BatchEmptyValue", {"--batch="}, 2, {"--batch needs a file name"}},
    {"BatchListMissing", {"--batch", "@nothing.txt"}, 1, {"LIST '@nothing.txt'", "does not exist"}},
    {"BatchListIsAFolder", {"--batch", "@sub"}, 1, {"LIST '@sub'", "is a folder"}},
    {"BatchListUnreadable",
     {"--batch", "@locked.png"},
     1,
     {"LIST '@locked.png'", "Permission denied"}},
    {"BatchListEmpty", {"--batch", "@empty.txt"}, 1, {"LIST '@empty.txt' holds no photo"}},
    {"BatchListOnlyComments",
     {"--batch", "@comments.txt"},
     1,
     {"LIST '@comments.txt' holds no photo", "only empty lines and comments"}},
    {"BatchListEndless", {"--batch", "/dev/zero"}, 1, {"LIST '/dev/zero' is larger than 64 MiB"}},
    {"BatchListUtf16", {"--batch", "@utf16.txt"}, 1, {"LIST '@utf16.txt' is UTF-16 text"}},
    {"BatchBaseMissing",
     {"--batch", "@plain.txt", "--base", "@nothing.png"},
     1,
     {"RESULT '@nothing.png'", "does not exist"}},
    {"OptionTwice",
     {"@image.png", "@mask.png", "@out.png", "--scale", "1", "--scale", "4"},
     2,
     {"'--scale' is given twice"}},
    {"QualityTwice",
     {"--quality", "@image.png", "@mask.png", "@out.png", "--quality"},
     2,
     {"'--quality' is given twice"}},
    {"QualityWithAValue",
     {"@image.png", "@mask.png", "@out.png", "--quality=yes"},
     2,
     {"'--quality' takes no value"}},
    {"QualityTwiceInABatch",
     {"--quality", "--batch", "@plain.txt", "--quality"},
     2,
     {"'--quality' is given twice"}},
    // A region the quality form cannot solve either.
    {"QualityScaleLargerThanRegion",
     {"@image.png", "@mask.png", "@out.png", "--quality", "--scale", "4", "--region", "1,1,3,10"},
     1,
     {"--scale 4", "region is 3x10"}},
    {"MissingOut", {"@image.png", "@mask.png"}, 2, {"missing OUT"}},
    {"ExtraArgument",
     {"@image.png", "@mask.png", "@out.png", "@more.png"},
     2,
     {"unexpected argument '@more.png'"}},
    // Output
    {"OutExtensionWithoutCodec",
     {"@image.png", "@mask.png", "@out.txt"},
     1,
     {"OUT '@out.txt'", "extension '.txt'"}},
    {"OutWithoutExtension", {"@image.png", "@mask.png", "@out"}, 1, {"OUT '@out'", "no extension"}},
    {"OutFormatWithoutColour",
     {"@image.png", "@mask.png", "@out.pgm"},
     1,
     {"OUT '@out.pgm'", "'.pgm'", "colour"}},
    {"OutFolderMissing",
     {"@image.png", "@mask.png", "@missing/out.png"},
     1,
     {"OUT '@missing/out.png'", "does not exist"}},
    {"OutFolderIsAFile",
     {"@image.png", "@mask.png", "@plain.txt/out.png"},
     1,
     {"OUT '@plain.txt/out.png'", "not a folder"}},
    {"OutFolderReadOnly",
     {"@image.png", "@mask.png", "@readonly/out.png"},
     1,
     {"OUT '@readonly/out.png'", "cannot write in the folder '@readonly'", "Permission denied"}},
    {"OutFileReadOnly",
     {"@image.png", "@mask.png", "@kept.png"},
     1,
     {"OUT '@kept.png'", "the existing file is read-only"}},
    // A folder that takes no files even for root.
    {"OutFolderUnwritable",
     {"@image.png", "@mask.png", "/proc/mirel-colorize-out.png"},
     1,
     {"OUT '/proc/mirel-colorize-out.png'", "cannot write in the folder '/proc'"}},
    {"OutIsAFolder",
     {"@image.png", "@mask.png", "@taken.png"},
     1,
     {"OUT '@taken.png'", "is a folder"}},
    {"OutNameTooLongForTheFileSystem",
     {"@image.png", "@mask.png", "@" + std::string(252, 'n') + ".png"},
     1,
     {"the file name is 256 bytes long, more than the 255"}},
    // Outputs that are inputs, by any name.
    {"OutIsTheImage",
     {"@image.png", "@mask.png", "@image.png"},
     1,
     {"OUT '@image.png' is the IMAGE, which it would replace"}},
    {"OutIsTheMask",
     {"@image.png", "@mask.png", "@./mask.png"},
     1,
     {"OUT '@./mask.png' is the MASK"}},
    {"OutIsALinkToTheImage",
     {"@image.png", "@mask.png", "@photo-link.png"},
     1,
     {"OUT '@photo-link.png' is the IMAGE"}},
    {"OutIsTheBase",
     {"@image.png", "@mask.png", "@base.png", "--base", "@base.png"},
     1,
     {"OUT '@base.png' is the RESULT given with --base"}},
};

INSTANTIATE_TEST_SUITE_P(Cli, Cli_ColorizeBadInput, testing::ValuesIn(kBadInputs),
                         [](const testing::TestParamInfo<BadInputCase>& info)
                         { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------

using Cli_Colorize = CliFiles;

TEST_F(Cli_Colorize, FailedWriteLeavesExistingOutUntouched)
{
    // Noise compresses badly: the PNG is far larger than the file-size cap below.
    cv::Mat noise(120, 160, CV_8UC3);
    cv::RNG(5).fill(noise, cv::RNG::UNIFORM, 0, 256);
    cv::imwrite(m_dir / "noise.png", noise);
    cv::imwrite(m_dir / "noise-mask.png", MakeMask(160, 120));
    const std::string out = m_dir / "out.png";
    const std::string old = "the result of an earlier run";
    WriteBytes(out, old);
    const std::set<std::string> before = FilesIn(m_dir.Path());

    ToolConditions capped;
    capped.fileSizeLimit = 4096;
    const ToolRun run = Run({"@noise.png", "@noise-mask.png", "@out.png"}, capped);

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("OUT '" + out + "': cannot write"), std::string::npos) << run.err;
    EXPECT_EQ(ReadBytes(out), old);
    EXPECT_EQ(FilesIn(m_dir.Path()), before) << "the partial file was left behind";
}

TEST_F(Cli_Colorize, TimePrintsTheSolveMillisecondsOnStderr)
{
    const ToolRun run = Run({"--time", "@image.png", "@mask.png", "@out.png"});

    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::size_t digits = run.err.find_first_not_of("0123456789");
    EXPECT_TRUE(digits > 0 && digits != std::string::npos && run.err.substr(digits) == " ms\n")
        << run.err;
    EXPECT_TRUE(IsOneLine(run.out)) << "stdout: " << run.out;
}

TEST_F(Cli_Colorize, VersionIsTheProjectVersion)
{
    const ToolRun run = Run({"--version"});

    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, std::string("mirel-colorize ") + MIREL_PROJECT_VERSION + "\n");
    EXPECT_EQ(run.err, "");
}

TEST_F(Cli_Colorize, ALoneDashIsAFileName)
{
    // Only --batch reads "-" as standard input; elsewhere it names a file.
    cv::imwrite(m_dir / "-.png", m_photo);
    fs::rename(m_dir / "-.png", m_dir / "-");
    ToolConditions inScratch;
    inScratch.workingDirectory = m_dir.Path();

    const ToolRun run = RunTool(m_tool, {"-", "mask.png", "out.png"}, m_dir.Path(), inScratch);

    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::string status;
    const cv::Mat expected = SolveDirectly(m_photo, m_mask, cv::Mat::zeros(m_photo.size(), CV_8UC3),
                                           1, {0, 0, 42, 31}, status);
    EXPECT_EQ(run.out, status + "\n");
    EXPECT_EQ(Differences(cv::imread(m_dir / "out.png", cv::IMREAD_UNCHANGED), expected), "");

    fs::remove(m_dir / "-");
    const ToolRun missing = RunTool(m_tool, {"-", "mask.png", "out.png"}, m_dir.Path(), inScratch);
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("IMAGE '-'"), std::string::npos) << missing.err;
}

// A run whose threads the system will not start: the one-line answer of any lack of resources,
// exit 1, nothing written; also when only the photo's own threads are needed (the image
// library's pool, which would start threads of its own and abort, is not used).
TEST_F(Cli_Colorize, ThreadsThatCannotStartAreALackOfResources)
{
    CScratchFolder toolDir("tool");
    if (geteuid() == 0)
    {
        m_tool = toolDir / "mirel-colorize";
        fs::copy_file(kTool, m_tool);
    }
    fs::permissions(m_dir.Path(), fs::perms::all);
    cv::Mat large(400, 600, CV_8UC3);
    cv::RNG(3).fill(large, cv::RNG::UNIFORM, 0, 256);
    cv::imwrite(m_dir / "large.png", large);
    cv::imwrite(m_dir / "large-mask.png", MakeMask(600, 400));
    std::ofstream(m_dir / "list.txt") << Expand("@large.png\t@large-mask.png\t@out/a.png\n");
    fs::create_directories(m_dir / "out");
    fs::permissions(m_dir / "out", fs::perms::all);
    ToolConditions noThreads;
    noThreads.unprivileged = true;
    noThreads.processLimit = 1;

    struct Case
    {
        std::vector<std::string> args;
        const char* message;
    };
    for (const Case& c :
         {Case{{"@large.png", "@large-mask.png", "@out/b.png", "--threads", "4"},
               "not enough resources to colourise the 600x400 IMAGE '@large.png': the system "
               "starts no more threads"},
          Case{{"@large.png", "@large-mask.png", "@out/b.png", "--threads", "1"}, nullptr},
          Case{{"--batch", "@list.txt"},
               "not enough resources to run the batch: the system starts no more threads"}})
    {
        const ToolRun run = Run(c.args, noThreads);
        if (!c.message)
        {
            EXPECT_EQ(run.exitCode, 0) << "the serial run needs no thread: " << run.err;
            fs::remove(m_dir / "out/b.png");
            continue;
        }
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_TRUE(IsOneLine(run.err)) << run.err;
        EXPECT_NE(run.err.find(Expand(c.message)), std::string::npos) << run.err;
        EXPECT_TRUE(FilesIn(m_dir / "out").empty()) << "a refused run left files behind";
    }
}

// A small file that claims a huge picture is answered before the decoder allocates it: by its
// coded data, which cannot hold so many pixels, or by the memory it would take.
TEST_F(Cli_Colorize, AFileClaimingAHugePictureIsAnsweredBeforeDecoding)
{
    std::vector<uchar> bytes;
    ASSERT_TRUE(cv::imencode(".jpg", MakePhoto(48, 32), bytes));
    std::string jpeg(bytes.begin(), bytes.end());
    // The frame header's height and width (SOF0 after the JFIF segment and the tables).
    const std::size_t frame = jpeg.find("\xFF\xC0");
    ASSERT_NE(frame, std::string::npos);
    const auto claim = [&](std::string file, int width, int height)
    {
        file[frame + 5] = static_cast<char>(height >> 8);
        file[frame + 6] = static_cast<char>(height & 0xFF);
        file[frame + 7] = static_cast<char>(width >> 8);
        file[frame + 8] = static_cast<char>(width & 0xFF);
        return file;
    };
    WriteBytes(m_dir / "claims.jpg", claim(jpeg, 30000, 30000));
    const ToolRun run = Run({"@claims.jpg", "@claims.jpg", "@out.png"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, Expand("mirel-colorize: IMAGE '@claims.jpg': the file is incomplete: its "
                              "coded data is too short for the 30000 x 30000 pixels its header "
                              "claims\n"));

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' shadow memory takes more address space than the limit";
#else
    // Enough coded data for the claim (junk, ended properly), under a 1 GiB address space.
    std::string padded = claim(jpeg, 30000, 30000);
    padded.insert(padded.size() - 2, std::string(600000, '\x55'));
    WriteBytes(m_dir / "padded.jpg", padded);
    ToolConditions limited;
    limited.memoryLimit = rlim_t{1} << 30;
    const ToolRun limitedRun = Run({"@padded.jpg", "@mask.png", "@out.png"}, limited);
    EXPECT_EQ(limitedRun.exitCode, 1);
    EXPECT_NE(limitedRun.err.find(Expand("IMAGE '@padded.jpg': the image is too large for the "
                                         "memory available: its header claims 30000 x 30000 "
                                         "pixels, which take 2575 MiB")),
              std::string::npos)
        << limitedRun.err;
    EXPECT_TRUE(IsOneLine(limitedRun.err)) << limitedRun.err;
#endif
}

// The memory a header claims is checked for every format whose header gives a size, and it
// counts the whole-picture copy a decoder makes of its own: a Radiance HDR's floats, a JPEG
// 2000's 32-bit samples (and, for OpenEXR, the floats read before the 8-bit picture). 12000 x
// 8000 pixels take 275 MiB as 8-bit colour alone, 1374 MiB with such a copy.
TEST_F(Cli_Colorize, TheMemoryAHeaderClaimsCountsTheDecodersOwnCopy)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' shadow memory takes more address space than the limit";
#else
    struct Claim
    {
        const char* file;
        std::string bytes;
        const char* message;
    };
    // Enough pixel data for the claim (junk): 8000 scanlines of 12000 pixels in runs of 127.
    const std::string hdr = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 8000 +X 12000\n" +
                            std::string(8000 * (4 + 8 * 95), '\x02');
    const Claim claims[] = {
        {"@claims.hdr", hdr, "12000 x 8000 pixels, which take 1374 MiB"},
        {"@claims.jp2", hostile::Jpeg2000WithSize(12000, 8000),
         "12000 x 8000 pixels, which take 1374 MiB"},
        {"@claims.exr", hostile::ExrWithDataWindow(0, 0, 11999, 7999),
         "12000 x 8000 pixels, which take 1374 MiB"},
        // Rows in runs, which the data's length does not bound; no copy of its own.
        {"@claims.ras", hostile::SunRasterWith(20000, 20000, 2),
         "20000 x 20000 pixels, which take 1145 MiB"},
    };
    ToolConditions limited;
    limited.memoryLimit = rlim_t{1} << 30;
    for (const Claim& claim : claims)
    {
        WriteBytes(Expand(claim.file), claim.bytes);
        const ToolRun run = Run({claim.file, "@mask.png", "@out.png"}, limited);
        EXPECT_EQ(run.exitCode, 1) << claim.file;
        EXPECT_NE(run.err.find(Expand("IMAGE '" + std::string(claim.file) +
                                      "': the image is too large for the memory available: its "
                                      "header claims " +
                                      claim.message)),
                  std::string::npos)
            << run.err;
        EXPECT_TRUE(IsOneLine(run.err)) << run.err;
    }
    EXPECT_FALSE(fs::exists(Expand("@out.png")));
#endif
}

// A grey PFM (one channel in the file) is a photo or a mask like any other, and a PFM's samples
// of 0 to 1 give the result of the same photo as a PNG.
TEST_F(Cli_Colorize, PfmFilesGiveTheResultsOfThePngsOfTheSamePhoto)
{
    cv::Mat floats;
    m_photo.convertTo(floats, CV_32F, 1.0 / 255);
    ASSERT_TRUE(cv::imwrite(m_dir / "photo.pfm", floats));
    cv::Mat greyMask;
    cv::cvtColor(m_mask, greyMask, cv::COLOR_BGR2GRAY);
    cv::Mat greyFloats;
    greyMask.convertTo(greyFloats, CV_32F, 1.0 / 255);
    ASSERT_TRUE(cv::imwrite(m_dir / "grey-mask.pfm", greyFloats));
    cv::imwrite(m_dir / "grey-mask.png", greyMask);

    const ToolRun fromPfm = Run({"@photo.pfm", "@grey-mask.pfm", "@from-pfm.png"});
    const ToolRun fromPng = Run({"@image.png", "@grey-mask.png", "@from-png.png"});
    ASSERT_EQ(fromPfm.exitCode, 0) << fromPfm.err;
    ASSERT_EQ(fromPng.exitCode, 0) << fromPng.err;
    EXPECT_EQ(fromPfm.out, fromPng.out);
    EXPECT_EQ(Differences(cv::imread(m_dir / "from-pfm.png", cv::IMREAD_UNCHANGED),
                          cv::imread(m_dir / "from-png.png", cv::IMREAD_UNCHANGED)),
              "");
}

TEST_F(Cli_Colorize, HelpExplainsEveryArgument)
{
    for (const char* flag : {"--help", "-h"})
    {
        const ToolRun run = Run({flag});

        EXPECT_EQ(run.exitCode, 0) << flag;
        EXPECT_EQ(run.err, "") << flag;
        for (const char* word : {"Usage: mirel-colorize IMAGE MASK OUT", "IMAGE", "MASK", "OUT",
                                 "--scale", "--region", "--base", "--time", "--threads",
                                 "--quality", "--batch LIST", "IMAGE<TAB>MASK<TAB>OUT", "--version",
                                 "Exit status", "rounded down to a multiple of S"})
            EXPECT_NE(run.out.find(word), std::string::npos) << flag << " lacks " << word;
    }
}

} // namespace
