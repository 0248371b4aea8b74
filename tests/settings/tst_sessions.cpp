#include "BVRFileNameCodec.h"
#include "BVRSettings.h"
#include "BVRSettingsFile.h"
#include "CapturedWarnings.h"
#include "RawNames.h"
#include "SettingsTestHome.h"

#include <QDateTime>
#include <QFile>
#include <QRandomGenerator>
#include <QtTest>

#include <limits>

#include <sys/inotify.h>
#include <unistd.h>

Q_DECLARE_METATYPE(BVRSession)

namespace {

// Notes what happens in the settings folder from its construction on.
class FolderWatch
{
public:
    explicit FolderWatch(const QString &folder) : watch(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (watch >= 0
            && ::inotify_add_watch(watch, QFile::encodeName(folder).constData(),
                                   IN_CREATE | IN_ATTRIB | IN_MODIFY | IN_MOVED_TO | IN_DELETE)
                < 0) {
            ::close(watch);
            watch = -1;
        }
    }
    ~FolderWatch()
    {
        if (watch >= 0)
            ::close(watch);
    }
    bool isValid() const { return watch >= 0; }
    // Whether nothing has happened there. The kernel queues a folder's events as they
    // happen: any would be there by now.
    bool quiet() const
    {
        char events[4096];
        return ::read(watch, events, sizeof events) < 0 && errno == EAGAIN;
    }

private:
    int watch;
};

} // namespace

class TestSessions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { BVRFileNameCodec::installForLocale(); }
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
    void namesNotUtf8KeepTheirOwnSessions();
    void manySessionsSurviveStartAndSave();
    void startReadsFollowTheFile_data();
    void startReadsFollowTheFile();
    void copyIsReplacedNotWrittenThrough();
    void saveKeepsAChangeSizeAndTimeDoNotShow();
    void linkedFileIsSavedIntoItsTarget_data();
    void linkedFileIsSavedIntoItsTarget();
    void fileNotAllSettingsTextIsSavedAndKept();
    void startAndSaveWriteTheFileOnce();
    void oneGroupReadsAsTheWholeFile_data();
    void oneGroupReadsAsTheWholeFile();
    void lookupLeavesTheFolderAlone();
    void saveReadsAsQSettingsWould_data();
    void saveReadsAsQSettingsWould();
    void saveRewritesOnlyItsSections();
    void lineDroppedByARewriteIsSaid();
    void readsWithoutACopyMakeNoSecondName();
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

    // Saving it again, as a close that changed nothing does, leaves the folder alone: not
    // even a scratch file is made there, which a full disk would refuse.
    const FolderWatch folder(home.path() + "/.bvrviewer");
    QVERIFY(folder.isValid());
    BVRSettings().saveSession(&session);
    QVERIFY(folder.quiet());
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


namespace {

QVariantMap allValues(const QString &path)
{
    QSettings raw(path, QSettings::IniFormat);
    QVariantMap values;
    for (const QString &key : raw.allKeys())
        values.insert(key, raw.value(key));
    return values;
}

} // namespace

// Names that differ only in bytes that are not valid UTF-8 (or in how such bytes would
// be shown) keep a session each, through the file and a clean-up, and each stored
// path leads back to its own file.
void TestSessions::namesNotUtf8KeepTheirOwnSessions()
{
    SettingsTestHome home;
    // UTF-8 "café", the UTF-8 of U+FFFD, which is what the Latin-1 name reads as where
    // its byte is not kept, a Latin-1 byte before letters that read as hex digits in an
    // escape, and Latin-1 "café".
    const QList<QByteArray> names = { "caf\xc3\xa9.pdf", "caf\xef\xbf\xbd.pdf", "\xe9" "bad.pdf", "caf\xe9.pdf" };
    const QByteArray folder = QFile::encodeName(home.path()) + '/';
    QStringList paths;
    for (int i = 0; i < names.size(); ++i) {
        QVERIFY(RawNames::writeFile(folder + names.at(i), "%PDF"));
        paths << QFile::decodeName(folder + names.at(i));
        BVRSession session(paths.last(), i + 1, 100, 100, false, QPoint(), QSize(360, 480), 0);
        BVRSettings().saveSession(&session);
    }
    home.write({ { "Global/last-config-clean", QDateTime::currentDateTime().addDays(-30) } });

    BVRSettings settings;
    QCOMPARE(home.groups().size(), 1 + names.size());
    for (int i = 0; i < names.size(); ++i) {
        const BVRSession stored = settings.getSessionForFile(paths.at(i));
        QCOMPARE(stored.file, paths.at(i));
        QCOMPARE(stored.page, i + 1);
    }
    const BVRSession last = settings.getLastSession();
    QCOMPARE(last.page, names.size());
    QCOMPARE(QFile::encodeName(last.file), folder + names.last());
}

