#ifndef TIFFFIXTURE_H
#define TIFFFIXTURE_H

// Writes small TIFF files of every common kind through libtiff, so tests and
// benchmarks make their own pages. Each page is painted in two colours: `mark` in
// its top-left quadrant, `ground` everywhere else.

#include <QColor>
#include <QString>
#include <QVector>

#include <tiffio.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace TiffFixture {

enum Kind {
    Rgb8,        // 8-bit RGB, deflate
    Rgb16,       // 16-bit RGB
    Gray8,       // 8-bit grey, black is zero
    BilevelG4,   // 1-bit, CCITT group 4, white is zero
    BilevelPackBits, // 1-bit, PackBits: cheap for very large blank pages
    Palette,     // 8-bit indices into a colour map
    Cmyk,        // 8-bit separated ink
    YCbCrJpeg,   // JPEG in YCbCr with 2x2 subsampling
    RgbaUnassoc  // 8-bit RGBA with unassociated alpha
};

struct Page {
    Kind kind = Rgb8;
    int width = 16;
    int height = 8;
    QColor mark = Qt::red;
    QColor ground = Qt::white;
    uint16_t orientation = ORIENTATION_TOPLEFT;
};

inline bool inMark(const Page &p, int x, int y)
{
    return x < p.width / 2 && y < p.height / 2;
}

inline bool writePage(TIFF *tif, const Page &p)
{
    const uint32_t w = uint32_t(p.width);
    const uint32_t h = uint32_t(p.height);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, p.orientation);
    int samples = 3;
    int bits = 8;
    switch (p.kind) {
    case Rgb8:
    case Rgb16:
        bits = p.kind == Rgb16 ? 16 : 8;
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, p.kind == Rgb8 ? COMPRESSION_ADOBE_DEFLATE : COMPRESSION_NONE);
        break;
    case Gray8:
        samples = 1;
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        break;
    case BilevelG4:
    case BilevelPackBits:
        samples = 1;
        bits = 1;
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, p.kind == BilevelG4 ? COMPRESSION_CCITTFAX4 : COMPRESSION_PACKBITS);
        break;
    case Palette: {
        samples = 1;
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
        // The colour map's length follows the bits per sample set at that moment.
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
        std::vector<uint16_t> r(256, 0), g(256, 0), b(256, 0);
        r[1] = uint16_t(p.mark.red() * 257);
        g[1] = uint16_t(p.mark.green() * 257);
        b[1] = uint16_t(p.mark.blue() * 257);
        r[2] = uint16_t(p.ground.red() * 257);
        g[2] = uint16_t(p.ground.green() * 257);
        b[2] = uint16_t(p.ground.blue() * 257);
        TIFFSetField(tif, TIFFTAG_COLORMAP, r.data(), g.data(), b.data());
        break;
    }
    case Cmyk:
        samples = 4;
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_SEPARATED);
        TIFFSetField(tif, TIFFTAG_INKSET, INKSET_CMYK);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
        break;
    case YCbCrJpeg:
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_JPEG);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR);
        TIFFSetField(tif, TIFFTAG_YCBCRSUBSAMPLING, 2, 2);
        TIFFSetField(tif, TIFFTAG_JPEGQUALITY, 95);
        TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        break;
    case RgbaUnassoc: {
        samples = 4;
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
        const uint16_t extra[] = { EXTRASAMPLE_UNASSALPHA };
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
        break;
    }
    }
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits);
    const uint32_t rowsPerStrip = (p.kind == YCbCrJpeg) ? 16 : (p.kind == BilevelG4 ? h : 64);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);

    // A row has the mark only above the middle, so there are two kinds of row, each
    // made once: a large page costs no more than its compression.
    const tmsize_t lineBytes = TIFFScanlineSize(tif);
    std::vector<uint8_t> lines[2];
    for (int kind = 0; kind < 2; ++kind) {
        std::vector<uint8_t> &line = lines[kind];
        line.assign(size_t(lineBytes) + 8, 0);
        // The first a row through the mark, the second one below it.
        const int row = kind == 0 ? 0 : p.height;
        for (uint32_t x = 0; x < w; ++x) {
            const QColor c = inMark(p, int(x), row) ? p.mark : p.ground;
            switch (p.kind) {
            case Rgb8:
            case YCbCrJpeg:
                line[x * 3] = uint8_t(c.red());
                line[x * 3 + 1] = uint8_t(c.green());
                line[x * 3 + 2] = uint8_t(c.blue());
                break;
            case Rgb16: {
                const uint16_t v[] = { uint16_t(c.red() * 257), uint16_t(c.green() * 257), uint16_t(c.blue() * 257) };
                memcpy(&line[x * 6], v, sizeof v);
                break;
            }
            case Gray8:
                line[x] = uint8_t(qGray(c.rgb()));
                break;
            case BilevelG4:
            case BilevelPackBits:
                if (qGray(c.rgb()) < 128)
                    line[x / 8] |= uint8_t(0x80 >> (x % 8));
                break;
            case Palette:
                line[x] = inMark(p, int(x), row) ? 1 : 2;
                break;
            case Cmyk: {
                const QColor k = c.toCmyk();
                line[x * 4] = uint8_t(k.cyan());
                line[x * 4 + 1] = uint8_t(k.magenta());
                line[x * 4 + 2] = uint8_t(k.yellow());
                line[x * 4 + 3] = uint8_t(k.black());
                break;
            }
            case RgbaUnassoc:
                line[x * 4] = uint8_t(c.red());
                line[x * 4 + 1] = uint8_t(c.green());
                line[x * 4 + 2] = uint8_t(c.blue());
                line[x * 4 + 3] = uint8_t(c.alpha());
                break;
            }
        }
    }
    for (uint32_t y = 0; y < h; ++y) {
        if (TIFFWriteScanline(tif, lines[inMark(p, 0, int(y)) ? 0 : 1].data(), y, 0) < 0)
            return false;
    }
    return TIFFWriteDirectory(tif) != 0;
}

