#include "CliImages.h"
#include "ToolRunner.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{
const std::string kTool = MIREL_COLORIZE_EXE;

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Where two images differ, or "" when they are equal.
std::string Difference(const cv::Mat& actual, const cv::Mat& expected)
{
    if (actual.empty() || expected.empty())
        return "an image is missing";
    if (actual.size() != expected.size() || actual.type() != expected.type())
        return "size or type differs";
    cv::Mat differs;
    cv::compare(actual.reshape(1), expected.reshape(1), differs, cv::CMP_NE);
    const int count = cv::countNonZero(differs);
    return count == 0 ? std::string() : std::to_string(count) + " bytes differ";
}

// Three photos of different sizes with their scribbles, in a scratch folder.
class Cli_Batch : public testing::Test
{
protected:
    void SetUp() override
    {
        const cv::Size sizes[] = {{42, 31}, {60, 40}, {33, 50}};
        for (int i = 0; i < 3; ++i)
        {
            const std::string name(1, static_cast<char>('a' + i));
            cv::imwrite(m_dir / (name + ".png"),
                        clitest::MakePhoto(sizes[i].width, sizes[i].height));
            cv::imwrite(m_dir / (name + "-mask.png"),
                        clitest::MakeMask(sizes[i].width, sizes[i].height));
        }
        cv::imwrite(m_dir / "small.png", clitest::MakeBase(20, 10));
        fs::create_directories(m_dir.Path() / "out");
    }

    // Arguments and list text with "@" for the scratch folder.
    std::string Expand(const std::string& text) const
    {
        std::string expanded;
        for (const char c : text)
            expanded += c == '@' ? m_dir.Path().string() + "/" : std::string(1, c);
        return expanded;
    }

    ToolRun Run(std::vector<std::string> args, ToolConditions conditions = {})
    {
        for (std::string& arg : args)
            arg = Expand(arg);
        conditions.standardInput = Expand(conditions.standardInput);
        return RunTool(m_tool, args, m_dir.Path(), conditions);
    }

    void WriteList(const std::string& name, const std::string& text)
    {
        std::ofstream(m_dir / name, std::ios::binary) << Expand(text);
    }

