/*
 * Checks the locale codec that installForLocale puts in place, which QFile::decodeName, encodeName
 * and fromLocal8Bit then go through. Valid UTF-8 decodes as usual. Each byte that is not part of
 * valid UTF-8 becomes the low surrogate U+DC00 plus the byte, and encodes back to that byte. The
 * cases cover fixed and random round trips, strings with no byte form, a real folder listing made
 * with RawNames, and displayName.
 */
#include "BVRFileNameCodec.h"
#include "RawNames.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

// The locale codec that keeps file names that are not valid UTF-8: what it decodes
// encodes back to the same bytes, what Qt lists with it, and how such names are shown.
class TestFileNameCodec : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void installedInPlaceOfUtf8();
    void decodesAndKeepsBytes_data();
    void decodesAndKeepsBytes();
    void everyByteStringRoundTrips();
    void encodesWhatHasNoBytes_data();
    void encodesWhatHasNoBytes();
    void listsFoldersAndFilesOfEveryName();
    void displayName_data();
    void displayName();
};

void TestFileNameCodec::initTestCase()
{
    // Installed once, before any slot runs, so every name conversion below goes through it.
    BVRFileNameCodec::installForLocale();
}

void TestFileNameCodec::installedInPlaceOfUtf8()
{
    QTextCodec *locale = QTextCodec::codecForLocale();
    // The cast checks the codec's type, not merely that some locale codec exists.
    QVERIFY(dynamic_cast<BVRFileNameCodec *>(locale));
    // UTF-8 asked for by name or number is still the real one: text documents and
    // settings decode as before.
    for (QTextCodec *utf8 : { QTextCodec::codecForName("UTF-8"), QTextCodec::codecForMib(106) }) {
        QVERIFY(utf8);
        QVERIFY(utf8 != locale);
        QCOMPARE(utf8->mibEnum(), 106);
        // Real UTF-8 turns the lone E9 into U+FFFD, where the locale codec would keep it as
        // U+DCE9.
        QCOMPARE(utf8->toUnicode("caf\xe9"), QString::fromUtf8("caf\xef\xbf\xbd"));
    }
    // A second call changes nothing.
    BVRFileNameCodec::installForLocale();
    // Getting back the same pointer shows the second install did not replace the codec.
    QCOMPARE(QTextCodec::codecForLocale(), locale);
}

void TestFileNameCodec::decodesAndKeepsBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("decoded");
    // Builds a string from raw UTF-16 units, so lone surrogates can be written, which fromUtf8
    // cannot give.
    const auto u16 = [](std::initializer_list<ushort> units) {
        QString s;
        for (ushort u : units)
            s += QChar(u);
        return s;
    };
    QTest::newRow("ascii") << QByteArray("a b.pdf") << QStringLiteral("a b.pdf");
    QTest::newRow("utf-8") << QByteArray("caf\xc3\xa9") << QString::fromUtf8("caf\xc3\xa9");
    QTest::newRow("four bytes") << QByteArray("\xf0\x9f\x93\x96") << u16({ 0xD83D, 0xDCD6 });
    // U+10080: the low half of the pair lies in the range kept bytes use.
    QTest::newRow("pair ending in DC80") << QByteArray("\xf0\x90\x82\x80") << u16({ 0xD800, 0xDC80 });
    // E9 is not valid UTF-8 on its own: it is kept as 0xDC00 + 0xE9 = U+DCE9, while the ASCII
    // around it decodes as usual.
    QTest::newRow("latin-1") << QByteArray("caf\xe9.pdf") << QStringLiteral("caf") + u16({ 0xDCE9 }) + ".pdf";
    QTest::newRow("cut off at the end") << QByteArray("caf\xc3") << QStringLiteral("caf") + u16({ 0xDCC3 });
    // E2 needs two continuation bytes, and 'x' is not one, so E2 and 82 are each kept as one unit
    // and x decodes as ASCII.
    QTest::newRow("cut off inside") << QByteArray("\xe2\x82x") << u16({ 0xDCE2, 0xDC82, 'x' });
    QTest::newRow("lone continuation") << QByteArray("\x80") << u16({ 0xDC80 });
    // C0 AF would be an overlong slash: both bytes are kept, so no '/' appears in the name.
    QTest::newRow("overlong slash") << QByteArray("\xc0\xaf") << u16({ 0xDCC0, 0xDCAF });
    // The UTF-8 form of U+DCE9 must not read as the kept byte E9.
    QTest::newRow("encoded surrogate") << QByteArray("\xed\xb3\xa9") << u16({ 0xDCED, 0xDCB3, 0xDCA9 });
    // F4 90 would lead past U+10FFFF, so all four bytes are kept.
    QTest::newRow("beyond U+10FFFF") << QByteArray("\xf4\x90\x80\x80") << u16({ 0xDCF4, 0xDC90, 0xDC80, 0xDC80 });
    QTest::newRow("byte-order bytes") << QByteArray("\xff\xfe-x.txt") << u16({ 0xDCFF, 0xDCFE }) + "-x.txt";
}

