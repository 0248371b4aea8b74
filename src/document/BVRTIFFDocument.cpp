#include "BVRTIFFDocument.h"

#include "BVRDocumentLog.h"

#include <QFile>
#include <QPolygonF>

#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr double Budget = double(BVRAbstractDocument::PageImageBudget);

// Byte size of the image QImage::transformed makes from a w x h image; never less
// than the real size.
double transformedBytes(const QTransform &t, double w, double h)
{
    const QRect r = t.map(QPolygonF(QRectF(0, 0, w, h))).boundingRect().toAlignedRect();
    return double(BVRAbstractDocument::PageImageBytesPerPixel) * r.width() * r.height();
}

// The largest zoom at which a page of this many bytes at 100 % is decoded whole and
// kept beside its page image (bytes * (1 + s * s) within the budget, rounded half
// up); 0 when the page alone does not fit.
int keptZoomLimit(double bytesAt100)
{
    if (bytesAt100 >= Budget)
        return 0;
    const double zoom = 0.5 + std::sqrt(Budget / bytesAt100 - 1) * 100;
    return zoom < std::numeric_limits<int>::max() ? int(zoom) : std::numeric_limits<int>::max();
}

// The bytes a page decoded in bands needs at the peak: its image, the turned copy
// of it and one band.
double bandedBytes(double imageBytes)
{
    return 2 * imageBytes + double(BVRTIFFDocument::BandBytes);
}

// The largest zoom at which a page of this many bytes at 100 % is decoded in bands.
int bandedZoomLimit(double bytesAt100)
{
    const double zoom = std::floor(100 * std::sqrt((Budget - BVRTIFFDocument::BandBytes) / (2 * bytesAt100)));
    return zoom < std::numeric_limits<int>::max() ? int(zoom) : std::numeric_limits<int>::max();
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

struct RgbaImageEnd
{
    void operator()(TIFFRGBAImage *img) const { TIFFRGBAImageEnd(img); }
};

} // namespace

BVRTIFFDocument::BVRTIFFDocument(const QString &path, QObject *parent)
    : BVRAbstractDocument(path, parent)
{
    // libtiff sizes its own buffers from what the file claims; a damaged file could
    // make it take gigabytes before any pixel is decoded.
    TIFFOpenOptions *options = TIFFOpenOptionsAlloc();
    if (!options)
        return;
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, LibraryAllocLimit);
    // The name's bytes as the file system holds them; they need not be UTF-8.
    tiff = TIFFOpenExt(QFile::encodeName(path).constData(), "r", options);
    TIFFOpenOptionsFree(options);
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
    if (!TIFFSetDirectory(tiff, tdir_t(page - 1))) {
        qCWarning(bvrDocumentLog) << "TIFF page" << page << "of" << path << "cannot be read";
        return false;
    }
    uint32_t w = 0;
    uint32_t h = 0;
    uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &h);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ORIENTATION, &orientation);
    // An empty page has nothing to show, and fitting it to the width would divide by 0.
    if (w == 0 || h == 0) {
        qCWarning(bvrDocumentLog) << "TIFF page" << page << "of" << path << "has no area";
        return false;
    }
    pageWidth = w;
    pageHeight = h;
    pageOrientation = orientation >= ORIENTATION_TOPLEFT && orientation <= ORIENTATION_LEFTBOT
                          ? orientation : ORIENTATION_TOPLEFT;
    // Orientations 5 to 8 store the page's columns as rows.
    const bool transposed = pageOrientation >= ORIENTATION_LEFTTOP;
    *fitWidthAt100 = transposed != isQuarterTurn(getRotation()) ? h : w;
    return true;
}

QTransform BVRTIFFDocument::orientationTransform() const
{
    // Each maps a stored pixel to where the tag says it belongs; QImage::transformed
    // moves the result back to the origin.
    switch (pageOrientation) {
    case ORIENTATION_TOPRIGHT:
        return QTransform(-1, 0, 0, 1, 0, 0);
    case ORIENTATION_BOTRIGHT:
        return QTransform(-1, 0, 0, -1, 0, 0);
    case ORIENTATION_BOTLEFT:
        return QTransform(1, 0, 0, -1, 0, 0);
    case ORIENTATION_LEFTTOP:
        return QTransform(0, 1, 1, 0, 0, 0);
    case ORIENTATION_RIGHTTOP:
        return QTransform(0, 1, -1, 0, 0, 0);
    case ORIENTATION_RIGHTBOT:
        return QTransform(0, -1, -1, 0, 0, 0);
    case ORIENTATION_LEFTBOT:
        return QTransform(0, -1, 1, 0, 0, 0);
    default:
        return QTransform();
    }
}

