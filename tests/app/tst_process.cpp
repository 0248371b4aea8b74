#include "BVRFileNameCodec.h"
#include "BVRSettings.h"
#include "HostileDjVu.h"
#include "OddNames.h"
#include "PdfFixture.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>

#include <poll.h>
#include <sched.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

// A home on a disk with a few KiB left. Where this process may, a file system of 1 MiB
// is mounted over it, seen only by this thread and the readers it starts, and filled up
// but for one block; elsewhere the readers started with addTo() find every write there
// failing but those of lock files (see full_disk_shim.cpp).
class FullHome
{
public:
    FullHome(const QString &home, bool mount) : home(home)
    {
        if (mount) {
            static const bool ownMounts = ::unshare(CLONE_NEWNS) == 0
                && ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
            mounted = ownMounts && ::mount("tmpfs", QFile::encodeName(home).constData(), "tmpfs", 0, "size=1m") == 0;
        }
    }
    ~FullHome()
    {
        if (mounted)
            ::umount2(QFile::encodeName(home).constData(), MNT_DETACH);
    }

    // Takes up every block but those of `left` bytes; true when that is all that is left.
    bool fill(qint64 left)
    {
        this->left = left;
        if (!mounted) {
            failWrites = true;
            return true;
        }
        QFile filler(fillerPath());
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return false;
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size()) {
        }
        return filler.error() == QFileDevice::ResourceError && filler.resize(filler.size() / 4096 * 4096 - left);
    }
    void release()
    {
        failWrites = false;
        QFile::remove(fillerPath());
    }
    void addTo(QProcessEnvironment *env) const
    {
        if (!failWrites)
            return;
        env->insert("LD_PRELOAD", BVR_FULL_DISK_SHIM);
        env->insert("BVR_FULL_DIR", home);
        env->insert("BVR_FULL_FREE", QString::number(left));
        // A sanitizer's run-time library would otherwise insist on coming first.
        env->insert("ASAN_OPTIONS", env->value("ASAN_OPTIONS") + ":verify_asan_link_order=0");
    }

private:
    QString fillerPath() const { return home + QStringLiteral("/filler"); }

    const QString home;
    qint64 left = 0;
    bool mounted = false;
    bool failWrites = false;
};

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The next line the reader writes to its standard output, empty when none comes
// within withinMs.
QByteArray nextLine(QProcess &reader, int withinMs = 60000)
{
    const QDeadlineTimer deadline(withinMs);
    while (!reader.canReadLine() && reader.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())))) {
    }
    return reader.readLine().trimmed();
}

// Whether a process runs: one that has ended but not yet been reaped by whoever
// adopted it does not.
bool running(pid_t pid)
{
    const QByteArray stat = contents(QStringLiteral("/proc/%1/stat").arg(pid));
    const int end = stat.lastIndexOf(')');
    return end > 0 && stat.size() > end + 2 && stat.at(end + 2) != 'Z';
}

// A signal's bit in one of the masks of /proc/PID/status ("SigIgn", "SigCgt").
bool inSignalMask(qint64 pid, const QByteArray &mask, int signal)
{
    for (const QByteArray &line : contents(QStringLiteral("/proc/%1/status").arg(pid)).split('\n')) {
        if (line.startsWith(mask + ':'))
            return (line.mid(mask.size() + 1).trimmed().toULongLong(nullptr, 16) >> (signal - 1)) & 1;
    }
    return false;
}

} // namespace

// The fate of a whole reader process: the reader's start-up runs in a process of its
// own (reader_harness), in a home folder of its own, and the test watches how it ends.
class TestProcess : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { BVRFileNameCodec::installForLocale(); }
    void init();
    void hostileTextDoesNotEndTheReader_data();
    void hostileTextDoesNotEndTheReader();
    void crashAtStartDoesNotRepeat_data();
    void crashAtStartDoesNotRepeat();
    void closeDuringSlowStartEndsTheProcess();
    void namesNotUtf8OpenAndReopen_data();
    void namesNotUtf8OpenAndReopen();
    void termWhileADialogIsDueOrOpen_data();
    void termWhileADialogIsDueOrOpen();
    void fullDiskKeepsTheSettings_data();
    void fullDiskKeepsTheSettings();
    void damagedFileIsStillSaved();
    void twoReadersEndedTogetherKeepBothSessions();
    void slowPageDoesNotHoldTheEnd_data();
    void slowPageDoesNotHoldTheEnd();

    // Saves beside other readers' saves, and beside what ended ones left.
    void saveWaitsForAStoppedNeighbour();
    void leftoverLockIsTakenOverAtOnce_data();
    void leftoverLockIsTakenOverAtOnce();
    void closedWindowGoesBeforeItsSave_data();
    void closedWindowGoesBeforeItsSave();

    // Starts that end before their first page, signals while the library holds the
    // GUI thread, forced ends and signals ignored from the start.
    void startEndedBeforeFirstPageChangesNothing_data();
    void startEndedBeforeFirstPageChangesNothing();
    void signalWhileOpeningFromTheWindowEndsTheReader();
    void forcedEndTakesThePageTextHelper_data();
    void forcedEndTakesThePageTextHelper();
    void quitSignalIgnoredAtStartStaysIgnored_data();
    void quitSignalIgnoredAtStartStaysIgnored();

private:
    // The reader's environment: its home, and the test hooks of reader_harness.
    QProcessEnvironment environment(bool closeWhenRunning, const QByteArray &term) const;
    // Runs the reader and waits for it to end; false when it is still running after
    // a minute (it is then killed). What it wrote to its standard error is forwarded
    // and kept in readerErrors.
    bool runReader(const QStringList &arguments, bool closeWhenRunning, QProcess::ExitStatus *status,
                   int *code, const QByteArray &term = QByteArray());
    // Starts the reader, or a program that runs it, in its home with the test hooks of
    // extraEnvironment; what it writes to its standard error is forwarded.
    void startReader(QProcess &reader, const QStringList &arguments,
                     const QString &program = QStringLiteral(BVR_READER_HARNESS)) const;
    // The settings folder, with the what's-new box already seen.
    void newsSeen() const;
    QString configPath() const { return home->filePath(".bvrviewer/config.ini"); }
    // Two documents in the home, a.pdf and b.djvu, and a settings file with the sessions
    // of `sessions` other documents; their paths, or none when they could not be made.
    QStringList twoDocumentsAmongMany(int sessions);
    // Waits for a reader started with BVR_PAGE_ON to say that it has turned a page on.
    static bool pageTurnedOn(QProcess *reader);
    // Readers A and B on the first two documents, each until it has turned a page on; A
    // stops (SIGSTOP) once its save at the end has taken the lock. B runs with the
    // environment bEnvironment adds.
    void startNeighbours(std::unique_ptr<QProcess> (&readers)[2], const QStringList &documents,
                         const QProcessEnvironment &bEnvironment = QProcessEnvironment());
    // Ends A with SIGTERM and waits until it is stopped holding the lock.
    void stopHoldingTheLock(QProcess *a);
    // Waits for the reader to end by itself, normally, with code 0 and no failed save.
    static void endsInOrder(QProcess *reader);
    QString lockPath() const { return configPath() + ".lock"; }
    QString stopArmedPath() const { return home->filePath("stop-armed"); }
    QString markPath() const { return home->filePath(".bvrviewer/opening"); }
    QVariant stored(const QString &key) const { return QSettings(configPath(), QSettings::IniFormat).value(key); }

    std::unique_ptr<QTemporaryDir> home;
    // The reader's locale: null keeps this process's environment, empty runs it with
    // none set (the C locale), anything else sets LANG and LC_ALL to it.
    QByteArray locale;
    // Added to the reader's environment.
    QProcessEnvironment extraEnvironment;
    QByteArray readerErrors;
};

