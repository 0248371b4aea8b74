// Preloaded into a reader (LD_PRELOAD) where a test may not mount a small file system:
// every write of bytes to a file under the folder named by BVR_FULL_DIR fails with
// ENOSPC, as on a disk with a few KiB left. Files can still be made, renamed and removed
// there, and the few bytes of a lock file (".lock") still fit. statvfs() there tells
// of BVR_FULL_FREE bytes free (4 KiB when unset).

#include "ShimPaths.h"

#include <dlfcn.h>
#include <sys/statvfs.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool underFullFolder(const char *path)
{
    const char *folder = std::getenv("BVR_FULL_DIR");
    if (!folder || !*folder || !path)
        return false;
    const size_t prefix = std::strlen(folder);
    return std::strncmp(path, folder, prefix) == 0 && (path[prefix] == '/' || path[prefix] == '\0');
}

// A file there whose writes fail: any but a lock file.
bool underFullFolder(int fd)
{
    char path[PATH_MAX];
    if (!pathOfFd(fd, path) || !underFullFolder(path))
        return false;
    const size_t length = std::strlen(path);
    const size_t lock = std::strlen(".lock");
    return !(length > lock && std::strcmp(path + length - lock, ".lock") == 0);
}

template <typename Info>
void tellFull(Info *info)
{
    const char *left = std::getenv("BVR_FULL_FREE");
    const unsigned long long bytes = left && *left ? std::strtoull(left, nullptr, 10) : 4096;
    const unsigned long long unit = info->f_frsize ? info->f_frsize : 4096;
    info->f_bavail = info->f_bfree = bytes / unit;
}

template <typename Function>
Function next(const char *name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

template <typename Info>
int statvfsTellingFull(const char *name, const char *path, Info *info)
{
    const auto real = next<int (*)(const char *, Info *)>(name);
    const int result = real(path, info);
    if (result == 0 && underFullFolder(path))
        tellFull(info);
    return result;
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

int statvfs(const char *path, struct statvfs *info)
{
    return statvfsTellingFull("statvfs", path, info);
}

int statvfs64(const char *path, struct statvfs64 *info)
{
    return statvfsTellingFull("statvfs64", path, info);
}

} // extern "C"
