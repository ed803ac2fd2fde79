// What Colorize from Scribbles did inside GIMP (cases.scm, run by the Gimp_RunPlugInHeadless
// fixture) against mirel-colorize on the same files, pixel for pixel: the three forms, a fast run
// of an odd size, a selection alone and on an earlier result, the input layers after the runs,
// the layers' order, and the refusals' messages.

#include "ToolRunner.h"
#include "engine/BlendSolver.h"
#include "engine/FastStrips.h"
#include "engine/SeamlessSeeds.h"

#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

const fs::path kOut = MIREL_GIMP_OUTPUT;
const std::string kSamples = MIREL_SAMPLES_DIR;
const std::string kGrey = kSamples + "/coffee-grey.png";
const std::string kMask = kSamples + "/coffee-mask.png";
const cv::Rect kRectangle(100, 80, 240, 160); // the selection's bounding rectangle in cases.scm

cv::Mat ReadPicture(const fs::path& path)
{
    const cv::Mat picture = cv::imread(path.string(), cv::IMREAD_COLOR);
    EXPECT_FALSE(picture.empty()) << "GIMP saved no " << path;
    return picture;
}

// mirel-colorize's result on IMAGE and MASK with these options.
cv::Mat BatchResult(const std::string& image, const std::string& mask,
                    std::vector<std::string> options)
{
    const CScratchFolder scratch("batch");
    const std::string out = scratch / "out.png";
    options.insert(options.begin(), {image, mask, out});
    const ToolRun run = RunTool(MIREL_COLORIZE_EXE, options, scratch.Path());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return cv::imread(out, cv::IMREAD_COLOR);
}

int Differences(const cv::Mat& a, const cv::Mat& b)
{
    if (a.size() != b.size() || a.type() != b.type())
        return -1;
    cv::Mat diff;
    cv::absdiff(a, b, diff);
    return cv::countNonZero(diff.reshape(1));
}

// The lines of cases.scm's "NAME<SEPARATOR>TEXT" files.
std::map<std::string, std::string> Lines(const std::string& file, char separator)
{
    std::map<std::string, std::string> lines;
    std::ifstream in(kOut / file);
    for (std::string line; std::getline(in, line);)
    {
        const std::size_t at = line.find(separator);
        if (at != std::string::npos)
            lines[line.substr(0, at)] = line.substr(at + 1);
    }
    return lines;
}

struct FormCase
{
    const char* name;
    std::vector<std::string> options;
};

class Gimp_Form : public testing::TestWithParam<FormCase>
{
};

TEST_P(Gimp_Form, TheResultLayerIsTheBatchToolsResult)
{
    const FormCase& c = GetParam();
    EXPECT_EQ(Differences(ReadPicture(kOut / (std::string(c.name) + ".png")),
                          BatchResult(kGrey, kMask, c.options)),
              0);
}

INSTANTIATE_TEST_SUITE_P(Forms, Gimp_Form,
                         testing::Values(FormCase{"full", {}}, FormCase{"fast", {"--scale", "4"}},
                                         FormCase{"quality", {"--quality"}}),
                         [](const testing::TestParamInfo<FormCase>& info)
                         { return std::string(info.param.name); });

TEST(Gimp_PlugIn, AFastRunOfAnOddSizeFillsTheLastColumnsAndRowsAsTheWorkbenchDoes)
{
    const CScratchFolder scratch("cropped");
    const cv::Rect crop(0, 0, 598, 397);
    const cv::Mat grey = cv::imread(kGrey, cv::IMREAD_COLOR)(crop);
    cv::imwrite(scratch / "grey.png", grey);
    cv::imwrite(scratch / "mask.png", cv::imread(kMask, cv::IMREAD_COLOR)(crop));
    cv::Mat expected = BatchResult(scratch / "grey.png", scratch / "mask.png", {"--scale", "4"});
    cv::Mat grey1;
    cv::cvtColor(grey, grey1, cv::COLOR_BGR2GRAY);
    FillUnwrittenStrips(expected, grey1, 4);
    EXPECT_EQ(Differences(ReadPicture(kOut / "fast-598x397.png"), expected), 0);
}