void TestProcess::init()
{
    home.reset(new QTemporaryDir);
    QVERIFY(home->isValid());
    locale = QByteArray();
    extraEnvironment = QProcessEnvironment();
}

QProcessEnvironment TestProcess::environment(bool closeWhenRunning, const QByteArray &term) const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home->path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.remove("BVR_CLOSE_WHEN_RUNNING");
    if (!locale.isNull()) {
        for (const char *name : { "LANG", "LC_ALL", "LC_CTYPE", "LANGUAGE" })
            env.remove(name);
        if (!locale.isEmpty()) {
            env.insert("LANG", locale);
            env.insert("LC_ALL", locale);
        }
    }
    if (closeWhenRunning)
        env.insert("BVR_CLOSE_WHEN_RUNNING", "1");
    env.remove("BVR_TERM");
    if (!term.isEmpty())
        env.insert("BVR_TERM", QString::fromLatin1(term));
    env.remove("BVR_TURN_THEN");
    env.insert(extraEnvironment);
    return env;
}

bool TestProcess::runReader(const QStringList &arguments, bool closeWhenRunning,
                            QProcess::ExitStatus *status, int *code, const QByteArray &term)
{
    QProcess reader;
    reader.setProcessEnvironment(environment(closeWhenRunning, term));
    reader.start(BVR_READER_HARNESS, arguments);
    const bool ended = reader.waitForFinished(60000);
    if (!ended) {
        reader.kill();
        reader.waitForFinished();
    }
    readerErrors = reader.readAllStandardError();
    std::fwrite(readerErrors.constData(), 1, size_t(readerErrors.size()), stderr);
    if (!ended)
        return false;
    *status = reader.exitStatus();
    *code = reader.exitCode();
    return true;
}

QStringList TestProcess::twoDocumentsAmongMany(int sessions)
{
    const QByteArray folder = QFile::encodeName(home->path());
    QStringList documents;
    for (const char *name : { "a.pdf", "b.djvu" }) {
        const QString error = OddNames::makeDocument(folder, name);
        if (!error.isEmpty()) {
            qWarning("%s", qPrintable(error));
            return QStringList();
        }
        documents << home->filePath(QLatin1String(name));
    }
    QDir().mkpath(home->filePath(".bvrviewer"));
    QSettings settings(configPath(), QSettings::IniFormat);
    settings.setValue("Global/last-config-clean", QDateTime::currentDateTime());
    settings.setValue("Global/news-shown-version", BVRSettings::getVersion());
    for (int i = 0; i < sessions; ++i) {
        const QString file = QStringLiteral("/home/user/books/volume-%1.pdf").arg(i);
        settings.setValue(BVRSettings::getSessionGroup(file) + "/file", file);
        settings.setValue(BVRSettings::getSessionGroup(file) + "/page", i % 300 + 1);
    }
    return documents;
}

bool TestProcess::pageTurnedOn(QProcess *reader)
{
    const QDeadlineTimer deadline(60000);
    while (!reader->canReadLine() && reader->waitForReadyRead(int(deadline.remainingTime()))) {
    }
    return reader->readLine().trimmed() == "ready";
}

void TestProcess::startReader(QProcess &reader, const QStringList &arguments, const QString &program) const
{
    reader.setProcessEnvironment(environment(false, QByteArray()));
    reader.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    reader.start(program, arguments);
}

void TestProcess::newsSeen() const
{
    QDir().mkpath(home->filePath(".bvrviewer"));
    QSettings settings(configPath(), QSettings::IniFormat);
    settings.setValue("Global/news-shown-version", BVRSettings::getVersion());
}

void TestProcess::hostileTextDoesNotEndTheReader_data()
{
    HostileDjVu::addRows();
}

// In text mode the first page's text is read while the window is built; the library
// crashes on it in the helper, and the reader comes up with a page without text.
void TestProcess::hostileTextDoesNotEndTheReader()
{
    QFETCH(QByteArray, bytes);
    QVERIFY(!bytes.isEmpty());
    const QString path = home->filePath("hostile.djvu");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
    file.close();
    {
        QDir().mkpath(home->filePath(".bvrviewer"));
        QSettings settings(configPath(), QSettings::IniFormat);
        settings.setValue("Global/word-wrap", true);
    }

    QProcess::ExitStatus status;
    int code = -1;
    QVERIFY(runReader({path}, true, &status, &code));
    QCOMPARE(status, QProcess::NormalExit);
    QCOMPARE(code, 0);
    // The window ran with the document open: closing saved its session.
    QCOMPARE(stored("Global/last-session").toString(), BVRSettings::getSessionGroup(path));
}

void TestProcess::crashAtStartDoesNotRepeat_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("plain") << QByteArray("abort.pdf");
    QTest::newRow("not UTF-8") << QByteArray("abort caf\xe9.pdf");
}

// The last session's document ends the reader while it opens. The next start comes up
// on the start screen and no longer reopens that document by itself; its session stays.
void TestProcess::crashAtStartDoesNotRepeat()
{
    QFETCH(QByteArray, name);
    const QByteArray bytes = QFile::encodeName(home->path()) + '/' + name;
    QVERIFY(RawNames::writeFile(bytes, QByteArray()));
    const QString path = QFile::decodeName(bytes);
    const QString group = BVRSettings::getSessionGroup(path);
    {
        QDir().mkpath(home->filePath(".bvrviewer"));
        QSettings settings(configPath(), QSettings::IniFormat);
        settings.setValue("Global/last-config-clean", QDateTime::currentDateTime());
        settings.setValue("Global/last-session", group);
        settings.setValue(group + "/file", path);
        settings.setValue(group + "/page", 3);
    }

    QProcess::ExitStatus status;
    int code = -1;
    QVERIFY(runReader({}, false, &status, &code));
    QCOMPARE(status, QProcess::CrashExit);

    for (int start = 0; start < 2; ++start) {
        QVERIFY(runReader({}, true, &status, &code));
        QCOMPARE(status, QProcess::NormalExit);
        QCOMPARE(code, 0);
        QVERIFY(!stored("Global/last-session").isValid());
        QCOMPARE(stored(group + "/page").toInt(), 3);
    }
}

// A close request handled while the splash screen is still up, before the event loop
// runs, ends the process instead of leaving it without a window for ever.
void TestProcess::closeDuringSlowStartEndsTheProcess()
{
    const QString path = home->filePath("slow-close.pdf");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    QProcess::ExitStatus status;
    int code = -1;
    QVERIFY2(runReader({path}, false, &status, &code), "the reader did not end");
    QCOMPARE(status, QProcess::NormalExit);
    QCOMPARE(code, 0);
    // The close saved the session, as any close does.
    QCOMPARE(stored("Global/last-session").toString(), BVRSettings::getSessionGroup(path));
}

void TestProcess::namesNotUtf8OpenAndReopen_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("locale");
    for (const OddNames::Row &row : OddNames::rows()) {
        for (const char *name : { "", "C.UTF-8", "en_US.UTF-8" })
            QTest::addRow("%s, %s", row.tag, *name ? name : "no locale") << row.name << QByteArray(name);
    }
}

