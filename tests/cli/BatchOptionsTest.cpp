// The command-line parser called directly: what every option, form and misuse becomes, word for
// word; and the two programs that answer with it.

#include "cli/BatchOptions.h"
#include "ToolRunner.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{

// The options that differ from those of an empty command line, as "field=value" words.
std::string Described(const BatchOptions& options)
{
    const auto fields = [](const BatchOptions& o)
    {
        const auto quoted = [](const std::string& text) { return "'" + text + "'"; };
        const auto yes = [](bool flag) { return std::string(flag ? "yes" : "no"); };
        const SolveRegion& r = o.region;
        return std::vector<std::pair<const char*, std::string>>{
            {"image", quoted(o.imagePath)},
            {"mask", quoted(o.maskPath)},
            {"out", quoted(o.outPath)},
            {"base", quoted(o.basePath)},
            {"scale", std::to_string(o.scale)},
            {"hasRegion", yes(o.hasRegion)},
            {"region", std::to_string(r.x) + "," + std::to_string(r.y) + "," +
                           std::to_string(r.width) + "," + std::to_string(r.height)},
            {"time", yes(o.printTime)},
            {"threads", std::to_string(o.threads)},
            {"quality", yes(o.quality)},
            {"batch", yes(o.batch)},
            {"list", quoted(o.batchPath)},
            {"clip", yes(o.clip)},
            {"input", quoted(o.clipInput)},
            {"keyframes", quoted(o.keyframesPath)},
            {"hasFrames", yes(o.hasFrames)},
            {"frames", std::to_string(o.framesFirst) + "-" + std::to_string(o.framesLast)},
            {"force", yes(o.force)}};
    };
    const auto given = fields(options);
    const auto unset = fields(BatchOptions());
    std::string text;
    for (std::size_t i = 0; i < given.size(); ++i)
        if (given[i].second != unset[i].second)
            text += (text.empty() ? "" : " ") + std::string(given[i].first) + "=" + given[i].second;
    return text;
}

struct ParseCase
{
    const char* name;
    std::vector<std::string> args;
    ParseOutcome outcome;
    // Run: the options, Described; Error: the whole message; Help and Version: nothing.
    std::string result;
};

void PrintTo(const ParseCase& c, std::ostream* os)
{
    *os << c.name;
}

class Cli_BatchArguments : public testing::TestWithParam<ParseCase>
{
};

TEST_P(Cli_BatchArguments, GiveTheirOutcome)
{
    const ParseCase& c = GetParam();
    std::vector<const char*> argv;
    for (const std::string& arg : c.args)
        argv.push_back(arg.c_str());
    BatchOptions options;
    std::string error;

    const ParseOutcome outcome =
        ParseBatchArguments(static_cast<int>(argv.size()), argv.data(), options, error);

    ASSERT_EQ(static_cast<int>(outcome), static_cast<int>(c.outcome)) << error;
    EXPECT_EQ(error, outcome == ParseOutcome::Error ? c.result : "");
    if (outcome == ParseOutcome::Run)
    {
        EXPECT_EQ(Described(options), c.result);
    }
}

std::string CaseName(const testing::TestParamInfo<ParseCase>& info)
{
    return info.param.name;
}

constexpr ParseOutcome kRun = ParseOutcome::Run;
constexpr ParseOutcome kError = ParseOutcome::Error;

