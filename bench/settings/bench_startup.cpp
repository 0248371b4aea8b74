// What stored sessions cost a start: the window is built, as main builds it, in a
// fresh process over a settings file with no sessions and over one with many, in
// paired rounds (alternating which goes first), and the CPU time of the build and
// the process's peak memory are compared.
//
//   bench_startup [SESSIONS [ROUNDS]]          (defaults 20000, 15)
//   bench_startup --start [DOCUMENT]           (one start in $HOME, the document named as on
//                                               the command line; prints "cpu-ms rss-kb")
//   bench_startup --save PAGE                  (one save of the last session, at that page, in
//                                               $HOME; prints "cpu-ms rss-kb" of the save)
//   bench_startup --write-home DIR SESSIONS    (writes such a home, for a look or a profile)

#include "BVRSettings.h"
#include "BVRStartup.h"
#include "bvrMainWindow.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextStream>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double cpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

long peakRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

int startOnce(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc > 2)
        g_startupFile = QString::fromLocal8Bit(argv[2]);
    const double before = cpuMs();
    {
        bvrMainWindow window;
        window.show();
        window.restoreScrollPosition();
    }
    const double spent = cpuMs() - before;
    std::printf("%.2f %ld\n", spent, peakRssKb());
    return 0;
}

// A close's save of the last session, as the window makes it, after a start has read
// the settings; the peak memory is what the save added to the start's.
int saveOnce(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString document = QDir::homePath() + QStringLiteral("/notes.txt");
    const BVRSession session(document, QString::fromLocal8Bit(argv[2]).toInt(), 100, 100, false, QPoint(0, 40),
                             QSize(480, 854), 0);
    {
        BVRSettings start;
        start.getLastSession();
    }
    const long rssBefore = peakRssKb();
    const double before = cpuMs();
    BVRSettings().saveSession(&session);
    const double spent = cpuMs() - before;
    std::printf("%.2f %ld\n", spent, peakRssKb() - rssBefore);
    return 0;
}

// A settings file as a long-time user has it: the preferences, a recent clean-up (so
// that none is due), `sessions` document groups and, as the last session, a small text
// document that the start reopens, the same in every home, beside another that a start
// names ("named.txt").
bool writeHome(const QString &home, int sessions)
{
    const QString dir = home + QStringLiteral("/.bvrviewer");
    QDir().mkpath(dir);
    const QString document = home + QStringLiteral("/notes.txt");
    for (const QString &name : {document, home + QStringLiteral("/named.txt")}) {
        QFile text(name);
        if (!text.open(QIODevice::WriteOnly) || text.write(QByteArray(20000, 'a').replace(1000, 1, "\n")) < 0)
            return false;
    }
    const QString path = dir + QStringLiteral("/config.ini");
    {
        QSettings settings(path, QSettings::IniFormat);
        settings.setValue(QStringLiteral("Global/last-config-clean"), QDateTime::currentDateTime());
        settings.setValue(QStringLiteral("Global/news-shown-version"), QStringLiteral("2.1.2"));
        const QString group = QString(document).replace(QLatin1Char('/'), QLatin1Char('_'));
        settings.setValue(QStringLiteral("Global/last-session"), group);
        settings.setValue(group + QStringLiteral("/file"), document);
        settings.setValue(group + QStringLiteral("/page"), 2);
        settings.sync();
    }
    QFile file(path);
    if (!file.open(QIODevice::Append | QIODevice::Text))
        return false;
    QTextStream out(&file);
    for (int i = 0; i < sessions; ++i) {
        const QString name = QStringLiteral("/home/user/MyDocs/books/volume-%1.pdf").arg(i, 5, 10, QLatin1Char('0'));
        out << "\n[" << QString(name).replace(QLatin1Char('/'), QLatin1Char('_')) << "]\n"
            << "angle=" << (i % 4) * 90 << "\nfile=" << name << "\nfit-to-width=" << (i % 3 ? "false" : "true")
            << "\npage=" << i % 500 + 1 << "\nposition=@Point(" << i % 300 << ' ' << i % 1200 << ")\n"
            << "size=@Size(480 854)\nzoom-graphic=" << 100 + (i % 8) * 25 << "\nzoom-text=100\n";
    }
    return true;
}

struct Sample
{
    double cpu = 0;
    long rss = 0;
};

