/*
 * Maps a path's suffix to a document kind and builds the matching document class for that kind. A
 * test hook installed with setOverride gets the first try at each supported kind. kindOf only
 * reads the name, so a kind it returns says nothing about whether the file exists.
 */
#include "BVRDocumentFactory.h"

#include "BVRAbstractDocument.h"
#include "BVRDjVuDocument.h"
#include "BVRPopplerDocument.h"
#include "BVRTIFFDocument.h"
#include "BVRTextDocument.h"

#include <QFileInfo>

namespace {
BVRDocumentFactory::Override g_override;
}

BVRDocumentFactory::Kind BVRDocumentFactory::kindOf(const QString &path)
{
    // suffix() is the text after the last dot, so "Book.Tar.PDF" gives "pdf"; a name with no dot
    // gives an empty suffix and Unsupported.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("pdf"))
        return Pdf;
    if (suffix == QLatin1String("djvu"))
        return DjVu;
    if (suffix == QLatin1String("tif") || suffix == QLatin1String("tiff"))
        return Tiff;
    if (suffix == QLatin1String("txt"))
        return Text;
    return Unsupported;
}

BVRAbstractDocument *BVRDocumentFactory::create(Kind kind, const QString &path, QObject *parent)
{
    if (kind == Unsupported)
        return nullptr;
    // An empty std::function tests false, so with no override set the real classes are always
    // used.
    if (g_override) {
        if (BVRAbstractDocument *document = g_override(kind, path, parent))
            return document;
    }
    switch (kind) {
    case Pdf:
        return new BVRPopplerDocument(path, parent);
    case DjVu:
        return new BVRDjVuDocument(path, parent);
    case Tiff:
        return new BVRTIFFDocument(path, parent);
    case Text:
        return new BVRTextDocument(path, parent);
    case Unsupported:
        break;
    }
    return nullptr;
}

void BVRDocumentFactory::setOverride(const Override &override)
{
    g_override = override;
}
