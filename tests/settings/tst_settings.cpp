#include "BVRSettings.h"
#include "BVRStartupGuard.h"
#include "SettingsTestHome.h"

#include <QFontDatabase>
#include <QLockFile>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    void firstStart();
    void storedValuesAreValidated_data();
    void storedValuesAreValidated();
    void settersWriteThrough();
    void unchangedValuesAreNotRewritten();
    void supportedEncodingsList();
    void startMarkReplacesALink();
    void leftoversOfKilledSavesAreRemoved_data();
    void leftoversOfKilledSavesAreRemoved();
};

void TestSettings::firstStart()
{
    SettingsTestHome home;
    QVERIFY(!QDir(home.path() + "/.bvrviewer").exists());
    BVRSettings s;
    QVERIFY(QDir(home.path() + "/.bvrviewer").exists());
    QCOMPARE(s.isLoadLastDoc(), true);
    QCOMPARE(s.isFullscreenMode(), false);
    QCOMPARE(s.isWordWrap(), false);
    QCOMPARE(s.isTextModeNoted(), false);
    QCOMPARE(s.isInvertedColors(), false);
    QCOMPARE(s.isNewsShown(), false);
    QCOMPARE(s.getLastOpenDir(), QDir::homePath());
    QCOMPARE(s.getTextEncoding(), QStringLiteral("UTF-8"));
    if (!QFontDatabase().families().contains(QStringLiteral("Nokia Sans S60")))
        QCOMPARE(s.getFontFamily(), QStringLiteral("Sans Serif"));
    // Validation happens in memory only: nothing but the clean-up clock is written.
    QVERIFY(!home.read("Global/load-last-doc").isValid());
    QVERIFY(!home.read("Global/last-open-dir").isValid());
}

void TestSettings::storedValuesAreValidated_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("expected");

    const QString installed = QFontDatabase().families().value(0);
    QTest::newRow("encoding wrong case") << "text-encoding" << QVariant("utf-8") << "UTF-8";
    QTest::newRow("encoding underscore") << "text-encoding" << QVariant("Shift_JIS") << "UTF-8";
    QTest::newRow("encoding with blank") << "text-encoding" << QVariant("Shift JIS") << "Shift JIS";
    QTest::newRow("encoding last") << "text-encoding" << QVariant("WINSAMI2") << "WINSAMI2";
    QTest::newRow("dir missing") << "last-open-dir" << QVariant("/no/such/folder") << "<home>";
    QTest::newRow("dir empty") << "last-open-dir" << QVariant("") << "<home>";
    QTest::newRow("dir exists") << "last-open-dir" << QVariant("/tmp") << "/tmp";
    QTest::newRow("font missing") << "font-family" << QVariant("No Such Font 123") << "Sans Serif";
    if (!installed.isEmpty())
        QTest::newRow("font installed") << "font-family" << QVariant(installed) << installed;
    QTest::newRow("news same version") << "news-shown-version" << QVariant("2.1.2") << "true";
    QTest::newRow("news older version") << "news-shown-version" << QVariant("2.1.1") << "false";
    QTest::newRow("news trailing blank") << "news-shown-version" << QVariant("2.1.2 ") << "false";
}

void TestSettings::storedValuesAreValidated()
{
    QFETCH(QString, key);
    QFETCH(QVariant, stored);
    QFETCH(QString, expected);

    SettingsTestHome home;
    home.write({ { "Global/" + key, stored } });
    if (expected == "<home>")
        expected = QDir::homePath();

    BVRSettings s;
    QString actual;
    if (key == "text-encoding")
        actual = s.getTextEncoding();
    else if (key == "last-open-dir")
        actual = s.getLastOpenDir();
    else if (key == "font-family")
        actual = s.getFontFamily();
    else
        actual = s.isNewsShown() ? "true" : "false";
    QCOMPARE(actual, expected);
    // The stored value stays as it was until a setter replaces it.
    QCOMPARE(home.read("Global/" + key), stored);
}

void TestSettings::settersWriteThrough()
{
    SettingsTestHome home;
    {
        BVRSettings s;
        s.setLoadLastDoc(false);
        s.setFullscreenMode(true);
        s.setWordWrap(true);
        s.setInvertedColors(true);
        s.setTextModeNoted();
        s.setNewsShown();
        s.setLastOpenDir("/tmp");
        s.setFontFamily("Sans Serif");
        s.setTextEncoding("KOI8-R");
        // Written at once, before the object goes away.
        QCOMPARE(home.read("Global/word-wrap").toBool(), true);
        QCOMPARE(home.read("Global/news-shown-version").toString(), QStringLiteral("2.1.2"));
    }
    BVRSettings s;
    QCOMPARE(s.isLoadLastDoc(), false);
    QCOMPARE(s.isFullscreenMode(), true);
    QCOMPARE(s.isWordWrap(), true);
    QCOMPARE(s.isInvertedColors(), true);
    QCOMPARE(s.isTextModeNoted(), true);
    QCOMPARE(s.isNewsShown(), true);
    QCOMPARE(s.getLastOpenDir(), QStringLiteral("/tmp"));
    QCOMPARE(s.getTextEncoding(), QStringLiteral("KOI8-R"));
}

