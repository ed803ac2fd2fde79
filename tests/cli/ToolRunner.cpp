#include "ToolRunner.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <grp.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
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
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    const pid_t pid = fork();
    if (pid == 0)
    {
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
            _exit(127);
        if (conditions.fileSizeLimit > 0)
        {
            signal(SIGXFSZ, SIG_IGN);
            const rlimit limit = {static_cast<rlim_t>(conditions.fileSizeLimit),
                                  static_cast<rlim_t>(conditions.fileSizeLimit)};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (conditions.unprivileged && geteuid() == 0)
        {
            const id_t nobody = 65534;
            if (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0)
                _exit(127);
        }
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    ToolRun run;
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid)
        ADD_FAILURE() << "could not run " << program;
    else if (WIFEXITED(status))
        run.exitCode = WEXITSTATUS(status);
    run.out = ReadWholeFile(outPath);
    run.err = ReadWholeFile(errPath);
    fs::remove(outPath);
    fs::remove(errPath);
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