void TestFileNameCodec::decodesAndKeepsBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, decoded);
    // Each case is checked three ways: decode, encode back, and a fromLocal8Bit round trip.
    QCOMPARE(QFile::decodeName(bytes), decoded);
    QCOMPARE(QFile::encodeName(decoded), bytes);
    QCOMPARE(QString::fromLocal8Bit(bytes).toLocal8Bit(), bytes);
}

void TestFileNameCodec::everyByteStringRoundTrips()
{
    // Short strings over the bytes that matter: ASCII, continuations, every lead.
    const QByteArray alphabet("a/\x80\x8f\x90\x9f\xa0\xbf\xc0\xc1\xc2\xdf\xe0\xe1\xed\xee\xef\xf0\xf1\xf4\xf5\xfe\xff");
    // A fixed seed gives the same 50,000 strings on every run, so a failure repeats.
    QRandomGenerator random(19);
    for (int round = 0; round < 50000; ++round) {
        QByteArray bytes;
        // bounded(9) gives lengths 0 to 8, the empty string included.
        const int length = random.bounded(9);
        for (int i = 0; i < length; ++i)
            bytes += alphabet.at(random.bounded(alphabet.size()));
        const QString name = QFile::decodeName(bytes);
        if (QFile::encodeName(name) != bytes)
            QFAIL(qPrintable(QStringLiteral("%1 does not round-trip").arg(QString::fromLatin1(bytes.toHex(' ')))));
    }
}

void TestFileNameCodec::encodesWhatHasNoBytes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("lone high surrogate") << QString(QChar(0xD800)) + "x" << QByteArray("?x");
    QTest::newRow("high surrogate at the end") << "x" + QString(QChar(0xDBFF)) << QByteArray("x?");
    // U+DC41 lies below DC80, the lowest unit a kept byte gives (0x80), so it stands for no byte.
    QTest::newRow("low surrogate below the kept bytes") << QString(QChar(0xDC41)) << QByteArray("?");
}

void TestFileNameCodec::encodesWhatHasNoBytes()
{
    QFETCH(QString, name);
    QTEST(QFile::encodeName(name), "bytes");
    // canEncode must agree that the '?' lost the character.
    QVERIFY(!QTextCodec::codecForLocale()->canEncode(name));
}

void TestFileNameCodec::listsFoldersAndFilesOfEveryName()
{
    QTemporaryDir dir;
    // The base is kept as bytes, so raw names can be appended without decoding them.
    const QByteArray base = QFile::encodeName(dir.path()) + '/';
    const QList<QByteArray> folders = { "caf\xe9", "\xc3", "ok" };
    // Valid UTF-8 "café" sits beside Latin-1 "caf\xe9.pdf"; the two must list as distinct entries.
    const QList<QByteArray> files = { "caf\xe9.pdf", "\xff\xfe-x.txt", "scan \xe2\x82.tif", "caf\xc3\xa9.pdf" };
    QStringList expected;
    for (const QByteArray &name : folders) {
        QVERIFY(RawNames::makeFolder(base + name));
        expected << QFile::decodeName(name);
    }
    for (const QByteArray &name : files) {
        QVERIFY(RawNames::writeFile(base + name, "x"));
        expected << QFile::decodeName(name);
    }
    // The listing decodes on-disk bytes through the locale codec. Both lists are sorted because
    // the listing order is not fixed.
    QStringList listed = QDir(dir.path()).entryList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot);
    listed.sort();
    expected.sort();
    QCOMPARE(listed, expected);
    // And each listed path leads back to its entry.
    const QFileInfoList infos = QDir(dir.path()).entryInfoList(QDir::Files);
    QCOMPARE(infos.size(), files.size());
    for (const QFileInfo &info : infos) {
        // The decoded path must encode back to the exact on-disk bytes for the file to be found;
        // each holds the one byte "x".
        QVERIFY(QFile::exists(info.filePath()));
        QCOMPARE(info.size(), qint64(1));
    }
}

void TestFileNameCodec::displayName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    const QString replacement(QChar::ReplacementCharacter);
    // Each kept byte shows as U+FFFD; valid names, a surrogate pair included, are left as they
    // are.
    QTest::newRow("kept bytes") << QFile::decodeName("\xff\xfe-x.txt") << replacement + replacement + "-x.txt";
    QTest::newRow("valid names unchanged") << QString::fromUtf8("caf\xc3\xa9 \xf0\x90\x82\x80.pdf")
                                           << QString::fromUtf8("caf\xc3\xa9 \xf0\x90\x82\x80.pdf");
    QTest::newRow("lone high surrogate") << QString(QChar(0xD800)) + "x" << replacement + "x";
}

void TestFileNameCodec::displayName()
{
    QFETCH(QString, name);
    QTEST(BVRFileNameCodec::displayName(name), "shown");
}

// Runs without a GUI application, since no widgets are made.
QTEST_GUILESS_MAIN(TestFileNameCodec)
#include "tst_filenamecodec.moc"