TEST(Gimp_PlugIn, ASelectionAloneIsItsRectangleAsTheBatchToolsRegion)
{
    const cv::Mat region =
        BatchResult(kGrey, kMask,
                    {"--region", std::to_string(kRectangle.x) + "," + std::to_string(kRectangle.y) +
                                     "," + std::to_string(kRectangle.width) + "," +
                                     std::to_string(kRectangle.height)});
    EXPECT_EQ(Differences(ReadPicture(kOut / "selection.png"), region(kRectangle)), 0);
    EXPECT_EQ(Lines("facts.txt", ' ')["selection"], "100 80") << "the layer's place";
}

TEST(Gimp_PlugIn, ASelectionOnAnEarlierResultIsTheWorkbenchsSeamlessRectangle)
{
    const cv::Mat full = BatchResult(kGrey, kMask, {});
    cv::Mat grey;
    cv::cvtColor(cv::imread(kGrey, cv::IMREAD_COLOR), grey, cv::COLOR_BGR2GRAY);
    const cv::Mat seeds = SeamlessScribbles(cv::imread(kMask, cv::IMREAD_COLOR),
                                            ChromaOfColours(full, grey), kRectangle);
    cv::Mat expected = full.clone();
    CBlendSolver solver;
    ASSERT_EQ(solver.Run(expected, grey, seeds, 1,
                         {kRectangle.x, kRectangle.y, kRectangle.width, kRectangle.height}),
              SolveOutcome::Solved);
    EXPECT_EQ(Differences(ReadPicture(kOut / "seamless.png"), expected), 0);
    EXPECT_EQ(Lines("facts.txt", ' ')["seamless"], "0 0") << "the whole earlier result, redone";
}

TEST(Gimp_PlugIn, ThePhotoAndScribbleLayersStayAsTheyWere)
{
    EXPECT_EQ(
        Differences(ReadPicture(kOut / "photo-after.png"), cv::imread(kGrey, cv::IMREAD_COLOR)), 0);
    EXPECT_EQ(
        Differences(ReadPicture(kOut / "scribbles-after.png"), cv::imread(kMask, cv::IMREAD_COLOR)),
        0);
}

TEST(Gimp_PlugIn, EachResultIsANewLayerAboveTheInputsAndTheEarlierResults)
{
    EXPECT_EQ(Lines("facts.txt", ' ')["layers"],
              "(Colorized (full, selection) #1 Colorized (full) Colorized (quality) "
              "Colorized (fast) Colorized (full, selection) coffee-mask.png Background)");
}

struct RefusalCase
{
    const char* name;
    std::vector<std::string> says;
};

class Gimp_Refusal : public testing::TestWithParam<RefusalCase>
{
};

TEST_P(Gimp_Refusal, NamesTheProblemAndTheWayOut)
{
    const RefusalCase& c = GetParam();
    const std::map<std::string, std::string> errors = Lines("errors.txt", '\t');
    ASSERT_TRUE(errors.count(c.name)) << "no refusal recorded for " << c.name;
    for (const std::string& part : c.says)
        EXPECT_NE(errors.at(c.name).find(part), std::string::npos) << errors.at(c.name);
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, Gimp_Refusal,
    testing::Values(RefusalCase{"grey_image", {"needs an RGB image", "Image > Mode > RGB"}},
                    RefusalCase{"one_layer",
                                {"needs a scribble layer above the photo", "Layer > New Layer"}},
                    RefusalCase{"same_layer", {"two different layers"}},
                    RefusalCase{"other_size",
                                {"the scribble layer \"Small\"", "the photo layer \"Background\"",
                                 "300 x 200 pixels at (0, 0)", "600 x 400 pixels at (0, 0)",
                                 "Layer > Layer to Image Size"}},
                    RefusalCase{"unknown_form", {"invalid input arguments", "not 7"}}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// Under the sanitizers the plug-in writes its reports into the output folder.
TEST(Gimp_PlugIn, LeavesNoSanitizerReport)
{
    for (const fs::directory_entry& entry : fs::directory_iterator(kOut))
        if (entry.path().filename().string().rfind("sanitizer", 0) == 0)
        {
            std::ifstream in(entry.path());
            ADD_FAILURE() << entry.path() << ":\n" << in.rdbuf();
        }
}

} // namespace
