#include "BatchList.h"

#include "Colorize.h"
#include "imageio/ImageFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

std::vector<std::string> SplitOnTabs(const std::string& line)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;)
    {
        const std::size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? tab : tab - start));
        if (tab == std::string::npos)
            return fields;
        start = tab + 1;
    }
}

// Reads fd to its end, or to just past the most a list may hold.
bool ReadBounded(int fd, std::string& text, std::string& reason)
{
    char buffer[65536];
    for (;;)
    {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n == 0)
            return true;
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            reason = std::string("cannot be read: ") + std::strerror(errno);
            return false;
        }
        if (text.size() + static_cast<std::size_t>(n) > kMostListBytes)
        {
            reason = "is larger than " + std::to_string(kMostListBytes >> 20) +
                     " MiB, the most a list may hold; cut it into chunks (split -l)";
            return false;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
}

// UTF-16 shows as its byte order mark, or as a NUL beside each ASCII character.
bool LooksLikeUtf16(const std::string& text)
{
    if (text.size() < 2)
        return false;
    const unsigned char a = static_cast<unsigned char>(text[0]);
    const unsigned char b = static_cast<unsigned char>(text[1]);
    return (a == 0xFF && b == 0xFE) || (a == 0xFE && b == 0xFF) || ((a == 0) != (b == 0));
}

// The first byte that no file name in a list may hold: a control character other than tab.
std::string ControlCharacterProblem(const std::string& line)
{
    for (std::size_t i = 0; i < line.size(); ++i)
    {
        const unsigned char c = static_cast<unsigned char>(line[i]);
        if ((c >= 0x20 && c != 0x7F) || c == '\t')
            continue;
        char code[8];
        std::snprintf(code, sizeof code, "0x%02X", c);
        return std::string("the line holds ") + (c == 0 ? "a NUL byte" : "the control character ") +
               (c == 0 ? "" : code) + " at column " + std::to_string(i + 1) +
               ", which a file name in a list may not hold";
    }
    return {};
}

// One line that names a photo, or says why it cannot.
BatchLine ParseLine(int number, const std::string& line)
{
    BatchLine entry;
    entry.number = number;
    if (line.size() > kMostLineBytes)
    {
        entry.error = "the line is longer than " + std::to_string(kMostLineBytes) +
                      " bytes, more than three file names take";
        return entry;
    }
    entry.error = ControlCharacterProblem(line);
    if (!entry.error.empty())
        return entry;
    const std::vector<std::string> fields = SplitOnTabs(line);
    if (fields.size() != 3)
    {
        entry.error = "expected IMAGE<TAB>MASK<TAB>OUT, found " + std::to_string(fields.size()) +
                      (fields.size() == 1 ? " field" : " fields");
        return entry;
    }
    static const char* const kRoles[] = {"IMAGE", "MASK", "OUT"};
    for (int i = 0; i < 3; ++i)
        if (fields[static_cast<std::size_t>(i)].empty())
        {
            entry.error = std::string(kRoles[i]) + " is an empty file name";
            return entry;
        }
    entry.image = fields[0];
    entry.mask = fields[1];
    entry.out = fields[2];
    return entry;
}

std::string Ordinal(const BatchLine& line)
{
    return "line " + std::to_string(line.number);
}

} // namespace

bool ReadBatchList(const std::string& path, std::string& text, std::string& reason)
{
    text.clear();
    int fd = STDIN_FILENO;
    if (path != "-")
    {
        std::error_code ec;
        const fs::file_status status = fs::status(path, ec);
        if (!fs::exists(status))
        {
            reason = "does not exist";
            return false;
        }
        if (fs::is_directory(status))
        {
            reason = "is a folder, not a list";
            return false;
        }
        fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
        {
            reason = std::string("cannot be read: ") + std::strerror(errno);
            return false;
        }
    }
    bool read = false;
    try
    {
        read = ReadBounded(fd, text, reason);
    }
    catch (const std::bad_alloc&)
    {
        reason = "cannot be read: not enough memory";
    }
    if (fd != STDIN_FILENO)
        close(fd);
    if (!read)
        return false;
    if (LooksLikeUtf16(text))
    {
        reason = "is UTF-16 text; save it as UTF-8 (or ASCII) text, one IMAGE<TAB>MASK<TAB>OUT "
                 "a line";
        return false;
    }
    return true;
}

std::vector<BatchLine> ParseBatchList(const std::string& text)
{
    std::vector<BatchLine> lines;
    std::size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    for (int number = 1; start < text.size(); ++number)
    {
        const std::size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? end : end - start);
        start = end == std::string::npos ? text.size() : end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos || line[0] == '#')
            continue;

        lines.push_back(ParseLine(number, line));
    }
    return lines;
}

void MarkClashingOutputs(std::vector<BatchLine>& lines, const std::string& basePath)
{
    struct Reader
    {
        const BatchLine* line; // nullptr: the --base RESULT
        const char* role;
    };
    std::map<std::string, Reader> inputs; // the first line that reads each file
    if (!basePath.empty())
        inputs.emplace(FileIdentity(basePath), Reader{nullptr, "RESULT"});
    for (const BatchLine& line : lines)
    {
        if (!line.error.empty())
            continue;
        inputs.emplace(FileIdentity(line.image), Reader{&line, "IMAGE"});
        inputs.emplace(FileIdentity(line.mask), Reader{&line, "MASK"});
    }
    std::map<std::string, int> writers;
    for (BatchLine& line : lines)
    {
        if (!line.error.empty())
            continue;
        const std::string out = FileIdentity(line.out);
        const auto written = writers.find(out);
        if (written != writers.end())
        {
            line.error = Named("OUT", line.out) + " is also the OUT of line " +
                         std::to_string(written->second);
            continue;
        }
        writers.emplace(out, line.number);
        // The line's own inputs first: its IMAGE may also be read by an earlier line.
        const bool ownImage = FileIdentity(line.image) == out;
        const bool ownMask = !ownImage && FileIdentity(line.mask) == out;
        const auto read = inputs.find(out);
        if (ownImage || ownMask)
            line.error = Named("OUT", line.out) + " is this line's " +
                         (ownImage ? "IMAGE" : "MASK") + ", which it would replace";
        else if (read != inputs.end() && !read->second.line)
            line.error =
                Named("OUT", line.out) + " is the RESULT given with --base, which it would replace";
        else if (read != inputs.end())
            line.error = Named("OUT", line.out) + " is the " + read->second.role + " of " +
                         Ordinal(*read->second.line) + ", which it would replace";
    }
}