INSTANTIATE_TEST_SUITE_P(
    Runs, Cli_BatchArguments,
    testing::Values(
        ParseCase{"Photo", {"a", "b", "c"}, kRun, "image='a' mask='b' out='c'"},
        ParseCase{"PhotoWithEveryOption",
                  {"a", "b", "c", "--scale", "4", "--region", "1,2,3,4", "--base", "r.png",
                   "--time", "--threads", "8", "--quality"},
                  kRun,
                  "image='a' mask='b' out='c' base='r.png' scale=4 hasRegion=yes region=1,2,3,4 "
                  "time=yes threads=8 quality=yes"},
        ParseCase{"InlineValues",
                  {"--scale=2", "--region=0,0,0,0", "--base=r.png", "--threads=0", "a", "b", "c"},
                  kRun,
                  "image='a' mask='b' out='c' base='r.png' scale=2 hasRegion=yes"},
        ParseCase{"InlineValueSplitAtTheFirstEquals",
                  {"a", "b", "c", "--base=x=y.png"},
                  kRun,
                  "image='a' mask='b' out='c' base='x=y.png'"},
        ParseCase{"OptionsBetweenFiles",
                  {"--time", "a", "--scale", "2", "b", "--quality", "c"},
                  kRun,
                  "image='a' mask='b' out='c' scale=2 time=yes quality=yes"},
        ParseCase{"DoubleDashEndsTheOptions",
                  {"--scale", "2", "--", "-x", "--help", "--time"},
                  kRun,
                  "image='-x' mask='--help' out='--time' scale=2"},
        ParseCase{"LoneDashIsAFile", {"-", "b", "c"}, kRun, "image='-' mask='b' out='c'"},
        ParseCase{"ValueThatLooksLikeAnOption",
                  {"a", "b", "c", "--base", "--time"},
                  kRun,
                  "image='a' mask='b' out='c' base='--time'"},
        ParseCase{"LargestNumbers",
                  {"a", "b", "c", "--scale", "2147483647", "--threads", "1024", "--region",
                   "2147483647,0,0,2147483647"},
                  kRun,
                  "image='a' mask='b' out='c' scale=2147483647 hasRegion=yes "
                  "region=2147483647,0,0,2147483647 threads=1024"},
        ParseCase{"LeadingZeros",
                  {"a", "b", "c", "--scale", "007", "--threads", "0001"},
                  kRun,
                  "image='a' mask='b' out='c' scale=7 threads=1"},
        ParseCase{"BatchWithEveryOption",
                  {"--batch", "list.txt", "--scale", "4", "--region", "1,2,3,4", "--base", "r.png",
                   "--time", "--threads", "3", "--quality"},
                  kRun,
                  "base='r.png' scale=4 hasRegion=yes region=1,2,3,4 time=yes threads=3 "
                  "quality=yes batch=yes list='list.txt'"},
        ParseCase{"BatchFromStandardInput", {"--batch=-"}, kRun, "batch=yes list='-'"},
        ParseCase{"ClipWithEveryOption",
                  {"--clip", "in.mkv", "--keyframes", "keys", "out", "--frames", "3-9", "--quality",
                   "--threads", "2", "--time", "--force"},
                  kRun,
                  "out='out' time=yes threads=2 quality=yes clip=yes input='in.mkv' "
                  "keyframes='keys' hasFrames=yes frames=3-9 force=yes"},
        ParseCase{"ClipOutputFirstAndInlineValues",
                  {"out", "--clip=in/f%06d.png", "--keyframes=keys", "--frames=0-0"},
                  kRun,
                  "out='out' clip=yes input='in/f%06d.png' keyframes='keys' hasFrames=yes"},
        ParseCase{"ClipOfOneFrame",
                  {"--clip", "in", "--keyframes", "k", "out", "--frames", "5-5"},
                  kRun,
                  "out='out' clip=yes input='in' keyframes='k' hasFrames=yes frames=5-5"}),
    CaseName);

INSTANTIATE_TEST_SUITE_P(
    Answers, Cli_BatchArguments,
    testing::Values(ParseCase{"Help", {"--help"}, ParseOutcome::Help, ""},
                    ParseCase{"ShortHelp", {"-h"}, ParseOutcome::Help, ""},
                    ParseCase{"Version", {"--version"}, ParseOutcome::Version, ""},
                    ParseCase{"HelpAmongFiles", {"a", "--help"}, ParseOutcome::Help, ""},
                    ParseCase{"HelpBeforeAMistake", {"--help", "--colour"}, ParseOutcome::Help, ""},
                    ParseCase{
                        "FirstAnswerCounts", {"--version", "--help"}, ParseOutcome::Version, ""},
                    ParseCase{"HelpInAClip", {"--clip", "in", "--help"}, ParseOutcome::Help, ""}),
    CaseName);

