#include "BVRSettings.h"
#include "HostileDjVu.h"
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
    void init();
    void hostileTextDoesNotEndTheReader_data();
    void hostileTextDoesNotEndTheReader();
    void crashAtStartDoesNotRepeat();
    void closeDuringSlowStartEndsTheProcess();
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
};

void TestProcess::init()
{
    home.reset(new QTemporaryDir);
    QVERIFY(home->isValid());
}

bool TestProcess::runReader(const QStringList &arguments, bool closeWhenRunning,
                            QProcess::ExitStatus *status, int *code, const QByteArray &term)
{
    QProcess reader;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home->path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.remove("BVR_CLOSE_WHEN_RUNNING");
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

// The last session's document ends the reader while it opens. The next start comes up
// on the start screen and no longer reopens that document by itself; its session stays.
void TestProcess::crashAtStartDoesNotRepeat()
{
    const QString path = home->filePath("abort.pdf");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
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
    PdfPage page;
    page.lines = QStringList{ QStringLiteral("cut short") };
    const QByteArray pdf = makePdf({ page });
    const QString broken = home->filePath("broken.pdf");
    QVERIFY(writeFile(broken, pdf.left(pdf.size() / 2)));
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
