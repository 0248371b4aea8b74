#include "BVRTIFFDocument.h"

#include "BVRDocumentLog.h"

#include <QFile>
#include <QPolygonF>
#include <QThread>

#include <tiffio.h>

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <limits>
#include <memory>
#include <thread>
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

// An image on memory the kernel may back with huge pages. Each first touch of a
// page of fresh memory is a fault, and on some virtual machines a page's faults
// cost more than its decode: in 2 MiB pages a large image takes a fault for every
// 512 it would take in 4 KiB ones.
QImage largeImage(QSize size, QImage::Format format)
{
    constexpr size_t Huge = 2 * 1024 * 1024;
    const qint64 lineBytes = (qint64(size.width()) * QImage::toPixelFormat(format).bitsPerPixel() + 31) / 32 * 4;
    const qint64 bytes = lineBytes * size.height();
    if (size.isEmpty() || bytes < qint64(2 * Huge) || lineBytes > std::numeric_limits<int>::max())
        return QImage(size, format);
    void *data = nullptr;
    if (posix_memalign(&data, Huge, size_t(bytes)) != 0)
        return QImage();
    madvise(data, size_t(bytes), MADV_HUGEPAGE);
    return QImage(static_cast<uchar *>(data), size.width(), size.height(), int(lineBytes), format,
                  [](void *memory) { free(memory); }, data);
}

// The bytes of a pixel of a decoded page: 8-bit grey or 32-bit.
int channelsOf(const QImage &image)
{
    return image.format() == QImage::Format_Grayscale8 ? 1 : 4;
}

// A decoded page as a page image: grey in the opaque 32-bit format, by Qt, which
// converts a large image in several threads.
QImage asRgb32(const QImage &image)
{
    return channelsOf(image) == 4 ? image : image.convertToFormat(QImage::Format_RGB32);
}

// Reduces an image fed row by row, top to bottom, to the mean of the area each pixel
// of the smaller image covers: every pixel counts by the share of it that falls into
// that pixel. Rows are summed first, as they come, a row of the smaller image being
// finished as soon as the rows under it are in; then its columns. Each byte of a fed
// pixel is a channel of its own; grey and RGB pixels go out as opaque 32-bit ones,
// 32-bit pixels byte for byte.
class AreaReducer
{
public:
    AreaReducer(uint32_t width, uint32_t rows, int channels, QImage *out)
        : rows(rows), channels(channels), outWidth(out->width()), outHeight(out->height()), outBits(out->bits()),
          outLine(out->bytesPerLine()), step(double(rows) / out->height()), width(size_t(width) * size_t(channels)),
          current(this->width), next(this->width), columnTo(width), columnShare(width),
          columnScale(size_t(out->width())), endRow(out->height())
    {
        const double across = double(width) / outWidth;
        std::vector<float> weight(size_t(outWidth) + 1, 0.0f);
        for (uint32_t x = 0; x < width; ++x) {
            const int o = std::min(outWidth - 1, int(x / across));
            columnTo[x] = uint32_t(o);
            columnShare[x] = float(std::lround(256 * std::min(1.0, (o + 1) * across - x)));
            weight[size_t(o)] += columnShare[x];
            weight[size_t(o) + 1] += 256 - columnShare[x];
        }
        for (size_t o = 0; o < columnScale.size(); ++o)
            columnScale[o] = 1.0f / std::max(1.0f, weight[o]);
    }

    // Makes only the rows of the smaller image from firstRow up to endRow, fed from
    // the row returned on: the rows above it add nothing to them.
    uint32_t limitTo(int first, int end)
    {
        firstRow = first;
        endRow = end;
        y = first == 0 ? 0 : uint32_t(std::max(0.0, std::floor((first - 1) * step)));
        outRow = rowOf(y);
        return y;
    }

    // The row below the last one that adds to the rows made.
    uint32_t endOfRows() const
    {
        return endRow == outHeight ? rows : std::min(rows, uint32_t(std::ceil(endRow * step)) + 1);
    }

