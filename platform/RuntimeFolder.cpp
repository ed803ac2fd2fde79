#include "platform/RuntimeFolder.h"

#include <cstdlib>
#include <string>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

void PrepareRuntimeFolder()
{
    const char* set = std::getenv("XDG_RUNTIME_DIR");
    if (set && *set)
        return;
    const char* temporary = std::getenv("TMPDIR");
    const std::string base = temporary && *temporary ? temporary : "/tmp";
    const uid_t user = getuid();
    const passwd* entry = getpwuid(user);
    const std::string name = entry && entry->pw_name ? entry->pw_name : std::to_string(user);
    const std::string folder = base + "/runtime-" + name;
    mkdir(folder.c_str(), 0700);
    struct stat status;
    if (lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != user)
        return;
    // Qt takes the folder only when no one else may enter it.
    if ((status.st_mode & 0777) != 0700 && chmod(folder.c_str(), 0700) != 0)
        return;
    setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
}
