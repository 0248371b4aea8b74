// Preloaded into a reader (LD_PRELOAD) to stop it while it holds a lock: once the file
// named by BVR_STOP_ARMED exists, the next write of the lock file named by
// BVR_STOP_AT_LOCK removes that file and stops the process (SIGSTOP) right after the
// write, so the lock is taken and says who holds it. A test resumes it with SIGCONT.

#include "ShimPaths.h"

#include <dlfcn.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool isTheLock(int fd)
{
    const char *lock = std::getenv("BVR_STOP_AT_LOCK");
    char path[PATH_MAX];
    return lock && *lock && pathOfFd(fd, path) && std::strcmp(path, lock) == 0;
}

bool disarm()
{
    const char *armed = std::getenv("BVR_STOP_ARMED");
    return armed && *armed && unlink(armed) == 0;
}

} // namespace

extern "C" ssize_t write(int fd, const void *buffer, size_t count)
{
    static const auto real = reinterpret_cast<ssize_t (*)(int, const void *, size_t)>(dlsym(RTLD_NEXT, "write"));
    const ssize_t written = real(fd, buffer, count);
    const int savedErrno = errno;
    if (written > 0 && isTheLock(fd) && disarm())
        raise(SIGSTOP);
    errno = savedErrno;
    return written;
}
