#include "BVREncodings.h"
#include "BVRTextDocument.h"
#include "ScratchDir.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTextCodec>
#include <QtTest>

namespace {

QStringList words(const QString &text)
{
    QStringList out;
    QString word;
    for (QChar c : text) {
        if (c.isSpace()) {
            if (!word.isEmpty())
                out.append(word);
            word.clear();
        } else {
            word.append(c);
        }
    }
    if (!word.isEmpty())
        out.append(word);
    return out;
}

QString pageText(BVRTextDocument &doc, int page)
{
    doc.renderPage(page);
    return doc.getText();
}

QStringList wordsOfAllPages(BVRTextDocument &doc)
{
    QStringList all;
    for (int page = 1; page <= doc.getNumberOfPages(); ++page)
        all += words(pageText(doc, page));
    return all;
}

// Letters of many scripts; each encoding keeps those it can carry both ways. "Р", "х"
// and "à" hold the bytes 0xA0 and 0x85 in UTF-8.
const QString &alphabet()
{
    static const QString letters = QString::fromUtf8(
        "abcdefghijklmnopqrstuvwxyzABCXYZ0123456789"
        "àèéìòùçñßøåäöüÀÉ"
        "абвгдежзийклмнопрстуфхцчшщъыьэюяРхАБВЖЯёЁ"
        "αβγδεζηθλμπσωΩΣ"
        "אבגדהוזחט"
        "ابتثجحخدذ"
        "กขคงจฉชซ"
        "あいうえおかきくけこアイウエオカキ漢字日本語東京"
        "中文汉字简体繁體"
        "한국어글자"
        "ĄĆĘŁŃŚŹŻąćęłńśźż"
        "ğışŞİĞ"
        "அஆஇஈஉஎகஙசஞடணதநபம"
        "Ġ丠" // a 0x20 byte inside UTF-16 and UTF-32 characters
        "\U0001D11E\U0001F600");
    return letters;
}

QStringList lettersFor(QTextCodec *codec)
{
    QStringList out;
    for (int i = 0; i < alphabet().size(); ++i) {
        QString c = alphabet().mid(i, alphabet().at(i).isHighSurrogate() ? 2 : 1);
        if (c.size() == 2)
            ++i;
        QTextCodec::ConverterState state(QTextCodec::ConvertInvalidToNull);
        const QByteArray encoded = codec->fromUnicode(c.constData(), c.size(), &state);
        if (state.invalidChars == 0 && codec->toUnicode(encoded) == c)
            out.append(c);
    }
    return out;
}

// Words of 1 to 12 letters separated by blanks and line breaks, `size` bytes or more.
QString sampleText(QTextCodec *codec, int size, quint32 seed, const QString &only = QString())
{
    const QStringList letters = only.isEmpty() ? lettersFor(codec) : only.split(QString(), Qt::SkipEmptyParts);
    QRandomGenerator rng(seed);
    QString text;
    while (codec->fromUnicode(text).size() < size) {
        for (int n = 0; n < 200; ++n) {
            const int len = 1 + int(rng.bounded(12));
            for (int i = 0; i < len; ++i)
                text += letters.at(int(rng.bounded(letters.size())));
            text += rng.bounded(8) == 0 ? QStringLiteral("\n") : QStringLiteral(" ");
        }
    }
    return text;
}

// Runs of `runMin` to `runMax` bytes of the encoding's letters outside ASCII, without
// white space, each ended by a full stop and a line break or by a blank, as in Chinese
// and Japanese text.
QString runsWithoutAscii(QTextCodec *codec, int size, int runMin, int runMax, quint32 seed)
{
    QStringList letters;
    QVector<int> widths; // bytes of each letter
    for (const QString &c : lettersFor(codec)) {
        if (c.at(0).unicode() >= 0x80) {
            letters.append(c);
            // Without a byte-order mark or the escapes around a run.
            widths.append((codec->fromUnicode(c.repeated(11)).size() - codec->fromUnicode(c).size()) / 10);
        }
    }
    const QString stop = codec->canEncode(QChar(0x3002)) ? QString(QChar(0x3002)) : QStringLiteral(".");
    QRandomGenerator rng(seed);
    QString text;
    int bytes = 0;
    while (bytes < size) {
        const int runBytes = runMin + int(rng.bounded(runMax - runMin));
        for (int n = 0; n < runBytes;) {
            const int i = int(rng.bounded(letters.size()));
            text += letters.at(i);
            n += widths.at(i);
        }
        text += rng.bounded(2) ? stop + QStringLiteral("\n") : QStringLiteral(" ");
        bytes += runBytes;
    }
    return text;
}

// Laid end to end, the pages give the decoded whole: no character lost, doubled or
// changed; only white space where two pages meet may go.
void comparePagesWithWhole(BVRTextDocument &doc, const QString &whole, const QString &what)
{
    int at = 0;
    for (int page = 1; page <= doc.getNumberOfPages(); ++page) {
        doc.renderPage(page);
        const QString text = doc.getText();
        int from = 0;
        while (from < text.size() && text.at(from).isSpace())
            ++from;
        while (at < whole.size() && whole.at(at).isSpace())
            ++at;
        const QString body = text.mid(from);
        if (whole.mid(at, body.size()) != body) {
            int i = 0;
            while (i < body.size() && at + i < whole.size() && body.at(i) == whole.at(at + i))
                ++i;
            QFAIL(qPrintable(QStringLiteral("%1: page %2 of %3 differs from the whole at its character %4 of %5: U+%6, not U+%7")
                                 .arg(what).arg(page).arg(doc.getNumberOfPages()).arg(from + i).arg(text.size())
                                 .arg(body.at(i).unicode(), 4, 16, QLatin1Char('0'))
                                 .arg(whole.at(at + i).unicode(), 4, 16, QLatin1Char('0'))));
        }
        at += body.size();
    }
    QVERIFY2(whole.mid(at).trimmed().isEmpty(),
             qPrintable(QStringLiteral("%1: %2 characters after the last page").arg(what).arg(whole.size() - at)));
}

QByteArray iconv(const QByteArray &bytes, const QString &to, const QString &from = QStringLiteral("UTF-8"))
{
    QProcess p;
    p.start(QStringLiteral("iconv"), { QStringLiteral("-f"), from, QStringLiteral("-t"), to });
    p.write(bytes);
    p.closeWriteChannel();
    p.waitForFinished();
    return p.readAllStandardOutput();
}

} // namespace

