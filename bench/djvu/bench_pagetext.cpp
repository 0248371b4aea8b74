// What reading a DjVu page's hidden text in the helper process costs beside reading it
// in the reader's own process, in rounds that alternate the order, on a page of a few
// hundred words. The
// reader holds a page image while it turns pages in text mode; so does this program
// (an 80 MiB buffer, touched), since the cost of starting a process grows with the
// memory of the one that starts it.
//
// Usage: bench_pagetext [runs]        (the fixture is made in a temporary folder)

#include "BVRDjVuPageText.h"
#include "DjVuFixtures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// 40 lines of 12 words, as an OCR'd page carries them.
QByteArray pageZones()
{
    QByteArray zones = "(page 0 0 2550 3300\n";
    for (int line = 0; line < 40; ++line) {
        const int y = 3200 - line * 80;
        zones += QByteArray("(line 100 ") + QByteArray::number(y - 60) + " 2450 " + QByteArray::number(y);
        for (int word = 0; word < 12; ++word) {
            const int x = 100 + word * 195;
            zones += QByteArray(" (word ") + QByteArray::number(x) + ' ' + QByteArray::number(y - 60) + ' '
                + QByteArray::number(x + 180) + ' ' + QByteArray::number(y) + " \"word" + QByteArray::number(word)
                + "\")";
        }
        zones += ")\n";
    }
    return zones + ")\n";
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 21;
    QTemporaryDir dir;
    QFile zones(dir.filePath("page.sexp"));
    if (!zones.open(QIODevice::WriteOnly) || zones.write(pageZones()) < 0)
        return 1;
    zones.close();
    QString error = DjVuFixtures::makeBilevelPage(dir.path(), "page.djvu", DjVuFixtures::markedBitmap(2550, 3300), 300);
    if (error.isEmpty())
        error = DjVuFixtures::editPage(dir.path(), "page.djvu", "set-txt page.sexp");
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const QString path = dir.filePath("page.djvu");

    const size_t held = size_t(80) << 20;
    std::unique_ptr<char[]> pageImage(new char[held]);
    std::memset(pageImage.get(), 1, held);

    // In this process: the document opened and the page read, each time. Helper, first
    // page: the helper started, the document opened and the page read. Helper, next
    // pages: the page read by a running helper.
    std::vector<double> here, first, next;
    QString a, b, c;
    BVRDjVuPageText running(path);
    bool ok = running.read(1, &c);
    for (int run = 0; ok && run < runs; ++run) {
        for (int side = 0; ok && side < 3; ++side) {
            const int which = (run + side) % 3;
            QElapsedTimer timer;
            timer.start();
            if (which == 0) {
                ok = BVRDjVuPageText::readHere(path, 1, &a);
            } else if (which == 1) {
                BVRDjVuPageText fresh(path);
                ok = fresh.read(1, &b);
            } else {
                ok = running.read(1, &c);
            }
            (which == 0 ? here : which == 1 ? first : next).push_back(timer.nsecsElapsed() / 1e6);
        }
    }
    if (!ok || a != b || a != c || a.isEmpty()) {
        std::fprintf(stderr, "reading the text failed or the reads differ\n");
        return 1;
    }
    std::printf("page text of %d characters, %d rounds, medians:\n"
                "  in this process (open + read)        %7.2f ms\n"
                "  helper, first page (start + open + read) %7.2f ms\n"
                "  helper, each further page            %7.2f ms\n",
                int(a.size()), runs, median(here), median(first), median(next));
    return 0;
}
