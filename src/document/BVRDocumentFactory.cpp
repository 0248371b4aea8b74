/*
 * Makes a new document object for a format kind and path, passing the parent on to its
 * constructor. A test override set through setOverride is asked first. Only when it returns null
 * does the switch build the real class, so an override may take some formats and leave the rest.
 */
#include "BVRDocumentFactory.h"

#include "BVRAbstractDocument.h"
#include "BVRDjVuDocument.h"
#include "BVRPopplerDocument.h"
#include "BVRTIFFDocument.h"
#include "BVRTextDocument.h"

namespace {
// Stays empty until setOverride is called; an empty std::function tests false, so create then
// skips it.
BVRDocumentFactory::Override g_override;
}

BVRAbstractDocument *BVRDocumentFactory::create(Kind kind, const QString &path, QObject *parent)
{
    // Unsupported returns here before the override is asked, so no override ever sees it.
    if (kind == BVRDocumentFormat::Unsupported)
        return nullptr;
    if (g_override) {
        if (BVRAbstractDocument *document = g_override(kind, path, parent))
            return document;
    }
    switch (kind) {
    case BVRDocumentFormat::Pdf:
        return new BVRPopplerDocument(path, parent);
    case BVRDocumentFormat::DjVu:
        return new BVRDjVuDocument(path, parent);
    case BVRDocumentFormat::Tiff:
        return new BVRTIFFDocument(path, parent);
    case BVRDocumentFormat::Text:
        return new BVRTextDocument(path, parent);
    case BVRDocumentFormat::Unsupported:
        break;
    }
    return nullptr;
}

void BVRDocumentFactory::setOverride(const Override &override)
{
    g_override = override;
}
