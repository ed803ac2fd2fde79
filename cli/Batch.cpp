#include "Batch.h"

#include "BatchList.h"
#include "Colorize.h"
#include "engine/WorkerPool.h"
#include "imageio/ImageFiles.h"
#include "imageio/PendingFiles.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <pthread.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace
{
constexpr int kExitFileError = 1;

using Clock = std::chrono::steady_clock;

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

constexpr int kStopSignals[] = {SIGHUP, SIGINT, SIGTERM};

// The first SIGHUP, SIGINT or SIGTERM stops the batch: no photo is started after it, the solves
// under way are cancelled, the writes under way finish, the report names every photo written
// and the process then ends by the signal. A second one ends it at once, with the temporary
// files of the writes under way removed.
std::atomic<bool> g_stopping{false};
// Atomic rather than volatile sig_atomic_t: the handler may run on any thread.
std::atomic<int> g_stopSignal{0};

extern "C" void StopBatch(int signal)
{
    if (g_stopSignal.exchange(signal) != 0)
        RemovePendingFilesAndEnd(signal);
    g_stopping.store(true);
}

// Only for signals whose action is the default one: a batch started with SIGHUP ignored (nohup)
// keeps ignoring it.
void StopOnSignals()
{
    for (int signal : kStopSignals)
    {
        struct sigaction current;
        if (sigaction(signal, nullptr, &current) != 0 || (current.sa_flags & SA_SIGINFO) ||
            current.sa_handler != SIG_DFL)
            continue;
        struct sigaction action = {};
        action.sa_handler = StopBatch;
        sigemptyset(&action.sa_mask);
        for (int held : kStopSignals)
            sigaddset(&action.sa_mask, held);
        sigaction(signal, &action, nullptr);
    }
}

// Ends the process by the signal that stopped the batch, as its default action would.
[[noreturn]] void EndBySignal(int signal)
{
    std::fflush(stdout);
    std::fflush(stderr);
    std::signal(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal);
    std::_Exit(128 + signal);
}

const char* SignalName(int signal)
{
    return signal == SIGHUP ? "SIGHUP" : signal == SIGINT ? "SIGINT" : "SIGTERM";
}
} // namespace