// Storing what the file already holds leaves the file alone, since every write rewrites
// each stored session; a value the file does not hold yet, even the default, is written.
void TestSettings::unchangedValuesAreNotRewritten()
{
    SettingsTestHome home;
    const auto inode = [&home]() {
        struct stat info;
        return ::stat(QFile::encodeName(home.configPath()).constData(), &info) == 0 ? info.st_ino : ino_t(0);
    };
    {
        BVRSettings s;
        s.setWordWrap(true);
        s.setTextEncoding("KOI8-R");
    }
    const ino_t written = inode();
    QVERIFY(written != 0);
    {
        BVRSettings s;
        s.setWordWrap(true);
        s.setTextEncoding("KOI8-R");
    }
    QCOMPARE(inode(), written);

    BVRSettings().setLoadLastDoc(true);
    QVERIFY(inode() != written);
    QCOMPARE(home.read("Global/load-last-doc").toBool(), true);
}

void TestSettings::supportedEncodingsList()
{
    QStringList list = BVRSettings::getSupportedEncodings();
    QCOMPARE(list.size(), 47);
    QCOMPARE(list.first(), QStringLiteral("UTF-8"));
    QCOMPARE(list.last(), QStringLiteral("WINSAMI2"));
    QVERIFY(list.contains("Shift JIS"));
    QVERIFY(!list.contains("ISO-8859-12"));
    QCOMPARE(list.removeDuplicates(), 0);
    list.clear();
    QCOMPARE(BVRSettings::getSupportedEncodings().size(), 47);
    QCOMPARE(BVRSettings::getVersion(), QStringLiteral("2.1.2"));
}

// The mark of a document being opened at start is written beside its name and renamed
// over it: a link put in its place (to a file of the user's) is replaced, and the file
// it pointed at keeps its bytes.
void TestSettings::startMarkReplacesALink()
{
    SettingsTestHome home;
    const QString dir = home.path() + "/.bvrviewer";
    QVERIFY(QDir().mkpath(dir));
    const QString notes = home.path() + "/notes.txt";
    {
        QFile file(notes);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("my notes\n");
    }
    QVERIFY(QFile::link(notes, dir + "/opening"));
    BVRStartupGuard::begin("/docs/a.pdf");
    QVERIFY(!QFileInfo(dir + "/opening").isSymLink());
    QCOMPARE(BVRStartupGuard::takeUnfinished(), QStringLiteral("/docs/a.pdf"));
    QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::System | QDir::Hidden), QStringList());
    QFile file(notes);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("my notes\n"));
}

void TestSettings::leftoversOfKilledSavesAreRemoved_data()
{
    QTest::addColumn<bool>("saveRuns");
    QTest::newRow("no save running") << false;
    // Another reader holds the lock: what looks left over may be its save's.
    QTest::newRow("another reader saving") << true;
}

// What saves killed before they ended left beside the settings (older than a minute)
// goes at the next start; what a save in progress has made stays, and so do files of
// other names and a name of a read in progress, which is the settings file itself under
// another name (its time is the file's).
void TestSettings::leftoversOfKilledSavesAreRemoved()
{
    QFETCH(bool, saveRuns);
    SettingsTestHome home;
    const QString dir = home.path() + "/.bvrviewer";
    home.write({ { "Global/last-config-clean", QDateTime::currentDateTime() } });
    const QString config = home.configPath();
    {
        QFile file(config);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-120), QFileDevice::FileModificationTime));
    }
    QVERIFY(::link(QFile::encodeName(config).constData(), QFile::encodeName(dir + "/config.ini.LiNkEd.tmp").constData())
            == 0);
    const QStringList leftovers = { "startup.ini.AbCdEf", "startup.ini.AbCdEf.lock", "startup.ini.AbCdEf.GhIjKl",
                                    "opening.QwErTy", "config.ini.AbCdEf.tmp", "config.ini.AbCdEf.tmp.lock",
                                    "config.ini.AbCdEf.tmp.GhIjKl", "startup.ini.ZyXwVu.tmp" };
    const QStringList others = { "config.ini.backup", "config.ini.bak", "startup.ini.old", "notes.txt" };
    const QStringList recent = { "config.ini.QaZwSx.tmp", "startup.ini.QaZwSx" };
    for (const QString &name : leftovers + others + recent) {
        QFile file(dir + '/' + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write("x") == 1 && file.flush());
        if (!recent.contains(name))
            QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-120), QFileDevice::FileModificationTime));
    }
    QLockFile saving(config + ".lock");
    if (saveRuns)
        QVERIFY(saving.tryLock(0));

    BVRSettings s;
    QStringList left = QDir(dir).entryList(QDir::Files | QDir::System | QDir::Hidden);
    QStringList expected = others + recent + QStringList{ "config.ini", "config.ini.LiNkEd.tmp", "startup.ini" };
    if (saveRuns)
        expected << leftovers << "config.ini.lock";
    left.sort();
    expected.sort();
    QCOMPARE(left, expected);
}

QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
