// Times the first render of a TIFF page (decode, then the page image) against a
// second render of the same page at another zoom and rotation, which should reuse
// the decoded page. It also shows a render of the kept page again at 100 % without
// rotation, which should cost next to nothing. The pages are written here, in a
// temporary folder.
// Usage: bench_tiff [REPEATS] [WIDTH HEIGHT]
// The default page is A4 at 200 dpi. A decoded page is kept only while it takes at
// most budget / (2 + s^2) bytes (s = zoom / 100), so far larger pages (A4 at 300 dpi
// and up) are decoded again on every render by design.
#include "BVRTIFFDocument.h"
#include "TiffFixture.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPixmap>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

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
    std::printf("%-12s %11s %9s %9s %9s %6s %s\n", "kind", "size", "first_ms", "again_ms", "second_ms", "ratio",
                "second render");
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
        std::vector<double> first, again, second;
        for (int i = 0; i < repeats; ++i) {
            BVRTIFFDocument doc(path, nullptr);
            doc.setZoom(100);
            first.push_back(renderMs(doc, 1));
            again.push_back(renderMs(doc, 1));
            // Alternate between a zoom change and a quarter turn.
            if (i % 2 == 0)
                doc.setZoom(75);
            else
                doc.rotateRight();
            second.push_back(renderMs(doc, 1));
        }
        const double f = median(first), s = median(second);
        const bool ok = s <= 0.3 * f;
        failures += ok ? 0 : 1;
        std::printf("%-12s %5dx%-5d %9.1f %9.1f %9.1f %6.2f %s\n", k.name, width, height, f, median(again), s, s / f,
                    ok ? "ok (<= 0.3)" : "OVER 0.3");
    }
    return failures == 0 ? 0 : 3;
}