// A file of many sessions, some of them partial or odd, goes through what a start
// does (settings objects one after another and nested, reading the preferences, the
// last session and other sessions) without a byte changing; a save then changes
// only its own group and the last-session marker.
void TestSessions::manySessionsSurviveStartAndSave()
{
    SettingsTestHome home;
    QVariantMap stored;
    stored.insert("Global/last-config-clean", QDateTime::currentDateTime());
    stored.insert("Global/word-wrap", true);
    for (int i = 0; i < 3000; ++i) {
        const QString file = QString::fromUtf8("/home/user/Книги/%1 [%2]=;,\"%3.pdf").arg(i).arg(i % 7).arg(i % 3);
        const QString group = BVRSettings::getSessionGroup(file) + QLatin1Char('/');
        stored.insert(group + "file", file);
        stored.insert(group + "page", i % 900 + 1);
        if (i % 5)
            stored.insert(group + "zoom-graphic", 25 * (i % 16 + 1));
        if (i % 7)
            stored.insert(group + "position", QPoint(i % 40, -i));
        stored.insert(group + "size", QSize(480, 854));
        stored.insert(group + "angle", double((i % 7 - 3) * 90));
        if (i % 11 == 0)
            stored.insert(group + "somebody-elses-key", QStringList{"a", "b c"});
    }
    const QString last = QString::fromUtf8("/home/user/Книги/42 [0]=;,\"0.pdf");
    stored.insert("Global/last-session", BVRSettings::getSessionGroup(last));
    home.write(stored);
    const QByteArray bytes = home.fileBytes();
    const QVariantMap before = allValues(home.configPath());
    QCOMPARE(before.size(), stored.size());

    const BVRSession expectedLast(last, 43, 100, 275, false, QPoint(0, 0), QSize(480, 854), -270);
    {
        BVRSettings window;
        QVERIFY(window.isWordWrap());
        QCOMPARE(window.getLastSession(), expectedLast);
        {
            BVRSettings open;
            QCOMPARE(open.getSessionForFile(last), expectedLast);
            BVRSettings save;
            QVERIFY(save.isLoadLastDoc());
        }
    }
    QCOMPARE(BVRSettings().getLastSession(), expectedLast);
    QCOMPARE(home.fileBytes(), bytes);

    const BVRSession saved("/new/book.djvu", 5, 125, 150, true, QPoint(1, 2), QSize(360, 480), 90);
    BVRSettings().saveSession(&saved);
    QVariantMap after = allValues(home.configPath());
    QCOMPARE(after.take("Global/last-session").toString(), QStringLiteral("_new_book.djvu"));
    for (const char *key : {"file", "page", "zoom-text", "zoom-graphic", "fit-to-width", "position",
                               "size", "angle"})
        QVERIFY(after.remove(QStringLiteral("_new_book.djvu/") + QLatin1String(key)));
    QVariantMap unchanged = before;
    unchanged.remove("Global/last-session");
    QCOMPARE(after, unchanged);
    QCOMPARE(BVRSettings().getSessionForFile(last), expectedLast);
}

// A start reads the preferences and the last session from a small copy kept beside
// the settings file. Whatever changes the file behind the reader's back (another
// program rewriting bytes in place within the same second, a deleted file) or
// damages the copy, the next settings object reads what the file holds.
void TestSessions::startReadsFollowTheFile_data()
{
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("encoding");
    QTest::newRow("page, same size") << QByteArray("page=3") << QByteArray("page=4") << 4 << "/docs/a.pdf" << "KOI8-R";
    QTest::newRow("preference, same size") << QByteArray("KOI8-R") << QByteArray("KOI8-U") << 3 << "/docs/a.pdf" << "KOI8-U";
    QTest::newRow("last session moved") << QByteArray("last-session=_docs_a") << QByteArray("last-session=_docs_b")
                                        << 8 << "/docs/b.pdf" << "KOI8-R";
    QTest::newRow("file deleted") << QByteArray() << QByteArray() << 0 << QString() << "UTF-8";
    QTest::newRow("copy damaged") << QByteArray("<copy>") << QByteArray("[Global]\nword-wrap=true\n=") << 3
                                  << "/docs/a.pdf" << "KOI8-R";
}