INSTANTIATE_TEST_SUITE_P(
    Names, Cli_BatchArguments,
    testing::Values(
        ParseCase{"Unknown",
                  {"a", "b", "c", "--colour"},
                  kError,
                  "unknown option '--colour' (see --help)"},
        ParseCase{"UnknownWithAValue",
                  {"--colour=red"},
                  kError,
                  "unknown option '--colour' (see --help)"},
        ParseCase{"UnknownShort", {"-x"}, kError, "unknown option '-x' (see --help)"},
        ParseCase{"SingleDash", {"-scale", "2"}, kError, "unknown option '-scale' (see --help)"},
        ParseCase{"WrongCase", {"--Scale", "2"}, kError, "unknown option '--Scale' (see --help)"},
        ParseCase{"DashEquals", {"-=1"}, kError, "unknown option '-' (see --help)"},
        ParseCase{"DoubleDashEquals", {"--=3"}, kError, "unknown option '--' (see --help)"},
        ParseCase{"HelpWithAValue", {"--help=yes"}, kError, "unknown option '--help' (see --help)"},
        ParseCase{"ShortHelpWithAValue", {"-h=1"}, kError, "unknown option '-h' (see --help)"},
        ParseCase{"VersionWithAValue",
                  {"--version=1"},
                  kError,
                  "unknown option '--version' (see --help)"},
        ParseCase{"MistakeBeforeHelp",
                  {"--colour", "--help"},
                  kError,
                  "unknown option '--colour' (see --help)"},
        ParseCase{"HelpAfterTheOptionsEnd",
                  {"--", "--help"},
                  kError,
                  "missing MASK (usage: mirel-colorize IMAGE MASK OUT [options]; see --help)"},
        ParseCase{"TimeWithAValue",
                  {"a", "b", "c", "--time=1"},
                  kError,
                  "option '--time' takes no value"},
        ParseCase{"QualityWithAnEmptyValue",
                  {"a", "b", "c", "--quality="},
                  kError,
                  "option '--quality' takes no value"},
        ParseCase{"ForceWithAValue", {"--force=yes"}, kError, "option '--force' takes no value"}),
    CaseName);

INSTANTIATE_TEST_SUITE_P(
    MissingValues, Cli_BatchArguments,
    testing::Values(
        ParseCase{"Scale",
                  {"a", "b", "c", "--scale"},
                  kError,
                  "option '--scale' needs a value (see --help)"},
        ParseCase{"Region",
                  {"a", "b", "c", "--region"},
                  kError,
                  "option '--region' needs a value (see --help)"},
        ParseCase{"Base",
                  {"a", "b", "c", "--base"},
                  kError,
                  "option '--base' needs a value (see --help)"},
        ParseCase{"Threads",
                  {"a", "b", "c", "--threads"},
                  kError,
                  "option '--threads' needs a value (see --help)"},
        ParseCase{"Batch", {"--batch"}, kError, "option '--batch' needs a value (see --help)"},
        ParseCase{"Clip", {"--clip"}, kError, "option '--clip' needs a value (see --help)"},
        ParseCase{"Keyframes",
                  {"--clip", "in", "--keyframes"},
                  kError,
                  "option '--keyframes' needs a value (see --help)"},
        ParseCase{"Frames",
                  {"--clip", "in", "--frames"},
                  kError,
                  "option '--frames' needs a value (see --help)"},
        ParseCase{"BeforeARepeat",
                  {"a", "b", "c", "--scale", "1", "--scale"},
                  kError,
                  "option '--scale' needs a value (see --help)"},
        ParseCase{
            "UnknownBeforeMissing", {"--scales"}, kError, "unknown option '--scales' (see --help)"},
        ParseCase{"BaseEmpty", {"a", "b", "c", "--base="}, kError, "--base needs a file name"},
        ParseCase{"BatchEmpty",
                  {"--batch", ""},
                  kError,
                  "--batch needs a file name (or - for standard input)"},
        ParseCase{"ClipEmpty",
                  {"--clip=", "--keyframes", "k", "out"},
                  kError,
                  "--clip needs a video, a folder of frames or a pattern"},
        ParseCase{"KeyframesEmpty",
                  {"--clip", "in", "--keyframes=", "out"},
                  kError,
                  "--keyframes needs a folder of keyframe masks"}),
    CaseName);

