// Preloaded into a reader (LD_PRELOAD) where a test may not mount a small file system:
// every write of bytes to a file under the folder named by BVR_FULL_DIR fails with
// ENOSPC, as on a disk with a few KiB left. Files can still be made, renamed and removed
// there, and the few bytes of a lock file (".lock") still fit.

#include "ShimPaths.h"

#include <dlfcn.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool underFullFolder(int fd)
{
    const char *folder = std::getenv("BVR_FULL_DIR");
    char path[PATH_MAX];
    if (!folder || !*folder || !pathOfFd(fd, path))
        return false;
    const size_t length = std::strlen(path);
    const size_t prefix = std::strlen(folder);
    const size_t lock = std::strlen(".lock");
    return std::strncmp(path, folder, prefix) == 0 && path[prefix] == '/'
        && !(length > lock && std::strcmp(path + length - lock, ".lock") == 0);
}

template <typename Function>
Function next(const char *name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

ssize_t write(int fd, const void *buffer, size_t count)
{
    static const auto real = next<ssize_t (*)(int, const void *, size_t)>("write");
    if (count > 0 && underFullFolder(fd)) {
        errno = ENOSPC;
        return -1;
    }
    return real(fd, buffer, count);
}

ssize_t writev(int fd, const struct iovec *vector, int count)
{
    static const auto real = next<ssize_t (*)(int, const struct iovec *, int)>("writev");
    if (count > 0 && underFullFolder(fd)) {
        errno = ENOSPC;
        return -1;
    }
    return real(fd, vector, count);
}

} // extern "C"
