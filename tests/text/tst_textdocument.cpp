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

// Letters of many scripts; each encoding keeps those it can carry both ways.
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
QString sampleText(QTextCodec *codec, int size, quint32 seed)
{
    const QStringList letters = lettersFor(codec);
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

QByteArray iconv(const QByteArray &utf8, const QString &to)
{
    QProcess p;
    p.start(QStringLiteral("iconv"), { QStringLiteral("-f"), QStringLiteral("UTF-8"), QStringLiteral("-t"), to });
    p.write(utf8);
    p.closeWriteChannel();
    p.waitForFinished();
    return p.readAllStandardOutput();
}

} // namespace

class TstTextDocument : public QObject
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
        for (const QString &name : BVREncodings::names())
            QTest::newRow(qPrintable(name)) << name << QByteArray() << QString();
        QTest::newRow("UTF-16 big-endian mark") << "UTF-16" << QByteArray("\xFE\xFF") << "UTF-16BE";
        QTest::newRow("UTF-16 little-endian mark") << "UTF-16" << QByteArray("\xFF\xFE") << "UTF-16LE";
        QTest::newRow("UTF-16BE with mark") << "UTF-16BE" << QByteArray("\xFE\xFF") << "UTF-16BE";
        QTest::newRow("UTF-16LE iconv") << "UTF-16LE" << QByteArray() << "UTF-16LE";
        QTest::newRow("UTF-32 big-endian mark") << "UTF-32" << QByteArray("\0\0\xFE\xFF", 4) << "UTF-32BE";
        QTest::newRow("UTF-8 with mark") << "UTF-8" << QByteArray("\xEF\xBB\xBF") << "UTF-8";
        QTest::newRow("KOI8-R iconv") << "KOI8-R" << QByteArray() << "KOI8-R";
        QTest::newRow("CP1251 iconv") << "CP1251" << QByteArray() << "CP1251";
        QTest::newRow("Shift JIS iconv") << "Shift JIS" << QByteArray() << "SHIFT_JIS";
    }

    void pagesHoldEveryWordOnce()
    {
        QFETCH(QString, encoding);
        QFETCH(QByteArray, mark);
        QFETCH(QString, iconvName);
        QTextCodec *codec = BVREncodings::codecFor(encoding);
        QVERIFY(codec);
        QTextCodec *writer = iconvName.isEmpty() ? codec : BVREncodings::codecFor(iconvName);
        QVERIFY(writer);
        const QString text = sampleText(writer, 16000, 7);
        const QStringList expected = words(text);
        QVERIFY(expected.size() > 300);
        for (int shift = 0; shift < 24; ++shift) {
            const QString shifted = QString(shift, QLatin1Char('w')) + text;
            QByteArray bytes = iconvName.isEmpty()
                ? codec->fromUnicode(shifted)
                : iconv(shifted.toUtf8(), iconvName);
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

    // Without white space past the boundary, page 1 runs to the end of the file and
    // page 2 keeps its bytes: nothing is dropped that page 1 did not show.
    void noWhiteSpaceAfterBoundary()
    {
        QByteArray bytes(4000, 'a');
        bytes += ' ';
        bytes += QByteArray(1999, 'b');
        BVRTextDocument doc(write(bytes), nullptr);
        QCOMPARE(pageText(doc, 1), QString::fromLatin1(bytes));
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

    void vanishedFile()
    {
        const QString path = write("first page");
        BVRTextDocument doc(path, nullptr);
        QCOMPARE(pageText(doc, 1), QStringLiteral("first page"));
        QFile::remove(path);
        QVERIFY(!doc.isValid());
        doc.renderPage(1);
        QCOMPARE(doc.getText(), QStringLiteral("first page"));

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

QTEST_MAIN(TstTextDocument)
#include "tst_textdocument.moc"
