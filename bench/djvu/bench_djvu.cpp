// Renders DjVu pages through BVRDjVuDocument and, for the same page and image size,
// with the library's own command-line renderer (ddjvu -format=ppm -page=N -scale=S),
// and prints the median times and their ratio. Each of our runs opens the document,
// renders the page and hands out the page image, as the reader does for a page turn
// after opening (in fit-to-width mode, which may ask for any zoom on the first render;
// a zoom set beforehand is capped at 200 until a page has been seen); each ddjvu run is a whole process that does the same and writes
// the image to /dev/null.
//
// Usage: bench_djvu [runs]        (fixtures are made in a temporary folder)

#include "BVRDjVuDocument.h"
#include "DjVuFixtures.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char **environ;

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

QSize ppmSize(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QSize();
    const QList<QByteArray> header = file.read(64).split('\n');
    if (header.size() < 2)
        return QSize();
    const QList<QByteArray> dims = header.at(1).split(' ');
    return dims.size() == 2 ? QSize(dims.at(0).toInt(), dims.at(1).toInt()) : QSize();
}

// Runs ddjvu and waits for it. posix_spawn does not copy this process's page tables
// as fork would (QProcess forks), which would make our own next page writes fault.
bool runDdjvu(const QStringList &args)
{
    std::vector<QByteArray> bytes;
    std::vector<char *> argv;
    bytes.push_back("ddjvu");
    for (const QString &arg : args)
        bytes.push_back(arg.toLocal8Bit());
    for (QByteArray &b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    const int failed = posix_spawnp(&pid, "ddjvu", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    return !failed && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

QStringList ddjvuArgs(int page, int zoom, const QString &in, const QString &out)
{
    // At zoom z a page is drawn at 72 * z / 100 dots per inch.
    return {QStringLiteral("-format=ppm"), QStringLiteral("-page=%1").arg(page),
            QStringLiteral("-scale=%1").arg(72 * zoom / 100), in, out};
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 7;

    // Letter-size pages scanned at 300 dpi; 612 pixels wide at 100 %.
    const int pageWidth = 2550, pageHeight = 3300, dpi = 300;
    const int widthAt100 = pageWidth * 72 / dpi;

    QTemporaryDir dir;
    const QString d = dir.path();
    using namespace DjVuFixtures;
    QString error = makeColourPage(d, "colour.djvu", colourPicture(pageWidth, pageHeight), dpi);
    if (error.isEmpty())
        error = makeBilevelPage(d, "bilevel.djvu", markedBitmap(pageWidth, pageHeight), dpi);
    if (error.isEmpty())
        error = run(d, "djvm", {"-c", "book.djvu", "colour.djvu", "bilevel.djvu"});
    if (!error.isEmpty()) {
        fprintf(stderr, "cannot make fixtures: %s\n", qPrintable(error));
        return 1;
    }
    const QString book = dir.filePath("book.djvu");

    printf("%d x %d pages at %d dpi, median of %d runs\n", pageWidth, pageHeight, dpi, runs);
    // What a ddjvu run costs beyond rendering: starting the process and opening the file.
    std::vector<double> baseline;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        runDdjvu({"-format=ppm", "-page=2", "-size=1x1", book, "/dev/null"});
        baseline.push_back(timer.nsecsElapsed() / 1e6);
    }
    printf("ddjvu start-up and open (a 1 x 1 render): %.1f ms\n", median(baseline));
    printf("%-8s %5s %11s %10s %10s %14s %10s %7s\n", "page", "zoom", "image", "ours 1st",
           "ours ms", "(of it image)", "ddjvu ms", "ratio");
    bool allWithin = true;
    const struct { int page; const char *kind; } pages[] = {{1, "colour"}, {2, "bilevel"}};
    for (const auto &page : pages) {
        for (int zoom : {50, 100, 200, 400}) {
            std::vector<double> ours, handOut, theirs;
            QSize ourSize;
            for (int i = 0; i < runs; ++i) {
                QElapsedTimer timer;
                timer.start();
                {
                    BVRDjVuDocument doc(book);
                    doc.zoomToWidth(widthAt100 * zoom / 100);
                    doc.renderPage(page.page);
                    QElapsedTimer handOutTimer;
                    handOutTimer.start();
                    ourSize = doc.getCurrentPage().size();
                    handOut.push_back(handOutTimer.nsecsElapsed() / 1e6);
                }
                ours.push_back(timer.nsecsElapsed() / 1e6);

                timer.start();
                if (!runDdjvu(ddjvuArgs(page.page, zoom, book, "/dev/null"))) {
                    fprintf(stderr, "ddjvu failed\n");
                    return 1;
                }
                theirs.push_back(timer.nsecsElapsed() / 1e6);
            }
            const QString ppm = dir.filePath("check.ppm");
            runDdjvu(ddjvuArgs(page.page, zoom, book, ppm));
            const QSize theirSize = ppmSize(ppm);
            const double ratio = median(ours) / median(theirs);
            allWithin = allWithin && ratio <= 1.05;
            printf("%-8s %5d %5dx%-5d %10.1f %10.1f %14.1f %10.1f %7.2f%s\n", page.kind, zoom,
                   ourSize.width(), ourSize.height(), ours.front(), median(ours), median(handOut), median(theirs), ratio,
                   ourSize == theirSize ? ""
                                        : qPrintable(QStringLiteral("  (ddjvu image %1x%2)")
                                                         .arg(theirSize.width())
                                                         .arg(theirSize.height())));
        }
    }
    printf("target: ours within 1.05x of ddjvu: %s\n", allWithin ? "met" : "NOT met");
    return 0;
}
