// Hostile headers of every format, given to the batch tool as IMAGE and as MASK: exit 1, one line
// that blames the file given, the output as it was and no temporary file.

#include "CliImages.h"
#include "ToolRunner.h"
#include "tests/imageio/HostileFiles.h"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include <fstream>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace
{

class Cli_Hostile : public testing::TestWithParam<hostile::HostileFile>
{
};

TEST_P(Cli_Hostile, IsRefusedWithOneLineAndTheOutputKept)
{
    const hostile::HostileFile& file = GetParam();
    const CScratchFolder dir;
    const std::string hostilePath = dir / ("hostile" + file.extension);
    std::ofstream(hostilePath, std::ios::binary) << file.bytes;
    cv::imwrite(dir / "photo.png", clitest::MakePhoto(16, 12));
    cv::imwrite(dir / "mask.png", clitest::MakeMask(16, 12));
    const std::string out = dir / "out.png";
    std::ofstream(out, std::ios::binary) << "an earlier result";

    for (const char* role : {"IMAGE", "MASK"})
    {
        const bool asImage = std::string(role) == "IMAGE";
        const ToolRun run = RunTool(MIREL_COLORIZE_EXE,
                                    {asImage ? hostilePath : dir / "photo.png",
                                     asImage ? dir / "mask.png" : hostilePath, out},
                                    dir.Path());

        EXPECT_EQ(run.exitCode, 1) << role << ": " << run.err;
        EXPECT_EQ(run.out, "") << role;
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << role << ": not one line: " << run.err;
        EXPECT_EQ(
            run.err.rfind("mirel-colorize: " + std::string(role) + " '" + hostilePath + "': ", 0),
            0u)
            << run.err;
        std::ifstream kept(out, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "an earlier result");
        std::set<std::string> files;
        for (const auto& entry : fs::directory_iterator(dir.Path()))
            files.insert(entry.path().filename().string());
        EXPECT_EQ(files, (std::set<std::string>{"hostile" + file.extension, "photo.png", "mask.png",
                                                "out.png"}))
            << role;
    }
}

INSTANTIATE_TEST_SUITE_P(Files, Cli_Hostile, testing::ValuesIn(hostile::HostileFiles()),
                         [](const testing::TestParamInfo<hostile::HostileFile>& paramInfo)
                         { return paramInfo.param.name; });

} // namespace