    // The single run's result and status line for the same photo and options.
    cv::Mat SingleResult(const std::string& image, const std::string& mask,
                         const std::vector<std::string>& options, std::string& status)
    {
        std::vector<std::string> args = {image, mask, "@single.png"};
        args.insert(args.end(), options.begin(), options.end());
        const ToolRun run = Run(args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        status = run.out.empty() ? run.out : run.out.substr(0, run.out.size() - 1);
        cv::Mat result = cv::imread(m_dir / "single.png", cv::IMREAD_UNCHANGED);
        fs::remove(m_dir / "single.png");
        return result;
    }

    CScratchFolder m_dir;
    std::string m_tool = kTool;
};

TEST_F(Cli_Batch, EveryLineGivesTheResultOfItsSingleRunInListOrder)
{
    // Comments, empty and blank lines, a line ending of another system; more lines than
    // threads, so that lines finish out of order.
    std::string list = "# the day's photos\n\n";
    for (int copy = 0; copy < 3; ++copy)
        for (char name : {'a', 'b', 'c'})
        {
            const std::string n(1, name);
            list += "@" + n + ".png\t@" + n + "-mask.png\t@out/" + n + std::to_string(copy) +
                    ".png" + (copy == 1 ? "\r\n" : "\n");
            if (copy == 0 && name == 'a')
                list += " \t \n#\tnot\ta line\n";
        }
    WriteList("list.txt", list);
    const std::vector<std::string> options = {"--scale", "2", "--region", "3,2,0,0"};
    std::vector<std::string> args = {"--batch", "@list.txt", "--threads", "2"};
    args.insert(args.end(), options.begin(), options.end());

    const ToolRun run = Run(args);

    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> out = Lines(run.out);
    ASSERT_EQ(out.size(), 9u) << run.out;
    const std::vector<std::string> err = Lines(run.err);
    ASSERT_FALSE(err.empty());
    EXPECT_EQ(err.back().rfind("mirel-colorize: 9 done, 0 failed, ", 0), 0u) << run.err;
    std::vector<int> listLines = {3, 6, 7, 8, 9, 10, 11, 12, 13};
    int i = 0;
    for (int copy = 0; copy < 3; ++copy)
        for (char name : {'a', 'b', 'c'})
        {
            const std::string n(1, name);
            std::string status;
            const cv::Mat expected =
                SingleResult("@" + n + ".png", "@" + n + "-mask.png", options, status);
            const std::string outName = "@out/" + n + std::to_string(copy) + ".png";
            EXPECT_EQ(out[static_cast<std::size_t>(i)],
                      Expand("@list.txt:" + std::to_string(listLines[i]) + ": " + outName + ": " +
                             status));
            const cv::Mat actual = cv::imread(Expand(outName), cv::IMREAD_UNCHANGED);
            EXPECT_EQ(Difference(actual, expected), "") << outName;
            ++i;
        }
}

TEST_F(Cli_Batch, QualityReachesEveryLine)
{
    // --quality applies to every line as to a single run, and the lines without it stay exact.
    WriteList("list.txt", "@a.png\t@a-mask.png\t@out/a.png\n@b.png\t@b-mask.png\t@out/b.png\n"
                          "@c.png\t@c-mask.png\t@out/c.png\n");
    const std::vector<std::string> options = {"--quality", "--scale", "2"};
    std::vector<std::string> args = {"--batch", "@list.txt", "--threads", "3"};
    args.insert(args.end(), options.begin(), options.end());

    const ToolRun run = Run(args);

    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> out = Lines(run.out);
    ASSERT_EQ(out.size(), 3u) << run.out;
    for (int i = 0; i < 3; ++i)
    {
        const std::string n(1, static_cast<char>('a' + i));
        std::string status;
        const cv::Mat expected =
            SingleResult("@" + n + ".png", "@" + n + "-mask.png", options, status);
        std::string exactStatus;
        const cv::Mat exact =
            SingleResult("@" + n + ".png", "@" + n + "-mask.png", {"--scale", "2"}, exactStatus);
        EXPECT_EQ(out[static_cast<std::size_t>(i)],
                  Expand("@list.txt:" + std::to_string(i + 1) + ": @out/" + n + ".png: " + status));
        const cv::Mat actual = cv::imread(Expand("@out/" + n + ".png"), cv::IMREAD_UNCHANGED);
        EXPECT_EQ(Difference(actual, expected), "") << n;
        EXPECT_NE(Difference(actual, exact), "") << n << " got the exact run's result";
    }
}

TEST_F(Cli_Batch, BadLinesAreReportedWithTheirNumberAndTheOthersAreDone)
{
    // The tool runs unprivileged so that the read-only folder holds for it; a copy in the
    // temporary folder stays reachable when the build tree lies in root's own folder.
    CScratchFolder toolDir("tool");
    if (geteuid() == 0)
    {
        m_tool = toolDir / "mirel-colorize";
        fs::copy_file(kTool, m_tool);
    }
    fs::create_directories(m_dir.Path() / "readonly");
    fs::permissions(m_dir / "readonly", fs::perms::owner_read | fs::perms::owner_exec |
                                            fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(m_dir.Path(), fs::perms::all);
    fs::permissions(m_dir / "out", fs::perms::all);

    struct Entry
    {
        std::string line;
        std::vector<std::string> reason; // empty: the line is done
    };
    const Entry entries[] = {
        {"@a.png\t@a-mask.png\t@out/first.png", {}},
        {"@missing.png\t@a-mask.png\t@out/2.png", {"IMAGE '@missing.png'", "does not exist"}},
        {"@b.png\t@small.png\t@out/3.png", {"MASK '@small.png' is 20x10 but IMAGE is 60x40"}},
        {"@c.png\t@c-mask.png\t@readonly/4.png",
         {"OUT '@readonly/4.png'", "cannot write in the folder"}},
        {"@c.png\t@c-mask.png", {"expected IMAGE<TAB>MASK<TAB>OUT, found 2 fields"}},
        {"@c.png\t\t@out/6.png", {"MASK is an empty file name"}},
        {"@b.png\t@b-mask.png\t@out/seventh.png", {}},
        {"@c.png\t@c-mask.png\t@out/first.png", {"OUT '@out/first.png'", "OUT of line 1"}},
        {"@c.png\t@c-mask.png\t@b.png", {"OUT '@b.png'", "IMAGE of line 3"}},
    };
    std::string list;
    for (const Entry& e : entries)
        list += e.line + "\n";
    WriteList("list.txt", list);
    ToolConditions unprivileged;
    unprivileged.unprivileged = true;

    const ToolRun run = Run({"--batch", "@list.txt"}, unprivileged);

    EXPECT_EQ(run.exitCode, 1);
    const std::vector<std::string> out = Lines(run.out);
    ASSERT_EQ(out.size(), 2u) << run.out;
    EXPECT_EQ(out[0].rfind(Expand("@list.txt:1: @out/first.png: ")), 0u) << out[0];
    EXPECT_EQ(out[1].rfind(Expand("@list.txt:7: @out/seventh.png: ")), 0u) << out[1];
    for (std::size_t n = 0; n < std::size(entries); ++n)
    {
        const std::string prefix =
            Expand("mirel-colorize: @list.txt:" + std::to_string(n + 1) + ": ");
        std::string reported;
        for (const std::string& line : Lines(run.err))
            if (line.rfind(prefix, 0) == 0)
                reported = line;
        if (entries[n].reason.empty())
        {
            EXPECT_EQ(reported, "") << "line " << n + 1 << " was done";
            continue;
        }
        for (const std::string& fragment : entries[n].reason)
            EXPECT_TRUE(Contains(reported, Expand(fragment)))
                << "line " << n + 1 << " lacks \"" << Expand(fragment) << "\": " << run.err;
    }
    EXPECT_TRUE(Contains(run.err, "mirel-colorize: 2 done, 7 failed, ")) << run.err;
    // Only the two good lines wrote, and the photo named as an OUT is untouched.
    std::vector<std::string> written;
    for (const auto& entry : fs::directory_iterator(m_dir.Path() / "out"))
        written.push_back(entry.path().filename().string());
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, (std::vector<std::string>{"first.png", "seventh.png"}));
    EXPECT_EQ(
        Difference(cv::imread(m_dir / "b.png", cv::IMREAD_UNCHANGED), clitest::MakePhoto(60, 40)),
        "");
}

TEST_F(Cli_Batch, ReadsTheListFromStandardInput)
{
    ToolConditions conditions;
    conditions.workingDirectory = m_dir.Path();
    conditions.standardInput = "a.png\ta-mask.png\tout/a.png\nc.png\tc-mask.png\tout/c.png\n";

    const ToolRun run = Run({"--batch", "-", "--threads", "1"}, conditions);

    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::string statusA;
    std::string statusC;
    const cv::Mat a = SingleResult("@a.png", "@a-mask.png", {}, statusA);
    const cv::Mat c = SingleResult("@c.png", "@c-mask.png", {}, statusC);
    EXPECT_EQ(Lines(run.out), (std::vector<std::string>{"stdin:1: out/a.png: " + statusA,
                                                        "stdin:2: out/c.png: " + statusC}));
    EXPECT_EQ(Difference(cv::imread(m_dir / "out/a.png", cv::IMREAD_UNCHANGED), a), "");
    EXPECT_EQ(Difference(cv::imread(m_dir / "out/c.png", cv::IMREAD_UNCHANGED), c), "");
}

TEST_F(Cli_Batch, TimeAddsEachSolvesMilliseconds)
{
    WriteList("list.txt", "@a.png\t@a-mask.png\t@out/a.png\n");

    const ToolRun run = Run({"--batch", "@list.txt", "--time"});

    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> out = Lines(run.out);
    ASSERT_EQ(out.size(), 1u);
    const std::size_t open = out[0].rfind(" (");
    ASSERT_NE(open, std::string::npos) << out[0];
    const std::string ms = out[0].substr(open + 2);
    EXPECT_TRUE(ms.size() > 4 && ms.substr(ms.size() - 4) == " ms)" &&
                ms.find_first_not_of("0123456789") == ms.size() - 4)
        << out[0];
}

TEST_F(Cli_Batch, ProgressIsABarOnATerminalAndPlainLinesOtherwise)
{
    std::string list;
    for (int i = 0; i < 5; ++i)
        list += "@a.png\t@a-mask.png\t@out/" + std::to_string(i) + ".png\n";
    WriteList("list.txt", list);

    const ToolRun plain = Run({"--batch", "@list.txt", "--threads", "2"});
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_FALSE(Contains(plain.err, "\r")) << plain.err;
    EXPECT_TRUE(Contains(plain.err, "mirel-colorize: 5 of 5 photos finished, ")) << plain.err;
    EXPECT_TRUE(Contains(plain.err, "mirel-colorize: 5 done, 0 failed, ")) << plain.err;

    ToolConditions terminal;
    terminal.terminalStderr = true;
    const ToolRun bar = Run({"--batch", "@list.txt", "--threads", "2"}, terminal);
    ASSERT_EQ(bar.exitCode, 0) << bar.err;
    EXPECT_TRUE(Contains(bar.err, "\r[##############################] 5/5 photos, ")) << bar.err;
    EXPECT_FALSE(Contains(bar.err, "photos finished")) << bar.err;
    // The bar is taken off the line before the summary.
    EXPECT_TRUE(Contains(bar.err, "\r\033[Kmirel-colorize: 5 done, 0 failed, ")) << bar.err;
}

// Lines that would cut a name short or replace what the run reads: each is refused with its
// number and reason, the others run, and every photo and mask stays as it was.
TEST_F(Cli_Batch, LinesThatWouldReplaceTheWrongFileAreRefused)
{
    cv::imwrite(m_dir / "existing.png", clitest::MakeBase(42, 31));
    fs::create_symlink(m_dir / "b.png", m_dir / "link-to-b.png");
    struct Entry
    {
        std::string line;
        std::string reason; // empty: the line is done
    };
    static const char kNulLine[] = "@a.png\t@a-mask.png\t@existing.png\0.bmp";
    const Entry entries[] = {
        {std::string(kNulLine, sizeof kNulLine - 1), "the line holds a NUL byte at column "},
        {"@a.png\t@a-mask.png\t@out/\x1b[2Jx.png", "the control character 0x1B at column "},
        {"@a.png\t@a-mask.png\t@out/4.png\t@out/extra.png", "found 4 fields"},
        {"@a.png\t@a-mask.png\t@a.png",
         "OUT '@a.png' is this line's IMAGE, which it would replace"},
        {"@b.png\t@b-mask.png\t@out/b.png", ""},
        {"@c.png\t@c-mask.png\t@./b-mask.png", "OUT '@./b-mask.png' is the MASK of line 5"},
        {"@c.png\t@c-mask.png\t@link-to-b.png", "OUT '@link-to-b.png' is the IMAGE of line 5"},
        {"@c.png\t@c-mask.png\t@out/../out/b.png", "OUT '@out/../out/b.png' is also the OUT of "
                                                   "line 5"},
    };
    // The NUL line's OUT must not have touched the file its name was cut to.
    std::string list = "\xEF\xBB\xBF";
    for (const Entry& e : entries)
        list += e.line + "\n";
    WriteList("list.txt", list);
    const std::string before[] = {ReadBytes(m_dir / "existing.png"), ReadBytes(m_dir / "a.png"),
                                  ReadBytes(m_dir / "b.png"), ReadBytes(m_dir / "b-mask.png")};

    const ToolRun run = Run({"--batch", "@list.txt"});

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(Lines(run.out).size(), 1u) << run.out;
    for (std::size_t n = 0; n < std::size(entries); ++n)
    {
        const std::string prefix =
            Expand("mirel-colorize: @list.txt:" + std::to_string(n + 1) + ": ");
        std::string reported;
        for (const std::string& line : Lines(run.err))
            if (line.rfind(prefix, 0) == 0)
                reported = line;
        if (entries[n].reason.empty())
            EXPECT_EQ(reported, "") << "line " << n + 1 << " was done";
        else
            EXPECT_TRUE(Contains(reported, Expand(entries[n].reason)))
                << "line " << n + 1 << " lacks \"" << Expand(entries[n].reason)
                << "\": " << run.err;
    }
    const std::string after[] = {ReadBytes(m_dir / "existing.png"), ReadBytes(m_dir / "a.png"),
                                 ReadBytes(m_dir / "b.png"), ReadBytes(m_dir / "b-mask.png")};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(after[i], before[i]) << "input " << i << " was replaced";
    EXPECT_TRUE(Contains(run.err, "mirel-colorize: 1 done, 7 failed, ")) << run.err;
}

TEST_F(Cli_Batch, AnOutThatIsTheBaseIsRefused)
{
    cv::imwrite(m_dir / "base.png", clitest::MakeBase(42, 31));
    const std::string base = ReadBytes(m_dir / "base.png");
    WriteList("list.txt", "@a.png\t@a-mask.png\t@base.png\n");

    const ToolRun run = Run({"--batch", "@list.txt", "--base", "@base.png"});

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(Contains(run.err, Expand("@list.txt:1: OUT '@base.png' is the RESULT given with "
                                         "--base, which it would replace")))
        << run.err;
    EXPECT_EQ(ReadBytes(m_dir / "base.png"), base);
}

// Batches stopped by a signal at moments drawn from a fixed seed: whatever the moment, no
// temporary file is left, every photo written is reported on stdout (and no other), and the
// summary counts them.
TEST_F(Cli_Batch, ASignalAtAnyMomentLeavesNoTemporaryFileAndAnHonestReport)
{
    cv::imwrite(m_dir / "big.png", clitest::MakePhoto(320, 240));
    cv::imwrite(m_dir / "big-mask.png", clitest::MakeMask(320, 240));
    std::string list;
    constexpr int kPhotos = 16;
    for (int i = 0; i < kPhotos; ++i)
        list += "@big.png\t@big-mask.png\t@out/" + std::to_string(i) + ".png\n";
    WriteList("list.txt", list);
    // The moments span a whole batch, start-up included, as long as it takes on this build.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(Run({"--batch", "@list.txt", "--threads", "3"}).exitCode, 0);
    const auto whole = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - start);
    std::mt19937 random(20240917);
    std::uniform_int_distribution<long long> delay(0, whole.count());
    const int signals[] = {SIGINT, SIGTERM, SIGHUP};
    for (int round = 0; round < 12; ++round)
    {
        fs::remove_all(m_dir / "out");
        fs::create_directories(m_dir / "out");
        ToolConditions stopped;
        stopped.signal = signals[round % 3];
        stopped.signalDelay = std::chrono::microseconds(delay(random));

        const ToolRun run = Run({"--batch", "@list.txt", "--threads", "3"}, stopped);

        std::set<std::string> written;
        for (const auto& entry : fs::directory_iterator(m_dir.Path() / "out"))
        {
            const std::string name = entry.path().filename().string();
            EXPECT_NE(name[0], '.') << "round " << round << " left " << name;
            written.insert(name);
        }
        std::set<std::string> reported;
        for (const std::string& line : Lines(run.out))
        {
            const std::size_t at = line.find("/out/");
            ASSERT_NE(at, std::string::npos) << line;
            reported.insert(line.substr(at + 5, line.find(':', at) - at - 5));
        }
        EXPECT_EQ(reported, written) << "round " << round << ": " << run.err;
        if (run.signal != 0)
        {
            EXPECT_EQ(run.signal, stopped.signal);
            // No summary only when the signal came before the batch began.
            if (!written.empty() || Contains(run.err, "stopped by"))
            {
                EXPECT_TRUE(Contains(run.err, "mirel-colorize: stopped by ") &&
                            Contains(run.err, ": " + std::to_string(written.size()) +
                                                  " done, 0 "
                                                  "failed, " +
                                                  std::to_string(kPhotos - written.size()) +
                                                  " not done, "))
                    << "round " << round << ": " << run.err;
            }
        }
        else
        {
            EXPECT_EQ(run.exitCode, 0) << run.err;
            EXPECT_EQ(written.size(), static_cast<std::size_t>(kPhotos));
        }
    }
}

