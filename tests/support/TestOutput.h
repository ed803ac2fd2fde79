#pragma once
// Where tests leave files for a person to look at: pictures of failed comparisons, screenshots,
// the files a test saves. CTest sets MIREL_TEST_OUTPUT to build/test-output; a test binary run by
// hand writes under the system's temporary folder instead, never into the working directory.

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

inline std::filesystem::path TestOutputRoot()
{
    const char* root = std::getenv("MIREL_TEST_OUTPUT");
    return root && *root ? std::filesystem::path(root)
                         : std::filesystem::temp_directory_path() / "mirel-test-output";
}

// TestOutputRoot()/<area>, created.
inline std::filesystem::path TestOutputArea(const std::string& area)
{
    std::filesystem::path dir = TestOutputRoot() / area;
    std::filesystem::create_directories(dir);
    return dir;
}

// "Suite.Test" of the running test, with the parameter separators of TEST_P made file-safe.
inline std::string CurrentTestName()
{
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name =
        info ? std::string(info->test_suite_name()) + "." + info->name() : std::string("test");
    for (char& c : name)
        if (c == '/')
            c = '_';
    return name;
}

// TestOutputRoot()/<area>/<Suite.Test>: the running test's own folder, emptied first.
inline std::filesystem::path CurrentTestOutputDir(const std::string& area)
{
    std::filesystem::path dir =
        std::filesystem::absolute(TestOutputRoot() / area / CurrentTestName());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}