QImage BVRTIFFDocument::drawPage(int page, int zoom)
{
    const uint32_t w = pageWidth;
    const uint32_t h = pageHeight;
    const double s = zoom / 100.0;
    // Upright first, then the user's turn; positive angles turn the page
    // counter-clockwise.
    QTransform turn = orientationTransform();
    turn.rotate(-getRotation());
    const QTransform scaled = turn * QTransform::fromScale(s, s);
    const double bytesAt100 = double(PageImageBytesPerPixel) * w * h;

    // The limits come from the first page; a larger later page could ask for an image
    // far over the budget at the same zoom.
    if (zoom <= 0 || transformedBytes(scaled, w, h) > Budget) {
        qCWarning(bvrDocumentLog) << "TIFF page" << page << "of" << path << "does not fit the page-image budget at"
                                  << zoom << "%";
        return QImage();
    }

    if (zoom > keptZoomLimit(bytesAt100)) {
        // Too large to decode whole: a band at a time straight into the page image.
        cachedPage = QImage();
        cachedPageNumber = 0;
        const int outW = std::max(1, int(std::lround(w * s)));
        const int outH = std::max(1, int(std::lround(h * s)));
        if (bandedBytes(double(PageImageBytesPerPixel) * outW * outH) > Budget) {
            qCWarning(bvrDocumentLog) << "TIFF page" << page << "of" << path
                                      << "does not fit the page-image budget at" << zoom << "%";
            return QImage();
        }
        const QImage image = decode(outW, outH, s);
        if (image.isNull())
            qCWarning(bvrDocumentLog) << "TIFF page" << page << "of" << path << "cannot be decoded";
        return opaqueAsRgb32(image.transformed(turn, Qt::FastTransformation));
    }

    if (page != cachedPageNumber || cachedPage.isNull()) {
        cachedPage = QImage();
        cachedPageNumber = 0;
        const QImage decoded = decode(w, h, 1.0);
        if (decoded.isNull())
            qCWarning(bvrDocumentLog) << "TIFF page" << page << "of" << path << "cannot be decoded";
        if (decoded.isNull() || double(decoded.sizeInBytes()) > Budget / (2 + s * s))
            return opaqueAsRgb32(decoded.transformed(scaled, Qt::FastTransformation));
        cachedPage = decoded;
        cachedPageNumber = page;
    }
    return opaqueAsRgb32(cachedPage.transformed(scaled, Qt::FastTransformation));
}

QImage BVRTIFFDocument::decode(uint32_t outW, uint32_t outH, double scale)
{
    char message[1024] = {};
    if (!TIFFRGBAImageOK(tiff, message)) {
        qCWarning(bvrDocumentLog) << "libtiff cannot draw this kind of page:" << message;
        return QImage();
    }
    TIFFRGBAImage img;
    if (!TIFFRGBAImageBegin(&img, tiff, 0, message)) {
        qCWarning(bvrDocumentLog) << "libtiff cannot draw this page:" << message;
        return QImage();
    }
    const std::unique_ptr<TIFFRGBAImage, RgbaImageEnd> end(&img);
    // The rows as stored, top row first; the orientation tag is applied afterwards,
    // as libtiff would only flip the page, never turn it.
    img.orientation = ORIENTATION_TOPLEFT;
    img.req_orientation = ORIENTATION_TOPLEFT;
    const uint32_t w = img.width;
    const uint32_t h = img.height;

    // libtiff packs red in the low byte and blue in the third; Qt has them the other
    // way round. A 32-bit QImage row holds exactly its width in pixels, so an image's
    // own buffer serves as the raster.
    QImage out(int(outW), int(outH), QImage::Format_ARGB32);
    if (out.isNull())
        return QImage();
    if (outW == w && outH == h) {
        if (isStopRequested())
            return QImage();
        if (!TIFFRGBAImageGet(&img, reinterpret_cast<uint32_t *>(out.bits()), w, h))
            return QImage();
    } else {
        // The nearest stored pixel for each pixel of the page image.
        std::vector<uint32_t> column(outW);
        for (uint32_t x = 0; x < outW; ++x)
            column[x] = std::min(w - 1, uint32_t((x + 0.5) / scale));
        const uint32_t bandRows = uint32_t(std::clamp<qint64>(BandBytes / (qint64(PageImageBytesPerPixel) * w), 1, h));
        std::vector<uint32_t> band(size_t(bandRows) * w);
        uint32_t outY = 0;
        for (uint32_t y0 = 0; y0 < h && outY < outH; y0 += bandRows) {
            if (isStopRequested())
                return QImage();
            const uint32_t rows = std::min(bandRows, h - y0);
            img.row_offset = int(y0);
            if (!TIFFRGBAImageGet(&img, band.data(), w, rows))
                return QImage();
            for (; outY < outH; ++outY) {
                const uint32_t y = std::min(h - 1, uint32_t((outY + 0.5) / scale));
                if (y >= y0 + rows)
                    break;
                const uint32_t *from = band.data() + size_t(y - y0) * w;
                auto *to = reinterpret_cast<uint32_t *>(out.scanLine(int(outY)));
                for (uint32_t x = 0; x < outW; ++x)
                    to[x] = from[column[x]];
            }
        }
    }
    out = std::move(out).rgbSwapped();
    // libtiff premultiplies colour by an unassociated alpha, but hands grey out as
    // stored.
    const bool grey = img.photometric == PHOTOMETRIC_MINISBLACK || img.photometric == PHOTOMETRIC_MINISWHITE;
    if (grey && img.alpha == EXTRASAMPLE_UNASSALPHA)
        out.convertTo(QImage::Format_ARGB32_Premultiplied);
    else
        out.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
    return opaqueAsRgb32(std::move(out));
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
    // Kept whole beside its image, or, when that allows less, decoded in bands.
    return std::max(keptZoomLimit(bytesAt100), bandedZoomLimit(bytesAt100));
}

int BVRTIFFDocument::getMinZoom()
{
    if (firstPageWidth == 0 || firstPageHeight == 0)
        return 25;
    // A page too large for 100 % is still made smaller, down to 1 %, to fit the
    // screen.
    const int max = getMaxZoom();
    return max > 0 ? std::max(1, minimumZoomFor(max, false)) : 0;
}
