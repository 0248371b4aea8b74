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

double imageBytes(QSize size)
{
    return double(BVRAbstractDocument::PageImageBytesPerPixel) * size.width() * size.height();
}

// A stored page scaled to whole pixels, at least one each way.
QSize scaledSize(uint32_t w, uint32_t h, double scale)
{
    const auto side = [scale](uint32_t n) {
        return int(std::clamp(std::round(n * scale), 1.0, double(std::numeric_limits<int>::max())));
    };
    return QSize(side(w), side(h));
}

// The size of the image QImage::transformed makes of an image of this size.
QSize turnedSize(const QTransform &turn, QSize size)
{
    return turn.map(QPolygonF(QRectF(QPointF(0, 0), QSizeF(size)))).boundingRect().toAlignedRect().size();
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

// Whether a page of w x h stored pixels is drawn whole at this zoom, rather than in
// bands, which only ever reduce it.
bool drawnWhole(uint32_t w, uint32_t h, int zoom)
{
    return zoom <= keptZoomLimit(double(BVRAbstractDocument::PageImageBytesPerPixel) * w * h);
}

// Whether a page of w x h stored pixels can be drawn at this scale and zoom, its
// image made of whole pixels.
bool drawable(uint32_t w, uint32_t h, double scale, int zoom)
{
    const QSize size = scaledSize(w, h, scale);
    if (imageBytes(size) > Budget)
        return false;
    return drawnWhole(w, h, zoom) || (scale < 1 && bandedBytes(imageBytes(size)) <= Budget);
}

// The user's turn by a whole number of quarter turns, exactly: QTransform::rotate
// leaves rounding errors in some angles (-180), which widen the turned image by a
// transparent pixel. Other angles as QTransform makes them.
QTransform userTurn(int angle)
{
    if (angle % 90 != 0)
        return QTransform().rotate(angle);
    switch ((angle / 90 % 4 + 4) % 4) {
    case 1:
        return QTransform(0, 1, -1, 0, 0, 0);
    case 2:
        return QTransform(-1, 0, 0, -1, 0, 0);
    case 3:
        return QTransform(0, -1, 1, 0, 0, 0);
    default:
        return QTransform();
    }
}

// The image turned or mirrored. A quarter turn or mirror moves whole pixels, by
// QImage's exact mirroring and quarter turns; the painter QImage::transformed uses
// for the other four (transposing) ones may leave an edge unpainted.
QImage turned(const QImage &image, const QTransform &turn)
{
    const auto unit = [](qreal v) { return v == 1 || v == -1; };
    const bool straight = unit(turn.m11()) && unit(turn.m22()) && turn.m12() == 0 && turn.m21() == 0;
    const bool across = unit(turn.m12()) && unit(turn.m21()) && turn.m11() == 0 && turn.m22() == 0;
    if ((!straight && !across) || !turn.isAffine())
        return image.transformed(turn, Qt::FastTransformation);
    if (straight)
        return image.mirrored(turn.m11() < 0, turn.m22() < 0);
    // A mirror, then a quarter turn clockwise: (x, y) to (-sy * y, sx * x).
    return image.mirrored(turn.m12() < 0, turn.m21() > 0).transformed(QTransform(0, 1, -1, 0, 0, 0));
}

// The page image of a decoded page: scaled to whole pixels and turned. Turning
// moves whole pixels and so reaches every edge, which a turn and scale in one go
// does not; it is done where the page is smaller. A reduction averages the area
// each pixel covers, an enlargement repeats the nearest pixel.
QImage scaledAndTurned(const QImage &page, QSize size, const QTransform &turn)
{
    if (size == page.size())
        return turned(page, turn);
    if (imageBytes(size) < imageBytes(page.size()))
        return turned(page.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), turn);
    return turned(page, turn).scaled(turnedSize(turn, size), Qt::IgnoreAspectRatio, Qt::FastTransformation);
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

// Adds each byte of a row, in 256ths, to `into`. In blocks of a fixed length over
// buffers that do not overlap, which the compiler turns into vector code.
void addWhole(uint32_t *__restrict into, const uchar *__restrict from, size_t n)
{
    constexpr size_t Block = 16;
    const size_t blocked = n - n % Block;
    for (size_t i = 0; i < blocked; i += Block)
        for (size_t k = i; k < i + Block; ++k)
            into[k] += 256u * from[k];
    for (size_t k = blocked; k < n; ++k)
        into[k] += 256u * from[k];
}

// Adds share 256ths of each byte of a row to `into` and the rest to `rest`, in the
// same blocks.
void addShares(uint32_t *__restrict into, uint32_t *__restrict rest, const uchar *__restrict from, size_t n,
               uint32_t share)
{
    if (share == 256) {
        addWhole(into, from, n);
        return;
    }
    constexpr size_t Block = 16;
    const size_t blocked = n - n % Block;
    for (size_t i = 0; i < blocked; i += Block) {
        for (size_t k = i; k < i + Block; ++k) {
            into[k] += share * from[k];
            rest[k] += (256 - share) * from[k];
        }
    }
    for (size_t k = blocked; k < n; ++k) {
        into[k] += share * from[k];
        rest[k] += (256 - share) * from[k];
    }
}

// Reduces the height of an image fed row by row, top to bottom, to the mean of the
// rows each row of the smaller image covers: every row counts by the share of it that
// falls into that row. A row of the smaller image is written as soon as the rows
// under it are in. Each byte of a 32-bit pixel is a channel of its own.
class RowReducer
{
public:
    RowReducer(uint32_t rows, QImage *out)
        : rows(rows), out(out), step(double(rows) / out->height()), width(size_t(out->width()) * 4),
          current(width), next(width)
    {
    }

    void addRow(const uchar *row)
    {
        // Shares in 256ths: a sum stays within 32 bits while fewer than 65792 rows fall
        // into one row of the smaller image.
        const int o = std::min(out->height() - 1, int(y / step));
        const uint32_t share = uint32_t(std::lround(256 * std::min(1.0, (o + 1) * step - y)));
        if (o != outRow) {
            flush();
            std::swap(current, next);
            std::fill(next.begin(), next.end(), 0);
            currentWeight = nextWeight;
            nextWeight = 0;
            outRow = o;
        }
        addShares(current.data(), next.data(), row, width, share);
        currentWeight += share;
        nextWeight += 256 - share;
        if (++y == rows)
            flush();
    }

private:
    void flush()
    {
        // By the shares as rounded, so that an even colour stays exactly as it is.
        const float scale = 1.0f / float(std::max(1u, currentWeight));
        const uint32_t *sum = current.data();
        uchar *to = out->scanLine(outRow);
        for (size_t i = 0; i < width; ++i) {
            const float v = sum[i] * scale + 0.5f;
            to[i] = v < 255 ? uchar(v) : uchar(255);
        }
    }

    const uint32_t rows;
    QImage *const out;
    const double step;
    const size_t width;
    // The sums of the two rows of the smaller image the rows fed fall into, and the
    // shares in each.
    std::vector<uint32_t> current;
    std::vector<uint32_t> next;
    uint32_t currentWeight = 0;
    uint32_t nextWeight = 0;
    uint32_t y = 0;
    int outRow = 0;
};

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
        TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &pageWidth);
        TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &pageHeight);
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
    // A whole percent of a large scan is many pixels: a fit draws the page exactly as
    // wide as asked.
    const double s = unroundedZoom(zoom) / 100;
    // Upright first, then the user's turn, so that the turn acts on the page as it
    // stands whatever its tag; positive angles turn the page counter-clockwise.
    const QTransform turn = orientationTransform() * userTurn(-getRotation());
    const QSize size = scaledSize(w, h, s);

    if (zoom <= 0 || !drawable(w, h, s, zoom) || imageBytes(turnedSize(turn, size)) > Budget) {
        qCWarning(bvrDocumentLog) << "TIFF page" << page << "of" << path << "does not fit the page-image budget at"
                                  << zoom << "%";
        return QImage();
    }

    if (!drawnWhole(w, h, zoom)) {
        // Too large to decode whole: a band at a time straight into the page image.
        cachedPage = QImage();
        cachedPageNumber = 0;
        const QImage image = decode(size);
        if (image.isNull() && !isStopRequested())
            qCWarning(bvrDocumentLog) << "TIFF page" << page << "of" << path << "cannot be decoded";
        return opaqueAsRgb32(turned(image, turn));
    }

    if (page != cachedPageNumber || cachedPage.isNull()) {
        cachedPage = QImage();
        cachedPageNumber = 0;
        const QImage decoded = decode(QSize(int(w), int(h)));
        if (decoded.isNull()) {
            // A render given up is no fault of the page.
            if (!isStopRequested())
                qCWarning(bvrDocumentLog) << "TIFF page" << page << "of" << path << "cannot be decoded";
            return QImage();
        }
        if (double(decoded.sizeInBytes()) > Budget / (2 + s * s))
            return opaqueAsRgb32(scaledAndTurned(decoded, size, turn));
        cachedPage = decoded;
        cachedPageNumber = page;
    }
    return opaqueAsRgb32(scaledAndTurned(cachedPage, size, turn));
}

