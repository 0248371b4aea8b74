#include "BVRTIFFDocument.h"

#include "BVRDocumentLog.h"
#include "BVRPageImageScaler.h"

#include <QFile>

#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr double Budget = double(BVRAbstractDocument::PageImageBudget);
// No page's minimum zoom is lower.
constexpr int LowestMinZoom = 1;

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

// Whether the buffers for the rows of a page w pixels wide fit beside its image
// whichever way it is read: a reducer's sums and tables for 32-bit pixels and a row
// of them, more than the stored row and its 8-bit copy take. A few kilobytes of
// deflated rows may claim a row of 200 million pixels.
bool rowsFit(uint32_t w)
{
    return BVRPageImageScaler::bytesFor(w, BVRAbstractDocument::PageImageBytesPerPixel)
               + qint64(BVRAbstractDocument::PageImageBytesPerPixel) * w
           <= BVRPageImageScaler::WorkBytesLimit;
}

// The rows of a page w pixels wide decoded as one band.
uint32_t bandRowsFor(uint32_t w, uint32_t h)
{
    const qint64 rowBytes = qint64(BVRAbstractDocument::PageImageBytesPerPixel) * w;
    return uint32_t(std::clamp<qint64>(BVRTIFFDocument::BandBytes / rowBytes, 1, h));
}

// A page whose samples go straight into 8-bit grey or RGB rows: one plane of
// unsigned grey of 1, 8 or 16 bits or RGB of 8, no extra samples. Other pages need
// libtiff's RGBA reader, whose packing of every pixel is most of a decode's time.
struct DirectLayout
{
    int channels = 0; // 1 or 3; 0 when the page is not of this kind
    uint16_t bits = 8;
    bool whiteIsZero = false;
};

DirectLayout directLayout(TIFF *tiff)
{
    uint16_t planar = 0, format = 0, samples = 0, bits = 0, compression = 0, photometric = 0, extraCount = 0;
    uint16_t *extra = nullptr;
    if (!TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric))
        return {};
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &format);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extra);
    if (planar != PLANARCONFIG_CONTIG || format != SAMPLEFORMAT_UINT || extraCount != 0)
        return {};
    if ((photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE) && samples == 1
        && (bits == 1 || bits == 8 || bits == 16))
        return { 1, bits, photometric == PHOTOMETRIC_MINISWHITE };
    if (photometric == PHOTOMETRIC_RGB && samples == 3 && bits == 8)
        return { 3, 8, false };
    // libjpeg turns JPEG's YCbCr into RGB, as the RGBA reader has it do.
    if (photometric == PHOTOMETRIC_YCBCR && compression == COMPRESSION_JPEG && samples == 3 && bits == 8
        && TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB))
        return { 3, 8, false };
    return {};
}

// The rows of a page of a direct layout, top to bottom, as 8-bit grey or RGB: read
// a row at a time from strips, or a row of tiles at a time. The values are the RGBA
// reader's: the high byte of 16 bits, grey turned round where white is zero.
class DirectRows
{
public:
    DirectRows(TIFF *tiff, DirectLayout layout, uint32_t width, uint32_t height)
        : tiff(tiff), layout(layout), width(width), height(height), tiled(TIFFIsTiled(tiff))
    {
        const uint64_t rowBytes = uint64_t(width) * uint64_t(layout.channels);
        if (tiled) {
            TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tileWidth);
            TIFFGetField(tiff, TIFFTAG_TILELENGTH, &tileLength);
            const uint64_t tileBytes = uint64_t(TIFFTileSize64(tiff));
            if (tileWidth == 0 || tileLength == 0 || tileBytes == 0
                || tileBytes != (uint64_t(tileWidth) * layout.channels * layout.bits + 7) / 8 * tileLength
                || tileBytes + rowBytes * tileLength > uint64_t(BVRTIFFDocument::LibraryAllocLimit))
                return;
            raw.resize(size_t(tileBytes));
            band.resize(size_t(rowBytes * tileLength));
        } else {
            // A strip whole, as libtiff decodes it fastest (by libdeflate rather than
            // zlib, for one); a row at a time when a strip is too large to hold.
            const uint64_t lineBytes = uint64_t(TIFFScanlineSize64(tiff));
            if (lineBytes == 0 || lineBytes != (rowBytes * layout.bits + 7) / 8)
                return;
            uint32_t rowsPerStrip = 0;
            TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
            stripRows = std::clamp<uint32_t>(rowsPerStrip, 1, height);
            if (lineBytes * stripRows > uint64_t(BVRTIFFDocument::LibraryAllocLimit)
                || uint64_t(TIFFStripSize64(tiff)) != lineBytes * stripRows)
                stripRows = 1;
            raw.resize(size_t(lineBytes * stripRows));
        }
        ready = true;
        // A set bit is black where white is zero.
        const uchar set = layout.whiteIsZero ? 0 : 0xFF;
        for (int byte = 0; byte < 256; ++byte)
            for (int bit = 0; bit < 8; ++bit)
                bitPixels[byte][bit] = (byte & (0x80 >> bit)) ? set : uchar(~set);
    }

    bool isReady() const { return ready; }

    // Row y into `to`, width * channels bytes; rows are asked for in order.
    bool read(uint32_t y, uchar *to)
    {
        if (tiled) {
            if (y < bandTop || y - bandTop >= tileLength) {
                bandTop = y - y % tileLength;
                if (!readTiles())
                    return false;
            }
            const size_t rowBytes = size_t(width) * size_t(layout.channels);
            memcpy(to, band.data() + size_t(y - bandTop) * rowBytes, rowBytes);
            return true;
        }
        const size_t lineBytes = raw.size() / stripRows;
        if (stripRows == 1) {
            if (TIFFReadScanline(tiff, raw.data(), y, 0) < 0)
                return false;
        } else if (y < bandTop || y - bandTop >= stripRows) {
            bandTop = y - y % stripRows;
            // The last strip may hold fewer rows.
            const tmsize_t want = tmsize_t(lineBytes * std::min(stripRows, height - bandTop));
            if (TIFFReadEncodedStrip(tiff, TIFFComputeStrip(tiff, bandTop, 0), raw.data(), want) < want)
                return false;
        }
        convert(raw.data() + (stripRows == 1 ? 0 : size_t(y - bandTop) * lineBytes), width, to);
        return true;
    }

