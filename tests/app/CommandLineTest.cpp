// The command line: `mirel [IMAGE [MASK]]`, --help and --version without a display, refused
// options and surplus files with exit status 2.

#include <filesystem>
#include <string>

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include "MirelVersion.h"
#include "app/CommandLine.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestOutput.h"

namespace
{
std::string UserName()
{
    const passwd* entry = getpwuid(getuid());
    return entry ? entry->pw_name : std::to_string(getuid());
}

struct LineCase
{
    const char* name;
    QStringList arguments; // after the program's name
    CommandLine::Outcome outcome;
    QStringList files;
    const char* textPart; // found in the text; empty for a run
};

void PrintTo(const LineCase& c, std::ostream* os)
{
    *os << c.name;
}

class App_CommandLine : public testing::TestWithParam<LineCase>
{
};

TEST_P(App_CommandLine, ReadsFilesOptionsAndMistakes)
{
    const LineCase& c = GetParam();
    const CommandLine line = ParseCommandLine(QStringList{"mirel"} + c.arguments);
    EXPECT_EQ(line.outcome, c.outcome);
    EXPECT_EQ(line.files, c.files);
    EXPECT_TRUE(line.text.contains(QString::fromUtf8(c.textPart))) << line.text.toStdString();
}

using Outcome = CommandLine::Outcome;

INSTANTIATE_TEST_SUITE_P(
    Lines, App_CommandLine,
    testing::Values(
        LineCase{"Nothing", {}, Outcome::Run, {}, ""},
        LineCase{"Image", {"photo.png"}, Outcome::Run, {"photo.png"}, ""},
        LineCase{
            "ImageAndMask", {"photo.png", "mask.png"}, Outcome::Run, {"photo.png", "mask.png"}, ""},
        LineCase{"QtOptionsAreLeftToQt",
                 {"-style", "fusion", "photo.png", "-platform", "offscreen", "-reverse"},
                 Outcome::Run,
                 {"photo.png"},
                 ""},
        LineCase{"DashDashEndsTheOptions",
                 {"--", "--odd-name.png"},
                 Outcome::Run,
                 {"--odd-name.png"},
                 ""},
        LineCase{"Help", {"--help"}, Outcome::Help, {}, "[IMAGE [MASK]]"},
        LineCase{"ShortHelp", {"-h"}, Outcome::Help, {}, "colour scribbles on black"},
        LineCase{"Version", {"--version"}, Outcome::Version, {}, "mirel "},
        LineCase{"UnknownOption",
                 {"--bogus", "photo.png"},
                 Outcome::Error,
                 {},
                 "Unknown option 'bogus'"},
        LineCase{"UnknownShortOption", {"-x"}, Outcome::Error, {}, "Unknown option 'x'"},
        LineCase{"ThreeFiles",
                 {"a.png", "b.png", "c.png"},
                 Outcome::Error,
                 {},
                 "Unexpected argument 'c.png'"},
        LineCase{"QtOptionWithoutItsValue", {"-style"}, Outcome::Error, {}, "style"}),
    [](const testing::TestParamInfo<LineCase>& test) { return std::string(test.param.name); });

struct ProgramRun
{
    int exitCode;
    std::string out, err;
};

// The real program, with no display to open a window on.
ProgramRun RunWithoutDisplay(const QStringList& arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(MIREL_EXE), arguments);
    if (!process.waitForFinished(30000))
    {
        process.kill();
        process.waitForFinished();
        return {-1, "", "did not finish"};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput().toStdString(),
            process.readAllStandardError().toStdString()};
}

TEST(App_CommandLineProgram, HelpAndVersionNeedNoDisplay)
{
    const ProgramRun help = RunWithoutDisplay({"--help"});
    EXPECT_EQ(help.exitCode, 0) << help.err;
    EXPECT_NE(help.out.find("[IMAGE [MASK]]"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("--version"), std::string::npos) << help.out;
    EXPECT_EQ(help.out.find("-platform"), std::string::npos) << "Qt's options stay out of it";

    const ProgramRun version = RunWithoutDisplay({"--version"});
    EXPECT_EQ(version.exitCode, 0) << version.err;
    EXPECT_EQ(version.out, std::string("mirel ") + kMirelVersion + "\n");
    EXPECT_EQ(version.err, "");
}

// Without a runtime folder named (no session), the program starts without Qt's warning about it.
TEST(App_CommandLineProgram, StartsWithoutAWarningAboutTheRuntimeFolder)
{
    const std::filesystem::path home = CurrentTestOutputDir("app");
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HOME"), QString::fromStdString(home.string()));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                       QString::fromStdString((home / "config").string()));
    environment.insert(QStringLiteral("TMPDIR"), QString::fromStdString(home.string()));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(MIREL_EXE), {});
    ASSERT_TRUE(process.waitForStarted());
    // Long enough for the window to be made; the program then runs until it is ended.
    process.waitForFinished(2000);
    process.terminate();
    process.waitForFinished();
    const std::string err = process.readAllStandardError().toStdString();
    EXPECT_EQ(err.find("XDG_RUNTIME_DIR"), std::string::npos) << err;
    const auto folder = std::filesystem::status(home / ("runtime-" + UserName()));
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(folder.permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
}

TEST(App_CommandLineProgram, AMistakeIsRefusedWithStatus2BeforeAnyWindow)
{
    for (const QStringList& arguments :
         {QStringList{"--bogus"}, QStringList{"a.png", "b.png", "c.png"}})
    {
        const ProgramRun run = RunWithoutDisplay(arguments);
        EXPECT_EQ(run.exitCode, 2) << run.err;
        EXPECT_EQ(run.err.rfind("mirel: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find("mirel --help"), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
}
} // namespace
