#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/types.h>
#include <vector>

// What one run of a command-line program left behind.
struct ToolRun
{
    int exitCode = -1; // -1 when the program did not exit normally
    int signal = 0;    // the signal that ended it, or 0
    std::string out;
    std::string err;
};

// How a program is run.
struct ToolConditions
{
    // When positive, caps the size of every file the program writes (RLIMIT_FSIZE, with SIGXFSZ
    // ignored so that a write past it fails with EFBIG instead of killing the program).
    off_t fileSizeLimit = 0;
    // Run as the unprivileged user "nobody" when the tests run as root, so that file permissions
    // apply to the program. The program and its files must then be reachable for that user.
    bool unprivileged = false;
    // When not empty, the program runs in this folder.
    std::filesystem::path workingDirectory;
    // What the program reads on standard input (nothing: an empty input).
    std::string standardInput;
    // Standard error is a terminal (a pseudo-terminal whose output becomes ToolRun::err).
    bool terminalStderr = false;
    // When positive, caps the threads and processes of the program's user (RLIMIT_NPROC), so
    // that it can start no thread; together with unprivileged when the tests run as root, whom
    // the limit does not bind. The sanitizers' leak check, which needs a thread, is then off.
    rlim_t processLimit = 0;
    // When positive, caps the program's address space (RLIMIT_AS).
    rlim_t memoryLimit = 0;
    // When not 0, sent to the program after signalDelay.
    int signal = 0;
    std::chrono::microseconds signalDelay{0};
};

// Runs program with args, capturing stdout and stderr through files in scratch.
ToolRun RunTool(const std::string& program, const std::vector<std::string>& args,
                const std::filesystem::path& scratch, const ToolConditions& conditions = {});

// A fresh, empty folder for one test, removed by the destructor; role tells a test's folders
// apart.
class CScratchFolder
{
public:
    explicit CScratchFolder(const std::string& role = "files");
    ~CScratchFolder();
    CScratchFolder(const CScratchFolder&) = delete;
    CScratchFolder& operator=(const CScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::string operator/(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};
