// Opens a PDF and renders one page at a given resolution the way the reader
// does (renderPage, then getCurrentPage), and reports how long each step took.
// Usage: bench_pdf FILE PAGE DPI [REPEATS]
#include "BVRPopplerDocument.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>

#include <cstdio>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: bench_pdf FILE PAGE DPI [REPEATS]\n");
        return 2;
    }
    const int page = args.at(2).toInt();
    const int dpi = args.at(3).toInt();
    const int repeats = args.size() > 4 ? args.at(4).toInt() : 1;
    // Zoom is a whole percentage of 72 dots per inch.
    const int zoom = dpi * 100 / 72;
    if (dpi * 100 % 72 != 0)
        std::fprintf(stderr, "bench_pdf: %d dpi is not a whole zoom; using %d %%\n", dpi, zoom);

    // The reader's window is up before it renders a page: pay Qt's one-off
    // set-up of pixmaps here, outside the timed steps.
    QElapsedTimer timer;
    timer.start();
    QPixmap::fromImage(QImage(8, 8, QImage::Format_RGB888));
    const qint64 qtNs = timer.nsecsElapsed();

    timer.restart();
    BVRPopplerDocument doc(args.at(1));
    if (!doc.isValid()) {
        std::fprintf(stderr, "bench_pdf: cannot open %s\n", qPrintable(args.at(1)));
        return 1;
    }
    if (page < 1 || page > doc.getNumberOfPages()) {
        std::fprintf(stderr, "bench_pdf: page %d of %d\n", page, doc.getNumberOfPages());
        return 1;
    }
    const qint64 openNs = timer.nsecsElapsed();

    qint64 renderNs = 0, fetchNs = 0;
    QSize size;
    for (int i = 0; i < repeats; ++i) {
        doc.setZoom(zoom);
        timer.restart();
        doc.renderPage(page);
        renderNs += timer.nsecsElapsed();
        timer.restart();
        const QPixmap image = doc.getCurrentPage();
        fetchNs += timer.nsecsElapsed();
        size = image.size();
    }
    std::printf("qt_ms %.2f open_ms %.2f render_ms %.2f fetch_ms %.2f zoom %d size %dx%d\n",
                qtNs / 1e6, openNs / 1e6,
                renderNs / 1e6 / repeats, fetchNs / 1e6 / repeats, doc.getZoom(), size.width(),
                size.height());
    return 0;
}
