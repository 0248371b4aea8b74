// Times the first render of a TIFF page (decode, then the page image) against a
// second render of the same page at another zoom (75 %) or a quarter turn, which
// reuse the decoded page and should cost at most 0.6 of the first. It also shows a render of the kept page again at 100 % without
// rotation, which should cost next to nothing. The pages are written here, in a
// temporary folder.
//
// Then a page fitted to a 480-pixel screen, reduced by averaging the area each pixel
// covers, beside the same page decoded by libtiff and reduced by picking the nearest
// pixel (the fast way, illegible for a bilevel scan): a US Letter page at 150 dpi,
// decoded whole and kept, and at 600 dpi, decoded in bands. Each round times both
// sides one after the other, in alternating order, from a file not yet opened.
// Usage: bench_tiff [REPEATS] [WIDTH HEIGHT]
// The default page is A4 at 200 dpi. A decoded page is kept only while it takes at
// most budget / (2 + s^2) bytes (s = zoom / 100), so far larger pages (A4 at 300 dpi
// and up) are decoded again on every render by design.
#include "BVRTIFFDocument.h"
#include "TiffFixture.h"

#include <QFile>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPixmap>
#include <QTemporaryDir>

#include <tiffio.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// A second render of a kept page may cost at most this share of the first.
constexpr double Goal = 0.6;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double renderMs(BVRTIFFDocument &doc, int page)
{
    QElapsedTimer timer;
    timer.start();
    doc.renderPage(page);
    const QPixmap pixmap = doc.getCurrentPage();
    const double ms = timer.nsecsElapsed() / 1e6;
    if (pixmap.isNull())
        std::fprintf(stderr, "bench_tiff: page %d did not render\n", page);
    return ms;
}

