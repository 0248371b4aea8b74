#include "BVRSettings.h"
#include "SettingsTestHome.h"

#include <QDateTime>
#include <QFile>
#include <QtTest>

#include <limits>

Q_DECLARE_METATYPE(BVRSession)

class TestSessions : public QObject
{
    Q_OBJECT

private slots:
    void groupNames_data();
    void groupNames();
    void roundTrip_data();
    void roundTrip();
    void unknownPathGivesDefaultsAndWritesNothing();
    void sharedGroupBelongsToLastSaved();
    void nothingStoredWithoutFile();
    void storedValuesAreChecked_data();
    void storedValuesAreChecked();
    void oldLayoutMigratesOnce();
    void cleanUp_data();
    void cleanUp();
    void cleanUpClockStartsOnNewFile();
};

void TestSessions::groupNames_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("group");
    QTest::newRow("unix path") << "/home/user/MyDocs/book.pdf" << "_home_user_MyDocs_book.pdf";
    QTest::newRow("drive letter") << "C:/books/a.djvu" << "C__books_a.djvu";
    QTest::newRow("backslash stays") << "/a\\b.txt" << "_a\\b.txt";
    QTest::newRow("underscore stays") << "/a_b" << "_a_b";
}

void TestSessions::groupNames()
{
    QFETCH(QString, path);
    QFETCH(QString, group);
    QCOMPARE(BVRSettings::getSessionGroup(path), group);
}

void TestSessions::roundTrip_data()
{
    QTest::addColumn<BVRSession>("session");
    QTest::newRow("plain") << BVRSession("/home/user/MyDocs/book.pdf", 7, 150, 225, false,
                                         QPoint(10, 2000), QSize(480, 854), 90);
    QTest::newRow("cyrillic, blanks, percent") << BVRSession(QString::fromUtf8("/home/user/Книги/мой файл 100%.djvu"),
                                                            1, 25, 400, true, QPoint(0, 0), QSize(854, 480), -270);
    QTest::newRow("negative position") << BVRSession("/tmp/x y/[a]=b;c.txt", 3, 100, 100, false,
                                                     QPoint(-40, -3), QSize(360, 480), 180);
}

void TestSessions::roundTrip()
{
    QFETCH(BVRSession, session);
    SettingsTestHome home;
    BVRSettings().saveSession(&session);

    BVRSettings reader;
    QCOMPARE(reader.getSessionForFile(session.file), session);
    QCOMPARE(reader.getLastSession(), session);
    QCOMPARE(home.read("Global/last-session").toString(), BVRSettings::getSessionGroup(session.file));
}

void TestSessions::unknownPathGivesDefaultsAndWritesNothing()
{
    SettingsTestHome home;
    BVRSession saved("/a/b.pdf", 2, 100, 100, false, QPoint(), QSize(360, 480), 0);
    BVRSettings().saveSession(&saved);
    const QByteArray before = home.fileBytes();

    BVRSettings s;
    const BVRSession session = s.getSessionForFile("/never/saved.pdf");
    QCOMPARE(session, BVRSession());
    QCOMPARE(session.page, 0);
    QCOMPARE(session.size, QSize(360, 480));
    QCOMPARE(home.fileBytes(), before);
}

void TestSessions::sharedGroupBelongsToLastSaved()
{
    SettingsTestHome home;
    BVRSession slash("/a/b", 4, 100, 100, false, QPoint(), QSize(360, 480), 0);
    BVRSession underscore("/a_b", 9, 100, 100, false, QPoint(), QSize(360, 480), 0);
    BVRSettings().saveSession(&slash);
    BVRSettings().saveSession(&underscore);
    // The caller compares the stored file with the path it asked for.
    QCOMPARE(BVRSettings().getSessionForFile("/a/b").file, QStringLiteral("/a_b"));
    QCOMPARE(BVRSettings().getSessionForFile("/a/b").page, 9);
}

void TestSessions::nothingStoredWithoutFile()
{
    SettingsTestHome home;
    BVRSession real("/a/b.pdf", 2, 100, 100, false, QPoint(), QSize(360, 480), 0);
    BVRSettings().saveSession(&real);
    const QByteArray before = home.fileBytes();

    BVRSettings s;
    s.saveSession(nullptr);
    BVRSession empty;
    s.saveSession(&empty);
    QCOMPARE(home.fileBytes(), before);
    QCOMPARE(BVRSettings().getLastSession(), real);
}