const std::string kScaleIsNot = "' is not a whole number of 1 or more";
const std::string kThreadsIsNot = "' is not a whole number of 0 or more (0 for every core)";
const std::string kRegionIsNot =
    "' is not X,Y,W,H: four whole numbers of 0 or more, separated by commas";
const std::string kFramesIsNot =
    "' is not A-B: two frame numbers, the first no larger than the second";

ParseCase BadValue(const char* name, const std::string& option, const std::string& value,
                   const std::string& reason)
{
    std::vector<std::string> args = {"a", "b", "c", option, value};
    if (option == "--frames")
        args = {"--clip", "in", "--keyframes", "k", "out", option, value};
    return {name, args, kError, option + " '" + value + reason};
}

INSTANTIATE_TEST_SUITE_P(
    BadValues, Cli_BatchArguments,
    testing::Values(BadValue("ScaleZero", "--scale", "0", kScaleIsNot),
                    BadValue("ScaleFraction", "--scale", "1.5", kScaleIsNot),
                    BadValue("ScaleNegative", "--scale", "-1", kScaleIsNot),
                    BadValue("ScalePlusSign", "--scale", "+4", kScaleIsNot),
                    BadValue("ScaleSpace", "--scale", " 4", kScaleIsNot),
                    BadValue("ScaleTrailingLetter", "--scale", "4x", kScaleIsNot),
                    BadValue("ScaleEmpty", "--scale", "", kScaleIsNot),
                    BadValue("ScaleAboveIntMax", "--scale", "2147483648", kScaleIsNot),
                    BadValue("ScaleOverflows", "--scale", "99999999999999999999", kScaleIsNot),
                    BadValue("ScaleTakesTheNextOption", "--scale", "--time", kScaleIsNot),
                    BadValue("ScaleTakesHelp", "--scale", "--help", kScaleIsNot),
                    BadValue("ThreadsWord", "--threads", "all", kThreadsIsNot),
                    BadValue("ThreadsNegative", "--threads", "-2", kThreadsIsNot),
                    BadValue("ThreadsEmpty", "--threads", "", kThreadsIsNot),
                    BadValue("ThreadsAboveIntMax", "--threads", "99999999999", kThreadsIsNot),
                    BadValue("ThreadsAboveTheMost", "--threads", "1025",
                             "' is more than 1024, the most threads a run may use"),
                    BadValue("ThreadsFarAboveTheMost", "--threads", "100000",
                             "' is more than 1024, the most threads a run may use"),
                    BadValue("RegionThreeFields", "--region", "1,2,3", kRegionIsNot),
                    BadValue("RegionFiveFields", "--region", "1,2,3,4,5", kRegionIsNot),
                    BadValue("RegionEmptyField", "--region", "1,,3,4", kRegionIsNot),
                    BadValue("RegionLeadingComma", "--region", ",1,2,3", kRegionIsNot),
                    BadValue("RegionTrailingComma", "--region", "1,2,3,", kRegionIsNot),
                    BadValue("RegionLetters", "--region", "1,2,x,4", kRegionIsNot),
                    BadValue("RegionNegative", "--region", "-1,0,4,4", kRegionIsNot),
                    BadValue("RegionSemicolons", "--region", "1;2;3;4", kRegionIsNot),
                    BadValue("RegionOverflows", "--region", "0,0,2147483648,1", kRegionIsNot),
                    BadValue("RegionEmpty", "--region", "", kRegionIsNot),
                    BadValue("FramesBackwards", "--frames", "9-3", kFramesIsNot),
                    BadValue("FramesOneNumber", "--frames", "12", kFramesIsNot),
                    BadValue("FramesOpenEnd", "--frames", "4-", kFramesIsNot),
                    BadValue("FramesOpenStart", "--frames", "-4", kFramesIsNot),
                    BadValue("FramesThreeNumbers", "--frames", "1-2-3", kFramesIsNot),
                    BadValue("FramesLetters", "--frames", "a-b", kFramesIsNot),
                    BadValue("FramesEmpty", "--frames", "", kFramesIsNot)),
    CaseName);