// Writes the pages, one image directory each; false when libtiff refused.
inline bool write(const QString &path, const QVector<Page> &pages)
{
    TIFF *tif = TIFFOpen(path.toUtf8().constData(), "w");
    if (!tif)
        return false;
    bool ok = true;
    for (const Page &p : pages)
        ok = ok && writePage(tif, p);
    TIFFClose(tif);
    return ok;
}

// One page given sample by sample: the tags as stated, the samples in `data`, rows
// top to bottom as stored.
struct RawPage {
    uint32_t width = 1;
    uint32_t height = 1;
    uint16_t samplesPerPixel = 3;
    uint16_t bitsPerSample = 8;
    uint16_t photometric = PHOTOMETRIC_RGB;
    uint16_t sampleFormat = SAMPLEFORMAT_UINT;
    uint16_t orientation = ORIENTATION_TOPLEFT;
    uint16_t compression = COMPRESSION_NONE;
    QVector<uint16_t> extraSamples;
    // Rows of each strip, 0 for one strip; or the tile size, 0 x 0 for strips.
    uint32_t rowsPerStrip = 0;
    uint32_t tileWidth = 0;
    uint32_t tileLength = 0;
    // Rows padded to whole bytes, 16-bit samples in the machine's order.
    QByteArray data;
};

// Writes the page's samples in strips or in tiles, the tiles' parts beyond the page
// zero.
inline bool writeRawPixels(TIFF *tif, const RawPage &p)
{
    const size_t rowBytes = (size_t(p.width) * p.samplesPerPixel * p.bitsPerSample + 7) / 8;
    if (p.tileWidth == 0) {
        const uint32_t rows = p.rowsPerStrip ? p.rowsPerStrip : p.height;
        for (uint32_t y = 0; y < p.height; y += rows) {
            QByteArray strip = p.data.mid(int(y * rowBytes), int(std::min(rows, p.height - y) * rowBytes));
            if (TIFFWriteEncodedStrip(tif, TIFFComputeStrip(tif, y, 0), strip.data(), strip.size()) < 0)
                return false;
        }
        return true;
    }
    const size_t pixelBits = size_t(p.samplesPerPixel) * p.bitsPerSample;
    const size_t tileRowBytes = (p.tileWidth * pixelBits + 7) / 8;
    for (uint32_t y0 = 0; y0 < p.height; y0 += p.tileLength) {
        for (uint32_t x0 = 0; x0 < p.width; x0 += p.tileWidth) {
            QByteArray tile(int(tileRowBytes * p.tileLength), '\0');
            const size_t from = x0 * pixelBits / 8;
            const size_t bytes = std::min(tileRowBytes, rowBytes - from);
            for (uint32_t r = 0; r < p.tileLength && y0 + r < p.height; ++r)
                memcpy(tile.data() + r * tileRowBytes, p.data.constData() + (y0 + r) * rowBytes + from, bytes);
            if (TIFFWriteEncodedTile(tif, TIFFComputeTile(tif, x0, y0, 0, 0), tile.data(), tile.size()) < 0)
                return false;
        }
    }
    return true;
}

// A new file, one chunky page of this size and kind begun.
inline TIFF *openWithTags(const QString &path, uint32_t width, uint32_t height, uint16_t samples, uint16_t bits,
                          uint16_t photometric, uint16_t compression)
{
    TIFF *tif = TIFFOpen(path.toUtf8().constData(), "w");
    if (!tif)
        return nullptr;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
    return tif;
}

inline bool writeRaw(const QString &path, const RawPage &p)
{
    TIFF *tif = openWithTags(path, p.width, p.height, p.samplesPerPixel, p.bitsPerSample, p.photometric,
                             p.compression);
    if (!tif)
        return false;
    TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, p.sampleFormat);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, p.orientation);
    if (p.compression == COMPRESSION_JPEG && p.photometric == PHOTOMETRIC_YCBCR)
        TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    if (p.tileWidth) {
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, p.tileWidth);
        TIFFSetField(tif, TIFFTAG_TILELENGTH, p.tileLength);
    } else {
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, p.rowsPerStrip ? p.rowsPerStrip : p.height);
    }
    if (!p.extraSamples.isEmpty())
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, uint16_t(p.extraSamples.size()), p.extraSamples.constData());
    const bool ok = writeRawPixels(tif, p) && TIFFWriteDirectory(tif);
    TIFFClose(tif);
    return ok;
}

