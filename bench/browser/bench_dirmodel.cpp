// How long the file browser takes to list a large folder, beside ls doing the same
// job (entry types, folders first, sorted), in paired rounds.
// Usage: bench_dirmodel make DIR COUNT   fills DIR with COUNT entries (files of the
//                                        browser's kinds and others, 1 % folders,
//                                        0.5 % links to a folder, hidden files)
//        bench_dirmodel time DIR ROUNDS  prints, per round, the CPU time of: the
//                                        model's listing (and its wall time), the
//                                        dialog showing it (listing, view layout and
//                                        one paint) and ls (process start included)
//        bench_dirmodel once DIR         lists once between two markers written to
//                                        stderr, for a system-call trace
#include "BVRDirModel.h"
#include "BVROpenFileDialog.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>

namespace {

const QStringList kFilters = { QStringLiteral("*.pdf"), QStringLiteral("*.djvu"), QStringLiteral("*.tif"),
                               QStringLiteral("*.tiff"), QStringLiteral("*.txt") };

int make(const QString &path, int count)
{
    QDir dir(path);
    if (!dir.mkpath(QStringLiteral(".")))
        return 1;
    static const char *const suffixes[] = { ".pdf", ".PDF", ".djvu", ".txt", ".tif", ".tiff",
                                            ".md", ".pdf.gz", ".jpg", ".odt" };
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("entry-%1").arg((i * 7919) % count, 6, 10, QLatin1Char('0'));
        if (i % 100 == 0) {
            dir.mkdir(name);
        } else if (i % 200 == 1) {
            QFile::link(dir.filePath(QStringLiteral("entry-000000")), dir.filePath(name + QStringLiteral(".lnk")));
        } else if (i % 500 == 2) {
            QFile(dir.filePath(QLatin1Char('.') + name + QStringLiteral(".pdf"))).open(QIODevice::WriteOnly);
        } else {
            QFile file(dir.filePath(name + QLatin1String(suffixes[i % 10])));
            if (!file.open(QIODevice::WriteOnly))
                return 1;
        }
    }
    return 0;
}

// CPU milliseconds: wall times on a shared machine swing with its load.
double processCpuMs()
{
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double childrenCpuMs()
{
    rusage usage;
    getrusage(RUSAGE_CHILDREN, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

double median(QVector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

int timeRounds(const QString &path, int rounds)
{
    BVROpenFileDialog dialog;
    dialog.setNameFilters(kFilters);
    dialog.resize(480, 854);
    dialog.show();
    QCoreApplication::processEvents();
    BVRDirModel model;
    model.setNameFilters(kFilters);

    QVector<double> ours, shown, ls, oursWall;
    int rows = 0;
    QElapsedTimer timer;
    for (int round = 0; round < rounds; ++round) {
        // Each side enters the folder from a small one, as a user does.
        model.setPath(QDir::rootPath());
        timer.start();
        double start = processCpuMs();
        model.setPath(path);
        ours.append(processCpuMs() - start);
        oursWall.append(timer.nsecsElapsed() / 1e6);
        rows = model.rowCount();

        dialog.setPath(QDir::rootPath());
        QCoreApplication::processEvents();
        start = processCpuMs();
        dialog.setPath(path);
        QCoreApplication::processEvents();
        dialog.repaint();
        shown.append(processCpuMs() - start);

        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
        process.setProcessEnvironment(env);
        process.setStandardOutputFile(QProcess::nullDevice());
        start = childrenCpuMs();
        process.start(QStringLiteral("ls"), { QStringLiteral("-1"), QStringLiteral("--group-directories-first"), path });
        process.waitForFinished(-1);
        ls.append(childrenCpuMs() - start);
        std::printf("round %d: model %.1f ms (wall %.1f), dialog %.1f ms, ls %.1f ms\n", round + 1, ours.last(),
                    oursWall.last(), shown.last(), ls.last());
    }
    std::printf("median CPU: model %.1f ms (wall %.1f), dialog %.1f ms, ls %.1f ms; %d rows\n", median(ours),
                median(oursWall), median(shown), median(ls), rows);
    return 0;
}

int listOnce(const QString &path)
{
    BVRDirModel model;
    model.setNameFilters(kFilters);
    std::fflush(stdout);
    std::fputs("LISTING-BEGIN\n", stderr);
    model.setPath(path);
    std::fputs("LISTING-END\n", stderr);
    std::printf("%d rows\n", model.rowCount());
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args.at(1) == QLatin1String("make"))
        return make(args.at(2), args.at(3).toInt());
    if (args.size() == 4 && args.at(1) == QLatin1String("time"))
        return timeRounds(args.at(2), args.at(3).toInt());
    if (args.size() == 3 && args.at(1) == QLatin1String("once"))
        return listOnce(args.at(2));
    std::fprintf(stderr, "usage: bench_dirmodel make DIR COUNT | time DIR ROUNDS | once DIR\n");
    return 2;
}
