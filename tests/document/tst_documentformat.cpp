/*
 * Checks that the kind a path is given and the file browser's name filters agree for every row.
 * Each row gives a path and its expected kind. The test compares kindOf on the whole path, then
 * matches the filters against only the part after the last slash. That part must match exactly
 * when the kind is not Unsupported.
 */
#include "BVRDocumentFormat.h"

#include <QDir>
#include <QtTest>

// The file browser lists exactly the files that open: its name filters and the choice
// of the document class come from one table, and both ignore case.
class TestDocumentFormat : public QObject
{
    Q_OBJECT

private slots:
    void kindAndListing_data();
    void kindAndListing();
};

void TestDocumentFormat::kindAndListing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("kind");

    QTest::newRow("pdf") << "book.pdf" << int(BVRDocumentFormat::Pdf);
    QTest::newRow("upper-case pdf") << "Book.PDF" << int(BVRDocumentFormat::Pdf);
    QTest::newRow("djvu") << "scan.DjVu" << int(BVRDocumentFormat::DjVu);
    QTest::newRow("tif") << "fax.tif" << int(BVRDocumentFormat::Tiff);
    QTest::newRow("upper-case tiff") << "scan.TIFF" << int(BVRDocumentFormat::Tiff);
    QTest::newRow("txt") << "notes.TxT" << int(BVRDocumentFormat::Text);
    // Only the suffix after the last dot decides, so a compressed PDF is not a PDF.
    QTest::newRow("last suffix counts") << "archive.pdf.gz" << int(BVRDocumentFormat::Unsupported);
    QTest::newRow("longer suffix") << "notes.text" << int(BVRDocumentFormat::Unsupported);
    QTest::newRow("djv is not djvu") << "scan.djv" << int(BVRDocumentFormat::Unsupported);
    QTest::newRow("no suffix") << "pdf" << int(BVRDocumentFormat::Unsupported);
    // A dotted folder name must not lend its suffix to a file that has none.
    QTest::newRow("in a folder with a suffix") << "/books.pdf/readme" << int(BVRDocumentFormat::Unsupported);
}

void TestDocumentFormat::kindAndListing()
{
    QFETCH(QString, name);
    QFETCH(int, kind);
    QCOMPARE(int(BVRDocumentFormat::kindOf(name)), kind);
    // For "/books.pdf/readme", lastIndexOf gives 0 and fileName is "readme"; with no slash it
    // gives -1, and mid(0) keeps the whole name.
    const QString fileName = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    // QDir::match is true when any filter matches, so an Unsupported row must match none of them.
    QCOMPARE(QDir::match(BVRDocumentFormat::nameFilters(), fileName), kind != BVRDocumentFormat::Unsupported);
}

QTEST_GUILESS_MAIN(TestDocumentFormat)
#include "tst_documentformat.moc"
