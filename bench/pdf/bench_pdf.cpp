// Opens a PDF and renders pages at a given resolution the way the reader does
// (renderPage, then getCurrentPage), and reports how long that took.
// Usage: bench_pdf FILE PAGE DPI [LAST_PAGE]   renders PAGE .. LAST_PAGE
//        bench_pdf FILE PAGE ZOOM% [LAST_PAGE] the same at a zoom in percent
//        bench_pdf --max-zoom FILE PAGE        prints the page's maximum zoom
//        bench_pdf --startup                   only starts up (a baseline)
#include "BVRPopplerDocument.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPixmap>

#include <cstdio>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 2 && args.at(1) == QLatin1String("--startup"))
        return 0;
    if (args.size() == 4 && args.at(1) == QLatin1String("--max-zoom")) {
        BVRPopplerDocument doc(args.at(2));
        const int page = args.at(3).toInt();
        if (!doc.isValid() || page < 1 || page > doc.getNumberOfPages())
            return 1;
        // The limits are those of the page rendered last.
        doc.setZoom(doc.getMinZoom());
        doc.renderPage(page);
        std::printf("%d\n", doc.getMaxZoom());
        return 0;
    }
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: bench_pdf FILE PAGE DPI|ZOOM%% [LAST_PAGE]\n");
        return 2;
    }
    const int first = args.at(2).toInt();
    const int last = args.size() > 4 ? args.at(4).toInt() : first;
    int zoom;
    if (args.at(3).endsWith(QLatin1Char('%'))) {
        zoom = args.at(3).chopped(1).toInt();
    } else {
        // Zoom is a whole percentage of 72 dots per inch.
        const int dpi = args.at(3).toInt();
        zoom = dpi * 100 / 72;
        if (dpi * 100 % 72 != 0)
            std::fprintf(stderr, "bench_pdf: %d dpi is not a whole zoom; using %d %%\n", dpi, zoom);
    }

    QElapsedTimer timer;
    timer.start();
    BVRPopplerDocument doc(args.at(1));
    if (!doc.isValid()) {
        std::fprintf(stderr, "bench_pdf: cannot open %s\n", qPrintable(args.at(1)));
        return 1;
    }
    if (first < 1 || last < first || last > doc.getNumberOfPages()) {
        std::fprintf(stderr, "bench_pdf: pages %d to %d of %d\n", first, last, doc.getNumberOfPages());
        return 1;
    }
    const qint64 openNs = timer.nsecsElapsed();

    qint64 renderNs = 0, fetchNs = 0;
    QSize size;
    for (int page = first; page <= last; ++page) {
        doc.setZoom(zoom);
        timer.restart();
        doc.renderPage(page);
        renderNs += timer.nsecsElapsed();
        timer.restart();
        const QPixmap image = doc.getCurrentPage();
        fetchNs += timer.nsecsElapsed();
        size = image.size();
    }
    const int pages = last - first + 1;
    std::printf("open_ms %.2f render_ms %.2f fetch_ms %.2f zoom %d size %dx%d (per page)\n",
                openNs / 1e6, renderNs / 1e6 / pages, fetchNs / 1e6 / pages, doc.getZoom(),
                size.width(), size.height());
    return 0;
}