void TestSessions::storedValuesAreChecked_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("angle nan") << "angle" << QVariant("nan") << QVariant(0.0);
    QTest::newRow("angle inf") << "angle" << QVariant(std::numeric_limits<double>::infinity()) << QVariant(0.0);
    QTest::newRow("angle huge") << "angle" << QVariant(1e300) << QVariant(0.0);
    QTest::newRow("angle not quarter") << "angle" << QVariant(45.0) << QVariant(0.0);
    QTest::newRow("angle out of range") << "angle" << QVariant(360.0) << QVariant(0.0);
    QTest::newRow("angle text") << "angle" << QVariant("left") << QVariant(0.0);
    QTest::newRow("angle -270") << "angle" << QVariant(-270.0) << QVariant(-270.0);
    QTest::newRow("page negative") << "page" << QVariant(-3) << QVariant(0);
    QTest::newRow("page text") << "page" << QVariant("three") << QVariant(0);
    QTest::newRow("zoom-text negative") << "zoom-text" << QVariant(-100) << QVariant(100);
    QTest::newRow("zoom-graphic negative") << "zoom-graphic" << QVariant(-1) << QVariant(100);
    QTest::newRow("zoom-graphic valid") << "zoom-graphic" << QVariant(325) << QVariant(325);
    // Numbers that do not fit an int read as the default, not wrapped.
    QTest::newRow("page past 32 bits") << "page" << QVariant("4294967297") << QVariant(0);
    QTest::newRow("page just past int") << "page" << QVariant("2147483648") << QVariant(0);
    QTest::newRow("zoom-text huge") << "zoom-text" << QVariant("99999999999") << QVariant(100);
    QTest::newRow("zoom-graphic huge") << "zoom-graphic" << QVariant(qlonglong(1) << 40) << QVariant(100);
    QTest::newRow("page largest int") << "page" << QVariant("2147483647") << QVariant(2147483647);
}

void TestSessions::storedValuesAreChecked()
{
    QFETCH(QString, key);
    QFETCH(QVariant, stored);
    QFETCH(QVariant, expected);
    SettingsTestHome home;
    const QString file = "/docs/a.pdf";
    const QString group = BVRSettings::getSessionGroup(file);
    home.write({ { group + "/file", file }, { group + "/" + key, stored }, { "Global/last-session", group } });

    const BVRSession s = BVRSettings().getSessionForFile(file);
    if (key == "angle")
        QCOMPARE(s.angle, expected.toDouble());
    else if (key == "page")
        QCOMPARE(s.page, expected.toInt());
    else if (key == "zoom-text")
        QCOMPARE(s.zoomText, expected.toInt());
    else
        QCOMPARE(s.zoomGraphic, expected.toInt());
}

void TestSessions::oldLayoutMigratesOnce()
{
    SettingsTestHome home;
    const QString file = "/home/user/old.pdf";
    home.write({ { "LastSession/file", file },
                 { "LastSession/page", 12 },
                 { "LastSession/fit-to-width", true },
                 { "LastSession/position", QPoint(5, 600) },
                 { "LastSession/angle", 90.0 },
                 { "Global/zoom", 175 } });

    BVRSettings first;
    QVERIFY(!home.groups().contains("LastSession"));
    QVERIFY(!home.read("Global/zoom").isValid());
    QVERIFY(!home.read("zoom-text").isValid());
    const QString group = BVRSettings::getSessionGroup(file);
    QCOMPARE(home.read("Global/last-session").toString(), group);
    const BVRSession expected(file, 12, 175, 175, true, QPoint(5, 600), QSize(360, 480), 90);
    QCOMPARE(first.getLastSession(), expected);

    // A second construction finds nothing to convert and leaves the file alone.
    const QByteArray after = home.fileBytes();
    BVRSettings second;
    QCOMPARE(home.fileBytes(), after);
    QCOMPARE(second.getSessionForFile(file), expected);
}

void TestSessions::cleanUp_data()
{
    QTest::addColumn<int>("daysAgo");
    QTest::addColumn<bool>("cleans");
    QTest::newRow("29 days") << 29 << false;
    QTest::newRow("30 days") << 30 << true;
    QTest::newRow("a year") << 365 << true;
}

void TestSessions::cleanUp()
{
    QFETCH(int, daysAgo);
    QFETCH(bool, cleans);
    SettingsTestHome home;
    const QString existing = home.path() + "/here.pdf";
    QFile f(existing);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    const QString gone = home.path() + "/gone.pdf";
    BVRSession a(existing, 1, 100, 100, false, QPoint(), QSize(360, 480), 0);
    BVRSession b(gone, 2, 100, 100, false, QPoint(), QSize(360, 480), 0);
    BVRSettings().saveSession(&a);
    BVRSettings().saveSession(&b);
    home.write({ { "Global/last-config-clean", QDateTime::currentDateTime().addDays(-daysAgo) },
                 { "nofile/page", 3 } });

    BVRSettings s;
    const QStringList groups = home.groups();
    QVERIFY(groups.contains("Global"));
    QVERIFY(groups.contains(BVRSettings::getSessionGroup(existing)));
    QCOMPARE(groups.contains(BVRSettings::getSessionGroup(gone)), !cleans);
    QCOMPARE(groups.contains("nofile"), !cleans);
    const QDateTime stamp = home.read("Global/last-config-clean").toDateTime();
    if (cleans)
        QVERIFY(stamp.secsTo(QDateTime::currentDateTime()) < 60);
    else
        QCOMPARE(stamp.daysTo(QDateTime::currentDateTime()), qint64(daysAgo));
}

void TestSessions::cleanUpClockStartsOnNewFile()
{
    SettingsTestHome home;
    home.write({ { "stale/file", "/no/such/file.pdf" } });
    BVRSettings s;
    // The first construction starts the clock and removes nothing.
    QVERIFY(home.read("Global/last-config-clean").toDateTime().isValid());
    QVERIFY(home.groups().contains("stale"));
}

QTEST_MAIN(TestSessions)
#include "tst_sessions.moc"
