/*
 * Checks processText, the abstract document's text reflow, through a stub backend that exposes it.
 * Rows are written in a compact notation that decode expands before comparing. They cover when a
 * line feed is joined into one blank, and when it is kept and followed by a three-blank indent.
 * They also cover how runs of blanks collapse and how line feeds at either end are treated.
 */
#include "BVRAbstractDocument.h"

#include <QtTest>

namespace {

// A minimal concrete document that needs no file: every override returns an empty or fixed value,
// and reflow forwards to processText so the test can call it.
class ReflowDocument : public BVRAbstractDocument
{
public:
    ReflowDocument() : BVRAbstractDocument(QString(), nullptr) {}
    int getNumberOfPages() override { return 0; }
    void renderPage(int) override {}
    QPixmap getCurrentPage() override { return QPixmap(); }
    bool isValid() override { return false; }
    int getMaxZoom() override { return 100; }
    int getMinZoom() override { return 100; }
    QString reflow(const QString &text) const { return processText(text); }
};

// Tests are written with "|" for a line feed and "." kept as is; "~" for a blank
// makes leading and trailing blanks visible.
QString decode(QString s)
{
    // For example, "end.|~~~next" becomes "end.\n   next"; neither replacement yields the other's
    // character, so their order does not matter.
    return s.replace(QLatin1Char('|'), QLatin1Char('\n')).replace(QLatin1Char('~'), QLatin1Char(' '));
}

} // namespace

class TestReflow : public QObject
{
    Q_OBJECT

private slots:
    void reflow_data();
    void reflow();
};

void TestReflow::reflow_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("output");

    QTest::newRow("join inside sentence") << "the|quick" << "the~quick";
    QTest::newRow("no second blank") << "the~|quick" << "the~quick";
    // A break kept after a full stop gains a three-blank indent on the next line.
    QTest::newRow("full stop keeps break") << "end.|next" << "end.|~~~next";
    QTest::newRow("semicolon keeps break") << "a;|b" << "a;|~~~b";
    QTest::newRow("parenthesis keeps break") << "(a)|b" << "(a)|~~~b";
    // A line that already starts with three blanks before a capital is not indented again.
    QTest::newRow("capital keeps break") << "word|~~~Next" << "word|~~~Next";
    QTest::newRow("digit keeps break") << "word|1st" << "word|~~~1st";
    QTest::newRow("empty line before lower case") << "para||next" << "para|~~~next";
    QTest::newRow("leading blanks") << "~~a" << "~a";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("single line feed") << "|" << "|~~~";
    QTest::newRow("trailing line feed") << "ab|" << "ab|~~~";
    QTest::newRow("two trailing line feeds") << "a||" << "a|~~~|~~~";
    QTest::newRow("blanks only after line feed") << "a|~~" << "a|~~~";
    QTest::newRow("comma joins") << "one,|two" << "one,~two";
    QTest::newRow("colon joins") << "one:|two" << "one:~two";
    QTest::newRow("digit end joins") << "page 5|of" << "page~5~of";
    // Only blanks collapse; the next row shows that tabs and carriage returns are copied as they
    // are.
    QTest::newRow("blank runs collapse") << "a~~~~b" << "a~b";
    QTest::newRow("tabs and returns copied") << "a\t\tb\r|c" << "a\t\tb\r~c";
    QTest::newRow("cyrillic joins") << QString::fromUtf8("слово|дальше") << QString::fromUtf8("слово~дальше");
    QTest::newRow("greek joins") << QString::fromUtf8("λόγος|και") << QString::fromUtf8("λόγος~και");
    // Text in a script without letter case keeps its break, as a capital would.
    QTest::newRow("caseless script keeps break") << QString::fromUtf8("文字|文字") << QString::fromUtf8("文字|~~~文字");
    QTest::newRow("leading line feed") << "|abc" << "|~~~abc";
}

void TestReflow::reflow()
{
    QFETCH(QString, input);
    QFETCH(QString, output);
    // A fresh ReflowDocument for each row, so no earlier row can affect the result.
    QCOMPARE(ReflowDocument().reflow(decode(input)), decode(output));
}

QTEST_MAIN(TestReflow)
#include "tst_reflow.moc"