// Bilevel pixels that read like a printed page: blocks of text lines on white
// margins, the lines made of strokes one or two pixels wide. Black is true.
inline bool printed(int x, int y, int width, int height)
{
    if (x < width / 10 || x >= width - width / 10 || y < height / 12 || y >= height - height / 12)
        return false;
    if (y % 90 >= 60)
        return false;
    return x % 7 < 2 || y % 9 < 2 || (x / 40 + y / 90) % 5 == 0;
}

// A bilevel page of printed() pixels in CCITT group 4, as a scanner writes it.
inline RawPage printedScan(int width, int height)
{
    RawPage p;
    p.width = uint32_t(width);
    p.height = uint32_t(height);
    p.samplesPerPixel = 1;
    p.bitsPerSample = 1;
    p.photometric = PHOTOMETRIC_MINISWHITE;
    p.compression = COMPRESSION_CCITTFAX4;
    const int rowBytes = (width + 7) / 8;
    p.data = QByteArray(rowBytes * height, '\0');
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (printed(x, y, width, height))
                p.data[y * rowBytes + x / 8] = char(p.data[y * rowBytes + x / 8] | (0x80 >> (x % 8)));
    return p;
}

// A deflated page of zero samples of any size, written in little memory: its one
// strip deflated in pieces as it is written, or every tile the same deflated blank
// tile. Such a file is a few kilobytes on disk whatever the page claims.
struct BlankPage {
    uint32_t width = 1;
    uint32_t height = 1;
    uint16_t samplesPerPixel = 1;
    uint16_t bitsPerSample = 8;
    uint16_t photometric = PHOTOMETRIC_MINISBLACK;
    // 0 x 0 for one strip.
    uint32_t tileWidth = 0;
    uint32_t tileLength = 0;
};

// Deflates `bytes` zero bytes, handing each piece of output to `put`.
template<typename Put>
bool deflateZeros(uint64_t bytes, const Put &put)
{
    z_stream z = {};
    if (deflateInit(&z, Z_BEST_COMPRESSION) != Z_OK)
        return false;
    std::vector<uint8_t> zeros(1 << 20, 0), out(1 << 16);
    bool ok = true;
    int flush = Z_NO_FLUSH;
    do {
        const uint64_t piece = std::min<uint64_t>(bytes, zeros.size());
        bytes -= piece;
        flush = bytes == 0 ? Z_FINISH : Z_NO_FLUSH;
        z.next_in = zeros.data();
        z.avail_in = uInt(piece);
        do {
            z.next_out = out.data();
            z.avail_out = uInt(out.size());
            deflate(&z, flush);
            const size_t made = out.size() - z.avail_out;
            ok = ok && (made == 0 || put(out.data(), made));
        } while (z.avail_out == 0);
    } while (flush != Z_FINISH);
    deflateEnd(&z);
    return ok;
}

inline bool writeBlank(const QString &path, const BlankPage &p)
{
    TIFF *tif = openWithTags(path, p.width, p.height, p.samplesPerPixel, p.bitsPerSample, p.photometric,
                             COMPRESSION_ADOBE_DEFLATE);
    if (!tif)
        return false;
    if (p.photometric == PHOTOMETRIC_SEPARATED)
        TIFFSetField(tif, TIFFTAG_INKSET, INKSET_CMYK);
    const uint64_t pixelBits = uint64_t(p.samplesPerPixel) * p.bitsPerSample;
    bool ok = true;
    if (p.tileWidth == 0) {
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, p.height);
        const uint64_t rowBytes = (p.width * pixelBits + 7) / 8;
        // Each raw write to the same strip adds to it.
        ok = deflateZeros(rowBytes * p.height, [tif](const uint8_t *data, size_t n) {
            return TIFFWriteRawStrip(tif, 0, const_cast<uint8_t *>(data), tmsize_t(n)) == tmsize_t(n);
        });
    } else {
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, p.tileWidth);
        TIFFSetField(tif, TIFFTAG_TILELENGTH, p.tileLength);
        std::vector<uint8_t> tile;
        ok = deflateZeros((p.tileWidth * pixelBits + 7) / 8 * p.tileLength, [&tile](const uint8_t *data, size_t n) {
            tile.insert(tile.end(), data, data + n);
            return true;
        });
        for (uint32_t t = 0; ok && t < TIFFNumberOfTiles(tif); ++t)
            ok = TIFFWriteRawTile(tif, t, tile.data(), tmsize_t(tile.size())) == tmsize_t(tile.size());
    }
    ok = ok && TIFFWriteDirectory(tif);
    TIFFClose(tif);
    return ok;
}

} // namespace TiffFixture

#endif // TIFFFIXTURE_H