// docs/batch.md's form for a collection larger than one machine: the list cut into chunks that
// GNU parallel hands to mirel-colorize --batch on each host (here the local host, ":").
TEST_F(Cli_Batch, GnuParallelRunsTheChunksOfAList)
{
    if (std::system("command -v parallel >/dev/null 2>&1") != 0)
    {
        const char* ci = std::getenv("CI");
        if (ci && std::string(ci) == "true")
            FAIL() << "GNU parallel is missing; scripts/packages.txt installs it";
        GTEST_SKIP() << "GNU parallel is not installed (scripts/install-deps.sh installs it)";
    }
    std::string list;
    for (int i = 0; i < 6; ++i)
    {
        const std::string n(1, static_cast<char>('a' + i % 3));
        list += n + ".png\t" + n + "-mask.png\tout/" + std::to_string(i) + ".png\n";
    }
    WriteList("list.txt", list);
    const std::string script = "cd '" + m_dir.Path().string() +
                               "' && split -n l/3 list.txt chunk- && " +
                               "parallel --will-cite -S : --workdir . --jobs 3 '" + kTool +
                               "' --batch {} --scale 2 ::: chunk-*";

    const ToolRun run = RunTool("/bin/sh", {"-c", script}, m_dir.Path());

    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(Lines(run.out).size(), 6u) << run.out;
    for (int i = 0; i < 6; ++i)
    {
        const std::string n(1, static_cast<char>('a' + i % 3));
        std::string status;
        const cv::Mat expected =
            SingleResult("@" + n + ".png", "@" + n + "-mask.png", {"--scale", "2"}, status);
        EXPECT_EQ(Difference(cv::imread(m_dir / ("out/" + std::to_string(i) + ".png"),
                                        cv::IMREAD_UNCHANGED),
                             expected),
                  "")
            << "photo " << i;
        EXPECT_TRUE(Contains(run.out, ": out/" + std::to_string(i) + ".png: " + status)) << run.out;
    }
}
} // namespace