bool runStart(const QString &program, const QString &home, Sample *sample, bool named = false,
              int savePage = 0)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    QStringList arguments{QStringLiteral("--start")};
    if (savePage > 0)
        arguments = QStringList{QStringLiteral("--save"), QString::number(savePage)};
    else if (named)
        arguments << home + QStringLiteral("/named.txt");
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitCode() != 0)
        return false;
    const QList<QByteArray> fields = process.readAllStandardOutput().trimmed().split(' ');
    if (fields.size() != 2)
        return false;
    sample->cpu = fields.at(0).toDouble();
    sample->rss = fields.at(1).toLong();
    return true;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--start") == 0)
        return startOnce(argc, argv);
    if (argc > 2 && qstrcmp(argv[1], "--save") == 0)
        return saveOnce(argc, argv);
    if (argc > 3 && qstrcmp(argv[1], "--write-home") == 0)
        return writeHome(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]).toInt()) ? 0 : 1;

    QCoreApplication app(argc, argv);
    const int sessions = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 20000;
    const int rounds = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 15;
    QTemporaryDir emptyHome;
    QTemporaryDir fullHome;
    if (!writeHome(emptyHome.path(), 0) || !writeHome(fullHome.path(), sessions)) {
        std::fprintf(stderr, "cannot write the settings files\n");
        return 1;
    }
    const QString program = QCoreApplication::applicationFilePath();
    std::vector<double> emptyCpu, fullCpu, deltaCpu, deltaRss, uncachedCpu, namedDeltaCpu;
    std::vector<double> saveEmptyCpu, saveFullCpu, saveDeltaCpu, saveEmptyRss, saveFullRss;
    const QString startCopy = fullHome.path() + QStringLiteral("/.bvrviewer/startup.ini");
    // The first start of each home takes the copy that later starts read.
    Sample warmUp;
    if (!runStart(program, emptyHome.path(), &warmUp) || !runStart(program, fullHome.path(), &warmUp)) {
        std::fprintf(stderr, "a start failed\n");
        return 1;
    }
    for (int round = 0; round < rounds; ++round) {
        Sample empty, full;
        const bool emptyFirst = round % 2 == 0;
        bool ok = emptyFirst ? runStart(program, emptyHome.path(), &empty)
                                   && runStart(program, fullHome.path(), &full)
                             : runStart(program, fullHome.path(), &full)
                                   && runStart(program, emptyHome.path(), &empty);
        if (!ok) {
            std::fprintf(stderr, "a start failed\n");
            return 1;
        }
        // The start after another program changed the file: the small copy of what a
        // start reads does not match, so the whole file is read once and copied again.
        Sample uncached;
        if (!QFile::remove(startCopy) || !runStart(program, fullHome.path(), &uncached)) {
            std::fprintf(stderr, "a start without the copy failed\n");
            return 1;
        }
        uncachedCpu.push_back(uncached.cpu);
        // A document named on the command line, not the last one: its session is
        // looked up in the whole file.
        Sample namedEmpty, namedFull;
        ok = emptyFirst ? runStart(program, emptyHome.path(), &namedEmpty, true)
                              && runStart(program, fullHome.path(), &namedFull, true)
                        : runStart(program, fullHome.path(), &namedFull, true)
                              && runStart(program, emptyHome.path(), &namedEmpty, true);
        if (!ok) {
            std::fprintf(stderr, "a start with a named document failed\n");
            return 1;
        }
        namedDeltaCpu.push_back(namedFull.cpu - namedEmpty.cpu);
        // A close that saves the last session at another page than before.
        Sample saveEmpty, saveFull;
        const int page = 3 + round;
        ok = emptyFirst ? runStart(program, emptyHome.path(), &saveEmpty, false, page)
                              && runStart(program, fullHome.path(), &saveFull, false, page)
                        : runStart(program, fullHome.path(), &saveFull, false, page)
                              && runStart(program, emptyHome.path(), &saveEmpty, false, page);
        if (!ok) {
            std::fprintf(stderr, "a save failed\n");
            return 1;
        }
        saveEmptyCpu.push_back(saveEmpty.cpu);
        saveFullCpu.push_back(saveFull.cpu);
        saveDeltaCpu.push_back(saveFull.cpu - saveEmpty.cpu);
        saveEmptyRss.push_back(double(saveEmpty.rss));
        saveFullRss.push_back(double(saveFull.rss));
        emptyCpu.push_back(empty.cpu);
        fullCpu.push_back(full.cpu);
        deltaCpu.push_back(full.cpu - empty.cpu);
        deltaRss.push_back(double(full.rss - empty.rss));
    }
    std::printf("window start, %d rounds (median): no sessions %.1f ms CPU, %d sessions %.1f ms CPU\n",
                rounds, median(emptyCpu), sessions, median(fullCpu));
    std::printf("added by %d sessions: %.1f ms CPU (paired median), %.1f MB peak memory\n", sessions,
                median(deltaCpu), median(deltaRss) / 1024.0);
    std::printf("a start with a document named, added by %d sessions: %.1f ms CPU (paired median)\n", sessions,
                median(namedDeltaCpu));
    std::printf("a start after the file changed elsewhere (read whole, copy retaken): %.1f ms CPU (median)\n",
                median(uncachedCpu));
    std::printf("a close's save: no sessions %.1f ms CPU, %d sessions %.1f ms CPU, added %.1f ms (paired median)\n",
                median(saveEmptyCpu), sessions, median(saveFullCpu), median(saveDeltaCpu));
    std::printf("memory a save adds to the start's peak: no sessions %.1f MB, %d sessions %.1f MB (median)\n",
                median(saveEmptyRss) / 1024.0, sessions, median(saveFullRss) / 1024.0);
    return 0;
}