int RunBatch(const BatchOptions& options)
{
    const std::string listName = options.batchPath == "-" ? "stdin" : options.batchPath;
    std::string listText;
    std::string reason;
    if (!ReadBatchList(options.batchPath, listText, reason))
    {
        std::fprintf(stderr, "mirel-colorize: %s %s\n", Named("LIST", options.batchPath).c_str(),
                     reason.c_str());
        return kExitFileError;
    }
    std::vector<BatchLine> lines = ParseBatchList(listText);
    if (lines.empty())
    {
        std::fprintf(stderr, "mirel-colorize: %s holds no photo: %s\n",
                     Named("LIST", options.batchPath).c_str(),
                     listText.empty() ? "it is empty" : "it has only empty lines and comments");
        return kExitFileError;
    }
    MarkClashingOutputs(lines, options.basePath);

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
    const BatchThreads share = ShareThreads(options.threads, runnable);
    PhotoSettings common = options;
    common.base = base.empty() ? nullptr : &base;
    common.cancel = &g_stopping;
    const int threads = options.threads > 0 ? options.threads : CWorkerPool::CoreCount();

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
    std::size_t photosStarted = 0;
    CThreadBudget budget(threads);
    int idle = 0; // workers that have taken their last photo
    auto work = [&]
    {
        while (!g_stopping.load())
        {
            std::size_t i = 0;
            PhotoSettings settings = common;
            {
                // Lines are taken in order and counted as they start, for the rounds.
                std::lock_guard<std::mutex> lock(starting);
                while (next < lines.size() && !lines[next].error.empty())
                    ++next;
                if (next == lines.size())
                    break;
                i = next++;
                settings.threads =
                    ThreadsForPhoto(photosStarted++, runnable, share.workers, threads);
            }
            std::string status;
            settings.onStatus = [&status](const std::string& s) { status = s; };
            budget.Take(settings.threads);
            PhotoOutcome outcome =
                ColorizePhoto(lines[i].image, lines[i].mask, lines[i].out, settings);
            budget.Give(settings.threads);
            if (outcome.interrupted)
                break;
            {
                std::lock_guard<std::mutex> lock(mutex);
                slots[i].outcome = std::move(outcome);
                slots[i].status = std::move(status);
                slots[i].finished = true;
                ++completed;
            }
            finished.notify_one();
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            ++idle;
        }
        finished.notify_one();
    };
    StopOnSignals();
    std::vector<std::thread> pool;
    std::string startFailure;
    for (int w = 0; w < share.workers; ++w)
    {
        try
        {
            pool.emplace_back(work);
        }
        catch (const std::system_error& e)
        {
            // Fewer workers do the same work; none is a lack of resources like any other.
            startFailure = e.code().message();
            break;
        }
    }
    if (pool.empty())
    {
        std::fprintf(stderr,
                     "mirel-colorize: not enough resources to run the batch: the system starts "
                     "no more threads (%s)\n",
                     startFailure.c_str());
        return kExitFileError;
    }
    const int started = static_cast<int>(pool.size());

    // Results in the order of the list, as soon as all lines before them are finished; once
    // the workers are done (or stopped), every line finished after the first that is not.
    CBatchProgress progress(lines.size(), isatty(STDERR_FILENO) == 1);
    std::size_t done = 0;
    std::size_t failed = 0;
    std::size_t printed = 0;
    const auto report = [&](std::size_t index)
    {
        const BatchLine& line = lines[index];
        const Slot& slot = slots[index];
        if (slot.outcome.exitCode == 0)
        {
            ++done;
            std::string text =
                listName + ":" + std::to_string(line.number) + ": " + line.out + ": " + slot.status;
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
    };
    std::unique_lock<std::mutex> lock(mutex);
    progress.Update(completed);
    while (printed < lines.size() && idle < started)
    {
        finished.wait_for(lock, std::chrono::seconds(1),
                          [&] { return slots[printed].finished || idle == started; });
        if (slots[printed].finished)
            progress.Clear();
        for (; printed < lines.size() && slots[printed].finished; ++printed)
            report(printed);
        std::fflush(stdout);
        if (!g_stopping.load())
            progress.Update(completed);
    }
    lock.unlock();
    for (std::thread& t : pool)
        t.join();
    std::size_t notDone = 0;
    bool cleared = false;
    for (; printed < lines.size(); ++printed)
    {
        if (!slots[printed].finished)
        {
            ++notDone;
            continue;
        }
        if (!cleared)
            progress.Clear();
        cleared = true;
        report(printed);
    }
    std::fflush(stdout);
    if (g_stopSignal == 0)
        progress.Update(completed);
    progress.Clear();

    if (g_stopSignal != 0)
    {
        std::fprintf(stderr,
                     "mirel-colorize: stopped by %s: %zu done, %zu failed, %zu not done, %.1f s\n",
                     SignalName(g_stopSignal), done, failed, notDone, progress.Elapsed());
        EndBySignal(g_stopSignal);
    }
    std::fprintf(stderr, "mirel-colorize: %zu done, %zu failed, %.1f s\n", done, failed,
                 progress.Elapsed());
    return failed == 0 ? 0 : kExitFileError;
}

BatchThreads ShareThreads(int threads, std::size_t photos)
{
    const int total = threads > 0 ? threads : CWorkerPool::CoreCount();
    BatchThreads share;
    share.workers =
        static_cast<int>(std::max<std::size_t>(1, std::min<std::size_t>(total, photos)));
    share.threadsPerPhoto = std::max(1, total / share.workers);
    return share;
}