void TestSessions::startReadsFollowTheFile()
{
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(int, page);
    QFETCH(QString, file);
    QFETCH(QString, encoding);
    SettingsTestHome home;
    BVRSession b("/docs/b.pdf", 8, 100, 100, false, QPoint(), QSize(360, 480), 0);
    BVRSession a("/docs/a.pdf", 3, 100, 100, false, QPoint(), QSize(360, 480), 0);
    {
        BVRSettings writer;
        writer.setTextEncoding("KOI8-R");
        writer.saveSession(&b);
        writer.saveSession(&a);
    }
    QCOMPARE(BVRSettings().getLastSession(), a);
    const QString copy = home.path() + "/.bvrviewer/startup.ini";
    QVERIFY(QFile::exists(copy));

    if (from.isEmpty()) {
        QVERIFY(QFile::remove(home.configPath()));
    } else if (from == "<copy>") {
        QFile damaged(copy);
        QVERIFY(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
        damaged.write(to);
    } else {
        const QByteArray bytes = home.fileBytes();
        QVERIFY(bytes.contains(from));
        QFile inPlace(home.configPath());
        QVERIFY(inPlace.open(QIODevice::ReadWrite));
        QCOMPARE(inPlace.write(QByteArray(bytes).replace(from, to)), qint64(bytes.size()));
        // QSettings itself takes a file of unchanged size and time as unchanged. File
        // times are coarse, so a rewrite this quick could keep the time of the save
        // before it; an editor's, seconds later, would not.
        QVERIFY(inPlace.flush());
        QVERIFY(inPlace.setFileTime(QDateTime::currentDateTime().addSecs(2), QFileDevice::FileModificationTime));
    }

    for (int round = 0; round < 2; ++round) {
        BVRSettings reader;
        QCOMPARE(reader.getTextEncoding(), encoding);
        QVERIFY(!reader.isWordWrap());
        const BVRSession last = reader.getLastSession();
        QCOMPARE(last.file, file);
        QCOMPARE(last.page, page);
        QCOMPARE(reader.getSessionForFile("/docs/b.pdf").page, file.isEmpty() ? 0 : 8);
    }
}

// The copy is written beside its name and renamed over it: a link put in its place
// (to a file of the user's) is replaced, at a start as at a save, and the file it
// pointed at keeps its bytes.
void TestSessions::copyIsReplacedNotWrittenThrough()
{
    SettingsTestHome home;
    const BVRSession a("/docs/a.pdf", 3, 100, 100, false, QPoint(), QSize(360, 480), 0);
    BVRSettings().saveSession(&a);
    const QString dir = home.path() + "/.bvrviewer";
    const QString copy = dir + "/startup.ini";
    const QString notes = home.path() + "/notes.txt";
    {
        QFile file(notes);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("my notes\n");
    }
    const auto linkCopy = [&] {
        QVERIFY(QFile::remove(copy));
        QVERIFY(QFile::link(notes, copy));
    };

    linkCopy();
    QCOMPARE(BVRSettings().getLastSession(), a); // a start
    const BVRSession b("/docs/b.pdf", 8, 100, 100, false, QPoint(), QSize(360, 480), 0);
    linkCopy();
    BVRSettings().saveSession(&b); // a save
    for (int round = 0; round < 2; ++round) {
        QFile file(notes);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("my notes\n"));
        QVERIFY(!QFileInfo(copy).isSymLink());
        QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::System | QDir::Hidden),
                 QStringList({ "config.ini", "startup.ini" }));
        QCOMPARE(BVRSettings().getLastSession(), b);
    }
}

// Another program changes the file without changing its size or time (another reader's
// save within the same second, where file times are coarse). This process, which had
// read the file, reads the change, and a save keeps it: it reads the file afresh under
// the lock.
void TestSessions::saveKeepsAChangeSizeAndTimeDoNotShow()
{
    SettingsTestHome home;
    const BVRSession a("/docs/a.pdf", 3, 100, 100, false, QPoint(), QSize(360, 480), 0);
    const BVRSession b("/docs/b.pdf", 5, 100, 100, false, QPoint(), QSize(360, 480), 0);
    BVRSettings().saveSession(&a);
    BVRSettings().saveSession(&b);
    // Not the last session: read from the file itself.
    QCOMPARE(BVRSettings().getSessionForFile(a.file).page, 3);

    const QDateTime time = QFileInfo(home.configPath()).lastModified();
    const QByteArray bytes = home.fileBytes();
    QVERIFY(bytes.contains("page=3"));
    QFile inPlace(home.configPath());
    QVERIFY(inPlace.open(QIODevice::ReadWrite));
    QCOMPARE(inPlace.write(QByteArray(bytes).replace("page=3", "page=4")), qint64(bytes.size()));
    QVERIFY(inPlace.flush());
    QVERIFY(inPlace.setFileTime(time, QFileDevice::FileModificationTime));
    inPlace.close();
    QCOMPARE(BVRSettings().getSessionForFile(a.file).page, 4);

    const BVRSession c("/docs/c.pdf", 7, 100, 100, false, QPoint(), QSize(360, 480), 0);
    BVRSettings().saveSession(&c);
    QVERIFY(home.fileBytes().contains("page=4"));
    QVERIFY(!home.fileBytes().contains("page=3"));
    BVRSettings reader;
    QCOMPARE(reader.getSessionForFile(a.file).page, 4);
    QCOMPARE(reader.getSessionForFile(c.file), c);
}

void TestSessions::linkedFileIsSavedIntoItsTarget_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("targetExists");
    // Links as the user's own files (dotfiles) make them, relative or not.
    QTest::newRow("to a file") << "<dotfiles>/bvr.ini" << true;
    QTest::newRow("to a file not there yet") << "<dotfiles>/bvr.ini" << false;
    QTest::newRow("relative, through a second link") << "../dotfiles/second-link" << true;
}