INSTANTIATE_TEST_SUITE_P(
    Repeats, Cli_BatchArguments,
    testing::Values(
        ParseCase{"Scale",
                  {"a", "b", "c", "--scale", "1", "--scale=4"},
                  kError,
                  "option '--scale' is given twice"},
        ParseCase{"Region",
                  {"a", "b", "c", "--region=1,1,1,1", "--region", "1,1,1,1"},
                  kError,
                  "option '--region' is given twice"},
        ParseCase{"Base",
                  {"a", "b", "c", "--base", "x", "--base", "x"},
                  kError,
                  "option '--base' is given twice"},
        ParseCase{"Threads",
                  {"a", "b", "c", "--threads", "1", "--threads", "2"},
                  kError,
                  "option '--threads' is given twice"},
        ParseCase{
            "Time", {"--time", "a", "b", "c", "--time"}, kError, "option '--time' is given twice"},
        ParseCase{"Quality",
                  {"--quality", "--batch", "l", "--quality"},
                  kError,
                  "option '--quality' is given twice"},
        ParseCase{
            "Batch", {"--batch", "l", "--batch", "m"}, kError, "option '--batch' is given twice"},
        ParseCase{"Clip",
                  {"--clip", "a.mkv", "--clip", "b.mkv", "--keyframes", "k", "out"},
                  kError,
                  "option '--clip' is given twice"},
        ParseCase{"Keyframes",
                  {"--clip", "in", "--keyframes", "k", "--keyframes", "k", "out"},
                  kError,
                  "option '--keyframes' is given twice"},
        ParseCase{"Frames",
                  {"--clip", "in", "--frames", "1-2", "--frames", "1-2"},
                  kError,
                  "option '--frames' is given twice"},
        ParseCase{"Force", {"--force", "--force"}, kError, "option '--force' is given twice"},
        ParseCase{"RepeatBeforeABadValue",
                  {"a", "b", "c", "--scale", "1", "--scale", "x"},
                  kError,
                  "option '--scale' is given twice"},
        ParseCase{
            "ValueBeforeARepeat", {"--time", "--time=1"}, kError, "option '--time' takes no value"},
        ParseCase{"FirstMistakeCounts",
                  {"--time", "--time", "--colour"},
                  kError,
                  "option '--time' is given twice"}),
    CaseName);

INSTANTIATE_TEST_SUITE_P(
    Forms, Cli_BatchArguments,
    testing::Values(ParseCase{"BatchInAClip",
                              {"--clip", "in.mkv", "--keyframes", "k", "--batch", "list.txt"},
                              kError,
                              "option '--batch' does not apply to --clip (see --help)"},
                    ParseCase{"ScaleInAClip",
                              {"--clip", "in.mkv", "--keyframes", "k", "out", "--scale", "4"},
                              kError,
                              "option '--scale' does not apply to --clip (see --help)"},
                    ParseCase{"RegionInAClip",
                              {"--clip", "in", "--keyframes", "k", "o", "--region=1,1,1,1"},
                              kError,
                              "option '--region' does not apply to --clip (see --help)"},
                    ParseCase{"BaseInAClip",
                              {"--base", "r.png", "--clip", "in", "--keyframes", "k", "o"},
                              kError,
                              "option '--base' does not apply to --clip (see --help)"},
                    // The first refused in the order --batch, --scale, --region, --base, whatever
                    // the order typed.
                    ParseCase{
                        "ScaleBeforeBase",
                        {"--clip", "in", "--keyframes", "k", "o", "--base", "b", "--scale", "2"},
                        kError,
                        "option '--scale' does not apply to --clip (see --help)"},
                    ParseCase{"BatchBeforeRegion",
                              {"--clip", "in", "--region", "1,1,1,1", "--batch", "l"},
                              kError,
                              "option '--batch' does not apply to --clip (see --help)"},
                    ParseCase{"RefusedBeforeKeyframesMissing",
                              {"--clip", "in", "--scale", "2"},
                              kError,
                              "option '--scale' does not apply to --clip (see --help)"},
                    ParseCase{"BadValueBeforeRefused",
                              {"--clip", "in", "--scale", "x"},
                              kError,
                              "--scale 'x' is not a whole number of 1 or more"},
                    ParseCase{"KeyframesInAPhoto",
                              {"a.png", "b.png", "c.png", "--keyframes", "k"},
                              kError,
                              "option '--keyframes' applies only to --clip INPUT (see --help)"},
                    ParseCase{"FramesInAPhoto",
                              {"a.png", "b.png", "c.png", "--frames", "1-5"},
                              kError,
                              "option '--frames' applies only to --clip INPUT (see --help)"},
                    ParseCase{"ForceInAPhoto",
                              {"a.png", "b.png", "c.png", "--force"},
                              kError,
                              "option '--force' applies only to --clip INPUT (see --help)"},
                    ParseCase{"ForceInABatch",
                              {"--batch", "l", "--force"},
                              kError,
                              "option '--force' applies only to --clip INPUT (see --help)"},
                    // The first refused in the order --keyframes, --frames, --force.
                    ParseCase{"FramesBeforeForce",
                              {"a", "b", "c", "--force", "--frames", "1-2"},
                              kError,
                              "option '--frames' applies only to --clip INPUT (see --help)"},
                    ParseCase{"KeyframesBeforeForce",
                              {"--force", "--keyframes", "k"},
                              kError,
                              "option '--keyframes' applies only to --clip INPUT (see --help)"},
                    ParseCase{"RefusedBeforeFilesMissing",
                              {"--force"},
                              kError,
                              "option '--force' applies only to --clip INPUT (see --help)"},
                    ParseCase{"RefusedBeforeFilesInABatch",
                              {"--batch", "l", "x", "--force"},
                              kError,
                              "option '--force' applies only to --clip INPUT (see --help)"}),
    CaseName);

