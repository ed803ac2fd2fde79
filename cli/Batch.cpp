#include "Batch.h"

#include "Colorize.h"
#include "engine/WorkerPool.h"
#include "imageio/ImageFiles.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
constexpr int kExitFileError = 1;

using Clock = std::chrono::steady_clock;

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

std::string NormalPath(const std::string& path)
{
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec);
    return (ec ? fs::path(path) : absolute).lexically_normal().string();
}

bool ReadListText(const std::string& path, std::string& text, std::string& reason)
{
    if (path == "-")
    {
        text.assign(std::istreambuf_iterator<char>(std::cin), {});
        return true;
    }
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
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        reason = std::string("cannot be read: ") + std::strerror(errno);
        return false;
    }
    std::ostringstream whole;
    whole << in.rdbuf();
    if (in.bad())
    {
        reason = std::string("cannot be read: ") + std::strerror(errno);
        return false;
    }
    text = whole.str();
    return true;
}

std::string ClockText(double seconds)
{
    const long long s = static_cast<long long>(seconds + 0.5);
    char text[32];
    if (s >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", s / 60, s % 60);
    return text;
}

// What the user sees of a running batch on stderr: a bar redrawn in place on a terminal, else
// a plain line at every tenth of the photos.
class CBatchProgress
{
public:
    CBatchProgress(std::size_t total, bool terminal)
        : m_total(total), m_terminal(terminal), m_start(Clock::now())
    {
    }

    double Elapsed() const { return std::chrono::duration<double>(Clock::now() - m_start).count(); }

    void Update(std::size_t completed)
    {
        if (m_total == 0)
            return;
        const double elapsed = Elapsed();
        const double left =
            completed == 0 ? 0.0 : elapsed / completed * static_cast<double>(m_total - completed);
        if (m_terminal)
        {
            constexpr std::size_t kWidth = 30;
            const std::size_t filled = kWidth * completed / m_total;
            std::string bar = "\r[" + std::string(filled, '#') + std::string(kWidth - filled, '-') +
                              "] " + std::to_string(completed) + "/" + std::to_string(m_total) +
                              " photos, " + ClockText(elapsed) + " elapsed";
            if (completed > 0 && completed < m_total)
                bar += ", about " + ClockText(left) + " left";
            std::fprintf(stderr, "%s\033[K", bar.c_str());
            std::fflush(stderr);
            m_shown = true;
            return;
        }
        const std::size_t tenth = completed * 10 / m_total;
        if (tenth == m_lastTenth)
            return;
        m_lastTenth = tenth;
        std::fprintf(stderr, "mirel-colorize: %zu of %zu photos finished, %.0f s elapsed",
                     completed, m_total, elapsed);
        if (completed < m_total)
            std::fprintf(stderr, ", about %.0f s left", left);
        std::fprintf(stderr, "\n");
    }

    // Takes the bar off the terminal before other output.
    void Clear()
    {
        if (!m_shown)
            return;
        std::fprintf(stderr, "\r\033[K");
        std::fflush(stderr);
        m_shown = false;
    }

private:
    std::size_t m_total;
    bool m_terminal;
    Clock::time_point m_start;
    bool m_shown = false;
    std::size_t m_lastTenth = 0;
};

// The batch's threads, lent to the photos as they start. A photo waits until the threads it
// asks for are free, so that a photo of the last round does not start on the one thread that
// the first finished photo leaves while the others are about to leave theirs too.
class CThreadBudget
{
public:
    explicit CThreadBudget(int threads) : m_free(threads) {}

    void Take(int count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_freed.wait(lock, [&] { return m_free >= count; });
        m_free -= count;
    }

    void Give(int count)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_free += count;
        }
        m_freed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_freed;
    int m_free;
};