// A document whose name is not UTF-8 (nor its folder's) opens from the command line in
// every locale, and its session, saved at the close, reopens it at the next start.
void TestProcess::namesNotUtf8OpenAndReopen()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, locale);
    this->locale = locale;
    const QByteArray folder = QFile::encodeName(home->path()) + "/Archiv \xe9";
    QVERIFY(RawNames::makeFolder(folder));
    const QString error = OddNames::makeDocument(folder, name);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Arguments reach the reader as the bytes this process's locale codec makes.
    const QString path = QFile::decodeName(folder + '/' + name);
    QCOMPARE(QFile::encodeName(path), folder + '/' + name);
    const QString group = BVRSettings::getSessionGroup(path);

    // Only a document that opened has a session to save when the window closes.
    QProcess::ExitStatus status;
    int code = -1;
    QVERIFY(runReader({ path }, true, &status, &code));
    QCOMPARE(status, QProcess::NormalExit);
    QCOMPARE(code, 0);
    QCOMPARE(stored("Global/last-session").toString(), group);
    QCOMPARE(QFile::encodeName(stored(group + "/file").toString()), folder + '/' + name);

    // Started with no argument, the reader reopens it and saves its session again, with
    // the window's size in place of this one.
    {
        QSettings settings(configPath(), QSettings::IniFormat);
        settings.setValue(group + "/size", QSize(1, 1));
    }
    QVERIFY(runReader({}, true, &status, &code));
    QCOMPARE(status, QProcess::NormalExit);
    QCOMPARE(code, 0);
    QCOMPARE(stored("Global/last-session").toString(), group);
    QVERIFY(stored(group + "/size").toSize() != QSize(1, 1));
}

void TestProcess::termWhileADialogIsDueOrOpen_data()
{
    QTest::addColumn<QByteArray>("when");
    QTest::addColumn<bool>("document");
    // A broken start-up file: its message box waits for the event loop.
    QTest::newRow("message box due") << QByteArray("due") << false;
    // The open button tapped just after the signal came in.
    QTest::newRow("browser asked for after the signal") << QByteArray("open-after") << true;
    QTest::newRow("browser open") << QByteArray("browser") << true;
}

// SIGTERM while a box or the browser is about to open or is open: the reader ends of
// itself, with the open document's session saved. A box or browser opened once the
// window has closed would wait for an answer that nobody can give.
void TestProcess::termWhileADialogIsDueOrOpen()
{
    QFETCH(QByteArray, when);
    QFETCH(bool, document);
    const QString book = home->filePath("book.txt");
    QFile text(book);
    QVERIFY(text.open(QIODevice::WriteOnly));
    for (int line = 1; line <= 3000; ++line)
        text.write(QByteArray::number(line) + '\n');
    text.close();
    const QString broken = home->filePath("broken.pdf");
    QVERIFY(writeFile(broken, brokenPdf()));
    {
        // Seen before: no what's-new box over the window.
        QDir().mkpath(home->filePath(".bvrviewer"));
        QSettings settings(configPath(), QSettings::IniFormat);
        settings.setValue("Global/news-shown-version", BVRSettings::getVersion());
        settings.setValue("Global/last-open-dir", home->path());
    }

    QProcess::ExitStatus status;
    int code = -1;
    QVERIFY2(runReader({ document ? book : broken }, false, &status, &code, when), "the reader did not end");
    QCOMPARE(status, QProcess::NormalExit);
    QCOMPARE(code, 0);
    const QString group = BVRSettings::getSessionGroup(book);
    if (document) {
        QCOMPARE(stored("Global/last-session").toString(), group);
        QCOMPARE(stored(group + "/page").toInt(), 1);
    } else {
        QVERIFY(!stored(BVRSettings::getSessionGroup(broken) + "/page").isValid());
    }
}

void TestProcess::fullDiskKeepsTheSettings_data()
{
    QTest::addColumn<bool>("mount");
    QTest::addColumn<int>("sessions");
    QTest::addColumn<int>("left");
    // Where this process may not mount, as the rows where every write fails.
    QTest::newRow("home on a full file system") << true << 30 << 4096;
    QTest::newRow("home where every write fails") << false << 30 << 4096;
    // Part of the file fits: a write cut short, which Qt does not take for an error.
    QTest::newRow("file system with 64 KiB left, a bigger file") << true << 2500 << 65536;
    QTest::newRow("every write fails, 64 KiB said to be left, a bigger file") << false << 2500 << 65536;
}

// A session saved onto a full disk: config.ini keeps its bytes (QSettings alone renames
// the empty file it could not write over it), the log says why, once, and the next start
// still has every session and preference.
void TestProcess::fullDiskKeepsTheSettings()
{
    QFETCH(bool, mount);
    QFETCH(int, sessions);
    QFETCH(int, left);
    FullHome disk(home->path(), mount);
    QTemporaryDir documents;
    const QString book = documents.filePath("book.pdf");
    QVERIFY(writeFile(book, makePdf({ PdfPage(), PdfPage() })));
    const QString group = BVRSettings::getSessionGroup(book);
    {
        QDir().mkpath(home->filePath(".bvrviewer"));
        QSettings settings(configPath(), QSettings::IniFormat);
        settings.setValue("Global/last-config-clean", QDateTime::currentDateTime());
        settings.setValue("Global/news-shown-version", BVRSettings::getVersion());
        settings.setValue("Global/text-encoding", "KOI8-R");
        settings.setValue("Global/last-session", group);
        settings.setValue(group + "/file", book);
        settings.setValue(group + "/page", 2);
        for (int i = 0; i < sessions; ++i) {
            const QString other = documents.filePath(QStringLiteral("other-%1.pdf").arg(i));
            settings.setValue(BVRSettings::getSessionGroup(other) + "/file", other);
            settings.setValue(BVRSettings::getSessionGroup(other) + "/page", i + 1);
        }
    }
    // A first start takes the start-up copy: over the full disk, only the save at the
    // close has anything to write.
    QProcess::ExitStatus status;
    int code = -1;
    QVERIFY(runReader({}, true, &status, &code));
    QCOMPARE(code, 0);
    // A size the window cannot take: the close has a change to save.
    QSettings(configPath(), QSettings::IniFormat).setValue(group + "/size", QSize(1, 1));
    QFile config(configPath());
    QVERIFY(config.open(QIODevice::ReadOnly));
    const QByteArray before = config.readAll();
    config.close();

    QVERIFY(disk.fill(left));
    disk.addTo(&extraEnvironment);
    QVERIFY(runReader({}, true, &status, &code));
    QCOMPARE(status, QProcess::NormalExit);
    QCOMPARE(code, 0);
    QVERIFY(config.open(QIODevice::ReadOnly));
    QCOMPARE(config.readAll(), before);
    config.close();
    QCOMPARE(readerErrors.count("could not save"), 1);
    QVERIFY2(readerErrors.contains("config.ini: No space left on device"), readerErrors.constData());

    disk.release();
    extraEnvironment = QProcessEnvironment();
    QVERIFY(runReader({}, true, &status, &code));
    QCOMPARE(code, 0);
    QVERIFY(!readerErrors.contains("could not save"));
    QSettings stored(configPath(), QSettings::IniFormat);
    QCOMPARE(stored.childGroups().size(), 1 + sessions + 1);
    QCOMPARE(stored.value("Global/last-session").toString(), group);
    QCOMPARE(stored.value("Global/text-encoding").toString(), QStringLiteral("KOI8-R"));
    QCOMPARE(stored.value(group + "/page").toInt(), 2);
}