const std::string kPhotoUsage = " (usage: mirel-colorize IMAGE MASK OUT [options]; see --help)";

INSTANTIATE_TEST_SUITE_P(
    Files, Cli_BatchArguments,
    testing::Values(
        ParseCase{"None", {}, kError, "missing IMAGE" + kPhotoUsage},
        ParseCase{"OnlyImage", {"a"}, kError, "missing MASK" + kPhotoUsage},
        ParseCase{"NoOut", {"a", "b", "--time"}, kError, "missing OUT" + kPhotoUsage},
        ParseCase{"MissingBeforeEmpty", {"", "b"}, kError, "missing OUT" + kPhotoUsage},
        ParseCase{"OneTooMany",
                  {"a", "b", "c", "d", ""},
                  kError,
                  "unexpected argument 'd' after IMAGE MASK OUT (see --help)"},
        ParseCase{"ImageEmpty", {"", "b", "c"}, kError, "IMAGE is an empty file name"},
        ParseCase{"MaskEmpty", {"a", "", "c"}, kError, "MASK is an empty file name"},
        ParseCase{"OutEmpty", {"a", "b", ""}, kError, "OUT is an empty file name"},
        ParseCase{"BatchAfterAFile",
                  {"x", "--batch", "l"},
                  kError,
                  "unexpected argument 'x': --batch LIST takes the place of IMAGE MASK OUT (see "
                  "--help)"},
        ParseCase{"BatchWithAnEmptyFile",
                  {"--batch", "l", "--", ""},
                  kError,
                  "unexpected argument '': --batch LIST takes the place of IMAGE MASK OUT (see "
                  "--help)"},
        ParseCase{"ClipWithoutKeyframes",
                  {"--clip", "in.mkv", "out"},
                  kError,
                  "--clip needs --keyframes FOLDER, the keyframes' scribble masks (see --help)"},
        ParseCase{"ClipWithoutAnything",
                  {"--clip", "in.mkv"},
                  kError,
                  "--clip needs --keyframes FOLDER, the keyframes' scribble masks (see --help)"},
        ParseCase{"ClipWithoutOutput",
                  {"--clip", "in.mkv", "--keyframes", "k"},
                  kError,
                  "missing OUTPUT (usage: mirel-colorize --clip INPUT --keyframes FOLDER OUTPUT "
                  "[options]; see --help)"},
        ParseCase{"ClipWithTwoOutputs",
                  {"--clip", "in.mkv", "--keyframes", "k", "a", "b"},
                  kError,
                  "unexpected argument 'b' after OUTPUT (see --help)"},
        ParseCase{"ClipOutputEmpty",
                  {"--clip", "in.mkv", "--keyframes", "k", ""},
                  kError,
                  "OUTPUT is an empty file name"}),
    CaseName);