// A settings file that is a link stays one: every write goes into the file it leads to,
// made beside that file, and nothing else is left there.
void TestSessions::linkedFileIsSavedIntoItsTarget()
{
    QFETCH(QString, link);
    QFETCH(bool, targetExists);
    SettingsTestHome home;
    const QString dotfiles = home.path() + "/dotfiles";
    const QString target = dotfiles + "/bvr.ini";
    QVERIFY(QDir().mkpath(dotfiles));
    QVERIFY(QDir().mkpath(home.path() + "/.bvrviewer"));
    const BVRSession a("/docs/a.pdf", 3, 100, 100, false, QPoint(), QSize(360, 480), 0);
    if (targetExists) {
        QSettings raw(target, QSettings::IniFormat);
        raw.setValue(BVRSettings::getSessionGroup(a.file) + "/file", a.file);
        raw.setValue(BVRSettings::getSessionGroup(a.file) + "/page", a.page);
    }
    QVERIFY(QFile::link("bvr.ini", dotfiles + "/second-link"));
    QVERIFY(QFile::link(link.replace("<dotfiles>", dotfiles), home.configPath()));

    const BVRSession b("/docs/b.pdf", 8, 100, 100, false, QPoint(), QSize(360, 480), 0);
    BVRSettings().saveSession(&b);
    BVRSettings().setTextEncoding("KOI8-U");

    QVERIFY(QFileInfo(home.configPath()).isSymLink());
    QSettings raw(target, QSettings::IniFormat);
    QCOMPARE(raw.value(BVRSettings::getSessionGroup(b.file) + "/page").toInt(), b.page);
    QCOMPARE(raw.value("Global/text-encoding").toString(), QStringLiteral("KOI8-U"));
    QCOMPARE(raw.value(BVRSettings::getSessionGroup(a.file) + "/page").toInt(), targetExists ? a.page : 0);
    QCOMPARE(QDir(dotfiles).entryList(QDir::Files | QDir::System | QDir::Hidden),
             QStringList({ "bvr.ini", "second-link" }));
    QCOMPARE(QDir(home.path() + "/.bvrviewer").entryList(QDir::Files | QDir::System | QDir::Hidden),
             QStringList({ "config.ini", "startup.ini" }));
    BVRSettings reader;
    QCOMPARE(reader.getLastSession(), b);
    QCOMPARE(reader.getTextEncoding(), QStringLiteral("KOI8-U"));
}

// A settings file that is not all settings text (a link to some other file, an edit gone
// wrong) is saved with those parts kept as they were: a save changes only its groups, and
// has nothing to say about the rest.
void TestSessions::fileNotAllSettingsTextIsSavedAndKept()
{
    SettingsTestHome home;
    home.write({ { "Global/word-wrap", true }, { "Global/last-config-clean", QDateTime::currentDateTime() } });
    {
        QFile file(home.configPath());
        QVERIFY(file.open(QIODevice::Append));
        file.write("\n[no end\nthis is not=settings text\n");
    }
    const QByteArray before = home.fileBytes();
    const BVRSession a("/docs/a.pdf", 3, 100, 100, false, QPoint(), QSize(360, 480), 0);
    CapturedWarnings warnings("bvr.settings");
    BVRSettings().saveSession(&a);
    QCOMPARE(warnings.messages, QStringList());
    QVERIFY(home.fileBytes().contains(before.mid(before.indexOf("\n[no end"))));
    BVRSettings reader;
    QCOMPARE(reader.getLastSession(), a);
    QVERIFY(reader.isWordWrap());
}

