#include "WindowTestWorld.h"

#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

// Cases that need a user whom file permissions stop; run as such a user (see
// bvr_add_unprivileged_qtest), also where the suite itself runs as root.

namespace {

const char kStartEnv[] = "BVR_TEST_ONE_START";
const char kOpenEnv[] = "BVR_TEST_OPEN_AND_CLOSE";

// One start of the reader in a process of its own, as a user starts it again: the
// last document opens at the expected page, a few pages are turned, and the window
// is closed. A process of its own, since within one process QSettings keeps the
// values it failed to write.
class OneStart : public QObject
{
    Q_OBJECT

private slots:
    void startTurnAndClose()
    {
        const QStringList args = qEnvironmentVariable(kStartEnv).split(QLatin1Char('|'));
        QCOMPARE(args.size(), 3);
        const QString doc = args.at(0);
        const int page = args.at(1).toInt();
        const int turns = args.at(2).toInt();
        BVRScreen::setOverrideSize(QSize(480, 854));
        FakeDocuments fakes;
        FakeConfig config;
        config.stats = std::make_shared<FakeStats>();
        fakes.add(doc, config);

        auto w = startWindow();
        QTRY_VERIFY(idle(w.get()));
        QVERIFY(w->getDocument());
        QCOMPARE(w->getCurrentPage(), page);
        QCOMPARE(child<QLabel>(w.get(), "pageLabel")->text(), QStringLiteral("%1/5").arg(page));
        for (int i = 0; i < turns; ++i) {
            tap(w.get(), child<QPushButton>(w.get(), "nextButton"));
            QTRY_VERIFY(idle(w.get()));
        }
        QCOMPARE(w->getCurrentPage(), page + turns);
        // Said once, with the reason.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^could not save .*config\\.ini: Permission denied$")));
        QVERIFY(w->close());
    }
};

// One start with the document named in the environment given as the file to open;
// the window is closed once it is shown. What is logged goes to the output.
class OpenAndClose : public QObject
{
    Q_OBJECT

private slots:
    void openAndClose()
    {
        const QString doc = qEnvironmentVariable(kOpenEnv);
        BVRScreen::setOverrideSize(QSize(480, 854));
        FakeDocuments fakes;
        FakeConfig config;
        config.stats = std::make_shared<FakeStats>();
        fakes.add(doc, config);
        auto w = startWindow(doc);
        QTRY_VERIFY(idle(w.get()));
        QCOMPARE(w->getCurrentPage(), 1);
        QVERIFY(w->close());
    }
};

} // namespace

class TestUnprivileged : public QObject
{
    Q_OBJECT

private slots:
    // A settings file that cannot be written keeps what it holds, and every start
    // shows that, whatever later pages were turned to and lost.
    void unsavedPageIsNotReopened()
    {
        World world;
        const QString doc = world.fake("book.pdf");
        world.storeSession(BVRSession(doc, 2, 100, 100, false, QPoint(), QSize(480, 854), 0));
        const QString config = world.home.configPath();
        QVERIFY(QFile::setPermissions(config, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
        QVERIFY2(!QFileInfo(config).isWritable(), "needs a user without rights over the file");
        const QByteArray held = world.home.fileBytes();

        for (int start = 0; start < 3; ++start) {
            QProcess reader;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(kStartEnv, doc + QStringLiteral("|2|2"));
            reader.setProcessEnvironment(env);
            reader.setProcessChannelMode(QProcess::MergedChannels);
            reader.start(QCoreApplication::applicationFilePath(), QStringList());
            QVERIFY(reader.waitForFinished(60000));
            const QByteArray log = reader.readAll();
            QVERIFY2(reader.exitStatus() == QProcess::NormalExit && reader.exitCode() == 0
                         && !log.contains("could not save"),
                     qPrintable(QStringLiteral("start %1:\n%2").arg(start).arg(QString::fromLocal8Bit(log))));
        }
        QCOMPARE(world.home.fileBytes(), held);
    }

    // A home whose settings folder cannot be written: each save says why, once; the
    // clean-up clock, which every new settings object would start, is tried once a run.
    void unwritableFolderSaysWhyOncePerSave()
    {
        World world;
        const QString doc = world.fake("book.pdf");
        const QString folder = world.home.path() + QStringLiteral("/.bvrviewer");
        QVERIFY(QFile::setPermissions(world.home.configPath(), QFileDevice::ReadOwner));
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        QVERIFY2(!QFileInfo(folder).isWritable(), "needs a user without rights over the folder");

        QProcess reader;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kOpenEnv, doc);
        reader.setProcessEnvironment(env);
        reader.setProcessChannelMode(QProcess::MergedChannels);
        reader.start(QCoreApplication::applicationFilePath(), QStringList());
        QVERIFY(reader.waitForFinished(60000));
        const QString log = QString::fromLocal8Bit(reader.readAll());
        QVERIFY2(reader.exitStatus() == QProcess::NormalExit && reader.exitCode() == 0, qPrintable(log));
        // The clock at the start and the session at the close: nothing is saved before
        // the first page of the document named at start shows.
        const QRegularExpression notSaved(QStringLiteral("could not save .*config\\.ini: Permission denied\n"));
        QCOMPARE(log.count(notSaved), 2);
        QCOMPARE(log.count(QStringLiteral("could not save")), 2);
        // The world's home is removed at the end.
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
};

int main(int argc, char **argv)
{
    QApplication::setAttribute(Qt::AA_Use96Dpi, true);
    QApplication app(argc, argv);
    QTEST_SET_MAIN_SOURCE_PATH
    if (qEnvironmentVariableIsSet(kStartEnv)) {
        OneStart start;
        return QTest::qExec(&start, argc, argv);
    }
    if (qEnvironmentVariableIsSet(kOpenEnv)) {
        OpenAndClose open;
        return QTest::qExec(&open, argc, argv);
    }
    TestUnprivileged test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_unprivileged.moc"