// A config.ini whose first part is garbage (random bytes, as a damaged disk leaves) is
// still saved: the bytes the save does not change stay as they were, and what it writes
// reads back, so the what's-new box, once shown, is not shown again.
void TestProcess::damagedFileIsStillSaved()
{
    const QString book = home->filePath("book.pdf");
    QVERIFY(writeFile(book, makePdf({ PdfPage(), PdfPage() })));
    QByteArray garbage(120000, Qt::Uninitialized);
    QRandomGenerator random(33);
    for (char &c : garbage)
        c = char(random.bounded(256));
    QDir().mkpath(home->filePath(".bvrviewer"));
    QVERIFY(writeFile(configPath(), garbage));

    QProcess::ExitStatus status;
    int code = -1;
    QVERIFY(runReader({ book }, true, &status, &code));
    QCOMPARE(code, 0);
    QVERIFY2(!readerErrors.contains("could not save"), readerErrors.constData());
    const QByteArray saved = contents(configPath());
    QVERIFY(saved.startsWith(garbage));
    QCOMPARE(stored("Global/news-shown-version").toString(), BVRSettings::getVersion());
    QCOMPARE(stored("Global/last-session").toString(), BVRSettings::getSessionGroup(book));
    QCOMPARE(stored(BVRSettings::getSessionGroup(book) + "/page").toInt(), 1);

    // The next start finds the box seen and the session as it was: nothing to write.
    QVERIFY(runReader({ book }, true, &status, &code));
    QCOMPARE(code, 0);
    QVERIFY2(!readerErrors.contains("could not save"), readerErrors.constData());
    QCOMPARE(contents(configPath()), saved);
}

// Two readers in one home of many sessions, each a page on in a document of its own,
// ended together while a third program saves: each save reads the file as it is once it
// holds the lock, so no save is lost. The test holds the lock until a reader waits for
// it, then saves as that third program would, within the same second (the file's size
// and time unchanged, which a reader that read the file before the lock cannot see).
void TestProcess::twoReadersEndedTogetherKeepBothSessions()
{
    const QStringList documents = twoDocumentsAmongMany(5000);
    QVERIFY(!documents.isEmpty());
    const QString third = BVRSettings::getSessionGroup("/home/user/books/third.pdf");

    for (int round = 0; round < 2; ++round) {
        {
            QSettings settings(configPath(), QSettings::IniFormat);
            for (const QString &document : documents)
                settings.remove(BVRSettings::getSessionGroup(document));
            settings.setValue(third + "/page", 1);
        }
        std::unique_ptr<QProcess> readers[2];
        for (int i = 0; i < 2; ++i) {
            readers[i] = std::make_unique<QProcess>();
            QProcessEnvironment env = environment(false, QByteArray());
            env.insert("BVR_PAGE_ON", "1");
            readers[i]->setProcessEnvironment(env);
            readers[i]->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            readers[i]->start(BVR_READER_HARNESS, { documents.at(i) });
        }
        for (auto &reader : readers)
            QVERIFY(pageTurnedOn(reader.get()));

        QLockFile lock(configPath() + ".lock");
        QVERIFY(lock.tryLock(0));
        // A reader that finds the lock taken reads who holds it.
        const int watch = ::inotify_init1(IN_CLOEXEC);
        QVERIFY(watch >= 0);
        QVERIFY(::inotify_add_watch(watch, QFile::encodeName(configPath() + ".lock").constData(), IN_OPEN) >= 0);
        ::kill(pid_t(readers[round % 2]->processId()), SIGTERM);
        ::kill(pid_t(readers[1 - round % 2]->processId()), SIGTERM);
        pollfd waiting{ watch, POLLIN, 0 };
        QCOMPARE(::poll(&waiting, 1, 60000), 1);
        ::close(watch);
        {
            const QDateTime time = QFileInfo(configPath()).lastModified();
            QFile config(configPath());
            QVERIFY(config.open(QIODevice::ReadWrite));
            QByteArray bytes = config.readAll();
            QVERIFY(bytes.contains("\n[" + third.toUtf8() + "]\npage=1\n"));
            bytes.replace("\n[" + third.toUtf8() + "]\npage=1\n", "\n[" + third.toUtf8() + "]\npage=2\n");
            QVERIFY(config.seek(0));
            QCOMPARE(config.write(bytes), qint64(bytes.size()));
            QVERIFY(config.flush());
            QVERIFY(config.setFileTime(time, QFileDevice::FileModificationTime));
        }
        lock.unlock();

        for (auto &reader : readers) {
            QVERIFY(reader->waitForFinished(60000));
            QCOMPARE(reader->exitStatus(), QProcess::NormalExit);
            QCOMPARE(reader->exitCode(), 0);
        }
        for (const QString &document : documents)
            QCOMPARE(stored(BVRSettings::getSessionGroup(document) + "/page").toInt(), 2);
        QCOMPARE(stored(third + "/page").toInt(), 2);
    }
}

void TestProcess::slowPageDoesNotHoldTheEnd_data()
{
    QTest::addColumn<QByteArray>("turnThen");
    // A page turned to renders in the render thread while the window answers; the
    // library draws its one huge image in one step that it does not interrupt.
    QTest::newRow("SIGTERM") << QByteArray("term");
    QTest::newRow("window closed") << QByteArray("close");
}

// A page that keeps the library busy for half a minute: SIGTERM or closing the window
// while it renders ends the reader without waiting for the page, with its session stored.
void TestProcess::slowPageDoesNotHoldTheEnd()
{
    QFETCH(QByteArray, turnThen);
    const QString path = home->filePath("slow.pdf");
    QVERIFY(writeFile(path, hugeImagePdf(2, 2)));
    const QString group = BVRSettings::getSessionGroup(path);
    {
        QDir().mkpath(home->filePath(".bvrviewer"));
        QSettings settings(configPath(), QSettings::IniFormat);
        settings.setValue("Global/news-shown-version", BVRSettings::getVersion());
    }

    QProcess reader;
    QProcessEnvironment env = environment(false, QByteArray());
    env.insert("BVR_TURN_THEN", QString::fromLatin1(turnThen));
    const QString drawLog = home->filePath("draws.log");
    env.insert("BVR_DRAW_LOG", drawLog);
    const auto draws = [&drawLog] {
        QFile log(drawLog);
        return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
    };
    reader.setProcessEnvironment(env);
    reader.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    reader.start(BVR_READER_HARNESS, { path });
    QVERIFY(reader.waitForStarted());
    const auto kill = qScopeGuard([&reader] {
        reader.kill();
        reader.waitForFinished();
    });
    QTRY_VERIFY_WITH_TIMEOUT(reader.canReadLine() || reader.waitForReadyRead(100), 60000);
    QCOMPARE(reader.readLine(), QByteArray("ending\n"));
    // The wait is only a guard: the library does not stop inside this page, so a
    // reader that waits for it ends only once the library has handed the page back.
    QVERIFY(reader.waitForFinished(120000));
    QVERIFY2(!draws().contains("back 2\n"), "the reader waited for the page");
    QCOMPARE(reader.exitStatus(), QProcess::NormalExit);
    QCOMPARE(reader.exitCode(), 0);
    QCOMPARE(stored("Global/last-session").toString(), group);
    QCOMPARE(stored(group + "/page").toInt(), 2);
}

