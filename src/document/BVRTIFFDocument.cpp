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

void BVRTIFFDocument::renderPage(int page)
{
    if (!tiff || page <= 0 || page > getNumberOfPages())
        return;
    if (!TIFFSetDirectory(tiff, tdir_t(page - 1)))
        return;
    uint32_t w = 0;
    uint32_t h = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &h);
    rendered = false;
    // An empty page has nothing to show, and fitting it to the width would divide by 0.
    if (w == 0 || h == 0 || 4.0 * w * h > PageImageBudget)
        return;
    pageImage = QImage();

    if (fitToWidth)
        zoom = int(double(fitWidth) / w * 100);
    zoom = clampedZoom(zoom);

    const double s = zoom / 100.0;
    QTransform t;
    t.scale(s, s);
    // Positive angles turn the page counter-clockwise.
    t.rotate(-getRotation());
    // The limits come from the first page; a larger later page could ask for an image
    // far over the budget at the same zoom.
    if (transformedBytes(t, w, h) > PageImageBudget)
        return;

    if (page == cachedPageNumber && !cachedPage.isNull()) {
        pageImage = cachedPage.transformed(t, Qt::FastTransformation);
        rendered = true;
        return;
    }

    cachedPage = QImage();
    cachedPageNumber = 0;
    // libtiff hands out premultiplied alpha. A 32-bit QImage row holds exactly w pixels,
    // so the image's own buffer serves as the raster.
    QImage decoded(int(w), int(h), QImage::Format_ARGB32_Premultiplied);
    if (decoded.isNull())
        return;
    auto *raster = reinterpret_cast<uint32_t *>(decoded.bits());
    if (!TIFFReadRGBAImage(tiff, w, h, raster, 0))
        return;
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

    if (double(decoded.sizeInBytes()) > PageImageBudget / (2 + s * s)) {
        pageImage = decoded.transformed(t, Qt::FastTransformation);
    } else {
        cachedPage = decoded;
        cachedPageNumber = page;
        pageImage = cachedPage.transformed(t, Qt::FastTransformation);
    }
    rendered = true;
}

QPixmap BVRTIFFDocument::getCurrentPage()
{
    if (!rendered || pageImage.isNull())
        return QPixmap();
    // Handing the image over lets the pixmap take its buffer instead of copying it.
    QImage image = std::move(pageImage);
    pageImage = QImage();
    return QPixmap::fromImage(std::move(image));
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
