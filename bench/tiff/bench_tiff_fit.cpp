// One page turn as the reader makes it: opens a TIFF file, fits page 1 to WIDTH
// pixels, renders it, hands the pixmap out and writes it as PNG, as
// evince-thumbnailer writes its picture of a page; bench/tiff/evince.sh times it
// beside that tool.
// Usage: bench_tiff_fit FILE WIDTH OUT.png
#include "BVRTIFFDocument.h"

#include <QGuiApplication>
#include <QPixmap>

#include <cstdio>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: bench_tiff_fit FILE WIDTH OUT.png\n");
        return 2;
    }
    BVRTIFFDocument doc(args.at(1), nullptr);
    doc.zoomToWidth(args.at(2).toInt());
    doc.renderPage(1);
    const QPixmap page = doc.getCurrentPage();
    if (page.isNull() || !page.save(args.at(3), "PNG")) {
        std::fprintf(stderr, "bench_tiff_fit: %s was not drawn\n", qPrintable(args.at(1)));
        return 1;
    }
    std::printf("%dx%d\n", page.width(), page.height());
    return 0;
}
