#include "imageio/PendingFiles.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

namespace
{

constexpr int kSignals[] = {SIGHUP, SIGINT, SIGTERM};

// A fixed table, so that the signal handler reads nothing that is being allocated or freed.
// A slot is claimed (kFilling), then pending (kPending); the handler takes a pending slot
// (kRemoving) before it reads the path, so that a writer never refills a slot being read.
enum SlotState : int
{
    kFree,
    kFilling,
    kPending,
    kRemoving
};

struct PendingSlot
{
    std::atomic<int> state{kFree};
    char path[PATH_MAX];
};

constexpr int kSlotCount = 64;
PendingSlot g_slots[kSlotCount];

// Set by the first handler before it looks at the slots. A writer counts itself in g_creating
// before it reads g_cleaning and counts itself out only once its file is in a pending slot; the
// handler sets g_cleaning before it waits for g_creating to reach 0. So either the writer sees
// the clean-up and makes no file, or the handler sees the file (both are sequentially
// consistent).
std::atomic<bool> g_cleaning{false};
std::atomic<int> g_creating{0};

// Writers waiting for a slot that another writer releases.
std::mutex g_slotMutex;
std::condition_variable g_slotFreed;

extern "C" void RemovePendingFilesAndDie(int signal)
{
    RemovePendingFilesAndEnd(signal);
}

void InstallHandlersOnce()
{
    static std::once_flag s_once;
    std::call_once(s_once,
                   []
                   {
                       for (int signal : kSignals)
                       {
                           struct sigaction current;
                           if (sigaction(signal, nullptr, &current) != 0 ||
                               (current.sa_flags & SA_SIGINFO) || current.sa_handler != SIG_DFL)
                               continue;
                           struct sigaction action = {};
                           action.sa_handler = RemovePendingFilesAndDie;
                           // A second signal during the clean-up waits for it instead of ending
                           // the process half-way.
                           sigemptyset(&action.sa_mask);
                           for (int held : kSignals)
                               sigaddset(&action.sa_mask, held);
                           sigaction(signal, &action, nullptr);
                       }
                   });
}

// Holds the handled signals off this thread between creating a file and recording it.
class CSignalsHeld
{
public:
    CSignalsHeld()
    {
        sigset_t held;
        sigemptyset(&held);
        for (int signal : kSignals)
            sigaddset(&held, signal);
        pthread_sigmask(SIG_BLOCK, &held, &m_previous);
    }
    ~CSignalsHeld() { pthread_sigmask(SIG_SETMASK, &m_previous, nullptr); }
    CSignalsHeld(const CSignalsHeld&) = delete;
    CSignalsHeld& operator=(const CSignalsHeld&) = delete;

private:
    sigset_t m_previous;
};

int ClaimSlot()
{
    std::unique_lock<std::mutex> lock(g_slotMutex);
    for (;;)
    {
        for (int i = 0; i < kSlotCount; ++i)
        {
            int free = kFree;
            if (g_slots[i].state.compare_exchange_strong(free, kFilling))
                return i;
        }
        g_slotFreed.wait(lock);
    }
}

void FreeSlot(int slot, int from)
{
    {
        std::lock_guard<std::mutex> lock(g_slotMutex);
        // A slot the handler has taken stays taken: the process is ending.
        g_slots[slot].state.compare_exchange_strong(from, kFree);
    }
    g_slotFreed.notify_one();
}

} // namespace

void RemovePendingFilesAndEnd(int signal)
{
    const int savedErrno = errno;
    // Another thread's handler is cleaning up and will end the process.
    if (g_cleaning.exchange(true))
        for (;;)
            pause();
    // Writers between creating a file and recording it hold the signals off; they finish soon.
    while (g_creating.load() != 0)
        sched_yield();
    for (PendingSlot& slot : g_slots)
    {
        int pending = kPending;
        if (slot.state.compare_exchange_strong(pending, kRemoving))
            unlink(slot.path);
    }
    errno = savedErrno;
    // The signal, raised again with its default action, ends the process once the handler that
    // holds it off returns (or at once outside a handler).
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    raise(signal);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    for (;;)
        pause();
}

int CPendingFile::Create(const std::string& path, int flags)
{
    Release();
    if (path.size() >= PATH_MAX)
        return open(path.c_str(), flags | O_CREAT | O_EXCL, 0666); // fails: too long a path
    InstallHandlersOnce();
    const int slot = ClaimSlot();
    int fd = -1;
    int savedErrno = 0;
    {
        const CSignalsHeld held;
        g_creating.fetch_add(1);
        if (g_cleaning.load())
            savedErrno = EINTR;
        else
        {
            fd = open(path.c_str(), flags | O_CREAT | O_EXCL, 0666);
            savedErrno = errno;
            if (fd >= 0)
            {
                std::memcpy(g_slots[slot].path, path.c_str(), path.size() + 1);
                g_slots[slot].state.store(kPending);
                m_nSlot = slot;
            }
        }
        g_creating.fetch_sub(1);
    }
    if (fd < 0)
        FreeSlot(slot, kFilling);
    errno = savedErrno;
    return fd;
}

void CPendingFile::Release()
{
    if (m_nSlot < 0)
        return;
    FreeSlot(m_nSlot, kPending);
    m_nSlot = -1;
}