void TestProcess::startEndedBeforeFirstPageChangesNothing_data()
{
    QTest::addColumn<QString>("name");
    // Empty for the test documents of reader_harness, which say when they hold the
    // reader; the signal follows that line.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("holding");
    // Named on the command line, else the last session's document at its stored page.
    QTest::addColumn<bool>("named");
    QTest::addColumn<int>("page");
    PdfPage fills;
    fills.mediaBox = "0 0 600 800";
    fills.drawing = manyFills(20000);
    const QByteArray fillsPdf = makePdf({ fills, fills });
    QTest::newRow("named, PDF of a huge image") << "slow.pdf" << hugeImagePdf(1, 1) << QByteArray() << true << 1;
    QTest::newRow("named, page the library holds") << "holding.pdf" << QByteArray() << QByteArray("drawing") << true << 1;
    // As a DjVu or TIFF page is given up.
    QTest::newRow("named, page stopped cleanly") << "stopping.pdf" << QByteArray() << QByteArray("drawing") << true << 1;
    QTest::newRow("named, document that never opens") << "hang.pdf" << QByteArray() << QByteArray("opening") << true << 1;
    QTest::newRow("last session, PDF of many fills") << "slow.pdf" << fillsPdf << QByteArray() << false << 2;
    QTest::newRow("last session, page stopped cleanly") << "stopping.pdf" << QByteArray() << QByteArray("drawing") << false << 3;
}

// SIGTERM while the document opened at start opens or draws its first page: the reader
// ends within a second or so, however the library lets go, and nothing of the sessions
// has changed. The mark names the document, so the next start with no argument does
// not open it by itself: it reopens the document the user saw last, where it was left.
void TestProcess::startEndedBeforeFirstPageChangesNothing()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, holding);
    QFETCH(bool, named);
    QFETCH(int, page);
    const QString path = home->filePath(name);
    QVERIFY(writeFile(path, bytes));
    const QString group = BVRSettings::getSessionGroup(path);
    const QString book = home->filePath("book.pdf");
    QVERIFY(writeFile(book, makePdf(QList<PdfPage>() << PdfPage() << PdfPage() << PdfPage() << PdfPage()
                                                     << PdfPage() << PdfPage())));
    const QString bookGroup = BVRSettings::getSessionGroup(book);
    const QString last = named ? bookGroup : group;
    {
        // The what's-new box not seen yet: it is not, either, when the start ends.
        QDir().mkpath(home->filePath(".bvrviewer"));
        QSettings settings(configPath(), QSettings::IniFormat);
        settings.setValue("Global/last-config-clean", QDateTime::currentDateTime());
        settings.setValue("Global/last-session", last);
        settings.setValue(bookGroup + "/file", book);
        settings.setValue(bookGroup + "/page", 5);
        settings.setValue(bookGroup + "/size", QSize(1, 1));
        if (!named) {
            settings.setValue(group + "/file", path);
            settings.setValue(group + "/page", page);
        }
    }
    const QByteArray before = contents(configPath());

    const QString drawLog = home->filePath("draws.log");
    extraEnvironment.insert("BVR_DRAW_LOG", drawLog);
    QProcess reader;
    startReader(reader, named ? QStringList{ path } : QStringList());
    QVERIFY(reader.waitForStarted());
    const auto kill = qScopeGuard([&reader] {
        reader.kill();
        reader.waitForFinished();
    });
    // A real document is marked before it opens: from there on the signal may find the
    // reader anywhere in the opening.
    if (holding.isEmpty())
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(markPath()), 10000);
    else
        QCOMPARE(nextLine(reader), holding);
    reader.terminate();
    // The wait is only a guard: the page the library holds is never let go of, and a
    // huge image is drawn in one step that the library does not interrupt, so a reader
    // that waited for it would have had the page handed back first.
    QVERIFY2(reader.waitForFinished(60000), "the reader waits for the library");
    QFile log(drawLog);
    QVERIFY2(!log.open(QIODevice::ReadOnly) || !log.readAll().contains("back 1\n"), "the reader waited for the page");
    QCOMPARE(reader.exitStatus(), QProcess::NormalExit);
    QCOMPARE(reader.exitCode(), 0);
    QCOMPARE(contents(configPath()), before);
    QCOMPARE(QFile::decodeName(contents(markPath())), path);

    QProcess::ExitStatus status;
    int code = -1;
    QVERIFY(runReader({}, true, &status, &code));
    QCOMPARE(status, QProcess::NormalExit);
    QCOMPARE(code, 0);
    if (named) {
        // Reopened, and its session stored again at the close with the window's size.
        QCOMPARE(stored("Global/last-session").toString(), bookGroup);
        QCOMPARE(stored(bookGroup + "/page").toInt(), 5);
        QVERIFY(stored(bookGroup + "/size").toSize() != QSize(1, 1));
    } else {
        QVERIFY(!stored("Global/last-session").isValid());
        QCOMPARE(stored(group + "/page").toInt(), page);
    }
}

// SIGTERM while a document chosen in the window opens and the library holds the GUI
// thread (a damaged file repaired for ever): the reader ends, with the session of the
// document it showed before stored.
void TestProcess::signalWhileOpeningFromTheWindowEndsTheReader()
{
    const QString book = home->filePath("book.pdf");
    QVERIFY(writeFile(book, makePdf({ PdfPage(), PdfPage() })));
    const QString hang = home->filePath("hang.pdf");
    QVERIFY(writeFile(hang, QByteArray()));
    newsSeen();
    QProcess reader;
    extraEnvironment.insert("BVR_PAGE_ON", "1");
    extraEnvironment.insert("BVR_OPEN", hang);
    startReader(reader, { book });
    const auto kill = qScopeGuard([&reader] {
        reader.kill();
        reader.waitForFinished();
    });
    QCOMPARE(nextLine(reader), QByteArray("ready"));
    QCOMPARE(nextLine(reader), QByteArray("opening"));
    reader.terminate();
    QVERIFY2(reader.waitForFinished(10000), "the reader waits for the library");
    QCOMPARE(reader.exitStatus(), QProcess::NormalExit);
    QCOMPARE(reader.exitCode(), 0);
    const QString group = BVRSettings::getSessionGroup(book);
    QCOMPARE(stored("Global/last-session").toString(), group);
    QCOMPARE(stored(group + "/page").toInt(), 2);
}

void TestProcess::forcedEndTakesThePageTextHelper_data()
{
    QTest::addColumn<bool>("answersFirstPage");
    QTest::addColumn<QByteArray>("turnThen");
    QTest::addColumn<QByteArray>("holdAt");
    // Read in the GUI thread while the window is built: the process ends from the
    // signal handler once the grace is over.
    QTest::newRow("first page at start") << false << QByteArray() << QByteArray();
    // Read in the render thread: the end stops the wait for the helper and ends it.
    QTest::newRow("page turned to") << true << QByteArray("term") << QByteArray();
    // The first helper goes deaf on the page turned to, so that the render thread ends
    // it and starts another; the end comes while the render thread is held just before
    // the first is ended, or just after the second has started.
    QTest::newRow("helper about to be ended") << true << QByteArray() << QByteArray("ending");
    QTest::newRow("helper just started") << true << QByteArray() << QByteArray("started");
}