namespace {

// Bytes this process has written so far, to any file.
qint64 bytesWritten()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n')) {
        if (line.startsWith("wchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}

// A settings file of `count` sessions, volume i at page i % 300 + 1, no clean-up due,
// volume 7 the last session.
QVariantMap manySessions(int count)
{
    QVariantMap stored;
    stored.insert("Global/last-config-clean", QDateTime::currentDateTime());
    for (int i = 0; i < count; ++i) {
        const QString file = QStringLiteral("/home/user/books/volume-%1.pdf").arg(i);
        stored.insert(BVRSettings::getSessionGroup(file) + "/file", file);
        stored.insert(BVRSettings::getSessionGroup(file) + "/page", i % 300 + 1);
    }
    stored.insert("Global/last-session", BVRSettings::getSessionGroup("/home/user/books/volume-7.pdf"));
    return stored;
}

} // namespace

// A start that looks up another document's session and a save at the close write the
// big file once (the new one) and the small start-up copy: what is read is read from
// the file itself, under a name of its own, not from a copy of it.
void TestSessions::startAndSaveWriteTheFileOnce()
{
    SettingsTestHome home;
    home.write(manySessions(8000));
    const qint64 size = home.fileBytes().size();
    QVERIFY(size > 500000);

    const qint64 before = bytesWritten();
    QVERIFY(before >= 0);
    const BVRSession closed("/home/user/books/volume-41.pdf", 9, 100, 100, false, QPoint(), QSize(360, 480), 0);
    {
        BVRSettings start;
        QCOMPARE(start.getLastSession().page, 8);
        QCOMPARE(start.getSessionForFile(closed.file).page, 42);
        BVRSettings close;
        close.saveSession(&closed);
    }
    const qint64 written = bytesWritten() - before;
    QVERIFY2(written < size * 3 / 2, qPrintable(QStringLiteral("%1 bytes written for a file of %2").arg(written).arg(size)));
    QCOMPARE(BVRSettings().getSessionForFile(closed.file), closed);
    QCOMPARE(home.groups().size(), 1 + 8000);
}

namespace {

// What QSettings reads of a top-level group, asked for the group first as a session
// lookup asks.
QVariantMap groupValues(QSettings &settings, const QString &group)
{
    QVariantMap values;
    settings.beginGroup(group);
    const QStringList keys = settings.allKeys();
    for (const QString &key : keys)
        values.insert(key, settings.value(key));
    settings.endGroup();
    return values;
}

} // namespace

// One group looked up without parsing the rest of the file reads as QSettings reads it
// from the whole file: odd names and values as QSettings writes them, and what a user
// or another program may leave (sections repeated, escapes of their own, headers inside
// values that run over lines, comments, CRLF, a byte-order mark). "others" is how many
// other groups the lookup may parse besides the one asked for.
namespace {

// Adds the rows of settings files that a lookup and a save find groups in, with the columns
// "bytes", "group" and "others".
void addGroupFiles()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("group");
    QTest::addColumn<int>("others");
    // Bytes a save keeps at the start of the file.
    QTest::addColumn<QByteArray>("kept");

    // Written by QSettings: neighbours whose names start or end alike, escapes in
    // names, lists, points, values over lines, quotes and a leading '@'.
    const QStringList names = { "/a", "/a/b", "/A", "/a b", "/docs/caf\u00e9 \u4e66.pdf", "/x=y;z,[w]\".pdf",
                                "/100%25.pdf", "/back\\slash.pdf", "General", "/general", "/@at.pdf" };
    QTemporaryDir scratch;
    const QString written = scratch.path() + "/written.ini";
    {
        QSettings out(written, QSettings::IniFormat);
        for (int i = 0; i < names.size(); ++i) {
            const QString group = BVRSettings::getSessionGroup(names.at(i));
            out.setValue(group + "/file", names.at(i));
            out.setValue(group + "/page", i + 1);
            out.setValue(group + "/position", QPoint(i, -i));
            out.setValue(group + "/size", QSize(480, 854));
            out.setValue(group + "/note", QStringList{ "a, b", " c ", "line\nbreak \"q\" \\ ;" });
            out.setValue(group + "/at", "@Point(1 2)");
        }
        out.setValue("Global/last-session", BVRSettings::getSessionGroup(names.first()));
    }
    QFile file(written);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    for (const QString &name : names)
        QTest::newRow(qPrintable("written " + name)) << bytes << BVRSettings::getSessionGroup(name) << 0 << QByteArray();

    QTest::newRow("repeated section") << QByteArray("[_a]\npage=1\n[_b]\npage=2\n[_a]\nfile=/a\npage=3\n") << "_a" << 0 << QByteArray();
    QTest::newRow("name escaped two ways")
        << QByteArray("[%5Fa]\npage=1\n[_%61]\nfile=/a\n[%U005Fa]\nangle=90\n") << "_a" << 0 << QByteArray();
    QTest::newRow("escapes of its own") << QByteArray("[%+5Fa]\npage=1\n[_a%]\npage=2\n[_b]\npage=3\n") << "_a" << 2 << QByteArray();
    QTest::newRow("Latin-1 byte in a name") << QByteArray("[_caf\xe9]\npage=4\n[_caf]\npage=5\n") << "_caf\u00e9" << 0 << QByteArray();
    QTest::newRow("header in a quoted value") << QByteArray("[_b]\nfile=\"x\n[_a]\npage=9\"\n[_a]\npage=2\n") << "_a" << 0 << QByteArray();
    QTest::newRow("header after an escaped break")
        << QByteArray("[_b]\nfile=x\\\n[_a]\npage=9\n[_c]\n[_a]\nfile=/a\n") << "_a" << 0 << QByteArray();
    QTest::newRow("header after a comment") << QByteArray("[_b]\n; note\n  [_a]\npage=6\n;[_c]\n") << "_a" << 0 << QByteArray();
    QTest::newRow("CRLF and blanks") << QByteArray("[Global]\r\nx=1\r\n\r\n[ _a ]\r\npage=7\r\n[_b]\r\n") << "_a" << 0 << QByteArray();
    QTest::newRow("byte-order mark") << QByteArray("\xef\xbb\xbf[_a]\nfile=\"/caf\xc3\xa9\"\n") << "_a" << 0 << QByteArray();
    QTest::newRow("header ended by a comment") << QByteArray("[_b]\npage=1\n[_a;x]\npage=4\n") << "_a" << 0 << QByteArray();
    QTest::newRow("header not closed") << QByteArray("[_b]\npage=1\n[_a\npage=8\n") << "_a" << 0 << QByteArray();
    QTest::newRow("group only in the top level") << QByteArray("[General]\n_a\\page=3\n_a%2Ffile=/a\n") << "_a" << 0 << QByteArray();
    QTest::newRow("subgroup only") << QByteArray("[_a\\sub]\npage=3\n[_a%2Fx]\npage=4\n") << "_a" << 0 << QByteArray();
    // The file is read in pieces of 64 KiB: a header, and a line break after a backslash,
    // that the first piece's end cuts.
    const auto padded = [](const QByteArray &from) {
        const QByteArray head = "[_pad]\nv=";
        return head + QByteArray(64 * 1024 - head.size() - 1 - from.indexOf('|'), 'x') + '\n'
            + QByteArray(from).remove(from.indexOf('|'), 1);
    };
    QTest::newRow("header across pieces") << padded("[_|a]\npage=5\n[_b]\n") << "_a" << 0 << QByteArray();
    QTest::newRow("break across pieces") << padded("w=\\|\r\n[_a]\npage=5\n[_a]\nfile=/a\n") << "_a" << 0 << QByteArray();
    QTest::newRow("missing") << QByteArray("[Global]\nlast-session=_a\n[_ab]\npage=2\n") << "_a" << 0 << QByteArray();
    QTest::newRow("empty") << QByteArray() << "_a" << 0 << QByteArray();
}

} // namespace

void TestSessions::oneGroupReadsAsTheWholeFile_data()
{
    addGroupFiles();
}

void TestSessions::oneGroupReadsAsTheWholeFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, group);
    QFETCH(int, others);
    SettingsTestHome home;
    QDir().mkpath(home.path() + "/.bvrviewer");
    if (!bytes.isEmpty())
        QVERIFY(RawNames::writeFile(QFile::encodeName(home.configPath()), bytes));

    const std::shared_ptr<QSettings> one = BVRSettingsFile::readGroup(home.configPath(), group);
    QVERIFY(one);
    QSettings whole(home.configPath(), QSettings::IniFormat);
    QCOMPARE(groupValues(*one, group), groupValues(whole, group));
    // Nothing else was parsed, beyond sections whose names only QSettings itself decodes.
    QStringList parsed = one->childGroups();
    parsed.removeAll(group);
    QVERIFY2(parsed.size() <= others, qPrintable(parsed.join(", ")));
}