class TestTextDocument : public QObject
{
    Q_OBJECT

private:
    ScratchDir dir;

    QString write(const QByteArray &bytes) { return dir.write(bytes, QStringLiteral(".txt")); }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
    }

    void pageCount_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("pages");
        QTest::newRow("empty") << 0 << 0;
        QTest::newRow("one byte") << 1 << 1;
        QTest::newRow("one slice") << 5120 << 1;
        QTest::newRow("two slices") << 10240 << 2;
        QTest::newRow("a byte more") << 10241 << 3;
    }

    void pageCount()
    {
        QFETCH(int, size);
        QFETCH(int, pages);
        BVRTextDocument doc(write(QByteArray(size, 'x')), nullptr);
        QVERIFY(doc.isValid());
        QCOMPARE(doc.getNumberOfPages(), pages);
        doc.renderPage(pages + 1);
        QVERIFY(doc.getText().isEmpty());
        doc.renderPage(0);
        QVERIFY(doc.getText().isEmpty());
    }

    // For every offered encoding, with the text shifted over many offsets so that the
    // page ends fall inside characters of every length, the pages together hold every
    // word of the file exactly once and in order.
    void pagesHoldEveryWordOnce_data()
    {
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QByteArray>("mark");
        QTest::addColumn<QString>("iconvName"); // encode with iconv rather than Qt
        QTest::addColumn<QString>("letters");   // the only letters used, when given
        for (const QString &name : BVREncodings::names())
            QTest::newRow(qPrintable(name)) << name << QByteArray() << QString() << QString();
        // Letters whose UTF-8 bytes include 0xA0 and 0x85, read as blanks in Latin-1.
        QTest::newRow("UTF-8 Cyrillic and Italian") << "UTF-8" << QByteArray() << QString()
                                                    << QString::fromUtf8("РхàРхàабвлоè");
        QTest::newRow("UTF-16 big-endian mark") << "UTF-16" << QByteArray("\xFE\xFF") << "UTF-16BE" << QString();
        QTest::newRow("UTF-16 little-endian mark") << "UTF-16" << QByteArray("\xFF\xFE") << "UTF-16LE" << QString();
        QTest::newRow("UTF-16BE with mark") << "UTF-16BE" << QByteArray("\xFE\xFF") << "UTF-16BE" << QString();
        QTest::newRow("UTF-16LE iconv") << "UTF-16LE" << QByteArray() << "UTF-16LE" << QString();
        QTest::newRow("UTF-32 big-endian mark") << "UTF-32" << QByteArray("\0\0\xFE\xFF", 4) << "UTF-32BE" << QString();
        QTest::newRow("UTF-8 with mark") << "UTF-8" << QByteArray("\xEF\xBB\xBF") << "UTF-8" << QString();
        QTest::newRow("KOI8-R iconv") << "KOI8-R" << QByteArray() << "KOI8-R" << QString();
        QTest::newRow("CP1251 iconv") << "CP1251" << QByteArray() << "CP1251" << QString();
        QTest::newRow("Shift JIS iconv") << "Shift JIS" << QByteArray() << "SHIFT_JIS" << QString();
    }

    void pagesHoldEveryWordOnce()
    {
        QFETCH(QString, encoding);
        QFETCH(QByteArray, mark);
        QFETCH(QString, iconvName);
        QFETCH(QString, letters);
        QTextCodec *codec = BVREncodings::codecFor(encoding);
        QVERIFY(codec);
        QTextCodec *writer = iconvName.isEmpty() ? codec : BVREncodings::codecFor(iconvName);
        QVERIFY(writer);
        const QString text = sampleText(writer, 16000, 7, letters);
        const QStringList expected = words(text);
        QVERIFY(expected.size() > 300);
        // iconv runs once per row: its encodings carry no state across the prefix.
        const QByteArray iconvBody = iconvName.isEmpty() ? QByteArray() : iconv(text.toUtf8(), iconvName);
        const QByteArray iconvW = iconvName.isEmpty() ? QByteArray() : iconv("w", iconvName);
        // Every byte starts a character in single-byte sets: a few shifts do there.
        const bool multiByte = writer->fromUnicode(text).size() > text.size();
        for (int shift = 0; shift < (multiByte ? 16 : 4); ++shift) {
            QByteArray bytes = iconvName.isEmpty()
                ? codec->fromUnicode(QString(shift, QLatin1Char('w')) + text)
                : iconvW.repeated(shift) + iconvBody;
            // Qt writes a mark of its own for UTF-16 and UTF-32; keep only the one chosen.
            if (iconvName.isEmpty() && (encoding == "UTF-16" || encoding == "UTF-32"))
                bytes.remove(0, encoding == "UTF-16" ? 2 : 4);
            BVRTextDocument doc(write(mark + bytes), nullptr);
            doc.setEncoding(encoding);
            QCOMPARE(doc.getEncoding(), encoding);
            QStringList got = wordsOfAllPages(doc);
            QVERIFY(!got.isEmpty());
            const QString first = got.takeFirst();
            QCOMPARE(first, QString(shift, QLatin1Char('w')) + expected.first());
            if (got != expected.mid(1)) {
                int i = 0;
                while (i < got.size() && i + 1 < expected.size() && got.at(i) == expected.at(i + 1))
                    ++i;
                QFAIL(qPrintable(QStringLiteral("shift %1: word %2 is \"%3\", expected \"%4\"")
                                     .arg(shift).arg(i + 1).arg(got.value(i), expected.value(i + 1))));
            }
        }
    }

    // Long runs of characters outside ASCII, longer than any look around a slice
    // boundary, in every offered encoding and at several byte offsets: every page
    // boundary agrees with the file decoded whole.
    void runsWithoutAsciiAgreeWithWhole_data()
    {
        QTest::addColumn<QString>("encoding");
        for (const QString &name : BVREncodings::names())
            QTest::newRow(qPrintable(name)) << name;
    }

    void runsWithoutAsciiAgreeWithWhole()
    {
        QFETCH(QString, encoding);
        QTextCodec *codec = BVREncodings::codecFor(encoding);
        QVERIFY(codec);
        const QString text = runsWithoutAscii(codec, 40000, 2000, 14000, 5);
        const bool multiByte = codec->fromUnicode(text).size() > text.size();
        for (int shift = 0; shift < (multiByte ? 3 : 1); ++shift) {
            const QString whole = QString(shift + 1, QLatin1Char('X')) + text;
            BVRTextDocument doc(write(codec->fromUnicode(whole)), nullptr);
            doc.setEncoding(encoding);
            QVERIFY(doc.getNumberOfPages() >= 8);
            comparePagesWithWhole(doc, whole, QStringLiteral("shift %1").arg(shift));
            // Backwards, from a jump to the last page, as a reopened session turns pages.
            BVRTextDocument back(doc.getDocumentPath(), nullptr);
            back.setEncoding(encoding);
                for (int page = back.getNumberOfPages(); page >= 1; --page) {
                back.renderPage(page);
                doc.renderPage(page);
                QVERIFY2(back.getText() == doc.getText(), qPrintable(QStringLiteral("shift %1, page %2 backwards").arg(shift).arg(page)));
            }
        }
    }

    // ISO-2022-JP text whose escape sequence falls on and around a page start: the
    // shift state carried over from the page before meets the file's own escape, and
    // the pages read as iconv reads the whole file. An escape may come twice in a
    // row, the first changing nothing; the page start may fall between the two.
    void iso2022EscapeAroundPageStart_data()
    {
        QTest::addColumn<bool>("toAscii"); // the escape returns to ASCII, else leaves it
        QTest::addColumn<bool>("twice");
        QTest::addColumn<int>("offset");   // of the (first) escape from the page start
        for (const bool twice : { false, true }) {
            for (const bool toAscii : { true, false }) {
                for (int offset = twice ? -7 : -4; offset <= 4; ++offset)
                    QTest::newRow(qPrintable(QStringLiteral("%1%2 at %3")
                                                 .arg(toAscii ? "ESC ( B" : "ESC $ B", twice ? " twice" : "")
                                                 .arg(offset)))
                        << toAscii << twice << offset;
            }
        }
    }

    void iso2022EscapeAroundPageStart()
    {
        QFETCH(bool, toAscii);
        QFETCH(bool, twice);
        QFETCH(int, offset);
        // No white space for more than a page end's look ahead: the pages meet exactly
        // at the slice boundary.
        const QByteArray japanese = iconv(QString::fromUtf8("日本語の文章東京漢字").repeated(100).toUtf8(),
                                          QStringLiteral("ISO-2022-JP"));
        const QByteArray latin = QByteArray("abcdefghij").repeated(300);
        const QByteArray escape = toAscii ? QByteArray("\x1B(B") : QByteArray("\x1B$B");
        const QByteArray repeated = twice ? escape : QByteArray();
        const QByteArray body = toAscii ? japanese + repeated + latin : latin + repeated + japanese;
        const int at = toAscii ? body.indexOf(escape) : latin.size();
        QCOMPARE(body.mid(at, 3), escape);
        const QByteArray bytes = QByteArray(int(BVRTextDocument::PageBytes) + offset - at, 'x') + body + "\n";
        QCOMPARE(bytes.mid(int(BVRTextDocument::PageBytes) + offset, 3), escape);

        const QString whole = QString::fromUtf8(iconv(bytes, QStringLiteral("UTF-8"), QStringLiteral("ISO-2022-JP")));
        QVERIFY(whole.size() > 5000);
        BVRTextDocument doc(write(bytes), nullptr);
        doc.setEncoding(QStringLiteral("ISO-2022-JP"));
        QCOMPARE(doc.getNumberOfPages(), 2);
        comparePagesWithWhole(doc, whole, QStringLiteral("forwards"));
        // The second page first, as a reopened session shows it.
        BVRTextDocument jump(doc.getDocumentPath(), nullptr);
        jump.setEncoding(QStringLiteral("ISO-2022-JP"));
        jump.renderPage(2);
        doc.renderPage(2);
        QCOMPARE(jump.getText(), doc.getText());
    }

    // TSCII writes the vowel signs ெ, ே and ை before their letter (and ொ, ோ, ௌ
    // around it), and some bytes stand for several characters: wherever the pages
    // meet, laid end to end they read as iconv reads the whole file.
    void tsciiPagesReadAsIconv()
    {
        const QStringList tamil = QString::fromUtf8(
            "கொடு பெண் தேன் கை கோவில் வௌவால் மொழி செய்தி நேரம் வேலை தொலைபேசி பையன் "
            "கேள்வி ஆர் ஸ்ரீ க்ஷேத்திரம் மெல்லிய சொல் பொருள் நொடி ஒளி")
                                      .split(QLatin1Char(' '));
        QRandomGenerator rng(3);
        QString text;
        while (text.size() < 30000)
            text += tamil.at(int(rng.bounded(tamil.size()))) + (rng.bounded(9) ? QStringLiteral(" ") : QStringLiteral("\n"));
        // The file ends where iconv still waits for the byte after a vowel sign.
        text += QString::fromUtf8("கெ");
        const QByteArray tscii = iconv(text.toUtf8(), QStringLiteral("TSCII"));
        QVERIFY(tscii.size() > 2 * int(BVRTextDocument::PageBytes));
        for (int shift = 0; shift < 48; ++shift) {
            const QByteArray bytes = QByteArray(shift, 'w') + tscii;
            const QString whole = QString::fromUtf8(iconv(bytes, QStringLiteral("UTF-8"), QStringLiteral("TSCII")));
            QVERIFY(whole.contains(QString::fromUtf8("கொடு")));
            BVRTextDocument doc(write(bytes), nullptr);
            doc.setEncoding(QStringLiteral("TSCII"));
            comparePagesWithWhole(doc, whole, QStringLiteral("shift %1").arg(shift));
        }
    }

    // A word across the slice boundary stands whole at the end of page 1; page 2
    // starts after the blank that follows it.
    void straddlingWordGoesToEarlierPage()
    {
        QByteArray bytes(5114, 'a');
        bytes += ' ';
        bytes += "straddlingword"; // bytes 5115 to 5128
        bytes += "  next words";
        bytes += QByteArray(300, 'z');
        BVRTextDocument doc(write(bytes), nullptr);
        QCOMPARE(doc.getNumberOfPages(), 2);
        QVERIFY(pageText(doc, 1).endsWith(QStringLiteral(" straddlingword")));
        QVERIFY(pageText(doc, 1).startsWith(QStringLiteral("aaaa")));
        QVERIFY(pageText(doc, 2).startsWith(QStringLiteral("next words")));
    }

    // Without white space past the boundary the pages meet at the boundary: nothing
    // shows on both pages.
    void noWhiteSpaceAfterBoundary()
    {
        QByteArray bytes(4000, 'a');
        bytes += ' ';
        bytes += QByteArray(1999, 'b');
        BVRTextDocument doc(write(bytes), nullptr);
        QCOMPARE(pageText(doc, 1), QString::fromLatin1(bytes.left(5120)));
        QCOMPARE(pageText(doc, 2), QString(880, QLatin1Char('b')));
    }

    // Pages after the first of a UTF-16 file with a big-endian mark are read big-endian
    // too, although the machine's order is the other.
    void byteOrderMarkHoldsForEveryPage()
    {
        const QString text = QString::fromUtf8("Съешь же ещё этих мягких французских булок, да выпей чаю. ").repeated(200);
        QTextCodec *be = BVREncodings::codecFor(QStringLiteral("UTF-16BE"));
        BVRTextDocument doc(write(QByteArray("\xFE\xFF") + be->fromUnicode(text)), nullptr);
        doc.setEncoding(QStringLiteral("UTF-16"));
        QVERIFY(doc.getNumberOfPages() >= 4);
        for (int page = 1; page <= doc.getNumberOfPages(); ++page)
            QVERIFY2(pageText(doc, page).contains(QString::fromUtf8("французских")), qPrintable(QString::number(page)));
    }

    // The same bytes decode anew after the encoding changes; the text is given every time.
    void encodingChangeAndRepeatedText()
    {
        const QString russian = QString::fromUtf8("Привет мир ");
        BVRTextDocument doc(write(iconv(russian.toUtf8(), QStringLiteral("KOI8-R"))), nullptr);
        doc.setEncoding(QStringLiteral("KOI8-R"));
        QCOMPARE(pageText(doc, 1), russian);
        QCOMPARE(doc.getText(), russian);
        QCOMPARE(doc.getText(), russian);
        doc.setEncoding(QStringLiteral("CP1251"));
        QVERIFY(pageText(doc, 1) != russian);
        doc.setEncoding(QStringLiteral("no such encoding"));
        QCOMPARE(doc.getEncoding(), QStringLiteral("CP1251"));
    }

    // Offsets past 2 GiB: a marker a few pages beyond it in a sparse file.
    void readsPastTwoGigabytes()
    {
        const QString path = dir.filePath(QStringLiteral("sparse.txt"));
        const qint64 page = (qint64(1) << 31) / BVRTextDocument::PageBytes + 3;
        const qint64 at = (page - 1) * BVRTextDocument::PageBytes;
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.resize(at + 3 * BVRTextDocument::PageBytes));
            QVERIFY(f.seek(at));
            f.write(" MARKER-2GiB here ");
        }
        BVRTextDocument doc(path, nullptr);
        QCOMPARE(doc.getNumberOfPages(), int(page + 2));
        QVERIFY(pageText(doc, int(page)).startsWith(QStringLiteral("MARKER-2GiB here")));
        QVERIFY(!pageText(doc, int(page) + 1).contains(QStringLiteral("MARKER")));
        QFile::remove(path);
    }

    void fixedLimitsAndNoImage()
    {
        BVRTextDocument doc(write("some text"), nullptr);
        QCOMPARE(doc.getMaxZoom(), 400);
        QCOMPARE(doc.getMinZoom(), 400);
        doc.setTextOnly(true);
        QVERIFY(!doc.isTextOnly());
        doc.renderPage(1);
        QVERIFY(doc.getCurrentPage().isNull());
        QCOMPARE(doc.getText(), QStringLiteral("some text"));
    }

    // A file removed while open: a page rendered since is empty, never the text of
    // the page before, and the document stays open, so that its session is kept.
    void vanishedFile()
    {
        const QString path = write("first " + QByteArray(int(BVRTextDocument::PageBytes), 'a'));
        BVRTextDocument doc(path, nullptr);
        QCOMPARE(doc.getNumberOfPages(), 2);
        QVERIFY(pageText(doc, 1).startsWith(QLatin1String("first ")));
        QVERIFY(QFile::remove(path));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("text page 2 of .* cannot be read")));
        QCOMPARE(pageText(doc, 2), QString());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("text page 1 of .* cannot be read")));
        QCOMPARE(pageText(doc, 1), QString());
        QVERIFY(doc.isValid());

        BVRTextDocument missing(dir.filePath(QStringLiteral("missing.txt")), nullptr);
        QVERIFY(!missing.isValid());
        QCOMPARE(missing.getNumberOfPages(), 0);
    }

    // Random bytes in encodings of every kind: every page renders without a crash.
    void garbage()
    {
        QRandomGenerator rng(11);
        QByteArray bytes(3 * 5120 + 77, Qt::Uninitialized);
        for (char &c : bytes)
            c = char(rng.bounded(256));
        const QString path = write(bytes);
        for (const char *name : { "UTF-8", "Shift JIS", "ISO-2022-JP", "GB18030", "UTF-16", "UTF-32", "TSCII" }) {
            BVRTextDocument doc(path, nullptr);
            doc.setEncoding(QString::fromLatin1(name));
            for (int page = 1; page <= doc.getNumberOfPages(); ++page)
                doc.renderPage(page);
        }
    }
};

QTEST_MAIN(TestTextDocument)
#include "tst_textdocument.moc"
