// The Debian package that cpack made of this build (the Packaging_BuildDebianPackage fixture), read
// the way dpkg reads it: its name and control fields, its files, the libraries it declares, and
// its batch tool run on its own sample.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{

const std::string kVersion = MIREL_VERSION;

struct CommandRun
{
    int exitCode = -1;
    std::string out; // stdout and stderr together, in the order written
};

// Runs a shell command line; every path in it is single-quoted by Quote().
CommandRun RunCommand(const std::string& command)
{
    CommandRun run;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return run;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        run.out.append(buffer, n);
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::string Quote(const fs::path& path)
{
    return "'" + path.string() + "'";
}

std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The one .deb in the fixture's folder.
fs::path PackageFile()
{
    std::vector<fs::path> found;
    for (const fs::directory_entry& entry : fs::directory_iterator(MIREL_PACKAGE_DIR))
        if (entry.path().extension() == ".deb")
            found.push_back(entry.path());
    return found.size() == 1 ? found.front() : fs::path();
}

// A fresh folder to unpack the package into, removed again however the test ends.
struct CExtractFolder
{
    CExtractFolder() { fs::remove_all(path); }
    ~CExtractFolder()
    {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    const fs::path path = fs::temp_directory_path() / ("mirel-package-" + std::to_string(getpid()));
};

class Packaging_Deb : public testing::Test
{
protected:
    void SetUp() override
    {
        m_package = PackageFile();
        ASSERT_FALSE(m_package.empty()) << "no single .deb in " << MIREL_PACKAGE_DIR;
    }

    std::string Field(const std::string& name) const
    {
        const CommandRun run = RunCommand("dpkg-deb --field " + Quote(m_package) + " " + name);
        EXPECT_EQ(run.exitCode, 0) << run.out;
        return run.out.substr(0, run.out.find_last_not_of('\n') + 1);
    }

    fs::path m_package;
};

TEST_F(Packaging_Deb, IsNamedAndLabelledAfterTheProjectVersion)
{
    EXPECT_EQ(m_package.filename(), "mirel_" + kVersion + "_amd64.deb");
    EXPECT_EQ(Field("Package"), "mirel");
    EXPECT_EQ(Field("Version"), kVersion);
    EXPECT_EQ(Field("Architecture"), "amd64");
}

// Exactly the programs, the desktop entry, the icons and the sample, under /usr, owned by root;
// nothing of the build's tests, benchmarks or generators.
TEST_F(Packaging_Deb, HoldsTheProgramsTheDesktopEntryTheIconsAndTheSample)
{
    std::map<std::string, std::string> expected = {
        {"./usr/bin/mirel", "-rwxr-xr-x"},
        {"./usr/bin/mirel-colorize", "-rwxr-xr-x"},
        {"./usr/share/applications/mirel.desktop", "-rw-r--r--"},
        {"./usr/share/mirel/samples/coffee-grey.png", "-rw-r--r--"},
        {"./usr/share/mirel/samples/coffee-mask.png", "-rw-r--r--"},
        {"./usr/share/mirel/samples/LICENSE.md", "-rw-r--r--"},
    };
    for (int size : {16, 24, 32, 48, 64, 128, 256})
    {
        const std::string dir = std::to_string(size) + "x" + std::to_string(size);
        expected["./usr/share/icons/hicolor/" + dir + "/apps/mirel.png"] = "-rw-r--r--";
    }

    const CommandRun list = RunCommand("dpkg-deb --contents " + Quote(m_package));
    ASSERT_EQ(list.exitCode, 0) << list.out;
    std::map<std::string, std::string> files; // path: mode, for everything but folders
    std::istringstream lines(list.out);
    for (std::string line; std::getline(lines, line);)
    {
        // "-rwxr-xr-x root/root  288144 2024-01-01 12:00 ./usr/bin/mirel"
        std::istringstream fields(line);
        std::string mode, owner, size, date, time, path;
        fields >> mode >> owner >> size >> date >> time >> path;
        EXPECT_EQ(owner, "root/root") << line;
        if (mode.rfind('d', 0) != 0)
            files[path] = mode;
    }
    EXPECT_EQ(files, expected);
}

// The libraries the programs link, read from them, and Qt's window-system plugins, which the
// workbench loads at run time; each library with a lowest version.
TEST_F(Packaging_Deb, DeclaresWhatTheProgramsNeedAtRunTime)
{
    const std::string depends = Field("Depends");
    std::map<std::string, std::string> declared; // package: version constraint, possibly empty
    std::istringstream items(depends);
    for (std::string item; std::getline(items, item, ',');)
    {
        // "name" or "name (constraint)", blanks around either part.
        std::string name;
        std::istringstream words(item);
        ASSERT_TRUE(static_cast<bool>(words >> name)) << "empty entry in: " << depends;
        std::string constraint;
        std::getline(words, constraint);
        const std::size_t open = constraint.find('(');
        const std::size_t close = constraint.rfind(')');
        if (open != std::string::npos)
        {
            ASSERT_NE(close, std::string::npos) << "malformed entry '" << item << "'";
            constraint = constraint.substr(open + 1, close - open - 1);
        }
        else
        {
            ASSERT_EQ(constraint.find_first_not_of(' '), std::string::npos)
                << "malformed entry '" << item << "'";
            constraint.clear();
        }
        declared[name] = constraint;
    }
    for (const char* library :
         {"libc6", "libstdc++6", "libqt6core6", "libqt6gui6", "libqt6widgets6", "libopencv-core406",
          "libopencv-imgproc406", "libopencv-imgcodecs406"})
    {
        ASSERT_TRUE(declared.count(library)) << library << " missing from: " << depends;
        EXPECT_EQ(declared[library].rfind(">= ", 0), 0u) << library << " has no lowest version";
    }
    EXPECT_TRUE(declared.count("qt6-qpa-plugins")) << depends;
}

// The packaged batch tool, with the libraries of this machine, colourises the packaged sample just
// as the tool of the build does.
TEST_F(Packaging_Deb, PackagedBatchToolColourisesThePackagedSample)
{
    const CExtractFolder extracted;
    const fs::path& root = extracted.path;
    const CommandRun extract =
        RunCommand("dpkg-deb --extract " + Quote(m_package) + " " + Quote(root));
    ASSERT_EQ(extract.exitCode, 0) << extract.out;

    const fs::path samples = root / "usr/share/mirel/samples";
    const std::string arguments =
        " " + Quote(samples / "coffee-grey.png") + " " + Quote(samples / "coffee-mask.png") + " ";
    const CommandRun packaged = RunCommand(Quote(root / "usr/bin/mirel-colorize") + arguments +
                                           Quote(root / "packaged.png"));
    const CommandRun built =
        RunCommand(Quote(MIREL_COLORIZE_EXE) + arguments + Quote(root / "built.png"));

    EXPECT_EQ(packaged.exitCode, 0) << packaged.out;
    EXPECT_NE(packaged.out.find(" pixels are colored "), std::string::npos) << packaged.out;
    EXPECT_NE(packaged.out.find(" percent in 600 X 400 image\n"), std::string::npos)
        << packaged.out;
    EXPECT_EQ(packaged.out, built.out);
    const std::string result = ReadBytes(root / "packaged.png");
    EXPECT_FALSE(result.empty());
    EXPECT_TRUE(result == ReadBytes(root / "built.png"))
        << "the packaged tool's result differs from the build's";
}

} // namespace
