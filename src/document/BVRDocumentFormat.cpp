/*
 * Maps file suffixes to document kinds from one table: kindOf reads it to choose a class, and
 * nameFilters reads it to build the browser's patterns, so one new row serves both.
 */
#include "BVRDocumentFormat.h"

#include <QFileInfo>

namespace {

struct Suffix
{
    const char *suffix;
    BVRDocumentFormat::Kind kind;
};

// In the order the file browser names them; suffixes are lower case.
constexpr Suffix kSuffixes[] = {
    { "pdf", BVRDocumentFormat::Pdf },
    { "djvu", BVRDocumentFormat::DjVu },
    { "tif", BVRDocumentFormat::Tiff },
    { "tiff", BVRDocumentFormat::Tiff },
    { "txt", BVRDocumentFormat::Text },
};

} // namespace

BVRDocumentFormat::Kind BVRDocumentFormat::kindOf(const QString &path)
{
    // QFileInfo::suffix takes the part after the last dot, so "a.tar.TIF" gives "TIF", lowered to
    // "tif".
    const QString suffix = QFileInfo(path).suffix().toLower();
    for (const Suffix &entry : kSuffixes) {
        if (suffix == QLatin1String(entry.suffix))
            return entry.kind;
    }
    // A path with no dot gives an empty suffix, which no entry matches.
    return Unsupported;
}

QStringList BVRDocumentFormat::nameFilters()
{
    QStringList filters;
    for (const Suffix &entry : kSuffixes)
        filters.append(QStringLiteral("*.") + QLatin1String(entry.suffix));
    return filters;
}
