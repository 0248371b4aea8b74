#include "BVRFileNameCodec.h"
#include "BVRSettings.h"
#include "HostileDjVu.h"
#include "OddNames.h"
#include "PdfFixture.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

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

private:
    // Runs the reader and waits for it to end; false when it is still running after
    // a minute (it is then killed).
    bool runReader(const QStringList &arguments, bool closeWhenRunning, QProcess::ExitStatus *status,
                   int *code, const QByteArray &term = QByteArray());
    QString configPath() const { return home->filePath(".bvrviewer/config.ini"); }
    QVariant stored(const QString &key) const { return QSettings(configPath(), QSettings::IniFormat).value(key); }

    std::unique_ptr<QTemporaryDir> home;
    // The reader's locale: null keeps this process's environment, empty runs it with
    // none set (the C locale), anything else sets LANG and LC_ALL to it.
    QByteArray locale;
};

void TestProcess::init()
{
    home.reset(new QTemporaryDir);
    QVERIFY(home->isValid());
    locale = QByteArray();
}

bool TestProcess::runReader(const QStringList &arguments, bool closeWhenRunning,
                            QProcess::ExitStatus *status, int *code, const QByteArray &term)
{
    QProcess reader;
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
    reader.setProcessEnvironment(env);
    reader.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    reader.start(BVR_READER_HARNESS, arguments);
    if (!reader.waitForFinished(60000)) {
        reader.kill();
        reader.waitForFinished();
        return false;
    }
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

QTEST_GUILESS_MAIN(TestProcess)
#include "tst_process.moc"
