// Draws every page of a TIFF file as the reader opens it and again fitted to 480
// pixels, and prints how many pages each way drew and how far the process grew
// doing it: "PAGES DRAWN FITTED GROWN_KB". A process of its own, so that the peak
// is this file's alone; its address space is held to a gigabyte beyond what it
// has, so that a file asking for far more fails at once rather than swapping.
// Usage: tiff_peak FILE
#include "BVRTIFFDocument.h"

#include <QFile>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPixmap>

#include <sys/resource.h>

#include <cstdio>

namespace {

// A field of /proc/self/status in kB.
qint64 statusKb(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (app.arguments().size() != 2) {
        std::fprintf(stderr, "usage: tiff_peak FILE\n");
        return 2;
    }
    // Refusals are expected here; the caller judges by the counts.
    QLoggingCategory::setFilterRules(QStringLiteral("bvr.document.warning=false"));
    const qint64 sizeKb = statusKb("VmSize:");
    const rlimit limit{ rlim_t(sizeKb + 1024 * 1024) * 1024, RLIM_INFINITY };
    if (sizeKb <= 0 || setrlimit(RLIMIT_AS, &limit) != 0)
        return 3;
    // Forget the peak start-up reached.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
        return 3;
    clear.close();
    const qint64 before = statusKb("VmRSS:");
    int pages = 0;
    int drawn = 0;
    int fitted = 0;
    {
        BVRTIFFDocument doc(app.arguments().at(1), nullptr);
        pages = doc.getNumberOfPages();
        for (int page = 1; page <= pages; ++page) {
            doc.renderPage(page);
            drawn += doc.getCurrentPage().isNull() ? 0 : 1;
        }
        doc.zoomToWidth(480);
        for (int page = 1; page <= pages; ++page) {
            doc.renderPage(page);
            fitted += doc.getCurrentPage().isNull() ? 0 : 1;
        }
    }
    std::printf("%d %d %d %lld\n", pages, drawn, fitted, statusKb("VmHWM:") - before);
    return 0;
}
