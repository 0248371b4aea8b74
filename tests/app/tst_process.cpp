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
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>

#include <poll.h>
#include <sched.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <unistd.h>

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

    // Takes up every block but one; true when that is all that is left.
    bool fill()
    {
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
        return filler.error() == QFileDevice::ResourceError && filler.resize(filler.size() / 4096 * 4096 - 4096);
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
        // A sanitizer's run-time library would otherwise insist on coming first.
        env->insert("ASAN_OPTIONS", env->value("ASAN_OPTIONS") + ":verify_asan_link_order=0");
    }

private:
    QString fillerPath() const { return home + QStringLiteral("/filler"); }

    const QString home;
    bool mounted = false;
    bool failWrites = false;
};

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
    void twoReadersEndedTogetherKeepBothSessions();
    void slowPageDoesNotHoldTheEnd_data();
    void slowPageDoesNotHoldTheEnd();

private:
    // The reader's environment: its home, and the test hooks of reader_harness.
    QProcessEnvironment environment(bool closeWhenRunning, const QByteArray &term) const;
    // Runs the reader and waits for it to end; false when it is still running after
    // a minute (it is then killed). What it wrote to its standard error is forwarded
    // and kept in readerErrors.
    bool runReader(const QStringList &arguments, bool closeWhenRunning, QProcess::ExitStatus *status,
                   int *code, const QByteArray &term = QByteArray());
    QString configPath() const { return home->filePath(".bvrviewer/config.ini"); }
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
    env.insert(extraEnvironment);
    env.remove("BVR_TURN_THEN");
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
    // Where this process may not mount, as the next row.
    QTest::newRow("home on a full file system") << true;
    QTest::newRow("home where every write fails") << false;
}

// A session saved onto a full disk: config.ini keeps its bytes (QSettings alone renames
// the empty file it could not write over it), the log says why, once, and the next start
// still has every session and preference.
void TestProcess::fullDiskKeepsTheSettings()
{
    QFETCH(bool, mount);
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
        for (int i = 0; i < 30; ++i) {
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
    QFile config(configPath());
    QVERIFY(config.open(QIODevice::ReadOnly));
    const QByteArray before = config.readAll();
    config.close();

    QVERIFY(disk.fill());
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
    QCOMPARE(stored.childGroups().size(), 1 + 31);
    QCOMPARE(stored.value("Global/last-session").toString(), group);
    QCOMPARE(stored.value("Global/text-encoding").toString(), QStringLiteral("KOI8-R"));
    QCOMPARE(stored.value(group + "/page").toInt(), 2);
}

// Two readers in one home of many sessions, each a page on in a document of its own,
// ended together while a third program saves: each save reads the file as it is once it
// holds the lock, so no save is lost. The test holds the lock until a reader waits for
// it, then saves as that third program would, within the same second (the file's size
// and time unchanged, which a reader that read the file before the lock cannot see).
void TestProcess::twoReadersEndedTogetherKeepBothSessions()
{
    const QByteArray folder = QFile::encodeName(home->path());
    QStringList documents;
    for (const char *name : { "a.pdf", "b.djvu" }) {
        const QString error = OddNames::makeDocument(folder, name);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        documents << home->filePath(QLatin1String(name));
    }
    const QString third = BVRSettings::getSessionGroup("/home/user/books/third.pdf");
    {
        QDir().mkpath(home->filePath(".bvrviewer"));
        QSettings settings(configPath(), QSettings::IniFormat);
        settings.setValue("Global/last-config-clean", QDateTime::currentDateTime());
        settings.setValue("Global/news-shown-version", BVRSettings::getVersion());
        for (int i = 0; i < 5000; ++i) {
            const QString file = QStringLiteral("/home/user/books/volume-%1.pdf").arg(i);
            settings.setValue(BVRSettings::getSessionGroup(file) + "/file", file);
            settings.setValue(BVRSettings::getSessionGroup(file) + "/page", i % 300 + 1);
        }
    }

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
        for (auto &reader : readers) {
            const QDeadlineTimer deadline(60000);
            while (!reader->canReadLine() && reader->waitForReadyRead(int(deadline.remainingTime()))) {
            }
            QCOMPARE(reader->readLine().trimmed(), QByteArray("ready"));
        }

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
    QTest::addColumn<QByteArray>("pdf");
    QTest::addColumn<int>("page");
    QTest::addColumn<QByteArray>("turnThen");
    // Whether the library looks at the stop while it draws that page: the image is
    // drawn in one step that it does not interrupt.
    QTest::addColumn<bool>("libraryStops");
    // The first page at start-up is drawn before the event loop runs: only the signal
    // reaches the process then.
    QTest::newRow("first page, one huge image, SIGTERM") << hugeImagePdf(1, 1) << 1 << QByteArray() << false;
    PdfPage fills;
    fills.mediaBox = "0 0 600 800";
    fills.drawing = manyFills(20000);
    QTest::newRow("first page, many fills, SIGTERM") << makePdf({ fills }) << 1 << QByteArray() << true;
    // A page turned to renders in the render thread while the window answers.
    QTest::newRow("turned to, one huge image, SIGTERM") << hugeImagePdf(2, 2) << 2 << QByteArray("term") << false;
    QTest::newRow("turned to, one huge image, window closed")
        << hugeImagePdf(2, 2) << 2 << QByteArray("close") << false;
}

// A page that keeps the library busy for half a minute: SIGTERM or closing the window
// while it renders ends the reader without waiting for the page, with its session stored.
void TestProcess::slowPageDoesNotHoldTheEnd()
{
    QFETCH(QByteArray, pdf);
    QFETCH(int, page);
    QFETCH(QByteArray, turnThen);
    QFETCH(bool, libraryStops);
    const QString path = home->filePath("slow.pdf");
    QVERIFY(writeFile(path, pdf));
    const QString group = BVRSettings::getSessionGroup(path);
    {
        QDir().mkpath(home->filePath(".bvrviewer"));
        QSettings settings(configPath(), QSettings::IniFormat);
        settings.setValue("Global/news-shown-version", BVRSettings::getVersion());
    }

    QProcess reader;
    QProcessEnvironment env = environment(false, QByteArray());
    if (!turnThen.isEmpty())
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
    if (turnThen.isEmpty()) {
        // The session is stored before the first page is drawn; the signal comes
        // while the library draws it.
        QTRY_COMPARE_WITH_TIMEOUT(stored("Global/last-session").toString(), group, 60000);
        QTRY_VERIFY_WITH_TIMEOUT(draws().contains("drawing 1\n"), 60000);
        reader.terminate();
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(reader.canReadLine() || reader.waitForReadyRead(100), 60000);
        QCOMPARE(reader.readLine(), QByteArray("ending\n"));
    }
    // The wait is only a guard. A reader that waits for a library that does not stop
    // ends only once the library has handed the page back.
    QVERIFY(reader.waitForFinished(120000));
    if (!libraryStops)
        QVERIFY2(!draws().contains("back " + QByteArray::number(page) + '\n'), "the reader waited for the page");
    QCOMPARE(reader.exitStatus(), QProcess::NormalExit);
    QCOMPARE(reader.exitCode(), 0);
    QCOMPARE(stored("Global/last-session").toString(), group);
    QCOMPARE(stored(group + "/page").toInt(), page);
    if (turnThen.isEmpty() && libraryStops) {
        // A page the library stops drawing ends the reader in order: the opening at
        // start is over, and the next start reopens the document by itself.
        QVERIFY(!QFile::exists(home->filePath(".bvrviewer/opening")));
    }
}

QTEST_GUILESS_MAIN(TestProcess)
#include "tst_process.moc"
