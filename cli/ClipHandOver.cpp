#include "ClipHandOver.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace
{
constexpr int kExitFailure = 1;
constexpr const char* kClipTool = "mirel-colorize-clip";
} // namespace

int HandOverToClipTool(char** argv)
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
    {
        std::fprintf(stderr, "mirel-colorize: cannot find the clip colouriser %s: %s\n", kClipTool,
                     error.message().c_str());
        return kExitFailure;
    }
    const std::filesystem::path folder = self.parent_path();
    std::filesystem::path tool = folder / kClipTool;
    if (!std::filesystem::exists(tool, error))
        tool = (folder / MIREL_CLIP_TOOL_FROM_BIN).lexically_normal();
    execv(tool.c_str(), argv);
    std::fprintf(stderr, "mirel-colorize: cannot start the clip colouriser %s: %s\n", tool.c_str(),
                 std::strerror(errno));
    return kExitFailure;
}
