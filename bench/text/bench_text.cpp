// A page turn near the end of a 1 GiB text file against one near its start, in
// several encodings, with the process's resident memory before and after. The file
// is sparse: real text in its first and last few MiB, a hole between, so it is made
// in an instant and takes no disk space. It is written in a temporary folder.
// Usage: bench_text [PAGES_PER_RUN] [SIZE_MIB]
#include "BVREncodings.h"
#include "BVRTextDocument.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextCodec>

#include <cstdio>

namespace {

qint64 statusKb(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Microseconds per page turn over `count` pages from `first` on.
double turnUs(BVRTextDocument &doc, int first, int count, qint64 *chars)
{
    QElapsedTimer timer;
    timer.start();
    for (int page = first; page < first + count; ++page) {
        doc.renderPage(page);
        *chars += doc.getText().size();
    }
    return timer.nsecsElapsed() / 1e3 / count;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int pagesPerRun = args.size() > 1 ? qMax(1, args.at(1).toInt()) : 400;
    const qint64 size = (args.size() > 2 ? qMax(16, args.at(2).toInt()) : 1024) * qint64(1) << 20;
    const qint64 textBytes = qint64(pagesPerRun + 2) * BVRTextDocument::PageBytes;

    const QString sentence = QString::fromUtf8(
        "Съешь же ещё этих мягких французских булок, да выпей чаю. Qualità e città: "
        "l'àncora è là. いろはにほへと ちりぬるを 色は匂へど。 ");
    QTemporaryDir dir(QStringLiteral("/tmp/bench_text-XXXXXX"));
    std::printf("%-10s %9s %7s %11s %11s %6s %9s %9s %9s\n", "encoding", "size_MiB", "pages", "start_us",
                "end_us", "ratio", "rss0_KiB", "rss1_KiB", "hwm_KiB");
    for (const char *name : { "UTF-8", "Shift JIS", "UTF-16", "CP1251" }) {
        QTextCodec *codec = BVREncodings::codecFor(QString::fromLatin1(name));
        QByteArray chunk;
        while (chunk.size() < textBytes)
            chunk += codec->fromUnicode(sentence.repeated(64));
        chunk.truncate(int(textBytes));
        const QString path = dir.filePath(QString::fromLatin1(name).remove(' ') + QStringLiteral(".txt"));
        {
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly) || !f.resize(size)) {
                std::fprintf(stderr, "bench_text: cannot make %s\n", qPrintable(path));
                return 1;
            }
            // The start carries the codec's own byte-order mark where it writes one.
            f.write(chunk);
            f.seek(size - chunk.size());
            f.write(chunk);
        }
        BVRTextDocument doc(path, nullptr);
        doc.setEncoding(QString::fromLatin1(name));
        const int pages = doc.getNumberOfPages();
        qint64 chars = 0;
        turnUs(doc, 2, 20, &chars); // warm up
        const qint64 rss0 = statusKb("VmRSS:");
        // Alternate the two ends so that load on the machine falls on both alike.
        double start = 0, end = 0;
        for (int round = 0; round < 4; ++round) {
            start += turnUs(doc, 2, pagesPerRun / 4, &chars);
            end += turnUs(doc, pages - pagesPerRun / 4 - 1, pagesPerRun / 4, &chars);
        }
        const qint64 rss1 = statusKb("VmRSS:");
        std::printf("%-10s %9lld %7d %11.1f %11.1f %6.2f %9lld %9lld %9lld\n", name, size >> 20, pages,
                    start / 4, end / 4, end / start, rss0, rss1, statusKb("VmHWM:"));
        QFile::remove(path);
    }
    return 0;
}
