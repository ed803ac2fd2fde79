#include "ToolRunner.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <grp.h>
#include <pty.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

std::string ReadWholeFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

ToolRun RunTool(const std::string& program, const std::vector<std::string>& args,
                const fs::path& scratch, const ToolConditions& conditions)
{
    const fs::path outPath = scratch / ".tool-stdout";
    const fs::path errPath = scratch / ".tool-stderr";
    const fs::path inPath = scratch / ".tool-stdin";
    {
        std::ofstream in(inPath, std::ios::binary);
        in << conditions.standardInput;
    }
    int terminal = -1;
    int terminalSide = -1;
    if (conditions.terminalStderr &&
        openpty(&terminal, &terminalSide, nullptr, nullptr, nullptr) != 0)
        ADD_FAILURE() << "no pseudo-terminal";
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    const pid_t pid = fork();
    if (pid == 0)
    {
        const int in = open(inPath.c_str(), O_RDONLY);
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = conditions.terminalStderr
                            ? terminalSide
                            : open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
            _exit(127);
        if (terminal >= 0)
            close(terminal);
        if (!conditions.workingDirectory.empty() && chdir(conditions.workingDirectory.c_str()) != 0)
            _exit(127);
        if (conditions.fileSizeLimit > 0)
        {
            signal(SIGXFSZ, SIG_IGN);
            const rlimit limit = {static_cast<rlim_t>(conditions.fileSizeLimit),
                                  static_cast<rlim_t>(conditions.fileSizeLimit)};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (conditions.memoryLimit > 0)
        {
            const rlimit limit = {conditions.memoryLimit, conditions.memoryLimit};
            setrlimit(RLIMIT_AS, &limit);
        }
        if (conditions.unprivileged && geteuid() == 0)
        {
            const id_t nobody = 65534;
            if (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0)
                _exit(127);
        }
        if (conditions.processLimit > 0)
        {
            const char* asan = std::getenv("ASAN_OPTIONS");
            setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":detect_leaks=0").c_str(), 1);
            const rlimit limit = {conditions.processLimit, conditions.processLimit};
            setrlimit(RLIMIT_NPROC, &limit);
        }
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    ToolRun run;
    if (conditions.signal != 0 && pid > 0)
    {
        std::this_thread::sleep_for(conditions.signalDelay);
        kill(pid, conditions.signal);
    }
    if (terminalSide >= 0)
    {
        // Read the terminal while the program runs, so that it never waits on a full buffer;
        // once the program has closed its side, reading ends with an error.
        close(terminalSide);
        char buffer[4096];
        for (ssize_t n; (n = read(terminal, buffer, sizeof buffer)) > 0;)
            run.err.append(buffer, static_cast<std::size_t>(n));
        close(terminal);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid)
        ADD_FAILURE() << "could not run " << program;
    else if (WIFEXITED(status))
        run.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        run.signal = WTERMSIG(status);
    run.out = ReadWholeFile(outPath);
    if (!conditions.terminalStderr)
        run.err = ReadWholeFile(errPath);
    fs::remove(outPath);
    fs::remove(errPath);
    fs::remove(inPath);
    return run;
}

CScratchFolder::CScratchFolder(const std::string& role)
{
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "-" + test->name();
    for (char& c : name)
        if (c == '/')
            c = '-';
    m_path =
        fs::temp_directory_path() / ("mirel-" + name + "-" + role + "-" + std::to_string(getpid()));
    fs::remove_all(m_path);
    fs::create_directories(m_path);
}

CScratchFolder::~CScratchFolder()
{
    std::error_code ec;
    fs::remove_all(m_path, ec);
}
