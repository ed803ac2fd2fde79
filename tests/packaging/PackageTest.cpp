// The Debian packages that cpack made of this build (the Packaging_BuildDebianPackage fixture),
// read the way dpkg reads them: their names and control fields, their files, the libraries they
// declare, and their programs run: the batch tool on its own sample, the Python module from
// where the package puts it.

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

// The names of the .deb files in the fixture's folder.
std::set<std::string> PackageFiles()
{
    std::set<std::string> found;
    for (const fs::directory_entry& entry : fs::directory_iterator(MIREL_PACKAGE_DIR))
        if (entry.path().extension() == ".deb")
            found.insert(entry.path().filename().string());
    return found;
}

// The packages this build makes: the programs', and the Python module's where it is built.
std::vector<std::string> BuiltPackages()
{
    std::vector<std::string> packages = {"mirel"};
#ifdef MIREL_PYTHON_EXE
    packages.push_back("python3-mirel");
#endif
#ifdef MIREL_GIMP_PLUGIN
    packages.push_back("mirel-gimp");
#endif
    return packages;
}

fs::path PackageFile(const std::string& package)
{
    return fs::path(MIREL_PACKAGE_DIR) / (package + "_" + kVersion + "_amd64.deb");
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

std::string Field(const fs::path& package, const std::string& name)
{
    const CommandRun run = RunCommand("dpkg-deb --field " + Quote(package) + " " + name);
    EXPECT_EQ(run.exitCode, 0) << run.out;
    return run.out.substr(0, run.out.find_last_not_of('\n') + 1);
}

// Every file of a package but its folders: path and mode, each owned by root.
std::map<std::string, std::string> PackagedFiles(const fs::path& package)
{
    const CommandRun list = RunCommand("dpkg-deb --contents " + Quote(package));
    EXPECT_EQ(list.exitCode, 0) << list.out;
    std::map<std::string, std::string> files;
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
    return files;
}

// A package's Depends: package name to version constraint, possibly empty.
std::map<std::string, std::string> DeclaredDependencies(const fs::path& package)
{
    const std::string depends = Field(package, "Depends");
    std::map<std::string, std::string> declared;
    std::istringstream items(depends);
    for (std::string item; std::getline(items, item, ',');)
    {
        // "name" or "name (constraint)", blanks around either part; a name given twice keeps
        // its constraints joined ("python3 (>= 3.11), python3 (<< 3.12)").
        std::string name;
        std::istringstream words(item);
        EXPECT_TRUE(static_cast<bool>(words >> name)) << "empty entry in: " << depends;
        std::string constraint;
        std::getline(words, constraint);
        const std::size_t open = constraint.find('(');
        const std::size_t close = constraint.rfind(')');
        if (open != std::string::npos)
        {
            EXPECT_NE(close, std::string::npos) << "malformed entry '" << item << "'";
            constraint = constraint.substr(open + 1, close - open - 1);
        }
        else
        {
            EXPECT_EQ(constraint.find_first_not_of(' '), std::string::npos)
                << "malformed entry '" << item << "'";
            constraint.clear();
        }
        std::string& joined = declared[name];
        joined += (joined.empty() ? "" : ", ") + constraint;
    }
    return declared;
}

TEST(Packaging_Debs, EveryPackageIsNamedAndLabelledAfterTheProjectVersion)
{
    std::set<std::string> expected;
    for (const std::string& package : BuiltPackages())
    {
        expected.insert(PackageFile(package).filename().string());
        EXPECT_EQ(Field(PackageFile(package), "Package"), package);
        EXPECT_EQ(Field(PackageFile(package), "Version"), kVersion);
        EXPECT_EQ(Field(PackageFile(package), "Architecture"), "amd64");
    }
    EXPECT_EQ(PackageFiles(), expected);
}

class Packaging_Deb : public testing::Test
{
protected:
    std::string Field(const std::string& name) const { return ::Field(m_package, name); }

    const fs::path m_package = PackageFile("mirel");
};

// Exactly the programs, the desktop entry, the icons and the sample, under /usr, owned by root;
// nothing of the build's tests, benchmarks or generators.
TEST_F(Packaging_Deb, HoldsTheProgramsTheDesktopEntryTheIconsAndTheSample)
{
    std::map<std::string, std::string> expected = {
        {"./usr/bin/mirel", "-rwxr-xr-x"},
        {"./usr/bin/mirel-colorize", "-rwxr-xr-x"},
        {"./usr/lib/mirel/mirel-colorize-clip", "-rwxr-xr-x"},
        {"./usr/share/applications/mirel.desktop", "-rw-r--r--"},
        {"./usr/share/icons/hicolor/scalable/apps/mirel.svg", "-rw-r--r--"},
        {"./usr/share/mirel/samples/coffee-grey.png", "-rw-r--r--"},
        {"./usr/share/mirel/samples/coffee-mask.png", "-rw-r--r--"},
        {"./usr/share/mirel/samples/LICENSE.md", "-rw-r--r--"},
    };
    for (int size : {16, 24, 32, 48, 64, 128, 256})
    {
        const std::string dir = std::to_string(size) + "x" + std::to_string(size);
        expected["./usr/share/icons/hicolor/" + dir + "/apps/mirel.png"] = "-rw-r--r--";
    }

    const std::map<std::string, std::string> files = PackagedFiles(m_package);
    EXPECT_EQ(files, expected);
}

// The libraries the programs link, read from them, and Qt's window-system plugins, which the
// workbench loads at run time; each library with a lowest version.
TEST_F(Packaging_Deb, DeclaresWhatTheProgramsNeedAtRunTime)
{
    std::map<std::string, std::string> declared = DeclaredDependencies(m_package);
    const std::string depends = Field("Depends");
    for (const char* library :
         {"libc6", "libstdc++6", "libqt6core6", "libqt6gui6", "libqt6widgets6", "libqt6svg6",
          "libopencv-core406", "libopencv-imgproc406", "libopencv-imgcodecs406"})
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

#ifdef MIREL_PYTHON_EXE
class Packaging_PythonDeb : public testing::Test
{
protected:
    const fs::path m_package = PackageFile("python3-mirel");
};

TEST_F(Packaging_PythonDeb, HoldsThePackageMirelWhereDebiansPythonReadsIt)
{
    std::map<std::string, std::string> expected;
    const char* const extension = "_mirel" MIREL_PYTHON_EXTENSION_SUFFIX;
    for (const char* file : {"__init__.py", "__init__.pyi", "__main__.py", "py.typed", extension})
        expected[std::string("./usr/lib/python3/dist-packages/mirel/") + file] = "-rw-r--r--";
    EXPECT_EQ(PackagedFiles(m_package), expected);
}

// The Python it was built for, NumPy, and the libraries the extension links.
TEST_F(Packaging_PythonDeb, DeclaresItsPythonNumPyAndTheLibraries)
{
    std::map<std::string, std::string> declared = DeclaredDependencies(m_package);
    EXPECT_EQ(declared["python3"], MIREL_PYTHON_VERSIONS);
    EXPECT_TRUE(declared.count("python3-numpy"));
    for (const char* library : {"libc6", "libstdc++6", "libopencv-core406", "libopencv-imgproc406",
                                "libopencv-imgcodecs406"})
        EXPECT_EQ(declared[library].rfind(">= ", 0), 0u) << library << " has no lowest version";
}

// Unpacked as dpkg would install it, the module is imported from there (not from the build) and
// its command colourises the packaged sample as the build's batch tool does.
TEST_F(Packaging_PythonDeb, PackagedModuleColourisesThePackagedSampleAsTheBatchToolDoes)
{
    const CExtractFolder extracted;
    const fs::path& root = extracted.path;
    for (const fs::path& package : {PackageFile("mirel"), m_package})
    {
        const CommandRun extract =
            RunCommand("dpkg-deb --extract " + Quote(package) + " " + Quote(root));
        ASSERT_EQ(extract.exitCode, 0) << extract.out;
    }
    // MIREL_PYTHON_ENV: what the interpreter needs to load a sanitized module, or nothing.
    const std::string python =
        "env -u PYTHONPATH " MIREL_PYTHON_ENV " PYTHONDONTWRITEBYTECODE=1 PYTHONPATH=" +
        Quote(root / "usr/lib/python3/dist-packages") + " " + Quote(MIREL_PYTHON_EXE);
    const CommandRun where = RunCommand(python + " -c 'import mirel; print(mirel.__file__)'");
    ASSERT_EQ(where.exitCode, 0) << where.out;
    EXPECT_EQ(where.out,
              (root / "usr/lib/python3/dist-packages/mirel/__init__.py").string() + "\n");

    const fs::path samples = root / "usr/share/mirel/samples";
    const std::string arguments =
        " " + Quote(samples / "coffee-grey.png") + " " + Quote(samples / "coffee-mask.png") + " ";
    const CommandRun packaged =
        RunCommand(python + " -m mirel" + arguments + Quote(root / "module.png") + " --scale 4");
    const CommandRun built = RunCommand(Quote(MIREL_COLORIZE_EXE) + arguments +
                                        Quote(root / "built.png") + " --scale 4");
    ASSERT_EQ(packaged.exitCode, 0) << packaged.out;
    ASSERT_EQ(built.exitCode, 0) << built.out;
    const std::string result = ReadBytes(root / "module.png");
    EXPECT_FALSE(result.empty());
    EXPECT_TRUE(result == ReadBytes(root / "built.png"))
        << "the packaged module's result differs from the batch tool's";
}
#endif

#ifdef MIREL_GIMP_PLUGIN
class Packaging_GimpDeb : public testing::Test
{
protected:
    const fs::path m_package = PackageFile("mirel-gimp");
};

TEST_F(Packaging_GimpDeb, HoldsThePlugInInGimpsPlugInFolderAndDeclaresGimp)
{
    const std::map<std::string, std::string> expected = {
        {"./usr/lib/gimp/2.0/plug-ins/mirel-gimp/mirel-gimp", "-rwxr-xr-x"}};
    EXPECT_EQ(PackagedFiles(m_package), expected);
    std::map<std::string, std::string> declared = DeclaredDependencies(m_package);
    EXPECT_EQ(declared["gimp"], ">= 2.10");
    for (const char* library : {"libc6", "libstdc++6", "libgimp2.0", "libopencv-core406"})
        EXPECT_EQ(declared[library].rfind(">= ", 0), 0u) << library << " has no lowest version";
}

// Started by hand, a plug-in says that GIMP must run it: the packaged one finds every library it
// links on this machine.
TEST_F(Packaging_GimpDeb, PackagedPlugInStartsWithTheLibrariesOfThisMachine)
{
    const CExtractFolder extracted;
    const CommandRun extract =
        RunCommand("dpkg-deb --extract " + Quote(m_package) + " " + Quote(extracted.path));
    ASSERT_EQ(extract.exitCode, 0) << extract.out;
    const CommandRun started =
        RunCommand(Quote(extracted.path / "usr/lib/gimp/2.0/plug-ins/mirel-gimp/mirel-gimp"));
    EXPECT_NE(started.out.find("must be run by GIMP"), std::string::npos) << started.out;
}
#endif

} // namespace