// The page-text helper never answers and the reader is ended without waiting for it:
// the helper ends with the reader instead of living on, adopted by another process.
// A stand-in takes the helper's place beside a copy of the reader.
void TestProcess::forcedEndTakesThePageTextHelper()
{
    QFETCH(bool, answersFirstPage);
    QFETCH(QByteArray, turnThen);
    QFETCH(QByteArray, holdAt);
    QTemporaryDir programs(QDir::current().filePath("programs-XXXXXX"));
    QVERIFY(programs.isValid());
    const QString program = programs.filePath("reader_harness");
    if (::link(BVR_READER_HARNESS, QFile::encodeName(program).constData()) != 0)
        QVERIFY(QFile::copy(BVR_READER_HARNESS, program));
    const QString helpers = home->filePath("helpers");
    {
        QFile standIn(programs.filePath("bvrviewer-pagetext"));
        QVERIFY(standIn.open(QIODevice::WriteOnly));
        // The first one answers the document's name and first page with "no text" when
        // asked to, then reads nothing more; with "deaf" it takes the next request and
        // closes its ends of the channel without an answer. Those after it read nothing.
        standIn.write("#!/bin/sh\n"
                      "echo $$ >> \"$HOME/helpers\"\n"
                      "if [ -n \"$BVR_STANDIN_ANSWERS\" ] && [ \"$(wc -l < \"$HOME/helpers\")\" -eq 1 ]; then\n"
                      "    read -r n; dd bs=1 count=\"$n\" of=/dev/null 2>/dev/null\n"
                      "    read -r n; dd bs=1 count=\"$n\" of=/dev/null 2>/dev/null\n"
                      "    printf '1\\n-'\n"
                      "    if [ \"$BVR_STANDIN_ANSWERS\" = deaf ]; then\n"
                      "        read -r n; dd bs=1 count=\"$n\" of=/dev/null 2>/dev/null\n"
                      "        exec sleep 600 <&- >&-\n"
                      "    fi\n"
                      "fi\n"
                      "exec sleep 600\n");
        QVERIFY(standIn.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    const QByteArray folder = QFile::encodeName(home->path());
    const QString error = OddNames::makeDocument(folder, "book.djvu");
    QVERIFY2(error.isEmpty(), qPrintable(error));
    newsSeen();
    QSettings(configPath(), QSettings::IniFormat).setValue("Global/word-wrap", true);

    QProcess reader;
    if (answersFirstPage)
        extraEnvironment.insert("BVR_STANDIN_ANSWERS", holdAt.isEmpty() ? "1" : "deaf");
    if (!turnThen.isEmpty())
        extraEnvironment.insert("BVR_TURN_THEN", QString::fromLatin1(turnThen));
    if (!holdAt.isEmpty()) {
        extraEnvironment.insert("BVR_PAGE_ON", "1");
        extraEnvironment.insert("BVR_HOLD_HELPER", QString::fromLatin1(holdAt));
    }
    startReader(reader, { home->filePath("book.djvu") }, program);
    const auto kill = qScopeGuard([&reader, &helpers] {
        reader.kill();
        reader.waitForFinished();
        for (const QByteArray &pid : contents(helpers).split('\n')) {
            if (pid.toInt() > 0)
                ::kill(pid_t(pid.toInt()), SIGKILL);
        }
    });
    if (!holdAt.isEmpty()) {
        QCOMPARE(nextLine(reader), QByteArray("held"));
    } else if (turnThen.isEmpty()) {
        QTRY_VERIFY_WITH_TIMEOUT(contents(helpers).endsWith('\n'), 10000);
        reader.terminate();
    } else {
        QCOMPARE(nextLine(reader), QByteArray("ending"));
    }
    QVERIFY2(reader.waitForFinished(20000), "the reader waits for the helper");
    QCOMPARE(reader.exitStatus(), QProcess::NormalExit);
    QCOMPARE(reader.exitCode(), 0);
    const QList<QByteArray> pids = contents(helpers).trimmed().split('\n');
    QCOMPARE(pids.size(), holdAt == "started" ? 2 : 1);
    for (const QByteArray &pid : pids)
        QTRY_VERIFY2_WITH_TIMEOUT(!running(pid_t(pid.toInt())), pid.constData(), 10000);
}

void TestProcess::quitSignalIgnoredAtStartStaysIgnored_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGHUP, under nohup") << int(SIGHUP);
    // A job that a script starts in the background.
    QTest::newRow("SIGINT, in the background") << int(SIGINT);
}

// A signal ignored by whoever started the reader stays ignored once the window runs;
// the other quit signals still end it in order.
void TestProcess::quitSignalIgnoredAtStartStaysIgnored()
{
    QFETCH(int, signal);
    const QString book = home->filePath("book.pdf");
    QVERIFY(writeFile(book, makePdf({ PdfPage(), PdfPage() })));
    newsSeen();
    QProcess reader;
    extraEnvironment.insert("BVR_PAGE_ON", "1");
    startReader(reader,
                { "-c", QStringLiteral("trap '' %1; exec \"$0\" \"$@\"").arg(signal), BVR_READER_HARNESS, book },
                "/bin/sh");
    const auto kill = qScopeGuard([&reader] {
        reader.kill();
        reader.waitForFinished();
    });
    QCOMPARE(nextLine(reader), QByteArray("ready"));
    QVERIFY(inSignalMask(reader.processId(), "SigIgn", signal));
    QVERIFY(inSignalMask(reader.processId(), "SigCgt", SIGTERM));
    reader.terminate();
    QVERIFY(reader.waitForFinished(60000));
    QCOMPARE(reader.exitStatus(), QProcess::NormalExit);
    QCOMPARE(reader.exitCode(), 0);
    QCOMPARE(stored(BVRSettings::getSessionGroup(book) + "/page").toInt(), 2);
}

namespace {

// The state letter of a process ('T' when stopped), or 0 when it is gone.
char processState(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    const int end = line.lastIndexOf(')');
    return end >= 0 && end + 2 < line.size() ? line.at(end + 2) : 0;
}

// The events of the kinds in mask on one file, as they come.
class FileEvents
{
public:
    FileEvents(const QString &path, uint32_t mask) : fd(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK))
    {
        valid = fd >= 0 && ::inotify_add_watch(fd, QFile::encodeName(path).constData(), mask) >= 0;
    }
    ~FileEvents()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Q_DISABLE_COPY(FileEvents)

    bool isValid() const { return valid; }

    // Waits for the next event; false when none comes within a minute.
    bool next()
    {
        const QDeadlineTimer deadline(60000);
        while (pending == 0) {
            pollfd ready{ fd, POLLIN, 0 };
            if (::poll(&ready, 1, int(deadline.remainingTime())) != 1)
                return false;
            alignas(inotify_event) char buffer[4096];
            const ssize_t length = ::read(fd, buffer, sizeof buffer);
            for (ssize_t at = 0; at < length;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                if (!(event->mask & IN_IGNORED))
                    ++pending;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        --pending;
        return true;
    }

private:
    const int fd;
    bool valid = false;
    int pending = 0;
};

// The file at path, told from one made later under the same name.
bool sameFile(const QString &path, const struct stat &before)
{
    struct stat now;
    return ::stat(QFile::encodeName(path).constData(), &now) == 0 && now.st_dev == before.st_dev
        && now.st_ino == before.st_ino && now.st_ctim.tv_sec == before.st_ctim.tv_sec
        && now.st_ctim.tv_nsec == before.st_ctim.tv_nsec;
}

// A reader that waited for a lock whose holder has ended, as it waits for one whose
// holder lives, would not be done before the minute it gives such a holder.
const int kWellWithinTheLockWaitMs = 30000;

// Kills what is left of readers A and B, a stopped one too.
void killNeighbours(std::unique_ptr<QProcess> (&readers)[2])
{
    for (auto &reader : readers) {
        if (reader && reader->state() != QProcess::NotRunning) {
            ::kill(pid_t(reader->processId()), SIGCONT);
            reader->kill();
            reader->waitForFinished();
        }
    }
}

} // namespace

void TestProcess::startNeighbours(std::unique_ptr<QProcess> (&readers)[2], const QStringList &documents,
                                  const QProcessEnvironment &bEnvironment)
{
    for (int i = 0; i < 2; ++i) {
        readers[i] = std::make_unique<QProcess>();
        QProcessEnvironment env = environment(false, QByteArray());
        env.insert("BVR_PAGE_ON", "1");
        if (i == 0) {
            env.insert("LD_PRELOAD", BVR_STOP_AT_LOCK_SHIM);
            env.insert("BVR_STOP_AT_LOCK", lockPath());
            env.insert("BVR_STOP_ARMED", stopArmedPath());
            env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":verify_asan_link_order=0");
        } else {
            env.insert(bEnvironment);
        }
        readers[i]->setProcessEnvironment(env);
        readers[i]->start(BVR_READER_HARNESS, { documents.at(i) });
    }
    for (auto &reader : readers)
        QVERIFY(pageTurnedOn(reader.get()));
}

void TestProcess::stopHoldingTheLock(QProcess *a)
{
    QVERIFY(writeFile(stopArmedPath(), QByteArray()));
    ::kill(pid_t(a->processId()), SIGTERM);
    QTRY_COMPARE_WITH_TIMEOUT(processState(a->processId()), 'T', 30000);
    QLockFile lock(lockPath());
    qint64 holder = 0;
    QString host, application;
    QVERIFY(lock.getLockInfo(&holder, &host, &application));
    QCOMPARE(holder, a->processId());
}

void TestProcess::endsInOrder(QProcess *reader)
{
    QVERIFY(reader->state() == QProcess::NotRunning || reader->waitForFinished(60000));
    const QByteArray errors = reader->readAllStandardError();
    std::fwrite(errors.constData(), 1, size_t(errors.size()), stderr);
    QVERIFY2(!errors.contains("could not save"), errors.constData());
    QCOMPARE(reader->exitStatus(), QProcess::NormalExit);
    QCOMPARE(reader->exitCode(), 0);
}

namespace {

template<typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// A display server of the test's own (Xvfb, on a display number it picks itself) and a
// connection to it, to watch a reader's window as the server sees it and to close it as
// a window manager does.
class VirtualDisplay
{
public:
    VirtualDisplay()
    {
        server.start(QStringLiteral("Xvfb"), { "-displayfd", "1", "-screen", "0", "480x854x24", "-nolisten", "tcp",
                                               "-noreset" });
        const QByteArray number = server.waitForStarted() ? nextLine(server) : QByteArray();
        if (number.isEmpty())
            return;
        name = ':' + number;
        connection = xcb_connect(name.constData(), nullptr);
        if (xcb_connection_has_error(connection)) {
            xcb_disconnect(connection);
            connection = nullptr;
        }
    }
    ~VirtualDisplay()
    {
        if (connection)
            xcb_disconnect(connection);
        server.terminate();
        if (!server.waitForFinished(10000)) {
            server.kill();
            server.waitForFinished();
        }
    }

    bool isValid() const { return connection != nullptr; }
    QString displayName() const { return QString::fromLatin1(name); }

    // The top-level window of process pid with the title that is on screen, 0 when none.
    xcb_window_t shownWindow(qint64 pid, const QByteArray &title)
    {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        const Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(connection, xcb_query_tree(connection, root),
                                                                      nullptr),
                                                 &std::free);
        if (!tree)
            return 0;
        const xcb_window_t *children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            const Reply<xcb_get_window_attributes_reply_t> attributes(
                xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, children[i]), nullptr),
                &std::free);
            if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE
                && property(children[i], atom("_NET_WM_PID")) == QByteArray::number(pid)
                && property(children[i], XCB_ATOM_WM_NAME) == title)
                return children[i];
        }
        return 0;
    }

    // Closes the window as a window manager does when the user closes it; its unmap and
    // destruction are reported to waitUntilGone from now on.
    void close(xcb_window_t window)
    {
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection, window, XCB_CW_EVENT_MASK, &mask);
        xcb_client_message_event_t event = {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = atom("WM_PROTOCOLS");
        event.data.data32[0] = atom("WM_DELETE_WINDOW");
        event.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(connection, false, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&event));
        xcb_flush(connection);
    }

    // Whether the server unmaps or destroys the window within ms.
    bool waitUntilGone(xcb_window_t window, int ms)
    {
        const QDeadlineTimer deadline(ms);
        for (;;) {
            while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
                const int type = event->response_type & 0x7f;
                const bool gone
                    = (type == XCB_UNMAP_NOTIFY && reinterpret_cast<xcb_unmap_notify_event_t *>(event)->window == window)
                    || (type == XCB_DESTROY_NOTIFY
                        && reinterpret_cast<xcb_destroy_notify_event_t *>(event)->window == window);
                std::free(event);
                if (gone)
                    return true;
            }
            pollfd readable{ xcb_get_file_descriptor(connection), POLLIN, 0 };
            if (xcb_connection_has_error(connection)
                || ::poll(&readable, 1, int(qMax<qint64>(1, deadline.remainingTime()))) <= 0
                || deadline.hasExpired())
                return false;
        }
    }

