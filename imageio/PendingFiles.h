#pragma once
// Temporary files that a write has made and not yet renamed or removed. A SIGHUP, SIGINT or
// SIGTERM that would end the process removes them on the way out, so that an interrupted save
// leaves no partial hidden file beside its target. The handlers are installed at the first
// temporary file, only for signals whose action is still the default one, and end the process
// as the default action would; a program with handlers of its own keeps them. Safe to use from
// several threads at once.

#include <string>

// Creates `path` as a new file (open with O_CREAT | O_EXCL and `flags`, mode 0666) and holds it
// for removal on a signal until Release. Returns the descriptor, or -1 with errno set.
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