QImage BVRTIFFDocument::decode(QSize size)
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
    if (size.width() <= 0 || size.height() <= 0 || uint32_t(size.width()) > w || uint32_t(size.height()) > h)
        return QImage();

    // libtiff packs red in the low byte and blue in the third; Qt has them the other
    // way round. A 32-bit QImage row holds exactly its width in pixels, so an image's
    // own buffer serves as the raster.
    QImage out(size, QImage::Format_ARGB32);
    if (out.isNull())
        return QImage();
    if (uint32_t(size.width()) == w && uint32_t(size.height()) == h) {
        if (isStopRequested())
            return QImage();
        if (!TIFFRGBAImageGet(&img, reinterpret_cast<uint32_t *>(out.bits()), w, h))
            return QImage();
    } else {
        // Each band is narrowed by Qt's smooth scaling, which averages the area each
        // pixel covers and, at the band's own height, leaves the rows as they are;
        // the rows are then averaged across the bands.
        RowReducer reducer(h, &out);
        const uint32_t bandRows = uint32_t(std::clamp<qint64>(BandBytes / (qint64(PageImageBytesPerPixel) * w), 1, h));
        std::vector<uint32_t> band(size_t(bandRows) * w);
        for (uint32_t y0 = 0; y0 < h; y0 += bandRows) {
            if (isStopRequested())
                return QImage();
            const uint32_t rows = std::min(bandRows, h - y0);
            img.row_offset = int(y0);
            if (!TIFFRGBAImageGet(&img, band.data(), w, rows))
                return QImage();
            // Premultiplied, so that no channel is treated as alpha and changed.
            const QImage wide(reinterpret_cast<const uchar *>(band.data()), int(w), int(rows),
                              QImage::Format_ARGB32_Premultiplied);
            const QImage narrow = uint32_t(size.width()) < w
                ? wide.scaled(size.width(), int(rows), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                : wide;
            if (narrow.size() != QSize(size.width(), int(rows)))
                return QImage();
            for (int y = 0; y < int(rows); ++y)
                reducer.addRow(narrow.constScanLine(y));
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
    if (pageWidth == 0 || pageHeight == 0)
        return 100;
    return maxZoomFor(pageWidth, pageHeight);
}

int BVRTIFFDocument::getMinZoom()
{
    if (pageWidth == 0 || pageHeight == 0)
        return 25;
    // A page too large for 100 % is still made smaller, down to 1 %, to fit the
    // screen.
    const int max = getMaxZoom();
    return max > 0 ? std::max(1, minimumZoomFor(max, false)) : 0;
}

int BVRTIFFDocument::maxZoomFor(uint32_t width, uint32_t height)
{
    // Kept whole beside its image, or, when that allows more, decoded in bands; then
    // the largest zoom whose image, its sides rounded to whole pixels, fits.
    const double bytesAt100 = double(PageImageBytesPerPixel) * width * height;
    int zoom = std::max(keptZoomLimit(bytesAt100), bandedZoomLimit(bytesAt100));
    while (zoom > 0 && !drawable(width, height, zoom / 100.0, zoom))
        --zoom;
    return zoom;
}
