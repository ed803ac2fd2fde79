// The workbench under a process limit that lets it start no thread: a 12 MP photo opens without
// the image library's thread pool ending the process.

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "tests/cli/ToolRunner.h"

namespace
{

// A 12 MP photo alone (only the conversions to grey run), and with scribbles, whose live preview
// then cannot start its run's thread: the workbench keeps running in both.
TEST(App_ThreadLimit, ATwelveMegapixelPhotoOpensWhenNoThreadCanBeStarted)
{
    const CScratchFolder folder;
    cv::Mat photo(3000, 4000, CV_8UC3);
    cv::randu(photo, 0, 256);
    const std::string path = folder / "photo.png";
    ASSERT_TRUE(cv::imwrite(path, photo));
    cv::Mat mask = cv::Mat::zeros(photo.size(), CV_8UC3);
    cv::line(mask, {100, 100}, {900, 300}, cv::Scalar(40, 90, 200), 9);
    const std::string maskPath = folder / "photo-scribbles.png";
    ASSERT_TRUE(cv::imwrite(maskPath, mask));

    for (const std::vector<std::string>& args :
         {std::vector<std::string>{path}, std::vector<std::string>{path, maskPath}})
    {
        ToolConditions limited;
        limited.unprivileged = true;
        limited.processLimit = 1;
        // Long enough to read the photo and make it grey; the program then runs until it is
        // ended.
        limited.signal = SIGTERM;
        limited.signalDelay = std::chrono::seconds(4);
        const ToolRun run = RunTool(MIREL_EXE, args, folder.Path(), limited);
        EXPECT_EQ(run.signal, SIGTERM) << args.size() << " files: exit " << run.exitCode
                                       << ", signal " << run.signal << ": " << run.err;
        EXPECT_EQ(run.err.find("terminate called"), std::string::npos) << run.err;
    }
}

} // namespace