private:
    // The row of tiles from bandTop down, into `band`.
    bool readTiles()
    {
        const size_t rowBytes = size_t(width) * size_t(layout.channels);
        const size_t tileRowBytes = (size_t(tileWidth) * size_t(layout.channels) * layout.bits + 7) / 8;
        const uint32_t rows = std::min(tileLength, height - bandTop);
        for (uint32_t x0 = 0; x0 < width; x0 += tileWidth) {
            const tmsize_t got = TIFFReadEncodedTile(tiff, TIFFComputeTile(tiff, x0, bandTop, 0, 0), raw.data(),
                                                     tmsize_t(raw.size()));
            if (got < 0)
                return false;
            const uint32_t columns = std::min(tileWidth, width - x0);
            for (uint32_t r = 0; r < rows; ++r)
                convert(raw.data() + r * tileRowBytes, columns,
                        band.data() + r * rowBytes + size_t(x0) * size_t(layout.channels));
        }
        return true;
    }

    void convert(const uchar *from, uint32_t pixels, uchar *to) const
    {
        const size_t n = size_t(pixels) * size_t(layout.channels);
        const uchar flip = layout.whiteIsZero ? 0xFF : 0;
        switch (layout.bits) {
        case 1:
            for (size_t x = 0; x < n; x += 8)
                memcpy(to + x, bitPixels[from[x / 8]], std::min<size_t>(8, n - x));
            break;
        case 16: {
            const auto *wide = reinterpret_cast<const uint16_t *>(from);
            for (size_t x = 0; x < n; ++x)
                to[x] = uchar(wide[x] >> 8) ^ flip;
            break;
        }
        default:
            if (flip == 0) {
                memcpy(to, from, n);
                break;
            }
            for (size_t x = 0; x < n; ++x)
                to[x] = from[x] ^ flip;
            break;
        }
    }

    TIFF *const tiff;
    const DirectLayout layout;
    const uint32_t width;
    const uint32_t height;
    const bool tiled;
    uint32_t tileWidth = 0;
    uint32_t tileLength = 0;
    uint32_t stripRows = 1;
    bool ready = false;
    // One stored strip, row or tile, and a row of tiles as 8-bit rows; the top row
    // of what they hold.
    std::vector<uchar> raw;
    std::vector<uchar> band;
    uint32_t bandTop = std::numeric_limits<uint32_t>::max();
    // The eight pixels of each byte of a bilevel row.
    uchar bitPixels[256][8];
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
    const QTransform turn = orientationTransform() * BVRPageImageScaler::userTurn(-getRotation());
    const QSize size = scaledSize(w, h, s);

    if (!rowsFit(w)) {
        qCWarning(bvrDocumentLog) << "TIFF page" << page << "of" << path << "has rows too wide to draw:" << w
                                  << "pixels";
        return QImage();
    }
    if (zoom <= 0 || !drawable(w, h, s, zoom) || imageBytes(BVRPageImageScaler::turnedSize(turn, size)) > Budget) {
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
        return BVRPageImageScaler::opaqueAsRgb32(BVRPageImageScaler::turned(image, turn));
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
            return BVRPageImageScaler::opaqueAsRgb32(BVRPageImageScaler::scaledAndTurned(decoded, size, turn));
        cachedPage = decoded;
        cachedPageNumber = page;
    }
    return BVRPageImageScaler::opaqueAsRgb32(BVRPageImageScaler::scaledAndTurned(cachedPage, size, turn));
}

