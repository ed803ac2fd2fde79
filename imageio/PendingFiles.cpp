#include "imageio/PendingFiles.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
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

// More writes at once than slots go without the clean-up, nothing worse.
PendingSlot g_slots[64];

extern "C" void RemovePendingFilesAndDie(int signal)
{
    const int savedErrno = errno;
    for (PendingSlot& slot : g_slots)
    {
        int pending = kPending;
        if (slot.state.compare_exchange_strong(pending, kRemoving))
            unlink(slot.path);
    }
    errno = savedErrno;
    // SA_RESETHAND restored the default action: the signal, delivered once this handler
    // returns, ends the process as it would have without us.
    raise(signal);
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
                           sigemptyset(&action.sa_mask);
                           action.sa_flags = SA_RESETHAND;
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

} // namespace

int CPendingFile::Create(const std::string& path, int flags)
{
    Release();
    InstallHandlersOnce();
    const CSignalsHeld held;
    const int fd = open(path.c_str(), flags | O_CREAT | O_EXCL, 0666);
    if (fd < 0 || path.size() >= PATH_MAX)
        return fd;
    const int savedErrno = errno;
    for (int i = 0; i < static_cast<int>(sizeof g_slots / sizeof g_slots[0]); ++i)
    {
        int free = kFree;
        if (!g_slots[i].state.compare_exchange_strong(free, kFilling))
            continue;
        std::memcpy(g_slots[i].path, path.c_str(), path.size() + 1);
        g_slots[i].state.store(kPending);
        m_nSlot = i;
        break;
    }
    errno = savedErrno;
    return fd;
}

void CPendingFile::Release()
{
    if (m_nSlot < 0)
        return;
    // A slot the handler has taken stays taken: the process is ending.
    int pending = kPending;
    g_slots[m_nSlot].state.compare_exchange_strong(pending, kFree);
    m_nSlot = -1;
}
