#include "BVRTIFFDocument.h"

#include <QPolygonF>
#include <QTransform>

#include <tiffio.h>

#include <cmath>
#include <limits>

namespace {

// libtiff packs red in the low byte and blue in the third; Qt wants them swapped.
inline uint32_t abgrToArgb(uint32_t p)
{
    return (p & 0xFF00FF00u) | ((p & 0xFFu) << 16) | ((p >> 16) & 0xFFu);
}

// Byte size of the image QImage::transformed makes from a w x h image; never less
// than the real size.
double transformedBytes(const QTransform &t, uint32_t w, uint32_t h)
{
    const QRect r = t.map(QPolygonF(QRectF(0, 0, w, h))).boundingRect().toAlignedRect();
    return 4.0 * r.width() * r.height();
}

} // namespace

BVRTIFFDocument::BVRTIFFDocument(const QString &path, QObject *parent)
    : BVRAbstractDocument(path, parent)
{
    tiff = TIFFOpen(path.toUtf8().constData(), "r");
    if (!tiff)
        return;
    pageCount = 1;
    while (TIFFReadDirectory(tiff) && pageCount < std::numeric_limits<int>::max())
        ++pageCount;
    if (TIFFSetDirectory(tiff, 0)) {
        TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &firstPageWidth);
        TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &firstPageHeight);
    }
}

BVRTIFFDocument::~BVRTIFFDocument()
{
    if (tiff)
        TIFFClose(tiff);
}

int BVRTIFFDocument::getNumberOfPages()
{
    return tiff ? pageCount : 0;
}

bool BVRTIFFDocument::loadPage(int page, double *fitWidthAt100)
{
    if (!TIFFSetDirectory(tiff, tdir_t(page - 1)))
        return false;
    uint32_t w = 0;
    uint32_t h = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &h);
    // An empty page has nothing to show, and fitting it to the width would divide by 0.
    if (w == 0 || h == 0 || 4.0 * w * h > PageImageBudget)
        return false;
    *fitWidthAt100 = w;
    return true;
}

QImage BVRTIFFDocument::drawPage(int page, int zoom)
{
    uint32_t w = 0;
    uint32_t h = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &h);
    const double s = zoom / 100.0;
    QTransform t;
    t.scale(s, s);
    // Positive angles turn the page counter-clockwise.
    t.rotate(-getRotation());
    // The limits come from the first page; a larger later page could ask for an image
    // far over the budget at the same zoom.
    if (transformedBytes(t, w, h) > PageImageBudget)
        return QImage();

    if (page == cachedPageNumber && !cachedPage.isNull())
        return cachedPage.transformed(t, Qt::FastTransformation);

    cachedPage = QImage();
    cachedPageNumber = 0;
    const QImage decoded = decode(w, h);
    if (decoded.isNull() || double(decoded.sizeInBytes()) > PageImageBudget / (2 + s * s))
        return decoded.transformed(t, Qt::FastTransformation);
    cachedPage = decoded;
    cachedPageNumber = page;
    return cachedPage.transformed(t, Qt::FastTransformation);
}

QImage BVRTIFFDocument::decode(uint32_t w, uint32_t h)
{
    // libtiff hands out premultiplied alpha. A 32-bit QImage row holds exactly w pixels,
    // so the image's own buffer serves as the raster.
    QImage decoded(int(w), int(h), QImage::Format_ARGB32_Premultiplied);
    if (decoded.isNull())
        return QImage();
    auto *raster = reinterpret_cast<uint32_t *>(decoded.bits());
    if (!TIFFReadRGBAImage(tiff, w, h, raster, 0))
        return QImage();
    // The raster's first row is the page's bottom row.
    for (uint32_t top = 0, bottom = h - 1; top <= bottom; ++top, --bottom) {
        uint32_t *a = raster + size_t(top) * w;
        uint32_t *b = raster + size_t(bottom) * w;
        for (uint32_t x = 0; x < w; ++x) {
            const uint32_t pa = a[x];
            a[x] = abgrToArgb(b[x]);
            if (a != b)
                b[x] = abgrToArgb(pa);
        }
        if (bottom == 0)
            break;
    }
    return decoded;
}

bool BVRTIFFDocument::invertsColours() const
{
    return false;
}

bool BVRTIFFDocument::isValid()
{
    return tiff != nullptr;
}

int BVRTIFFDocument::getMaxZoom()
{
    if (!tiff)
        return 0;
    if (firstPageWidth == 0 || firstPageHeight == 0)
        return 100;
    const double bytesAt100 = 4.0 * firstPageWidth * firstPageHeight;
    if (bytesAt100 >= PageImageBudget)
        return 0;
    // The kept page and the page image at zoom s together fit the budget.
    return int(0.5 + std::sqrt(PageImageBudget / bytesAt100 - 1) * 100);
}

int BVRTIFFDocument::getMinZoom()
{
    if (firstPageWidth == 0 || firstPageHeight == 0)
        return 25;
    const double bytesAt100 = 4.0 * firstPageWidth * firstPageHeight;
    return minimumZoomFor(getMaxZoom(), bytesAt100 > PageImageBudget);
}
