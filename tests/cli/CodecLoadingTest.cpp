// The image library's codecs (and the some 120 libraries they bring) are loaded only by a run
// that meets a format they alone read or write: PNG, JPEG, BMP and PNM files leave them unloaded,
// a TIFF loads them, and the results are the same either way.

#include "CliImages.h"
#include "ToolRunner.h"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace
{
const std::string kTool = MIREL_COLORIZE_EXE;

// Runs the tool with the dynamic loader's report of the libraries it loads; returns that report.
std::string LoadedLibraries(const std::vector<std::string>& args, const CScratchFolder& folder,
                            ToolRun* run)
{
    const fs::path report = folder.Path() / "loader";
    setenv("LD_DEBUG", "libs", 1);
    setenv("LD_DEBUG_OUTPUT", report.c_str(), 1);
    *run = RunTool(kTool, args, folder.Path());
    unsetenv("LD_DEBUG");
    unsetenv("LD_DEBUG_OUTPUT");
    std::string text;
    for (const auto& entry : fs::directory_iterator(folder.Path()))
    {
        if (entry.path().filename().string().rfind("loader", 0) != 0)
            continue;
        std::ifstream in(entry.path());
        text.append(std::istreambuf_iterator<char>(in), {});
        fs::remove(entry.path());
    }
    return text;
}

struct FormatCase
{
    const char* name;
    const char* image;
    const char* mask;
    const char* out;
    bool loadsLibraryCodecs;
};

void PrintTo(const FormatCase& c, std::ostream* os)
{
    *os << c.name;
}

class Cli_CodecLoading : public testing::TestWithParam<FormatCase>
{
};

TEST_P(Cli_CodecLoading, OnlyFormatsWithoutTheirOwnCodecLoadTheLibrarys)
{
    const FormatCase& c = GetParam();
    CScratchFolder folder;
    const cv::Mat photo = clitest::MakePhoto(64, 48);
    ASSERT_TRUE(cv::imwrite(folder / c.image, photo));
    ASSERT_TRUE(cv::imwrite(folder / c.mask, clitest::MakeMask(64, 48)));

    ToolRun run;
    const std::string loaded =
        LoadedLibraries({folder / c.image, folder / c.mask, folder / c.out}, folder, &run);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_FALSE(loaded.empty()) << "the loader reported nothing";
    EXPECT_EQ(loaded.find("libopencv_imgcodecs") != std::string::npos, c.loadsLibraryCodecs);

    // The same run written as PNG: a lossless OUT holds the same pixels.
    const ToolRun reference = RunTool(
        kTool, {folder / c.image, folder / c.mask, folder / "reference.png"}, folder.Path());
    ASSERT_EQ(reference.exitCode, 0) << reference.err;
    if (std::string(c.out).find(".jpg") == std::string::npos)
    {
        const cv::Mat out = cv::imread(folder / c.out, cv::IMREAD_COLOR);
        const cv::Mat expected = cv::imread(folder / "reference.png", cv::IMREAD_COLOR);
        ASSERT_EQ(out.size(), expected.size());
        EXPECT_EQ(cv::norm(out, expected, cv::NORM_INF), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, Cli_CodecLoading,
    testing::Values(FormatCase{"Png", "photo.png", "scribbles.png", "out.png", false},
                    FormatCase{"JpegPhotoBmpMaskPpmOut", "photo.jpg", "scribbles.bmp", "out.ppm",
                               false},
                    FormatCase{"PpmPhotoJpegOut", "photo.ppm", "scribbles.png", "out.jpg", false},
                    FormatCase{"TiffPhoto", "photo.tif", "scribbles.png", "out.png", true},
                    FormatCase{"WebpOut", "photo.png", "scribbles.png", "out.webp", true}),
    [](const testing::TestParamInfo<FormatCase>& paramInfo)
    { return std::string(paramInfo.param.name); });
} // namespace