// A session looked up at a start, with the start-up copy in place, leaves the settings
// folder as it was: it makes no second name for the file as a parse of all of it does.
void TestSessions::lookupLeavesTheFolderAlone()
{
    SettingsTestHome home;
    home.write(manySessions(200));
    // The first start takes the copy that later ones read.
    QCOMPARE(BVRSettings().getLastSession().page, 8);

    BVRSettings start;
    const FolderWatch folder(home.path() + "/.bvrviewer");
    QVERIFY(folder.isValid());
    QCOMPARE(start.getSessionForFile("/home/user/books/volume-41.pdf").page, 42);
    QCOMPARE(start.getSessionForFile("/home/user/books/volume-400.pdf").page, BVRSession().page);
    QVERIFY(folder.quiet());
}

namespace {

// What QSettings gives for every key, with numbers and truth values as the text it
// reads them back as.
QVariantMap comparable(QSettings &settings)
{
    QVariantMap values;
    const QStringList keys = settings.allKeys();
    for (const QString &key : keys) {
        QVariant value = settings.value(key);
        if (value.userType() == QMetaType::Int || value.userType() == QMetaType::Double
            || value.userType() == QMetaType::Bool)
            value = value.toString();
        values.insert(key, value);
    }
    return values;
}

QByteArray randomBytes(int size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator random(seed);
    for (char &c : bytes)
        c = char(random.bounded(256));
    return bytes;
}

// The bytes QSettings writes for a file that holds only `values` (full keys).
QByteArray writtenAlone(const QVariantMap &values)
{
    QTemporaryDir scratch;
    const QString path = scratch.path() + "/alone.ini";
    {
        QSettings out(path, QSettings::IniFormat);
        for (auto it = values.begin(); it != values.end(); ++it)
            out.setValue(it.key(), it.value());
    }
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QVariantMap sessionValues(const BVRSession &session)
{
    const QString group = BVRSettings::getSessionGroup(session.file) + '/';
    return { { group + "file", session.file },          { group + "page", session.page },
             { group + "zoom-text", session.zoomText }, { group + "zoom-graphic", session.zoomGraphic },
             { group + "fit-to-width", session.fitToWidth }, { group + "position", session.position },
             { group + "size", session.size },          { group + "angle", session.angle } };
}

// Sessions as a file of many has them, one section each, volume-N at page N + 1.
QByteArray sessionSections(int from, int count)
{
    QByteArray text;
    for (int i = from; i < from + count; ++i) {
        const QByteArray name = "/home/user/books/volume-" + QByteArray::number(i) + ".pdf";
        text += "\n[" + QByteArray(name).replace('/', '_') + "]\nangle=" + QByteArray::number(i % 4 * 90)
            + "\nfile=" + name + "\nfit-to-width=false\npage=" + QByteArray::number(i + 1)
            + "\nposition=@Point(0 " + QByteArray::number(i) + ")\nsize=@Size(480 854)\nzoom-graphic=100\nzoom-text=100\n";
    }
    return text;
}

} // namespace

// A save reads as QSettings reads the file after setting the same keys on it: the files a
// lookup finds groups in, a file of 20,000 sessions, and files that are partly or wholly
// not settings text. Bytes that were not settings text stay as they were.
void TestSessions::saveReadsAsQSettingsWould_data()
{
    addGroupFiles();
    const QByteArray many = "[Global]\nlast-session=_home_user_books_volume-7.pdf\n" + sessionSections(0, 20000);
    QTest::newRow("20,000 sessions, one of them") << many << "_home_user_books_volume-12345.pdf" << 0 << QByteArray();
    QTest::newRow("20,000 sessions, a new one") << many << "_new.pdf" << 0 << QByteArray();
    const QByteArray garbage = randomBytes(120000, 1);
    QTest::newRow("random bytes") << garbage << "_a" << 0 << garbage;
    const QByteArray damaged = randomBytes(120000, 2) + sessionSections(0, 50);
    QTest::newRow("random bytes, then sessions")
        << damaged << "_home_user_books_volume-20.pdf" << 0 << damaged.left(120000);
    QTest::newRow("ends in quotes") << QByteArray("[_b]\npage=\"1\n2") << "_a" << 0 << QByteArray("[_b]\npage=\"1\n2");
    QTest::newRow("ends after a backslash") << QByteArray("[_b]\npage=1\\") << "_a" << 0 << QByteArray("[_b]\npage=1");
    QTest::newRow("ends in a comment") << QByteArray("[_b]\npage=1\n;x") << "_a" << 0 << QByteArray("[_b]\npage=1\n;x");
    // QSettings writes a file it read after the mark in UTF-8, and without the mark.
    QTest::newRow("byte-order mark, a name not ASCII") << QByteArray("\xef\xbb\xbf[_a]\npage=1\n")
                                                       << QString::fromUtf8("_caf\u00e9") << 0
                                                       << QByteArray("\xef\xbb\xbf[_a]\npage=1\n");
    QTest::newRow("junk line") << QByteArray("[_a]\nthis is junk\npage=2\n") << "_a" << 0 << QByteArray();
}

void TestSessions::saveReadsAsQSettingsWould()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, group);
    QFETCH(QByteArray, kept);
    SettingsTestHome home;
    QDir().mkpath(home.path() + "/.bvrviewer");
    if (!bytes.isEmpty())
        QVERIFY(RawNames::writeFile(QFile::encodeName(home.configPath()), bytes));
    const BVRSession session(QString(group).replace('_', '/'), 9, 125, 150, true, QPoint(3, -4), QSize(480, 854), 90);
    QCOMPARE(BVRSettings::getSessionGroup(session.file), group);

    QTemporaryDir scratch;
    const QString copy = scratch.path() + "/copy.ini";
    QVERIFY(RawNames::writeFile(QFile::encodeName(copy), bytes));
    QSettings oracle(copy, QSettings::IniFormat);
    // What a start writes before the save: the clean-up clock, where it is not there.
    BVRSettings settings;
    const QVariant clean = QSettings(home.configPath(), QSettings::IniFormat).value("Global/last-config-clean");
    QVERIFY(clean.isValid());
    oracle.setValue("Global/last-config-clean", clean);
    const QVariantMap values = sessionValues(session);
    for (auto it = values.begin(); it != values.end(); ++it)
        oracle.setValue(it.key(), it.value());
    oracle.setValue("Global/last-session", group);

    settings.saveSession(&session);
    QFile file(home.configPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().startsWith(kept));
    QSettings saved(home.configPath(), QSettings::IniFormat);
    QCOMPARE(comparable(saved), comparable(oracle));
    QCOMPARE(BVRSettings().getSessionForFile(session.file), session);
    QCOMPARE(BVRSettings().getLastSession(), session);
}