QImage BVRTIFFDocument::decode(QSize size)
{
    if (size.width() <= 0 || size.height() <= 0 || uint32_t(size.width()) > pageWidth
        || uint32_t(size.height()) > pageHeight)
        return QImage();
    const QImage direct = decodeDirect(size);
    // A page libtiff fails to read row by row may still give the RGBA reader what
    // it has.
    if (!direct.isNull() || isStopRequested())
        return direct;
    return decodeRgba(size);
}

QImage BVRTIFFDocument::decodeDirect(QSize size)
{
    const DirectLayout layout = directLayout(tiff);
    if (layout.channels == 0)
        return QImage();
    const uint32_t w = pageWidth;
    const uint32_t h = pageHeight;
    DirectRows rows(tiff, layout, w, h);
    if (!rows.isReady())
        return QImage();
    qCDebug(bvrDocumentLog) << "TIFF page read straight from its" << (TIFFIsTiled(tiff) ? "tiles" : "strips");
    const size_t rowBytes = size_t(w) * size_t(layout.channels);
    // A stop is looked for as often as the RGBA reader's bands allow one.
    const uint32_t bandRows = bandRowsFor(w, h);
    const bool whole = uint32_t(size.width()) == w && uint32_t(size.height()) == h;
    // Grey is kept in a byte a pixel, which turns and reduces fastest; RGB as the
    // page image it is at 100 %, so that each turn and zoom makes only one image.
    QImage out = BVRPageImageScaler::largeImage(size, whole && layout.channels == 1 ? QImage::Format_Grayscale8
                                                                                     : QImage::Format_RGB32);
    if (out.isNull())
        return QImage();
    std::unique_ptr<BVRPageImageScaler> reducer;
    if (!whole)
        reducer = std::make_unique<BVRPageImageScaler>(w, h, layout.channels, &out);
    std::vector<uchar> row(whole && layout.channels == 1 ? 0 : rowBytes);
    for (uint32_t y = 0; y < h; ++y) {
        if (y % bandRows == 0 && isStopRequested())
            return QImage();
        uchar *to = row.empty() ? out.scanLine(int(y)) : row.data();
        if (!rows.read(y, to))
            return QImage();
        if (reducer) {
            reducer->addRow(to);
        } else if (!row.empty()) {
            auto *pixel = reinterpret_cast<uint32_t *>(out.scanLine(int(y)));
            for (uint32_t x = 0; x < w; ++x)
                pixel[x] = 0xFF000000u | uint32_t(to[3 * x]) << 16 | uint32_t(to[3 * x + 1]) << 8 | to[3 * x + 2];
        }
    }
    return out;
}

QImage BVRTIFFDocument::decodeRgba(QSize size)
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
    if (uint32_t(size.width()) > w || uint32_t(size.height()) > h)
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
        BVRPageImageScaler reducer(w, h, 4, &out);
        const uint32_t bandRows = bandRowsFor(w, h);
        std::vector<uint32_t> band(size_t(bandRows) * w);
        for (uint32_t y0 = 0; y0 < h; y0 += bandRows) {
            if (isStopRequested())
                return QImage();
            const uint32_t rows = std::min(bandRows, h - y0);
            img.row_offset = int(y0);
            if (!TIFFRGBAImageGet(&img, band.data(), w, rows))
                return QImage();
            for (uint32_t y = 0; y < rows; ++y)
                reducer.addRow(reinterpret_cast<const uchar *>(band.data() + size_t(y) * w));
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
    return BVRPageImageScaler::opaqueAsRgb32(std::move(out));
}

bool BVRTIFFDocument::invertsColours() const
{
    return false;
}

bool BVRTIFFDocument::isValid()
{
    return tiff != nullptr;
}

// Before a page has been loaded the limits are the widest a page can have, those of
// a page of one pixel, so that a zoom set then (a stored session's, for whichever page
// it was on) is held only to the limits of the page it is drawn on, once that page is
// loaded.
int BVRTIFFDocument::getMaxZoom()
{
    if (!tiff)
        return 0;
    if (pageWidth == 0 || pageHeight == 0) {
        static const int widest = maxZoomFor(1, 1);
        return widest;
    }
    return maxZoomFor(pageWidth, pageHeight);
}

int BVRTIFFDocument::getMinZoom()
{
    if (pageWidth == 0 || pageHeight == 0)
        return LowestMinZoom;
    // A page too large for 100 % is still made smaller, down to 1 %, to fit the
    // screen.
    const int max = getMaxZoom();
    return max > 0 ? std::max(LowestMinZoom, minimumZoomFor(max, false)) : 0;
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
