#include "BVREncodings.h"
#include "BVRSettings.h"

#include <QProcess>
#include <QTextCodec>
#include <QTextDecoder>
#include <QtTest>

namespace {

// Sentences of the languages the encodings are made for; each encoding carries some.
const char kSamples[] =
    "Où est la bibliothèque ? L'élève naïve mange une crème brûlée au café.\n"
    "Falsches Üben von Xylophonmusik quält jeden größeren Zwerg.\n"
    "Zażółć gęślą jaźń. Pchnąć w tę łódź jeża lub ośm skrzyń fig.\n"
    "Eĥoŝanĝo ĉiuĵaŭde; la ĝardeno de Ĥarkovo.\n"
    "Ķēniņš ģērbjas, āzis ļaunīgi čūskas šņāc.\n"
    "Įlinkdama fechtuotojo špaga sublykčiojusi pragręžė apvalų arbūzą.\n"
    "Съешь же ещё этих мягких французских булок, да выпей чаю.\n"
    "Чуєш їх, доцю, га? Кумедна ж ти, прощайся без ґольфів!\n"
    "نص حكيم له سر قاطع وذو شأن عظيم مكتوب على ثوب أخضر\n"
    "Ξεσκεπάζω την ψυχοφθόρα βδελυγμία.\n"
    "דג סקרן שט בים מאוכזב ולפתע מצא חברה\n"
    "Pijamalı hasta yağız şoföre çabucak güvendi.\n"
    "Kæmi ný öxi hér, ykist þjófum nú bæði víl og ádrepa.\n"
    "เป็นมนุษย์สุดประเสริฐเลิศคุณค่า\n"
    "Parciais fy jac codi baw hud llawn dŵr ger tŷ Mabon.\n"
    "Törkylempijävongahdus. Šakki ja žeta maksaa 5 €.\n"
    "Înjurând pițigăiat, zoofobul comandă vexat whisky și tequila.\n"
    "Áhkku ja máddarádjá čohkkájedje goađis; ŋ, ŧ, š, ž, đ.\n"
    "いろはにほへと　ちりぬるを。日本語の文章、カタカナと漢字。\n"
    "키스의 고유조건은 입술끼리 만나야 하고 특별한 기술은 필요치 않다.\n"
    "天地玄黄，宇宙洪荒。日月盈昃，辰宿列张。\n"
    "天地玄黃，宇宙洪荒。日月盈昃，辰宿列張。\n"
    "யாமறிந்த மொழிகளிலே தமிழ்மொழி போல் இனிதாவது எங்கும் காணோம்; ஸ்ரீ க்ஷேத்திரம் கௌரவம், ஆர்.\n"
    "Trăm năm trong cõi người ta, chữ tài chữ mệnh khéo là ghét nhau.\n";

QByteArray iconv(const QByteArray &bytes, const QString &from, const QString &to)
{
    QProcess p;
    // -c leaves out what the target cannot carry.
    p.start(QStringLiteral("iconv"), { QStringLiteral("-c"), QStringLiteral("-f"), from, QStringLiteral("-t"), to });
    p.write(bytes);
    p.closeWriteChannel();
    p.waitForFinished();
    return p.readAllStandardOutput();
}

} // namespace

class TestEncodings : public QObject
{
    Q_OBJECT

private slots:
    void everyOfferedNameDecodes_data();
    void everyOfferedNameDecodes();
    void servedCodecsDecodeTheirOwnCharacters_data();
    void servedCodecsDecodeTheirOwnCharacters();
    void realTextDecodesAsIconv_data();
    void realTextDecodesAsIconv();
    void redundantIso2022EscapesDecodeToNothing_data();
    void redundantIso2022EscapesDecodeToNothing();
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

// Sentences in each encoding, made by the C library's iconv, read as iconv reads them:
// in one go and fed a byte at a time, as the text view's page walk feeds them.
// Shift JIS's 0x5C, which Qt reads as a backslash and iconv as a yen sign, is left out
// of the samples; CP1258 writes Vietnamese with combining tones, which iconv composes
// and Qt leaves as they are, so there the two agree once composed.
void TestEncodings::realTextDecodesAsIconv_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("iconvName");
    const QHash<QString, QString> iconvNames = { { "Shift JIS", "SHIFT_JIS" }, { "Apple Roman", "MACINTOSH" },
                                                 { "WINSAMI2", "WIN-SAMI-2" } };
    for (const QString &name : BVRSettings::getSupportedEncodings())
        QTest::newRow(qPrintable(name)) << name << iconvNames.value(name, name);
}

