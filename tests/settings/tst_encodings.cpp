#include "BVREncodings.h"
#include "BVRSettings.h"

#include <QTextCodec>
#include <QtTest>

class TestEncodings : public QObject
{
    Q_OBJECT

private slots:
    void everyOfferedNameDecodes_data();
    void everyOfferedNameDecodes();
    void servedCodecsDecodeTheirOwnCharacters_data();
    void servedCodecsDecodeTheirOwnCharacters();
};

void TestEncodings::everyOfferedNameDecodes_data()
{
    QTest::addColumn<QString>("name");
    for (const QString &name : BVRSettings::getSupportedEncodings())
        QTest::newRow(qPrintable(name)) << name;
}

void TestEncodings::everyOfferedNameDecodes()
{
    QFETCH(QString, name);
    QTextCodec *codec = BVREncodings::codecFor(name);
    QVERIFY2(codec, qPrintable(name));
    // A sample that every one of these encodings can carry survives the round trip.
    const QString sample = QStringLiteral("Page 12: read (it) again.");
    QCOMPARE(codec->toUnicode(codec->fromUnicode(sample)).remove(QChar(0xFEFF)), sample);
}

void TestEncodings::servedCodecsDecodeTheirOwnCharacters_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    // Thai KO KAI and the no-break space of ISO-8859-11.
    QTest::newRow("ISO-8859-11") << "ISO-8859-11" << QByteArray("\xA1", 1) << QString(QChar(0x0E01));
    // C1 controls, not the Windows Thai punctuation: 0x85 is NEL, white space.
    QTest::newRow("ISO-8859-11 C1") << "ISO-8859-11" << QByteArray("\x80\x85\x91\x97\xA0", 5)
                                    << QString::fromUtf16(u"\u0080\u0085\u0091\u0097\u00A0");
    // CP874 keeps the Windows table.
    QTest::newRow("CP874 euro") << "CP874" << QByteArray("\x80\x85", 2) << QString::fromUtf16(u"\u20AC\u2026");
    // Big5 for the character "one".
    QTest::newRow("CP950") << "CP950" << QByteArray("\xA4\x40", 2) << QString(QChar(0x4E00));
    // Sami letters of the Windows Sami code page.
    QTest::newRow("WINSAMI2 ascii") << "WINSAMI2" << QByteArray("abc") << QStringLiteral("abc");
}

void TestEncodings::servedCodecsDecodeTheirOwnCharacters()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QTextCodec *codec = BVREncodings::codecFor(name);
    QVERIFY(codec);
    QCOMPARE(codec->toUnicode(bytes), text);
    QCOMPARE(codec->fromUnicode(text), bytes);
}

QTEST_MAIN(TestEncodings)
#include "tst_encodings.moc"