// The fast way to the same page image: libtiff decodes the page, whole when it fits
// the page-image budget and a band of rows at a time when not, and the nearest
// pixel is picked for each pixel of the w x h image.
double nearestMs(const QString &path, int outW, int outH)
{
    QElapsedTimer timer;
    timer.start();
    QImage out;
    TIFF *tiff = TIFFOpen(QFile::encodeName(path).constData(), "r");
    char message[1024] = {};
    TIFFRGBAImage img;
    if (tiff && TIFFRGBAImageBegin(&img, tiff, 0, message)) {
        img.req_orientation = ORIENTATION_TOPLEFT;
        const uint32_t w = img.width;
        const uint32_t h = img.height;
        if (qint64(w) * h * 4 <= BVRAbstractDocument::PageImageBudget) {
            QImage page(int(w), int(h), QImage::Format_ARGB32);
            if (TIFFRGBAImageGet(&img, reinterpret_cast<uint32_t *>(page.bits()), w, h))
                out = page.rgbSwapped().scaled(outW, outH, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        } else {
            out = QImage(outW, outH, QImage::Format_ARGB32);
            const uint32_t bandRows = uint32_t(std::max<qint64>(1, BVRTIFFDocument::BandBytes / (4 * qint64(w))));
            std::vector<uint32_t> band(size_t(bandRows) * w);
            std::vector<uint32_t> column(static_cast<size_t>(outW));
            for (int x = 0; x < outW; ++x)
                column[size_t(x)] = std::min(w - 1, uint32_t((x + 0.5) * w / outW));
            int outY = 0;
            for (uint32_t y0 = 0; y0 < h && outY < outH; y0 += bandRows) {
                const uint32_t rows = std::min(bandRows, h - y0);
                img.row_offset = int(y0);
                if (!TIFFRGBAImageGet(&img, band.data(), w, rows))
                    break;
                for (; outY < outH; ++outY) {
                    const uint32_t y = std::min(h - 1, uint32_t((outY + 0.5) * h / outH));
                    if (y >= y0 + rows)
                        break;
                    auto *to = reinterpret_cast<uint32_t *>(out.scanLine(outY));
                    for (int x = 0; x < outW; ++x)
                        to[x] = band[size_t(y - y0) * w + column[size_t(x)]];
                }
            }
            out = std::move(out).rgbSwapped();
        }
        TIFFRGBAImageEnd(&img);
    }
    if (tiff)
        TIFFClose(tiff);
    const QPixmap pixmap = QPixmap::fromImage(out, Qt::NoFormatConversion);
    const double ms = timer.nsecsElapsed() / 1e6;
    if (pixmap.isNull())
        std::fprintf(stderr, "bench_tiff: %s was not reduced\n", qPrintable(path));
    return ms;
}

// The reader's page fitted to `width`, from a document not yet opened; *size is the
// page image's size.
double fittedMs(const QString &path, int width, QSize *size)
{
    QElapsedTimer timer;
    timer.start();
    BVRTIFFDocument doc(path, nullptr);
    doc.zoomToWidth(width);
    doc.renderPage(1);
    const QPixmap pixmap = doc.getCurrentPage();
    const double ms = timer.nsecsElapsed() / 1e6;
    if (pixmap.isNull())
        std::fprintf(stderr, "bench_tiff: %s was not fitted\n", qPrintable(path));
    *size = pixmap.size();
    return ms;
}

// Reduction by area beside the nearest pixel, in paired rounds.
void benchReduction(const QTemporaryDir &dir, int repeats)
{
    struct Scan {
        const char *name;
        TiffFixture::Kind kind;
        bool printed; // a printed page rather than the fixture's two colours
        int width;
        int height;
    };
    const Scan scans[] = {
        { "printed-g4", TiffFixture::BilevelG4, true, 1275, 1650 },
        { "gray-lzw", TiffFixture::Gray8, false, 1275, 1650 },
        { "rgb-deflate", TiffFixture::Rgb8, false, 1275, 1650 },
        { "printed-g4", TiffFixture::BilevelG4, true, 5100, 6600 },
        { "gray-lzw", TiffFixture::Gray8, false, 5100, 6600 },
        { "rgb-deflate", TiffFixture::Rgb8, false, 5100, 6600 },
    };
    std::printf("\nfitted to 480 px: area average (the reader) beside the nearest pixel, median of %d paired rounds\n",
                repeats);
    std::printf("%-12s %11s %9s %9s %10s %6s\n", "kind", "size", "image", "area_ms", "nearest_ms", "ratio");
    for (const Scan &k : scans) {
        TiffFixture::Page p;
        p.kind = k.kind;
        p.width = k.width;
        p.height = k.height;
        p.mark = Qt::black;
        const QString path = dir.filePath(QStringLiteral("%1-%2.tif").arg(QLatin1String(k.name)).arg(k.width));
        const bool written = k.printed ? TiffFixture::writeRaw(path, TiffFixture::printedScan(k.width, k.height))
                                       : TiffFixture::write(path, { p });
        if (!written) {
            std::fprintf(stderr, "bench_tiff: cannot write %s\n", qPrintable(path));
            return;
        }
        // One render first gives the image's size and puts the file in the page cache.
        QSize size;
        fittedMs(path, 480, &size);
        std::vector<double> area, nearest, ratio;
        for (int i = 0; i < repeats; ++i) {
            double a = 0;
            double n = 0;
            if (i % 2 == 0) {
                a = fittedMs(path, 480, &size);
                n = nearestMs(path, size.width(), size.height());
            } else {
                n = nearestMs(path, size.width(), size.height());
                a = fittedMs(path, 480, &size);
            }
            area.push_back(a);
            nearest.push_back(n);
            ratio.push_back(a / n);
        }
        std::printf("%-12s %5dx%-5d %4dx%-4d %9.1f %10.1f %6.2f\n", k.name, k.width, k.height, size.width(),
                    size.height(), median(area), median(nearest), median(ratio));
    }
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int repeats = args.size() > 1 ? std::max(1, args.at(1).toInt()) : 7;
    const int width = args.size() > 3 ? args.at(2).toInt() : 1654;
    const int height = args.size() > 3 ? args.at(3).toInt() : 2339;

    QTemporaryDir dir;
    struct Kind {
        const char *name;
        TiffFixture::Kind kind;
    };
    const Kind kinds[] = {
        { "rgb-deflate", TiffFixture::Rgb8 },
        { "gray-lzw", TiffFixture::Gray8 },
        { "bilevel-g4", TiffFixture::BilevelG4 },
        { "ycbcr-jpeg", TiffFixture::YCbCrJpeg },
    };
    std::printf("%-12s %11s %9s %9s %9s %9s %6s %s\n", "kind", "size", "first_ms", "again_ms", "zoom_ms", "turn_ms",
                "ratio", "second render (the slower of zoom and turn)");
    int failures = 0;
    for (const Kind &k : kinds) {
        TiffFixture::Page p;
        p.kind = k.kind;
        p.width = width;
        p.height = height;
        p.mark = Qt::black;
        const QString path = dir.filePath(QString::fromLatin1(k.name) + QStringLiteral(".tif"));
        if (!TiffFixture::write(path, { p })) {
            std::fprintf(stderr, "bench_tiff: cannot write %s\n", qPrintable(path));
            return 1;
        }
        std::vector<double> first, again, zoomed, turned;
        for (int i = 0; i < repeats; ++i) {
            // Each round: a first render, the same again, then a zoom change and a
            // quarter turn, in alternating order.
            for (int step = 0; step < 2; ++step) {
                BVRTIFFDocument doc(path, nullptr);
                doc.setZoom(100);
                first.push_back(renderMs(doc, 1));
                again.push_back(renderMs(doc, 1));
                if ((step + i) % 2 == 0) {
                    doc.setZoom(75);
                    zoomed.push_back(renderMs(doc, 1));
                } else {
                    doc.rotateRight();
                    turned.push_back(renderMs(doc, 1));
                }
            }
        }
        const double f = median(first), s = std::max(median(zoomed), median(turned));
        const bool ok = s <= Goal * f;
        failures += ok ? 0 : 1;
        std::printf("%-12s %5dx%-5d %9.1f %9.1f %9.1f %9.1f %6.2f %s (<= %.1f)\n", k.name, width, height, f,
                    median(again), median(zoomed), median(turned), s / f, ok ? "ok" : "OVER", Goal);
    }
    benchReduction(dir, repeats);
    return failures == 0 ? 0 : 3;
}