private:
    xcb_atom_t atom(const char *atomName)
    {
        const Reply<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(connection, xcb_intern_atom(connection, false, uint16_t(qstrlen(atomName)), atomName),
                                  nullptr),
            &std::free);
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }
    QByteArray property(xcb_window_t window, xcb_atom_t which)
    {
        const Reply<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(connection,
                                   xcb_get_property(connection, false, window, which, XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
                                   nullptr),
            &std::free);
        if (!reply)
            return QByteArray();
        const char *value = static_cast<const char *>(xcb_get_property_value(reply.get()));
        const int length = xcb_get_property_value_length(reply.get());
        // A number as text, the way a string is compared.
        if (reply->type == XCB_ATOM_CARDINAL && reply->format == 32 && length == sizeof(quint32))
            return QByteArray::number(*reinterpret_cast<const quint32 *>(value));
        return QByteArray(value, length);
    }

    QProcess server;
    QByteArray name;
    xcb_connection_t *connection = nullptr;
};

} // namespace

// Reader A is stopped (SIGSTOP) while it holds the lock for its save; reader B, ended
// meanwhile, waits for A's save as long as A lives, and once A goes on both sessions
// are stored and none of the others is lost.
void TestProcess::saveWaitsForAStoppedNeighbour()
{
    const int others = 2000;
    const QStringList documents = twoDocumentsAmongMany(others);
    QVERIFY(!documents.isEmpty());

    std::unique_ptr<QProcess> readers[2];
    const auto kill = qScopeGuard([&readers] { killNeighbours(readers); });
    startNeighbours(readers, documents);
    if (QTest::currentTestFailed())
        return;
    // A stops once its save at the end has taken the lock.
    stopHoldingTheLock(readers[0].get());
    if (QTest::currentTestFailed())
        return;

    // B, ended meanwhile, finds the lock taken. Once the grace for a holder that has just
    // made its lock is over, B tries to take it over (a try opens the lock for writing),
    // which Qt refuses while A, stopped or not, keeps its flock on it. After each try B
    // still waits: the lock is still A's, and B has neither ended nor stored.
    struct stat held;
    QCOMPARE(::stat(QFile::encodeName(lockPath()).constData(), &held), 0);
    FileEvents tries(lockPath(), IN_CLOSE_WRITE);
    QVERIFY(tries.isValid());
    ::kill(pid_t(readers[1]->processId()), SIGTERM);
    for (int attempt = 0; attempt < 2; ++attempt) {
        QVERIFY2(tries.next(), "B did not try the lock");
        QVERIFY2(sameFile(lockPath(), held), "A's lock was taken over");
        QVERIFY(running(pid_t(readers[1]->processId())));
        QVERIFY(!stored(BVRSettings::getSessionGroup(documents.at(1)) + "/page").isValid());
    }
    QCOMPARE(processState(readers[0]->processId()), 'T');
    ::kill(pid_t(readers[0]->processId()), SIGCONT);

    for (auto &reader : readers) {
        endsInOrder(reader.get());
        if (QTest::currentTestFailed())
            return;
    }
    QSettings stored(configPath(), QSettings::IniFormat);
    for (const QString &document : documents)
        QCOMPARE(stored.value(BVRSettings::getSessionGroup(document) + "/page").toInt(), 2);
    QCOMPARE(stored.childGroups().size(), 1 + others + 2);
    QVERIFY(!QFile::exists(lockPath()));
}

