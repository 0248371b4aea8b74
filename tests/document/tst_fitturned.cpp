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
// the screen, whatever the format.
class TestFitTurned : public QObject
{
    Q_OBJECT

private slots:
    void turnedPageFillsWidth_data();
    void turnedPageFillsWidth();

private:
    std::unique_ptr<BVRAbstractDocument> open(const QString &kind, int ownRotation);

    ScratchDir dir;
};

// A US Letter page in each format: 612 x 792 points, or 850 x 1100 pixels at 100 dpi.
std::unique_ptr<BVRAbstractDocument> TestFitTurned::open(const QString &kind, int ownRotation)
{
    if (kind == "pdf") {
        PdfPage page;
        page.mediaBox = "0 0 612 792";
        page.rotate = ownRotation;
        page.lines = QStringList{QStringLiteral("Title")};
        const QString path = dir.newPath(QStringLiteral(".pdf"));
        if (!writeFile(path, makePdf({page})))
            return nullptr;
        return std::make_unique<BVRPopplerDocument>(path, nullptr);
    }
    if (kind == "djvu") {
        const QString error = DjVuFixtures::makeBilevelPage(dir.path(), QStringLiteral("letter.djvu"),
                                                            DjVuFixtures::markedBitmap(850, 1100), 100);
        if (!error.isEmpty())
            return nullptr;
        return std::make_unique<BVRDjVuDocument>(dir.filePath(QStringLiteral("letter.djvu")), nullptr);
    }
    TiffFixture::Page page;
    page.kind = TiffFixture::BilevelG4;
    page.width = 850;
    page.height = 1100;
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
    QTest::addColumn<int>("expectedWidth");
    for (const char *kind : {"pdf", "djvu", "tiff"}) {
        QTest::addRow("%s, upright", kind) << kind << 0 << 0 << 480;
        QTest::addRow("%s, turned right", kind) << kind << 0 << 90 << 480;
        QTest::addRow("%s, turned left", kind) << kind << 0 << -90 << 480;
        QTest::addRow("%s, turned three quarters", kind) << kind << 0 << 270 << 480;
    }
    // A page that turns itself a quarter is shown turned even when the user does not turn it.
    QTest::newRow("pdf, own turn") << "pdf" << 90 << 0 << 480;
    QTest::newRow("pdf, own turn turned back") << "pdf" << 90 << -90 << 480;
}

void TestFitTurned::turnedPageFillsWidth()
{
    QFETCH(QString, kind);
    QFETCH(int, ownRotation);
    QFETCH(int, turn);
    QFETCH(int, expectedWidth);
    QVERIFY(dir.isValid());
    const std::unique_ptr<BVRAbstractDocument> doc = open(kind, ownRotation);
    QVERIFY(doc && doc->isValid());
    doc->setRotation(turn);
    doc->zoomToWidth(480);
    doc->renderPage(1);
    const QImage page = doc->getCurrentPage().toImage();
    QVERIFY(!page.isNull());
    // The zoom is a whole percentage, which leaves the width up to one percent short.
    QVERIFY2(page.width() <= expectedWidth && page.width() >= expectedWidth - 12,
             qPrintable(QStringLiteral("%1 x %2 at %3 %").arg(page.width()).arg(page.height()).arg(doc->getZoom())));
    const bool landscape = (ownRotation + turn) % 180 != 0;
    QCOMPARE(page.width() > page.height(), landscape);
}

QTEST_MAIN(TestFitTurned)
#include "tst_fitturned.moc"