    void addRow(const uchar *row)
    {
        // Shares in 256ths: a sum stays within 32 bits while fewer than 65792 rows fall
        // into one row of the smaller image.
        const int o = rowOf(y);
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
    int rowOf(uint32_t row) const { return std::min(outHeight - 1, int(row / step)); }

    void flush()
    {
        if (outRow < firstRow || outRow >= endRow)
            return;
        switch (channels) {
        case 1:
            flushAs<1>();
            break;
        case 3:
            flushAs<3>();
            break;
        default:
            flushAs<4>();
            break;
        }
    }

    template<int C>
    void flushAs()
    {
        // Column by column, the sums of the pixel under way and of the next one, the
        // one a column's rest falls into, kept apart from memory.
        const uint32_t *sum = current.data();
        const size_t n = columnTo.size();
        auto *to = reinterpret_cast<uint32_t *>(outBits + outRow * outLine);
        // By the shares as rounded, so that an even colour stays exactly as it is.
        const float rowScale = 1.0f / float(std::max(1u, currentWeight));
        const auto byte = [](float v) { return v < 255 ? uint32_t(v) : 255u; };
        float acc[C] = {};
        float rest[C] = {};
        uint32_t o = 0;
        const auto put = [&] {
            const float scale = rowScale * columnScale[o];
            if (C == 1) {
                to[o] = 0xFF000000u | 0x010101u * byte(acc[0] * scale + 0.5f);
            } else if (C == 3) {
                to[o] = 0xFF000000u | byte(acc[0] * scale + 0.5f) << 16 | byte(acc[1] * scale + 0.5f) << 8
                    | byte(acc[2] * scale + 0.5f);
            } else {
                uchar *bytes = reinterpret_cast<uchar *>(to + o);
                for (int k = 0; k < C; ++k)
                    bytes[k] = uchar(byte(acc[k] * scale + 0.5f));
            }
        };
        for (size_t x = 0; x < n; ++x) {
            if (columnTo[x] != o) {
                put();
                o = columnTo[x];
                for (int k = 0; k < C; ++k) {
                    acc[k] = rest[k];
                    rest[k] = 0;
                }
            }
            const float share = columnShare[x];
            for (int k = 0; k < C; ++k) {
                const float v = float(sum[x * C + size_t(k)]);
                acc[k] += share * v;
                rest[k] += (256 - share) * v;
            }
        }
        put();
    }

    const uint32_t rows;
    const int channels;
    const int outWidth;
    const int outHeight;
    uchar *const outBits;
    const qsizetype outLine;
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
    // For each column fed: the column of the smaller image it starts in and its share
    // there in 256ths, the rest going to the next; and the scale of each column's
    // shares.
    std::vector<uint32_t> columnTo;
    std::vector<float> columnShare;
    std::vector<float> columnScale;
    int firstRow = 0;
    int endRow;
};

// Runs work(0) to work(parts - 1), each part but the first in a thread of its own.
template<typename Work>
void inParts(int parts, const Work &work)
{
    std::vector<std::thread> helpers;
    for (int part = 1; part < parts; ++part)
        helpers.emplace_back(work, part);
    work(0);
    for (std::thread &helper : helpers)
        helper.join();
}

// The parts a job over this many pixels of a large image is split into, as Qt
// splits its conversions: one a mebipixel, at most `most` and four.
int partsFor(qint64 pixels, int most)
{
    return int(std::clamp<qint64>(std::min<qint64>(pixels >> 20, most), 1, std::clamp(QThread::idealThreadCount(), 1, 4)));
}

// The image reduced to this size by area, in the opaque 32-bit format unless it has
// an alpha channel. A large one in parts of the smaller image's rows, each in a
// thread of its own, as Qt converts large images.
QImage reduced(const QImage &image, QSize size)
{
    QImage out = largeImage(size, channelsOf(image) == 4 ? image.format() : QImage::Format_RGB32);
    if (out.isNull())
        return QImage();
    const int parts = partsFor(qint64(image.width()) * image.height(), size.height() / 16);
    std::vector<std::unique_ptr<AreaReducer>> reducers;
    for (int part = 0; part < parts; ++part) {
        reducers.push_back(std::make_unique<AreaReducer>(uint32_t(image.width()), uint32_t(image.height()),
                                                         channelsOf(image), &out));
    }
    const auto reduce = [&image, &reducers, parts, size](int part) {
        AreaReducer &reducer = *reducers[size_t(part)];
        uint32_t y = reducer.limitTo(size.height() * part / parts, size.height() * (part + 1) / parts);
        for (const uint32_t end = reducer.endOfRows(); y < end; ++y)
            reducer.addRow(image.constScanLine(int(y)));
    };
    inParts(parts, reduce);
    return out;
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

// Moves every pixel of `from` in rows firstRow to endRow to where the turn or mirror
// `turn` puts it in the image at `bits`, a block of rows and columns at a time so
// that both stay in the cache.
template<typename Pixel>
void moveWhole(const QImage &from, uchar *bits, qsizetype line, const QTransform &turn, int firstRow, int endRow)
{
    const int w = from.width();
    const int h = from.height();
    const auto m11 = qsizetype(turn.m11()), m12 = qsizetype(turn.m12());
    const auto m21 = qsizetype(turn.m21()), m22 = qsizetype(turn.m22());
    // (x, y) goes to (x * m11 + y * m21, x * m12 + y * m22), moved to the origin.
    const qsizetype ox = (m11 < 0 ? w - 1 : 0) + (m21 < 0 ? h - 1 : 0);
    const qsizetype oy = (m12 < 0 ? w - 1 : 0) + (m22 < 0 ? h - 1 : 0);
    const qsizetype nextX = m11 * qsizetype(sizeof(Pixel)) + m12 * line;
    constexpr int Block = 64;
    for (int y0 = firstRow; y0 < endRow; y0 += Block) {
        for (int x0 = 0; x0 < w; x0 += Block) {
            const int x1 = std::min(w, x0 + Block);
            for (int y = y0; y < std::min(endRow, y0 + Block); ++y) {
                const auto *row = reinterpret_cast<const Pixel *>(from.constScanLine(y));
                uchar *at = bits + (ox + x0 * m11 + y * m21) * qsizetype(sizeof(Pixel)) + (oy + x0 * m12 + y * m22) * line;
                for (int x = x0; x < x1; ++x, at += nextX)
                    *reinterpret_cast<Pixel *>(at) = row[x];
            }
        }
    }
}

// The image turned or mirrored. A quarter turn or mirror moves whole pixels, and so
// reaches every edge, where the painter QImage::transformed uses for some may leave
// one unpainted; into fresh memory of huge pages.
QImage turned(const QImage &image, const QTransform &turn)
{
    const auto unit = [](qreal v) { return v == 1 || v == -1; };
    const bool straight = unit(turn.m11()) && unit(turn.m22()) && turn.m12() == 0 && turn.m21() == 0;
    const bool across = unit(turn.m12()) && unit(turn.m21()) && turn.m11() == 0 && turn.m22() == 0;
    if ((!straight && !across) || !turn.isAffine() || image.isNull())
        return asRgb32(image).transformed(turn, Qt::FastTransformation);
    if (turn.isIdentity())
        return image;
    QImage out = largeImage(across ? image.size().transposed() : image.size(), image.format());
    if (out.isNull())
        return QImage();
    uchar *bits = out.bits();
    const qsizetype line = out.bytesPerLine();
    const int h = image.height();
    const int parts = partsFor(qint64(image.width()) * h, h / 64);
    inParts(parts, [&](int part) {
        if (channelsOf(image) == 1)
            moveWhole<uchar>(image, bits, line, turn, h * part / parts, h * (part + 1) / parts);
        else
            moveWhole<uint32_t>(image, bits, line, turn, h * part / parts, h * (part + 1) / parts);
    });
    return out;
}

// The page image of a decoded page: scaled to whole pixels and turned. Turning
// moves whole pixels and so reaches every edge, which a turn and scale in one go
// does not; it is done where the page is smaller, and on grey before it takes 32
// bits a pixel. A reduction averages the area each pixel covers, an
// enlargement repeats the nearest pixel.
QImage scaledAndTurned(const QImage &page, QSize size, const QTransform &turn)
{
    if (imageBytes(size) < imageBytes(page.size()))
        return turned(reduced(page, size), turn);
    const QImage upright = asRgb32(turned(page, turn));
    if (size == page.size())
        return upright;
    return upright.scaled(turnedSize(turn, size), Qt::IgnoreAspectRatio, Qt::FastTransformation);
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
                || tileBytes > uint64_t(BVRTIFFDocument::LibraryAllocLimit)
                || rowBytes * tileLength > uint64_t(BVRTIFFDocument::LibraryAllocLimit))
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
    const uint32_t bandRows = uint32_t(std::clamp<qint64>(BandBytes / (qint64(PageImageBytesPerPixel) * w), 1, h));
    const bool whole = uint32_t(size.width()) == w && uint32_t(size.height()) == h;
    // Grey is kept in a byte a pixel, which turns and reduces fastest; RGB as the
    // page image it is at 100 %, so that each turn and zoom makes only one image.
    QImage out = largeImage(size, whole && layout.channels == 1 ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    if (out.isNull())
        return QImage();
    std::unique_ptr<AreaReducer> reducer;
    if (!whole)
        reducer = std::make_unique<AreaReducer>(w, h, layout.channels, &out);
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
        AreaReducer reducer(w, h, 4, &out);
        const uint32_t bandRows = uint32_t(std::clamp<qint64>(BandBytes / (qint64(PageImageBytesPerPixel) * w), 1, h));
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
