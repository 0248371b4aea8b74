// A page turn near the end of a 1 GiB text file against one near its start, in
// several encodings, with the process's resident memory before and after. The file
// is sparse: real text in its first and last few MiB, a hole between, so it is made
// in an instant and takes no disk space. It is written in a temporary folder.
// "EUC-JP run" is Japanese without a single ASCII byte, so a page found by a jump is
// decoded from the start of the run once ("jump_us"); turns from there are timed.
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
    const QString run = QString::fromUtf8("いろはにほへとちりぬるを色は匂へど散りぬるを我が世誰ぞ常ならむ。");
    QTemporaryDir dir(QStringLiteral("/tmp/bench_text-XXXXXX"));
    std::printf("%-12s %9s %7s %11s %11s %6s %11s %9s %9s %9s\n", "encoding", "size_MiB", "pages", "start_us",
                "end_us", "ratio", "jump_us", "rss0_KiB", "rss1_KiB", "hwm_KiB");
    for (const QString &label : { QStringLiteral("UTF-8"), QStringLiteral("Shift JIS"), QStringLiteral("EUC-JP run"),
                                  QStringLiteral("ISO-2022-JP"), QStringLiteral("UTF-16"), QStringLiteral("CP1251") }) {
        const QString name = label.section(QLatin1Char(' '), 0, label.endsWith(QLatin1String(" run")) ? 0 : 1);
        QTextCodec *codec = BVREncodings::codecFor(name);
        const QString text = label.endsWith(QLatin1String(" run")) ? run : sentence;
        QByteArray chunk;
        while (chunk.size() < textBytes)
            chunk += codec->fromUnicode(text.repeated(64));
        chunk.truncate(int(textBytes));
        const QString path = dir.filePath(QString(label).remove(QLatin1Char(' ')) + QStringLiteral(".txt"));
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
        doc.setEncoding(name);
        const int pages = doc.getNumberOfPages();
        qint64 chars = 0;
        turnUs(doc, 2, 20, &chars); // warm up
        const int firstEnd = pages - pagesPerRun / 4 - 1;
        const double jump = turnUs(doc, firstEnd, 1, &chars);
        const qint64 rss0 = statusKb("VmRSS:");
        // Alternate the two ends so that load on the machine falls on both alike.
        double start = 0, end = 0;
        for (int round = 0; round < 4; ++round) {
            start += turnUs(doc, 2, pagesPerRun / 4, &chars);
            end += turnUs(doc, firstEnd, pagesPerRun / 4, &chars);
        }
        const qint64 rss1 = statusKb("VmRSS:");
        std::printf("%-12s %9lld %7d %11.1f %11.1f %6.2f %11.1f %9lld %9lld %9lld\n", qPrintable(label), size >> 20,
                    pages, start / 4, end / 4, end / start, jump, rss0, rss1, statusKb("VmHWM:"));
        QFile::remove(path);
    }
    return 0;
}