// The threads for the photo that starts as the `started`-th of `photos` on `workers` workers:
// the photos run in rounds of `workers`, and each photo of a round takes its share of the
// threads, so that the last round, when it has fewer photos, gets the cores that the others
// leave idle.
int ThreadsForPhoto(std::size_t started, std::size_t photos, int workers, int threads)
{
    const std::size_t round = started / static_cast<std::size_t>(workers);
    const std::size_t inRound = std::min<std::size_t>(
        static_cast<std::size_t>(workers), photos - round * static_cast<std::size_t>(workers));
    return std::max(1, threads / static_cast<int>(std::max<std::size_t>(1, inRound)));
}

struct Slot
{
    bool finished = false;
    PhotoOutcome outcome;
    std::string status;
};
} // namespace

std::vector<BatchLine> ParseBatchList(const std::string& text)
{
    std::vector<BatchLine> lines;
    std::size_t start = 0;
    for (int number = 1; start < text.size(); ++number)
    {
        const std::size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? end : end - start);
        start = end == std::string::npos ? text.size() : end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos || line[0] == '#')
            continue;

        BatchLine entry;
        entry.number = number;
        const std::vector<std::string> fields = SplitOnTabs(line);
        if (fields.size() != 3)
        {
            entry.error = "expected IMAGE<TAB>MASK<TAB>OUT, found " +
                          std::to_string(fields.size()) +
                          (fields.size() == 1 ? " field" : " fields");
        }
        else
        {
            entry.image = fields[0];
            entry.mask = fields[1];
            entry.out = fields[2];
            static const char* const kRoles[] = {"IMAGE", "MASK", "OUT"};
            for (int i = 0; i < 3 && entry.error.empty(); ++i)
                if (fields[static_cast<std::size_t>(i)].empty())
                    entry.error = std::string(kRoles[i]) + " is an empty file name";
        }
        lines.push_back(std::move(entry));
    }
    return lines;
}

void MarkClashingOutputs(std::vector<BatchLine>& lines)
{
    struct Reader
    {
        int line;
        const char* role;
    };
    std::map<std::string, Reader> inputs; // the first line that reads each path
    for (const BatchLine& line : lines)
    {
        if (!line.error.empty())
            continue;
        inputs.emplace(NormalPath(line.image), Reader{line.number, "IMAGE"});
        inputs.emplace(NormalPath(line.mask), Reader{line.number, "MASK"});
    }
    std::map<std::string, int> writers;
    for (BatchLine& line : lines)
    {
        if (!line.error.empty())
            continue;
        const std::string out = NormalPath(line.out);
        const auto written = writers.find(out);
        if (written != writers.end())
        {
            line.error = Named("OUT", line.out) + " is also the OUT of line " +
                         std::to_string(written->second);
            continue;
        }
        writers.emplace(out, line.number);
        const auto read = inputs.find(out);
        if (read != inputs.end() && read->second.line != line.number)
            line.error = Named("OUT", line.out) + " is the " + read->second.role + " of line " +
                         std::to_string(read->second.line) + ", which it would replace";
    }
}