// The help is written by hand: each option of the table is in it, in the usage of every form
// that accepts it and of no other. The list form takes the photo's options ("[options]").
TEST(Cli_BatchOptionTable, EveryOptionIsInTheUsageOfItsForms)
{
    const std::string help = kBatchUsage;
    const std::size_t listUsage = help.find("       mirel-colorize --batch LIST [options]");
    const std::size_t clipUsage = help.find("       mirel-colorize --clip INPUT");
    ASSERT_NE(listUsage, std::string::npos);
    ASSERT_NE(clipUsage, std::string::npos);
    const std::string photoForm = help.substr(0, listUsage);
    const std::string clipForm = help.substr(clipUsage, help.find("\n\n") - clipUsage);
    for (const BatchOption& option : BatchOptionTable())
    {
        const std::string spelled =
            std::string(option.name) + (option.value ? std::string(" ") + option.value : "");
        EXPECT_NE(help.find(spelled), std::string::npos) << spelled;
        EXPECT_EQ(photoForm.find(spelled) != std::string::npos, (option.forms & kPhotoForm) != 0)
            << spelled;
        EXPECT_EQ(clipForm.find(spelled) != std::string::npos, (option.forms & kClipForm) != 0)
            << spelled;
        if (std::string(option.name) != "--batch")
        {
            EXPECT_EQ((option.forms & kListForm) != 0, (option.forms & kPhotoForm) != 0) << spelled;
        }
    }
}

// What the two programs make of the parser's answers: the exit status and the streams, whole.
struct ToolCase
{
    const char* name;
    const char* program;
    std::vector<std::string> args;
    int exitCode;
    std::string out;
    std::string err;
};

void PrintTo(const ToolCase& c, std::ostream* os)
{
    *os << c.name;
}

class Cli_BatchArgumentsInTools : public testing::TestWithParam<ToolCase>
{
};

TEST_P(Cli_BatchArgumentsInTools, AreAnswered)
{
    const ToolCase& c = GetParam();
    CScratchFolder dir("arguments");
    const ToolRun run = RunTool(c.program, c.args, dir.Path());
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
}

const std::string kClipsOnly = "mirel-colorize: mirel-colorize-clip runs clips only: "
                               "mirel-colorize --clip INPUT --keyframes FOLDER OUTPUT\n";

INSTANTIATE_TEST_SUITE_P(
    Cli, Cli_BatchArgumentsInTools,
    testing::Values(
        ToolCase{"Help", MIREL_COLORIZE_EXE, {"--help"}, 0, kBatchUsage, ""},
        ToolCase{"Version",
                 MIREL_COLORIZE_EXE,
                 {"--version"},
                 0,
                 "mirel-colorize " MIREL_PROJECT_VERSION "\n",
                 ""},
        ToolCase{"Mistake",
                 MIREL_COLORIZE_EXE,
                 {"a", "b", "c", "--scale", "0"},
                 2,
                 "",
                 "mirel-colorize: --scale '0' is not a whole number of 1 or more\n"},
        ToolCase{"ClipToolMistake",
                 MIREL_COLORIZE_CLIP_EXE,
                 {"--clip", "in.mkv", "--keyframes", "k", "out", "--scale", "4"},
                 2,
                 "",
                 "mirel-colorize: option '--scale' does not apply to --clip (see --help)\n"},
        ToolCase{
            "ClipToolGivenAPhoto", MIREL_COLORIZE_CLIP_EXE, {"a", "b", "c"}, 2, "", kClipsOnly},
        ToolCase{
            "ClipToolGivenABatch", MIREL_COLORIZE_CLIP_EXE, {"--batch", "l"}, 2, "", kClipsOnly},
        ToolCase{"ClipToolAskedForHelp", MIREL_COLORIZE_CLIP_EXE, {"--help"}, 2, "", kClipsOnly}),
    [](const testing::TestParamInfo<ToolCase>& paramInfo)
    { return std::string(paramInfo.param.name); });

} // namespace