void TestEncodings::realTextDecodesAsIconv()
{
    QFETCH(QString, name);
    QFETCH(QString, iconvName);
    QTextCodec *codec = BVREncodings::codecFor(name);
    QVERIFY(codec);
    const QByteArray bytes = iconv(kSamples, QStringLiteral("UTF-8"), iconvName);
    QString expected = QString::fromUtf8(iconv(bytes, iconvName, QStringLiteral("UTF-8")));
    // Enough of the samples is carried to tell the encoding's own letters apart.
    QVERIFY2(std::count_if(expected.cbegin(), expected.cend(), [](QChar c) { return c.unicode() > 0x7F; }) > 20,
             qPrintable(expected));

    QString whole = codec->toUnicode(bytes);
    QString byByte;
    QTextDecoder decoder(codec);
    for (const char &byte : bytes)
        byByte += decoder.toUnicode(&byte, 1);
    if (name == QLatin1String("CP1258")) {
        expected = expected.normalized(QString::NormalizationForm_C);
        whole = whole.normalized(QString::NormalizationForm_C);
        byByte = byByte.normalized(QString::NormalizationForm_C);
    }
    QCOMPARE(whole, expected);
    QCOMPARE(byByte, expected);
}

// An ISO-2022-JP escape sequence followed at once by another changes nothing and
// decodes to nothing, as iconv reads it; whole, byte by byte, and in pieces that
// split the escapes apart.
void TestEncodings::redundantIso2022EscapesDecodeToNothing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("after kana") << QByteArray("x\x1B$B$3\x1B(B\x1B(B\n");
    QTest::newRow("at the start") << QByteArray("\x1B(B\x1B(Bx\n");
    QTest::newRow("at the start, into kanji") << QByteArray("\x1B(B\x1B$B$3\x1B(B\n");
    QTest::newRow("between ASCII runs") << QByteArray("ab\x1B(B\x1B(Bcd\n");
    QTest::newRow("kanji twice") << QByteArray("a\x1B$B\x1B$B$3$N\x1B(B\n");
    QTest::newRow("JIS 1978 then 1983") << QByteArray("\x1B$@\x1B$B$3\x1B(B\n");
    QTest::newRow("JIS-Roman, then ASCII") << QByteArray("a\x1B(J\x1B(B\\~\n");
    QTest::newRow("ASCII, then JIS-Roman") << QByteArray("a\x1B(B\x1B(J\\~\x1B(B\n");
    QTest::newRow("three in a row") << QByteArray("x\x1B$B\x1B(J\x1B(Bx\n");
    QTest::newRow("kanji, then two back") << QByteArray("\x1B$B$3\x1B(J\x1B(B.\n");
    QTest::newRow("at the end") << QByteArray("x\x1B(B\x1B(B");
    QTest::newRow("one escape only") << QByteArray("x\x1B$B$3$N\x1B(By\n");
}

void TestEncodings::redundantIso2022EscapesDecodeToNothing()
{
    QFETCH(QByteArray, bytes);
    QTextCodec *codec = BVREncodings::codecFor(QStringLiteral("ISO-2022-JP"));
    QVERIFY(codec);
    const QString expected = QString::fromUtf8(iconv(bytes, QStringLiteral("ISO-2022-JP"), QStringLiteral("UTF-8")));
    QVERIFY(!expected.isEmpty());
    QCOMPARE(codec->toUnicode(bytes), expected);
    for (int piece = 1; piece <= 4; ++piece) {
        QTextDecoder decoder(codec);
        QString pieces;
        for (int i = 0; i < bytes.size(); i += piece)
            pieces += decoder.toUnicode(bytes.constData() + i, qMin(piece, int(bytes.size()) - i));
        pieces += decoder.toUnicode("", 0);
        QVERIFY2(pieces == expected, qPrintable(QStringLiteral("in pieces of %1").arg(piece)));
    }
}

QTEST_MAIN(TestEncodings)
#include "tst_encodings.moc"