int RunBatch(const BatchOptions& options)
{
    const std::string listName = options.batchPath == "-" ? "stdin" : options.batchPath;
    std::string text;
    std::string reason;
    if (!ReadListText(options.batchPath, text, reason))
    {
        std::fprintf(stderr, "mirel-colorize: %s: %s\n", Named("LIST", options.batchPath).c_str(),
                     reason.c_str());
        return kExitFileError;
    }
    std::vector<BatchLine> lines = ParseBatchList(text);
    MarkClashingOutputs(lines);

    // One base for every line, read once.
    cv::Mat base;
    if (!options.basePath.empty() && !ReadColourImage(options.basePath, &base, &reason))
    {
        std::fprintf(stderr, "mirel-colorize: %s: %s\n", Named("RESULT", options.basePath).c_str(),
                     reason.c_str());
        return kExitFileError;
    }

    // Photos in parallel, each solved on its share of the threads (ThreadsForPhoto); each worker
    // reads, solves and writes one photo at a time, so that the files of some photos are read
    // and written while others are solved.
    const std::size_t runnable = static_cast<std::size_t>(std::count_if(
        lines.begin(), lines.end(), [](const BatchLine& l) { return l.error.empty(); }));
    const int threads = options.threads > 0 ? options.threads : CWorkerPool::CoreCount();
    const int workers =
        static_cast<int>(std::max<std::size_t>(1, std::min<std::size_t>(threads, runnable)));
    PhotoSettings common;
    common.scale = options.scale;
    common.hasRegion = options.hasRegion;
    common.region = options.region;
    common.basePath = options.basePath;
    common.quality = options.quality;
    common.base = base.empty() ? nullptr : &base;

    std::vector<Slot> slots(lines.size());
    std::mutex mutex;
    std::condition_variable finished;
    std::size_t completed = 0;
    for (std::size_t i = 0; i < lines.size(); ++i)
    {
        if (lines[i].error.empty())
            continue;
        slots[i].finished = true;
        slots[i].outcome.exitCode = kExitFileError;
        slots[i].outcome.error = lines[i].error;
        ++completed;
    }

    std::mutex starting;
    std::size_t next = 0;
    std::size_t started = 0;
    CThreadBudget budget(threads);
    auto work = [&]
    {
        for (;;)
        {
            std::size_t i = 0;
            PhotoSettings settings = common;
            {
                // Lines are taken in order and counted as they start, for the rounds.
                std::lock_guard<std::mutex> lock(starting);
                while (next < lines.size() && !lines[next].error.empty())
                    ++next;
                if (next == lines.size())
                    return;
                i = next++;
                settings.threads = ThreadsForPhoto(started++, runnable, workers, threads);
            }
            std::string status;
            settings.onStatus = [&status](const std::string& s) { status = s; };
            budget.Take(settings.threads);
            PhotoOutcome outcome =
                ColorizePhoto(lines[i].image, lines[i].mask, lines[i].out, settings);
            budget.Give(settings.threads);
            {
                std::lock_guard<std::mutex> lock(mutex);
                slots[i].outcome = std::move(outcome);
                slots[i].status = std::move(status);
                slots[i].finished = true;
                ++completed;
            }
            finished.notify_one();
        }
    };
    std::vector<std::thread> pool;
    for (int w = 0; w < workers; ++w)
        pool.emplace_back(work);

    // Results in the order of the list, as soon as all lines before them are finished.
    CBatchProgress progress(lines.size(), isatty(STDERR_FILENO) == 1);
    std::size_t done = 0;
    std::size_t failed = 0;
    std::size_t printed = 0;
    std::unique_lock<std::mutex> lock(mutex);
    progress.Update(completed);
    while (printed < lines.size())
    {
        finished.wait_for(lock, std::chrono::seconds(1), [&] { return slots[printed].finished; });
        const bool anyNew = printed < lines.size() && slots[printed].finished;
        if (anyNew)
            progress.Clear();
        for (; printed < lines.size() && slots[printed].finished; ++printed)
        {
            const BatchLine& line = lines[printed];
            const Slot& slot = slots[printed];
            if (slot.outcome.exitCode == 0)
            {
                ++done;
                std::string text = listName + ":" + std::to_string(line.number) + ": " + line.out +
                                   ": " + slot.status;
                if (options.printTime)
                    text += " (" +
                            std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(
                                               slot.outcome.solveTime)
                                               .count()) +
                            " ms)";
                std::printf("%s\n", text.c_str());
            }
            else
            {
                ++failed;
                std::fflush(stdout);
                std::fprintf(stderr, "mirel-colorize: %s:%d: %s\n", listName.c_str(), line.number,
                             slot.outcome.error.c_str());
            }
        }
        std::fflush(stdout);
        progress.Update(completed);
    }
    lock.unlock();
    for (std::thread& t : pool)
        t.join();

    progress.Clear();
    std::fprintf(stderr, "mirel-colorize: %zu done, %zu failed, %.1f s\n", done, failed,
                 progress.Elapsed());
    return failed == 0 ? 0 : kExitFileError;
}
