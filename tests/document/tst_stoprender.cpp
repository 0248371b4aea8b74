#include "BVRDjVuDocument.h"
#include "BVRPopplerDocument.h"
#include "BVRTIFFDocument.h"
#include "CapturedWarnings.h"
#include "DjVuFixtures.h"
#include "PdfFixture.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <tiffio.h>

#include <vector>

// A render stopped while the library draws or decodes a page ends long before the
// page would be done and leaves no image; the next render of that page is whole.
namespace {

// Where the stop request reaches the backend: once the page is loaded (the library
// draws), or before it is (the library decodes).
enum StopAt { StopWhileDrawing, StopWhileLoading };

// A backend whose render asks itself to stop at the given point, as another thread
// would in the middle of a render: past the checks that come before the library.
// It times the library's step that the stop is to cut short.
template<class Document>
class StoppingDocument : public Document
{
public:
    StoppingDocument(const QString &path, StopAt at) : Document(path, nullptr), at(at) {}
    bool stopping = false;
    qint64 stepMs = -1;

protected:
    bool loadPage(int page, double *fitWidthAt100) override
    {
        return timed(StopWhileLoading, [&] { return Document::loadPage(page, fitWidthAt100); });
    }
    QImage drawPage(int page, int zoom) override
    {
        return timed(StopWhileDrawing, [&] { return Document::drawPage(page, zoom); });
    }

private:
    template<class Step>
    auto timed(StopAt step, Step run)
    {
        if (step != at)
            return run();
        if (stopping)
            this->requestStop();
        QElapsedTimer timer;
        timer.start();
        auto result = run();
        stepMs = timer.elapsed();
        return result;
    }

    StopAt at;
};

// A page of many fills: the library draws them one at a time.
QString writeManyFillsPdf(const QString &dir)
{
    PdfPage page;
    page.mediaBox = "0 0 600 800";
    page.drawing = manyFills(250);
    const QString path = dir + QStringLiteral("/fills.pdf");
    return writeFile(path, makePdf({ page })) ? path : QString();
}

// A large bilevel page, mostly white, that the library takes a while to decode.
QString writeLargeDjVu(const QString &dir)
{
    QImage page(10000, 14000, QImage::Format_Mono);
    page.setColor(0, qRgb(255, 255, 255));
    page.setColor(1, qRgb(0, 0, 0));
    page.fill(0);
    for (int y = 0; y < page.height(); y += 97)
        memset(page.scanLine(y), 0xff, size_t(page.bytesPerLine()));
    const QString error = DjVuFixtures::makeBilevelPage(dir, QStringLiteral("large.djvu"), page, 600);
    return error.isEmpty() ? dir + QStringLiteral("/large.djvu") : QString();
}

// A colour page that the library takes a while to draw at a high zoom.
QString writeColourDjVu(const QString &dir)
{
    const QString error = DjVuFixtures::makeColourPage(dir, QStringLiteral("colour.djvu"),
                                                       DjVuFixtures::colourPicture(2000, 2800), 100);
    return error.isEmpty() ? dir + QStringLiteral("/colour.djvu") : QString();
}

// A blank bilevel page too large to keep whole: it is decoded a band at a time.
QString writeLargeTiff(const QString &dir)
{
    const QString path = dir + QStringLiteral("/large.tif");
    TIFF *tif = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tif)
        return QString();
    const uint32_t side = 24000;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, side);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, side);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_PACKBITS);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 64);
    std::vector<uint8_t> line(size_t(TIFFScanlineSize(tif)), 0);
    bool ok = true;
    for (uint32_t y = 0; y < side && ok; ++y)
        ok = TIFFWriteScanline(tif, line.data(), y, 0) >= 0;
    ok = ok && TIFFWriteDirectory(tif);
    TIFFClose(tif);
    return ok ? path : QString();
}

template<class Document>
void stopAndRenderAgain(const QString &path, StopAt at, int zoom, const QSize &size)
{
    StoppingDocument<Document> doc(path, at);
    QVERIFY(doc.isValid());
    doc.setZoom(zoom);
    QCOMPARE(doc.getZoom(), zoom);

    doc.stopping = true;
    {
        // A render given up is no fault of the page: nothing is logged.
        const CapturedWarnings warnings("bvr.document");
        doc.renderPage(1);
        QVERIFY2(warnings.messages.isEmpty(), qPrintable(warnings.messages.join(u'\n')));
    }
    const qint64 stopped = doc.stepMs;
    QVERIFY(stopped >= 0);
    QVERIFY(doc.isStopRequested());
    QVERIFY(doc.getCurrentPage().isNull());

    doc.stopping = false;
    doc.withdrawStop();
    doc.renderPage(1);
    const qint64 whole = doc.stepMs;
    QCOMPARE(doc.getCurrentPage().size(), size);
    // The library gave up the stopped step at its first look at the request.
    QVERIFY2(stopped * 3 < whole, qPrintable(QStringLiteral("the stopped step took %1 ms, the whole one %2 ms")
                                                 .arg(stopped).arg(whole)));
}

} // namespace

class TestStopRender : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        pdf = writeManyFillsPdf(dir.path());
        djvu = writeLargeDjVu(dir.path());
        colourDjvu = writeColourDjVu(dir.path());
        tiff = writeLargeTiff(dir.path());
        QVERIFY(!pdf.isEmpty() && !djvu.isEmpty() && !colourDjvu.isEmpty() && !tiff.isEmpty());
    }

    void pdfStopsBetweenDrawingSteps()
    {
        stopAndRenderAgain<BVRPopplerDocument>(pdf, StopWhileDrawing, 100, QSize(600, 800));
    }

    void djvuStops_data()
    {
        QTest::addColumn<bool>("large");
        QTest::addColumn<int>("at");
        QTest::addColumn<int>("zoom");
        QTest::addColumn<QSize>("size");
        // 10000 x 14000 pixels at 600 dpi: 1200 x 1680 at 100 %.
        QTest::newRow("while decoding") << true << int(StopWhileLoading) << 100 << QSize(1200, 1680);
        // 2000 x 2800 pixels at 100 dpi: 1440 x 2016 at 100 %.
        QTest::newRow("while drawing") << false << int(StopWhileDrawing) << 200 << QSize(2880, 4032);
    }
    void djvuStops()
    {
        QFETCH(bool, large);
        QFETCH(int, at);
        QFETCH(int, zoom);
        QFETCH(QSize, size);
        stopAndRenderAgain<BVRDjVuDocument>(large ? djvu : colourDjvu, StopAt(at), zoom, size);
    }

    void tiffStopsBetweenBands()
    {
        stopAndRenderAgain<BVRTIFFDocument>(tiff, StopWhileDrawing, 5, QSize(1200, 1200));
    }

    // A render asked to stop before it begins leaves no image and does not reach
    // the library; the request holds until it is withdrawn.
    void stopBeforeTheRenderHolds()
    {
        BVRPopplerDocument doc(pdf);
        doc.setZoom(25);
        doc.requestStop();
        doc.renderPage(1);
        QVERIFY(doc.getCurrentPage().isNull());
        doc.renderPage(1);
        QVERIFY(doc.getCurrentPage().isNull());
        doc.withdrawStop();
        doc.renderPage(1);
        QCOMPARE(doc.getCurrentPage().size(), QSize(150, 200));
    }

private:
    QTemporaryDir dir;
    QString pdf;
    QString djvu;
    QString colourDjvu;
    QString tiff;
};

QTEST_MAIN(TestStopRender)
#include "tst_stoprender.moc"
