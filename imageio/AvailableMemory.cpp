#include "imageio/AvailableMemory.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace
{

// A "Name:   1234 kB" line of /proc/meminfo, in bytes.
bool MemInfoBytes(const std::string& name, std::uint64_t& bytes)
{
    std::ifstream in("/proc/meminfo");
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, name.size() + 1, name + ":") == 0)
        {
            std::istringstream fields(line.substr(name.size() + 1));
            std::uint64_t kilobytes = 0;
            if (!(fields >> kilobytes))
                return false;
            bytes = kilobytes * 1024;
            return true;
        }
    return false;
}

// What a resource limit leaves beside what the process already uses.
std::uint64_t LeftUnder(int resource, std::uint64_t used)
{
    rlimit limit;
    if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return UINT64_MAX;
    const std::uint64_t cap = limit.rlim_cur;
    return cap > used ? cap - used : 0;
}

std::uint64_t ReadNumber(const std::string& path)
{
    std::ifstream in(path);
    std::string text;
    if (!(in >> text) || text == "max")
        return UINT64_MAX;
    try
    {
        return std::stoull(text);
    }
    catch (...)
    {
        return UINT64_MAX;
    }
}

// The control group (version 2) that the process belongs to: its limit less its use.
std::uint64_t LeftInControlGroup()
{
    std::ifstream in("/proc/self/cgroup");
    std::string line;
    if (!std::getline(in, line) || line.compare(0, 3, "0::") != 0)
        return UINT64_MAX;
    const std::string folder = "/sys/fs/cgroup" + line.substr(3);
    const std::uint64_t limit = ReadNumber(folder + "/memory.max");
    const std::uint64_t used = ReadNumber(folder + "/memory.current");
    if (limit == UINT64_MAX || used == UINT64_MAX)
        return UINT64_MAX;
    return limit > used ? limit - used : 0;
}

} // namespace

std::uint64_t AvailableMemoryBytes()
{
    std::uint64_t left = UINT64_MAX;
    std::uint64_t available = 0;
    std::uint64_t swap = 0;
    if (MemInfoBytes("MemAvailable", available))
        left = available + (MemInfoBytes("SwapFree", swap) ? swap : 0);
    // /proc/self/statm: the process's size and its data and stack, in pages.
    std::ifstream statm("/proc/self/statm");
    std::uint64_t size = 0, resident = 0, shared = 0, text = 0, library = 0, data = 0;
    if (statm >> size >> resident >> shared >> text >> library >> data)
    {
        const std::uint64_t page = static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
        left = std::min(left, LeftUnder(RLIMIT_AS, size * page));
        left = std::min(left, LeftUnder(RLIMIT_DATA, data * page));
    }
    return std::min(left, LeftInControlGroup());
}
