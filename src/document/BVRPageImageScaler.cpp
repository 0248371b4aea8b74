#include "BVRPageImageScaler.h"

#include <QPolygonF>
#include <QThread>

#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <thread>

namespace {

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

} // namespace

BVRPageImageScaler::BVRPageImageScaler(uint32_t width, uint32_t rows, int channels, QImage *out)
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

qint64 BVRPageImageScaler::bytesFor(uint32_t width, int channels)
{
    return qint64(width) * (2 * qint64(sizeof(uint32_t)) * channels + qint64(sizeof(uint32_t) + sizeof(float)));
}

uint32_t BVRPageImageScaler::limitTo(int first, int end)
{
    firstRow = first;
    endRow = end;
    y = first == 0 ? 0 : uint32_t(std::max(0.0, std::floor((first - 1) * step)));
    outRow = rowOf(y);
    return y;
}

uint32_t BVRPageImageScaler::endOfRows() const
{
    return endRow == outHeight ? rows : std::min(rows, uint32_t(std::ceil(endRow * step)) + 1);
}

void BVRPageImageScaler::addRow(const uchar *row)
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

int BVRPageImageScaler::rowOf(uint32_t row) const
{
    return std::min(outHeight - 1, int(row / step));
}

void BVRPageImageScaler::flush()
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
void BVRPageImageScaler::flushAs()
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

// An image on memory the kernel may back with huge pages. Each first touch of a
// page of fresh memory is a fault, and on some virtual machines a page's faults
// cost more than its decode: in 2 MiB pages a large image takes a fault for every
// 512 it would take in 4 KiB ones.
QImage BVRPageImageScaler::largeImage(QSize size, QImage::Format format)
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
int BVRPageImageScaler::channelsOf(const QImage &image)
{
    return image.format() == QImage::Format_Grayscale8 ? 1 : 4;
}

// A decoded page as a page image: grey in the opaque 32-bit format, by Qt, which
// converts a large image in several threads.
QImage BVRPageImageScaler::asRgb32(const QImage &image)
{
    return channelsOf(image) == 4 ? image : image.convertToFormat(QImage::Format_RGB32);
}

// An image without a transparent pixel goes out in the opaque 32-bit format, which
// paints as a plain copy; the check runs here in the render thread rather than in
// the GUI thread when the pixmap is made. A decoded page is checked once, so that a
// render at 100 % hands the kept page out as it is, neither scanned nor copied;
// QImage::transformed gives some other renders an alpha channel again.
QImage BVRPageImageScaler::opaqueAsRgb32(QImage image)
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

// The image reduced to this size by area, in the opaque 32-bit format unless it has
// an alpha channel; a null image when its rows are too wide for a reducer to fit
// the work limit. A large one in parts of the smaller image's rows, each in a
// thread of its own, as Qt converts large images.
QImage BVRPageImageScaler::reduced(const QImage &image, QSize size)
{
    QImage out = largeImage(size, channelsOf(image) == 4 ? image.format() : QImage::Format_RGB32);
    if (out.isNull())
        return QImage();
    const qint64 work = bytesFor(uint32_t(image.width()), channelsOf(image));
    if (work > WorkBytesLimit)
        return QImage();
    const int parts = partsFor(qint64(image.width()) * image.height(),
                               int(std::min<qint64>(size.height() / 16, WorkBytesLimit / work)));
    std::vector<std::unique_ptr<BVRPageImageScaler>> reducers;
    for (int part = 0; part < parts; ++part) {
        reducers.push_back(std::make_unique<BVRPageImageScaler>(uint32_t(image.width()), uint32_t(image.height()),
                                                                channelsOf(image), &out));
    }
    const auto reduce = [&image, &reducers, parts, size](int part) {
        BVRPageImageScaler &reducer = *reducers[size_t(part)];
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
QTransform BVRPageImageScaler::userTurn(int angle)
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

// The size of the image QImage::transformed makes of an image of this size.
QSize BVRPageImageScaler::turnedSize(const QTransform &turn, QSize size)
{
    return turn.map(QPolygonF(QRectF(QPointF(0, 0), QSizeF(size)))).boundingRect().toAlignedRect().size();
}

// The image turned or mirrored. A quarter turn or mirror moves whole pixels, and so
// reaches every edge, where the painter QImage::transformed uses for some may leave
// one unpainted; into fresh memory of huge pages.
QImage BVRPageImageScaler::turned(const QImage &image, const QTransform &turn)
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
QImage BVRPageImageScaler::scaledAndTurned(const QImage &page, QSize size, const QTransform &turn)
{
    if (qint64(size.width()) * size.height() < qint64(page.width()) * page.height())
        return turned(reduced(page, size), turn);
    const QImage upright = asRgb32(turned(page, turn));
    if (size == page.size())
        return upright;
    return upright.scaled(turnedSize(turn, size), Qt::IgnoreAspectRatio, Qt::FastTransformation);
}
