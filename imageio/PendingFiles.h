#pragma once
// Temporary files that a write has made and not yet renamed or removed. A SIGHUP, SIGINT or
// SIGTERM that would end the process removes them on the way out, so that an interrupted save
// leaves no partial hidden file beside its target. The handlers are installed at the first
// temporary file, only for signals whose action is still the default one, and end the process
// as the default action would; a program with handlers of its own keeps them and may end the
// process the same way through RemovePendingFilesAndEnd. Once the clean-up has begun, no new
// temporary file is made, and every one made before is removed. Safe to use from several
// threads at once.

#include <string>

// Creates `path` as a new file (open with O_CREAT | O_EXCL and `flags`, mode 0666) and holds it
// for removal on a signal until Release. Returns the descriptor, or -1 with errno set (EINTR when
// the process is ending by a signal). A fixed number of files are held at once; a Create beyond
// them waits until another is released, so a thread must not hold one while it creates another.
class CPendingFile
{
public:
    CPendingFile() = default;
    ~CPendingFile() { Release(); }
    CPendingFile(const CPendingFile&) = delete;
    CPendingFile& operator=(const CPendingFile&) = delete;

    int Create(const std::string& path, int flags);
    // The file was renamed or removed: a signal no longer touches it.
    void Release();

private:
    int m_nSlot = -1;
};

// For a signal handler: removes every pending file and ends the process by `signal` as its
// default action would. Async-signal-safe; it does not return.
[[noreturn]] void RemovePendingFilesAndEnd(int signal);