// A save replaces the sections of the groups it changes with what QSettings writes for
// them and keeps every other byte; one that changes nothing writes nothing.
void TestSessions::saveRewritesOnlyItsSections()
{
    SettingsTestHome home;
    QDir().mkpath(home.path() + "/.bvrviewer");
    const QVariantMap global = { { "Global/last-config-clean", QDateTime::currentDateTime() },
                                 { "Global/last-session", "_home_user_books_volume-7.pdf" },
                                 { "Global/word-wrap", true } };
    const QByteArray globalText = writtenAlone(global);
    QVERIFY(globalText.startsWith("[Global]\n"));
    const QByteArray original = globalText + sessionSections(0, 20000);
    QVERIFY(RawNames::writeFile(QFile::encodeName(home.configPath()), original));
    QVariantMap newGlobal = global;

    const BVRSession middle("/home/user/books/volume-12345.pdf", 3, 100, 150, true, QPoint(0, 9), QSize(480, 854), 180);
    BVRSettings().saveSession(&middle);
    newGlobal["Global/last-session"] = "_home_user_books_volume-12345.pdf";
    const QByteArray oldSection = sessionSections(12345, 1).mid(1);
    QByteArray expected = original;
    expected.replace(oldSection, writtenAlone(sessionValues(middle)));
    expected.replace(globalText, writtenAlone(newGlobal));
    QCOMPARE(home.fileBytes(), expected);

    // Nothing changed: the file is not written.
    BVRSettingsFile::Stamp stamp, after;
    QVERIFY(BVRSettingsFile::stampOf(home.configPath(), &stamp));
    BVRSettings().saveSession(&middle);
    QVERIFY(BVRSettingsFile::stampOf(home.configPath(), &after));
    QCOMPARE(after.inode, stamp.inode);
    QCOMPARE(home.fileBytes(), expected);

    // A new group goes at the end.
    const BVRSession fresh("/new/book.djvu", 1, 100, 100, false, QPoint(), QSize(360, 480), 0);
    BVRSettings().saveSession(&fresh);
    const QByteArray middleGlobal = writtenAlone(newGlobal);
    newGlobal["Global/last-session"] = "_new_book.djvu";
    QByteArray withNew = expected;
    withNew.replace(middleGlobal, writtenAlone(newGlobal));
    withNew += "\n" + writtenAlone(sessionValues(fresh));
    QCOMPARE(home.fileBytes(), withNew);
    QCOMPARE(BVRSettings().getSessionForFile(middle.file), middle);
    QCOMPARE(BVRSettings().getLastSession(), fresh);
}

