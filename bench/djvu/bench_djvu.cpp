// Opens a DjVu document and renders pages the way the reader does (renderPage, then
// getCurrentPage), for bench/djvu/run.sh, which times it as a whole process beside
// ddjvu doing the same pages.
// Usage: bench_djvu FILE PAGE ZOOM [LAST_PAGE]   renders PAGE .. LAST_PAGE at ZOOM %
// and prints the zoom and image size of the last page.
#include "BVRDjVuDocument.h"

#include <QGuiApplication>
#include <QPixmap>

#include <cstdio>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: bench_djvu FILE PAGE ZOOM [LAST_PAGE]\n");
        return 2;
    }
    const int first = args.at(2).toInt();
    const int zoom = args.at(3).toInt();
    const int last = args.size() > 4 ? args.at(4).toInt() : first;

    BVRDjVuDocument doc(args.at(1));
    if (!doc.isValid()) {
        std::fprintf(stderr, "bench_djvu: cannot open %s\n", qPrintable(args.at(1)));
        return 1;
    }
    if (first < 1 || last < first || last > doc.getNumberOfPages()) {
        std::fprintf(stderr, "bench_djvu: pages %d to %d of %d\n", first, last, doc.getNumberOfPages());
        return 1;
    }
    QSize size;
    for (int page = first; page <= last; ++page) {
        doc.setZoom(zoom);
        doc.renderPage(page);
        size = doc.getCurrentPage().size();
        if (size.isEmpty()) {
            std::fprintf(stderr, "bench_djvu: page %d did not render\n", page);
            return 1;
        }
    }
    std::printf("zoom %d size %dx%d\n", doc.getZoom(), size.width(), size.height());
    return 0;
}
