#include "BVRDjVuDocument.h"
#include "BVRPopplerDocument.h"
#include "BVRTIFFDocument.h"
#include "DjVuFixtures.h"
#include "PdfFixture.h"
#include "ScratchDir.h"
#include "TiffFixture.h"

#include <QtTest>

#include <memory>

// Fit to width fits the page as it is shown: a page turned a quarter is as wide as
// the screen, and so is a page that needs less than the minimum zoom, whatever the
// format. Only the maximum holds against a fit.
class TestFitTurned : public QObject
{
    Q_OBJECT

private slots:
    void turnedPageFillsWidth_data();
    void turnedPageFillsWidth();
    void fitHeldToMaximum_data();
    void fitHeldToMaximum();

private:
    std::unique_ptr<BVRAbstractDocument> open(const QString &kind, int ownRotation, QSize size);

    ScratchDir dir;
};

// A page in each format that is `size` pixels at 100 %: points in a PDF, pixels at
// 72 dpi in a DjVu, pixels in a TIFF.
std::unique_ptr<BVRAbstractDocument> TestFitTurned::open(const QString &kind, int ownRotation, QSize size)
{
    if (kind == "pdf") {
        PdfPage page;
        page.mediaBox = "0 0 " + QByteArray::number(size.width()) + ' ' + QByteArray::number(size.height());
        page.rotate = ownRotation;
        page.lines = QStringList{QStringLiteral("Title")};
        const QString path = dir.newPath(QStringLiteral(".pdf"));
        if (!writeFile(path, makePdf({page})))
            return nullptr;
        return std::make_unique<BVRPopplerDocument>(path, nullptr);
    }
    if (kind == "djvu") {
        const QString name = QFileInfo(dir.newPath(QStringLiteral(".djvu"))).fileName();
        const QString error = DjVuFixtures::makeBilevelPage(
            dir.path(), name, DjVuFixtures::markedBitmap(size.width(), size.height()), 72);
        if (!error.isEmpty())
            return nullptr;
        return std::make_unique<BVRDjVuDocument>(dir.filePath(name), nullptr);
    }
    TiffFixture::Page page;
    page.kind = TiffFixture::BilevelG4;
    page.width = size.width();
    page.height = size.height();
    const QString path = dir.newPath(QStringLiteral(".tif"));
    if (!TiffFixture::write(path, {page}))
        return nullptr;
    return std::make_unique<BVRTIFFDocument>(path, nullptr);
}

void TestFitTurned::turnedPageFillsWidth_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("ownRotation");
    QTest::addColumn<int>("turn");
    QTest::addColumn<QSize>("size");
    const QSize letter(612, 792);
    for (const char *kind : {"pdf", "djvu", "tiff"}) {
        QTest::addRow("%s, upright", kind) << kind << 0 << 0 << letter;
        QTest::addRow("%s, turned right", kind) << kind << 0 << 90 << letter;
        QTest::addRow("%s, turned left", kind) << kind << 0 << -90 << letter;
        QTest::addRow("%s, turned three quarters", kind) << kind << 0 << 270 << letter;
        // Fitted at 20 %, under the minimum of 25.
        QTest::addRow("%s, wide page", kind) << kind << 0 << 0 << QSize(2296, 928);
        QTest::addRow("%s, long page turned", kind) << kind << 0 << 90 << QSize(928, 2296);
    }
    // A page that turns itself a quarter is shown turned even when the user does not turn it.
    QTest::newRow("pdf, own turn") << "pdf" << 90 << 0 << letter;
    QTest::newRow("pdf, own turn turned back") << "pdf" << 90 << -90 << letter;
}

void TestFitTurned::turnedPageFillsWidth()
{
    QFETCH(QString, kind);
    QFETCH(int, ownRotation);
    QFETCH(int, turn);
    QFETCH(QSize, size);
    QVERIFY(dir.isValid());
    const std::unique_ptr<BVRAbstractDocument> doc = open(kind, ownRotation, size);
    QVERIFY(doc && doc->isValid());
    doc->setRotation(turn);
    doc->zoomToWidth(480);
    doc->renderPage(1);
    const QImage page = doc->getCurrentPage().toImage();
    QVERIFY(!page.isNull());
    // A PDF or DjVu page is drawn at a whole percentage, which leaves it up to one
    // percent of its width short.
    const bool onSide = (ownRotation + turn) % 180 != 0;
    const bool landscape = (size.width() > size.height()) != onSide;
    const int onePercent = ((onSide ? size.height() : size.width()) + 99) / 100;
    QVERIFY2(page.width() <= 480 && page.width() >= 480 - onePercent,
             qPrintable(QStringLiteral("%1 x %2 at %3 %").arg(page.width()).arg(page.height()).arg(doc->getZoom())));
    QCOMPARE(page.width() > page.height(), landscape);
}

// A fit wider than the maximum zoom allows draws at the maximum.
void TestFitTurned::fitHeldToMaximum_data()
{
    QTest::addColumn<QString>("kind");
    for (const char *kind : {"pdf", "djvu", "tiff"})
        QTest::newRow(kind) << kind;
}

void TestFitTurned::fitHeldToMaximum()
{
    QFETCH(QString, kind);
    const QSize size(1000, 1000);
    const std::unique_ptr<BVRAbstractDocument> doc = open(kind, 0, size);
    QVERIFY(doc && doc->isValid());
    doc->zoomToWidth(100000);
    doc->renderPage(1);
    const QImage page = doc->getCurrentPage().toImage();
    QVERIFY(!page.isNull());
    QCOMPARE(doc->getZoom(), doc->getMaxZoom());
    QVERIFY(page.sizeInBytes() <= BVRAbstractDocument::PageImageBudget);
    QVERIFY2(qAbs(page.width() - size.width() * doc->getMaxZoom() / 100.0) <= 1.0,
             qPrintable(QStringLiteral("%1 wide at %2 %").arg(page.width()).arg(doc->getZoom())));
}

QTEST_MAIN(TestFitTurned)
#include "tst_fitturned.moc"
