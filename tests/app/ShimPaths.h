#ifndef SHIMPATHS_H
#define SHIMPATHS_H

// For the libraries preloaded into a reader by tests: the path of an open file.

#include <climits>
#include <cstdio>
#include <unistd.h>

// Writes the path that fd is open on into path (PATH_MAX bytes); false when unknown.
inline bool pathOfFd(int fd, char *path)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = readlink(link, path, PATH_MAX - 1);
    if (length <= 0)
        return false;
    path[length] = '\0';
    return true;
}

#endif // SHIMPATHS_H
