#include "ToolRunner.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <cstdlib>
#include <string>

namespace fs = std::filesystem;

namespace
{

fs::path SamplesFolder()
{
    const char* folder = std::getenv("MIREL_SAMPLES");
    return folder ? fs::path(folder) : fs::path();
}

// The committed sample images are exactly what their generator draws from the photo.
TEST(Cli_Sample, CommittedImagesMatchTheirGenerator)
{
    CScratchFolder scratch;
    const ToolRun run = RunTool(MIREL_MAKE_SAMPLE_EXE, {scratch.Path().string()}, scratch.Path());
    ASSERT_EQ(run.exitCode, 0) << run.err;

    for (const char* name : {"coffee-grey.png", "coffee-mask.png"})
    {
        const cv::Mat committed =
            cv::imread((SamplesFolder() / name).string(), cv::IMREAD_UNCHANGED);
        const cv::Mat generated = cv::imread(scratch / name, cv::IMREAD_UNCHANGED);
        ASSERT_FALSE(committed.empty()) << name << " missing from " << SamplesFolder();
        ASSERT_FALSE(generated.empty()) << name << " not generated";
        ASSERT_EQ(committed.size(), generated.size()) << name;
        ASSERT_EQ(committed.type(), generated.type()) << name;
        cv::Mat differs;
        cv::compare(committed.reshape(1), generated.reshape(1), differs, cv::CMP_NE);
        EXPECT_EQ(cv::countNonZero(differs), 0)
            << name << " differs from what mirel-make-sample draws; regenerate it";
    }
}

} // namespace