// A whole rewrite (the conversion of the old layout) drops a line that is not settings
// text, and the log says so, even for one such line in the middle of a session.
void TestSessions::lineDroppedByARewriteIsSaid()
{
    SettingsTestHome home;
    home.write({ { "Global/last-config-clean", QDateTime::currentDateTime() },
                 { "LastSession/file", "/docs/old.pdf" },
                 { "LastSession/page", 7 },
                 { "_docs_b.pdf/file", "/docs/b.pdf" } });
    {
        QFile file(home.configPath());
        QVERIFY(file.open(QIODevice::Append));
        file.write("this is not settings text\npage=4\n");
    }
    CapturedWarnings warnings("bvr.settings");
    BVRSettings settings;
    QCOMPARE(warnings.messages.size(), 1);
    QVERIFY2(warnings.messages.first().contains("not settings text"), qPrintable(warnings.messages.first()));
    QCOMPARE(settings.getSessionForFile("/docs/b.pdf").page, 4);
    QCOMPARE(settings.getLastSession().page, 7);
    QVERIFY(!home.fileBytes().contains("this is not"));
}

// Starts that can keep no start-up copy (its name taken by a folder) read the file itself
// each time, and none gives it a second name to parse it whole.
void TestSessions::readsWithoutACopyMakeNoSecondName()
{
    SettingsTestHome home;
    home.write(manySessions(200));
    QVERIFY(QDir().mkpath(home.path() + "/.bvrviewer/startup.ini"));
    QCOMPARE(BVRSettings().getLastSession().page, 8);

    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    QVERIFY(watch >= 0);
    QVERIFY(::inotify_add_watch(watch, QFile::encodeName(home.path() + "/.bvrviewer").constData(),
                                IN_CREATE | IN_MOVED_TO)
            >= 0);
    for (int round = 0; round < 3; ++round) {
        BVRSettings start;
        QCOMPARE(start.getLastSession().page, 8);
        QCOMPARE(start.getSessionForFile("/home/user/books/volume-41.pdf").page, 42);
    }
    alignas(inotify_event) char events[8192];
    QStringList made;
    for (ssize_t got; (got = ::read(watch, events, sizeof events)) > 0;) {
        for (ssize_t at = 0; at < got;) {
            const auto *event = reinterpret_cast<const inotify_event *>(events + at);
            made << QString::fromLocal8Bit(event->name);
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    ::close(watch);
    QVERIFY2(made.filter(QRegularExpression("^config\\.ini\\.")).isEmpty(), qPrintable(made.join(", ")));
}

QTEST_MAIN(TestSessions)
#include "tst_sessions.moc"
