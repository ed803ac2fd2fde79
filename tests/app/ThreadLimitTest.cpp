// The workbench under a process limit that lets it start no thread: a 12 MP photo opens without
// the image library's thread pool ending the process.

#include <csignal>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include "tests/cli/ToolRunner.h"

namespace
{

TEST(App_ThreadLimit, ATwelveMegapixelPhotoOpensWhenNoThreadCanBeStarted)
{
    const CScratchFolder folder;
    cv::Mat photo(3000, 4000, CV_8UC3);
    cv::randu(photo, 0, 256);
    const std::string path = folder / "photo.png";
    ASSERT_TRUE(cv::imwrite(path, photo));

    ToolConditions limited;
    limited.unprivileged = true;
    limited.processLimit = 1;
    // Long enough to read the photo and make it grey; the program then runs until it is ended.
    limited.signal = SIGTERM;
    limited.signalDelay = std::chrono::seconds(4);
    const ToolRun run = RunTool(MIREL_EXE, {path}, folder.Path(), limited);
    EXPECT_EQ(run.signal, SIGTERM)
        << "exit " << run.exitCode << ", signal " << run.signal << ": " << run.err;
    EXPECT_EQ(run.err.find("terminate called"), std::string::npos) << run.err;
}

} // namespace
