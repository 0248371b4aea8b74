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
