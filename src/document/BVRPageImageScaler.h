#ifndef BVRPAGEIMAGESCALER_H
#define BVRPAGEIMAGESCALER_H

#include <QImage>
#include <QTransform>

#include <cstdint>
#include <vector>

// The pixel work that makes a page image from a decoded page: reducing by area,
// turning and mirroring by whole pixels, and the memory the results live in. It
// needs no file handle, so the decoder that feeds it stays about the file alone.
//
// An object reduces an image fed row by row, top to bottom, to the mean of the area
// each pixel of the smaller image covers: every pixel counts by the share of it that
// falls into that pixel. Rows are summed first, as they come, a row of the smaller
// image being finished as soon as the rows under it are in; then its columns. Each
// byte of a fed pixel is a channel of its own; grey and RGB pixels go out as opaque
// 32-bit ones, 32-bit pixels byte for byte.
class BVRPageImageScaler
{
public:
    // The most the reducers of one image may take beside the images, whatever the
    // image's width: more reducers for the parts of a large image only while they fit.
    static constexpr qint64 WorkBytesLimit = 32 * 1024 * 1024;

    // Reduces `rows` rows of `width` pixels of `channels` bytes (1, 3 or 4) into
    // `out`, which is 32-bit and at most that size.
    BVRPageImageScaler(uint32_t width, uint32_t rows, int channels, QImage *out);
    // The bytes an object takes for rows of this width: sums and tables for every
    // column fed.
    static qint64 bytesFor(uint32_t width, int channels);

    void addRow(const uchar *row);

    // An image on memory the kernel may back with huge pages.
    static QImage largeImage(QSize size, QImage::Format format);
    // The bytes of a pixel of a decoded page: 8-bit grey or 32-bit.
    static int channelsOf(const QImage &image);
    // A decoded page as a page image: grey in the opaque 32-bit format.
    static QImage asRgb32(const QImage &image);
    // The image in the opaque 32-bit format when it has no transparent pixel.
    static QImage opaqueAsRgb32(QImage image);
    // The image reduced to this size by area; null when its rows are too wide.
    static QImage reduced(const QImage &image, QSize size);
    // The user's turn by this angle, a whole number of quarter turns exactly.
    static QTransform userTurn(int angle);
    // The size of the image QImage::transformed makes of an image of this size.
    static QSize turnedSize(const QTransform &turn, QSize size);
    // The image turned or mirrored.
    static QImage turned(const QImage &image, const QTransform &turn);
    // The page image of a decoded page: scaled to whole pixels and turned.
    static QImage scaledAndTurned(const QImage &page, QSize size, const QTransform &turn);

private:
    // Makes only the rows of the smaller image from firstRow up to endRow, fed from
    // the row returned on: the rows above it add nothing to them.
    uint32_t limitTo(int first, int end);
    // The row below the last one that adds to the rows made.
    uint32_t endOfRows() const;
    int rowOf(uint32_t row) const;
    void flush();
    template<int C>
    void flushAs();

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

#endif // BVRPAGEIMAGESCALER_H
