#include "BVRTIFFDocument.h"

#include <QFile>
#include <QPolygonF>
#include <QTransform>

#include <tiffio.h>

#include <cmath>
#include <limits>
#include <utility>

namespace {

// Byte size of the image QImage::transformed makes from a w x h image; never less
// than the real size.
double transformedBytes(const QTransform &t, uint32_t w, uint32_t h)
{
    const QRect r = t.map(QPolygonF(QRectF(0, 0, w, h))).boundingRect().toAlignedRect();
    return double(BVRAbstractDocument::PageImageBytesPerPixel) * r.width() * r.height();
}

// An image without a transparent pixel goes out in the opaque 32-bit format, which
// paints as a plain copy; the check runs here in the render thread rather than in
// the GUI thread when the pixmap is made. A decoded page is checked once, so that a
// render at 100 % hands the kept page out as it is, neither scanned nor copied;
// QImage::transformed gives some other renders an alpha channel again.
QImage opaqueAsRgb32(QImage image)
{
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        return image;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        QRgb all = 0xFFFFFFFFu;
        for (int x = 0; x < image.width(); ++x)
            all &= line[x];
        if (qAlpha(all) != 0xFF)
            return image;
    }
    image.reinterpretAsFormat(QImage::Format_RGB32);
    return image;
}

} // namespace

BVRTIFFDocument::BVRTIFFDocument(const QString &path, QObject *parent)
    : BVRAbstractDocument(path, parent)
{
    // The name's bytes as the file system holds them; they need not be UTF-8.
    tiff = TIFFOpen(QFile::encodeName(path).constData(), "r");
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
    if (w == 0 || h == 0 || double(PageImageBytesPerPixel) * w * h > PageImageBudget)
        return false;
    pageWidth = w;
    pageHeight = h;
    *fitWidthAt100 = w;
    return true;
}

QImage BVRTIFFDocument::drawPage(int page, int zoom)
{
    const uint32_t w = pageWidth;
    const uint32_t h = pageHeight;
    const double s = zoom / 100.0;
    QTransform t;
    t.scale(s, s);
    // Positive angles turn the page counter-clockwise.
    t.rotate(-getRotation());
    // The limits come from the first page; a larger later page could ask for an image
    // far over the budget at the same zoom.
    if (transformedBytes(t, w, h) > PageImageBudget)
        return QImage();

    if (page != cachedPageNumber || cachedPage.isNull()) {
        cachedPage = QImage();
        cachedPageNumber = 0;
        const QImage decoded = decode(w, h);
        if (decoded.isNull() || double(decoded.sizeInBytes()) > PageImageBudget / (2 + s * s))
            return opaqueAsRgb32(decoded.transformed(t, Qt::FastTransformation));
        cachedPage = decoded;
        cachedPageNumber = page;
    }
    return opaqueAsRgb32(cachedPage.transformed(t, Qt::FastTransformation));
}

QImage BVRTIFFDocument::decode(uint32_t w, uint32_t h)
{
    // libtiff hands out premultiplied alpha. A 32-bit QImage row holds exactly w pixels,
    // so the image's own buffer serves as the raster.
    QImage decoded(int(w), int(h), QImage::Format_ARGB32_Premultiplied);
    if (decoded.isNull())
        return QImage();
    auto *raster = reinterpret_cast<uint32_t *>(decoded.bits());
    if (!TIFFReadRGBAImageOriented(tiff, w, h, raster, ORIENTATION_TOPLEFT, 0))
        return QImage();
    // libtiff packs red in the low byte and blue in the third; Qt has them the other
    // way round.
    return opaqueAsRgb32(std::move(decoded).rgbSwapped());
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
    const double bytesAt100 = double(PageImageBytesPerPixel) * firstPageWidth * firstPageHeight;
    if (bytesAt100 >= PageImageBudget)
        return 0;
    // The kept page and the page image at zoom s together fit the budget.
    return int(0.5 + std::sqrt(PageImageBudget / bytesAt100 - 1) * 100);
}

int BVRTIFFDocument::getMinZoom()
{
    if (firstPageWidth == 0 || firstPageHeight == 0)
        return 25;
    const double bytesAt100 = double(PageImageBytesPerPixel) * firstPageWidth * firstPageHeight;
    return minimumZoomFor(getMaxZoom(), bytesAt100 > PageImageBudget);
}