void TestProcess::closedWindowGoesBeforeItsSave_data()
{
    QTest::addColumn<bool>("signalDuringSave");
    QTest::newRow("neighbour goes on") << false;
    QTest::newRow("signal during the save") << true;
}

// Reader A is stopped while it holds the lock for its save, and reader B is closed through
// its window, as the window system closes it. B's window leaves the screen at once, before
// B stores anything; B's process ends once its save is done, after A's. A signal to B
// meanwhile ends it without its save, and config.ini stays whole.
void TestProcess::closedWindowGoesBeforeItsSave()
{
    QFETCH(bool, signalDuringSave);
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
        QSKIP("no Xvfb (scripts/deps.sh test installs it)");
    VirtualDisplay display;
    QVERIFY2(display.isValid(), "no virtual display");
    const int others = 200;
    const QStringList documents = twoDocumentsAmongMany(others);
    QVERIFY(!documents.isEmpty());

    std::unique_ptr<QProcess> readers[2];
    const auto kill = qScopeGuard([&readers] { killNeighbours(readers); });
    QProcessEnvironment onDisplay;
    onDisplay.insert("QT_QPA_PLATFORM", "xcb");
    onDisplay.insert("DISPLAY", display.displayName());
    startNeighbours(readers, documents, onDisplay);
    if (QTest::currentTestFailed())
        return;
    QProcess *a = readers[0].get();
    QProcess *b = readers[1].get();
    xcb_window_t window = 0;
    QTRY_VERIFY_WITH_TIMEOUT((window = display.shownWindow(b->processId(), "BVR Viewer")) != 0, 10000);
    stopHoldingTheLock(a);
    if (QTest::currentTestFailed())
        return;
    const QByteArray before = contents(configPath());

    display.close(window);
    // A bound, not a pause: the window goes before the save, which waits for A as long as
    // A is stopped (up to a minute).
    QVERIFY2(display.waitUntilGone(window, 30000), "the window stays on screen while its save waits");
    QVERIFY(running(pid_t(b->processId())));
    QCOMPARE(processState(a->processId()), 'T');
    QCOMPARE(contents(configPath()), before);

    const QString groupA = BVRSettings::getSessionGroup(documents.at(0));
    const QString groupB = BVRSettings::getSessionGroup(documents.at(1));
    if (signalDuringSave) {
        b->terminate();
        QVERIFY2(b->waitForFinished(30000), "a signal during the save does not end the reader");
        QCOMPARE(b->exitStatus(), QProcess::NormalExit);
        QCOMPARE(b->exitCode(), 0);
        QCOMPARE(processState(a->processId()), 'T');
        QCOMPARE(contents(configPath()), before);
    }
    ::kill(pid_t(a->processId()), SIGCONT);
    for (QProcess *reader : { a, b }) {
        endsInOrder(reader);
        if (QTest::currentTestFailed())
            return;
    }
    QSettings stored(configPath(), QSettings::IniFormat);
    QCOMPARE(stored.value(groupA + "/page").toInt(), 2);
    QCOMPARE(stored.value(groupB + "/page").isValid(), !signalDuringSave);
    if (!signalDuringSave)
        QCOMPARE(stored.value(groupB + "/page").toInt(), 2);
    QCOMPARE(stored.childGroups().size(), 1 + others + (signalDuringSave ? 1 : 2));
    QVERIFY(!QFile::exists(lockPath()));
}

void TestProcess::leftoverLockIsTakenOverAtOnce_data()
{
    QTest::addColumn<QByteArray>("lock");
    const QByteArray app = QFileInfo(BVR_READER_HARNESS).fileName().toUtf8();
    const QByteArray host = QSysInfo::machineHostName().toUtf8();
    // A process of this machine that has ended.
    QProcess ended;
    ended.start("/bin/sh", { "-c", "echo $$" });
    ended.waitForFinished();
    const QByteArray deadPid = ended.readAllStandardOutput().trimmed();
    const QByteArray otherHost = "bookshelf";
    QVERIFY(!deadPid.isEmpty() && host != otherHost);
    // As a power cut leaves a lock made just before, its contents not yet on the disk.
    QTest::newRow("empty") << QByteArray();
    // Cut before the line break of its host name.
    QTest::newRow("cut short") << deadPid + '\n' + app + '\n' + host;
    // Left by a reader on another machine that shares the home: the process it names
    // there says nothing here, even where a process of this machine has that number.
    QTest::newRow("other host") << QByteArray::number(QCoreApplication::applicationPid()) + '\n' + app + '\n'
            + otherHost + "\n0123456789abcdef0123456789abcdef\n01234567-89ab-cdef-0123-456789abcdef\n";
    QTest::newRow("dead pid") << deadPid + '\n' + app + '\n' + host + '\n' + QSysInfo::machineUniqueId() + '\n'
            + QSysInfo::bootUniqueId() + '\n';
}

// A lock file that no process holds is taken over at once: the save of the first start
// behind it (its clean-up of old sessions is due) does not hold up its page, and the save
// of a close by SIGTERM that meets one stores the session and ends the reader.
void TestProcess::leftoverLockIsTakenOverAtOnce()
{
    QFETCH(QByteArray, lock);
    const QString book = home->filePath("book.pdf");
    QVERIFY(writeFile(book, makePdf({ PdfPage(), PdfPage() })));
    newsSeen();
    QVERIFY(writeFile(lockPath(), lock));

    QProcess reader;
    QProcessEnvironment env = environment(false, QByteArray());
    env.insert("BVR_PAGE_ON", "1");
    reader.setProcessEnvironment(env);
    reader.start(BVR_READER_HARNESS, { book });
    const auto kill = qScopeGuard([&reader] {
        reader.kill();
        reader.waitForFinished();
    });
    QCOMPARE(nextLine(reader, kWellWithinTheLockWaitMs), QByteArray("ready"));
    QVERIFY(stored("Global/last-config-clean").isValid());
    QVERIFY(!QFile::exists(lockPath()));

    QVERIFY(writeFile(lockPath(), lock));
    FileEvents looks(lockPath(), IN_OPEN);
    QVERIFY(looks.isValid());
    const QDeadlineTimer closing(kWellWithinTheLockWaitMs);
    reader.terminate();
    QVERIFY(looks.next());
    QVERIFY2(reader.waitForFinished(int(qMax<qint64>(1, closing.remainingTime()))), "the close waited for the lock");
    const QByteArray errors = reader.readAllStandardError();
    std::fwrite(errors.constData(), 1, size_t(errors.size()), stderr);
    QVERIFY2(!errors.contains("could not save"), errors.constData());
    QCOMPARE(reader.exitStatus(), QProcess::NormalExit);
    QCOMPARE(reader.exitCode(), 0);
    QCOMPARE(stored(BVRSettings::getSessionGroup(book) + "/page").toInt(), 2);
    QVERIFY(!QFile::exists(lockPath()));
}

QTEST_GUILESS_MAIN(TestProcess)
#include "tst_process.moc"
