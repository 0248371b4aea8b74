#ifndef RAWNAMES_H
#define RAWNAMES_H

// Files and folders made at paths given as the file system's bytes, through the C
// library: a fixture with a name that is not valid UTF-8 then does not depend on how
// Qt or the reader decodes file names.

#include <QByteArray>

#include <cstdio>

#include <sys/stat.h>

namespace RawNames {

inline bool writeFile(const QByteArray &path, const QByteArray &data)
{
    FILE *file = std::fopen(path.constData(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(data.constData(), 1, size_t(data.size()), file) == size_t(data.size());
    return std::fclose(file) == 0 && written;
}

inline bool makeFolder(const QByteArray &path)
{
    return ::mkdir(path.constData(), 0755) == 0;
}

} // namespace RawNames

#endif // RAWNAMES_H
