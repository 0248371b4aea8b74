#include "BVRDjVuDocument.h"
#include "BVRPopplerDocument.h"
#include "BVRTIFFDocument.h"
#include "CapturedWarnings.h"
#include "DjVuFixtures.h"
#include "PdfFixture.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtTest>

#include <libdjvu/ddjvuapi.h>
#include <tiffio.h>

#include <atomic>
#include <cstdio>
#include <dlfcn.h>
#include <jpeglib.h>
#include <vector>

// A render stopped while the library draws or decodes a page gives up the rest of the
// page and leaves no image; the next render of that page is whole. What each library
// did is counted where it is called: this program's definitions below take the place
// of the libraries' own and pass every call on to them.
namespace {

std::atomic<qint64> jpegImagesDecoded{0}; // by the PDF library, one for each image drawn
std::atomic<qint64> djvuRowsDrawn{0};
std::atomic<qint64> djvuUndecodedPagesStopped{0};
std::atomic<qint64> tiffRowsDecoded{0};

template<class Function>
Function *library(const char *name)
{
    auto *function = reinterpret_cast<Function *>(dlsym(RTLD_NEXT, name));
    if (!function)
        qFatal("%s is not in the libraries", name);
    return function;
}

} // namespace

extern "C" {

boolean jpeg_start_decompress(j_decompress_ptr info)
{
    static const auto next = library<decltype(jpeg_start_decompress)>("jpeg_start_decompress");
    ++jpegImagesDecoded;
    return next(info);
}

int ddjvu_page_render(ddjvu_page_t *page, const ddjvu_render_mode_t mode, const ddjvu_rect_t *pagerect,
                      const ddjvu_rect_t *renderrect, const ddjvu_format_t *pixelformat, unsigned long rowsize,
                      char *imagebuffer)
{
    static const auto next = library<decltype(ddjvu_page_render)>("ddjvu_page_render");
    djvuRowsDrawn += renderrect ? renderrect->h : 0;
    return next(page, mode, pagerect, renderrect, pixelformat, rowsize, imagebuffer);
}

void ddjvu_job_stop(ddjvu_job_t *job)
{
    static const auto next = library<decltype(ddjvu_job_stop)>("ddjvu_job_stop");
    if (ddjvu_job_status(job) < DDJVU_JOB_OK)
        ++djvuUndecodedPagesStopped;
    next(job);
}

int TIFFRGBAImageGet(TIFFRGBAImage *image, uint32_t *raster, uint32_t w, uint32_t h)
{
    static const auto next = library<decltype(TIFFRGBAImageGet)>("TIFFRGBAImageGet");
    tiffRowsDecoded += h;
    return next(image, raster, w, h);
}

// Pages whose layout allows it are decoded straight from their strips or lines.
tmsize_t TIFFReadEncodedStrip(TIFF *tif, uint32_t strip, void *buf, tmsize_t size)
{
    static const auto next = library<decltype(TIFFReadEncodedStrip)>("TIFFReadEncodedStrip");
    const tmsize_t got = next(tif, strip, buf, size);
    if (got > 0)
        tiffRowsDecoded += got / TIFFScanlineSize(tif);
    return got;
}

int TIFFReadScanline(TIFF *tif, void *buf, uint32_t row, uint16_t sample)
{
    static const auto next = library<decltype(TIFFReadScanline)>("TIFFReadScanline");
    const int got = next(tif, buf, row, sample);
    if (got > 0)
        ++tiffRowsDecoded;
    return got;
}

} // extern "C"

namespace {

// Where the stop request reaches the backend: once the page is loaded (the library
// draws), or before it is (the library decodes).
enum StopAt { StopWhileDrawing, StopWhileLoading };

// What a library did during one render.
enum Work { PdfImagesDecoded, DjVuRowsDrawn, DjVuDecodingsStopped, TiffRowsDecoded };

qint64 counted(Work work)
{
    switch (work) {
    case PdfImagesDecoded:
        return jpegImagesDecoded;
    case DjVuRowsDrawn:
        return djvuRowsDrawn;
    case DjVuDecodingsStopped:
        return djvuUndecodedPagesStopped;
    case TiffRowsDecoded:
        return tiffRowsDecoded;
    }
    return -1;
}

// A backend whose render asks itself to stop at the given point, as another thread
// would in the middle of a render: past the checks that come before the library.
template<class Document>
class StoppingDocument : public Document
{
public:
    StoppingDocument(const QString &path, StopAt at) : Document(path, nullptr), at(at) {}
    bool stopping = false;

protected:
    bool loadPage(int page, double *fitWidthAt100) override
    {
        stopIfAt(StopWhileLoading);
        return Document::loadPage(page, fitWidthAt100);
    }
    QImage drawPage(int page, int zoom) override
    {
        stopIfAt(StopWhileDrawing);
        return Document::drawPage(page, zoom);
    }

private:
    void stopIfAt(StopAt step)
    {
        if (step == at && stopping)
            this->requestStop();
    }

    StopAt at;
};

// A page that draws one small JPEG picture many times: the library decodes the
// picture again for each drawing step.
QString writeManyPicturesPdf(const QString &dir)
{
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    if (!buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "JPG"))
        return QString();
    PdfWriter w;
    const int catalog = w.reserve();
    const int tree = w.reserve();
    const int image = w.add("<< /Type /XObject /Subtype /Image /Width 8 /Height 8 /ColorSpace /DeviceRGB "
                            "/BitsPerComponent 8 /Filter /DCTDecode /Length "
                            + QByteArray::number(jpeg.size()) + " >>\nstream\n" + jpeg + "\nendstream");
    QByteArray drawing;
    for (int i = 0; i < 250; ++i)
        drawing += "q 40 0 0 40 " + QByteArray::number(i % 15 * 40) + " " + QByteArray::number(i / 15 * 40)
                   + " cm /Im Do Q\n";
    const int content = w.addStream(drawing);
    const int page = w.add("<< /Type /Page /Parent " + QByteArray::number(tree)
                           + " 0 R /MediaBox [0 0 600 800] /Resources << /XObject << /Im "
                           + QByteArray::number(image) + " 0 R >> >> /Contents " + QByteArray::number(content)
                           + " 0 R >>");
    w.set(catalog, "<< /Type /Catalog /Pages " + QByteArray::number(tree) + " 0 R >>");
    w.set(tree, "<< /Type /Pages /Kids [" + QByteArray::number(page) + " 0 R] /Count 1 >>");
    const QString path = dir + QStringLiteral("/pictures.pdf");
    return writeFile(path, w.finish(catalog)) ? path : QString();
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

// A colour page that the library draws in many bands at a high zoom.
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
void stopAndRenderAgain(const QString &path, StopAt at, Work work, int zoom, const QSize &size)
{
    StoppingDocument<Document> doc(path, at);
    QVERIFY(doc.isValid());
    doc.setZoom(zoom);
    QCOMPARE(doc.getZoom(), zoom);

    doc.stopping = true;
    const qint64 before = counted(work);
    {
        // A render given up is no fault of the page: nothing is logged.
        const CapturedWarnings warnings("bvr.document");
        doc.renderPage(1);
        QVERIFY2(warnings.messages.isEmpty(), qPrintable(warnings.messages.join(u'\n')));
    }
    const qint64 stopped = counted(work) - before;
    QVERIFY(doc.isStopRequested());
    QVERIFY(doc.getCurrentPage().isNull());

    doc.stopping = false;
    doc.withdrawStop();
    const qint64 beforeWhole = counted(work);
    doc.renderPage(1);
    const qint64 whole = counted(work) - beforeWhole;
    QCOMPARE(doc.getCurrentPage().size(), size);
    if (work == DjVuDecodingsStopped) {
        // The library was told to give up the page before it had decoded it, and the
        // whole render let it finish.
        QVERIFY2(stopped >= 1 && whole == 0, qPrintable(QStringLiteral("undecoded pages stopped: %1, then %2")
                                                            .arg(stopped).arg(whole)));
    } else {
        // The library gave up the stopped step at its first look at the request.
        QVERIFY2(whole > 0 && stopped * 3 < whole,
                 qPrintable(QStringLiteral("the stopped render did %1, the whole one %2").arg(stopped).arg(whole)));
    }
}

} // namespace

class TestStopRender : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        pdf = writeManyPicturesPdf(dir.path());
        djvu = writeLargeDjVu(dir.path());
        colourDjvu = writeColourDjVu(dir.path());
        tiff = writeLargeTiff(dir.path());
        QVERIFY(!pdf.isEmpty() && !djvu.isEmpty() && !colourDjvu.isEmpty() && !tiff.isEmpty());
    }

    void pdfStopsBetweenDrawingSteps()
    {
        stopAndRenderAgain<BVRPopplerDocument>(pdf, StopWhileDrawing, PdfImagesDecoded, 100, QSize(600, 800));
    }

    void djvuStops_data()
    {
        QTest::addColumn<bool>("large");
        QTest::addColumn<int>("at");
        QTest::addColumn<int>("work");
        QTest::addColumn<int>("zoom");
        QTest::addColumn<QSize>("size");
        // 10000 x 14000 pixels at 600 dpi: 1200 x 1680 at 100 %.
        QTest::newRow("while decoding") << true << int(StopWhileLoading) << int(DjVuDecodingsStopped) << 100
                                        << QSize(1200, 1680);
        // 2000 x 2800 pixels at 100 dpi: 1440 x 2016 at 100 %.
        QTest::newRow("while drawing") << false << int(StopWhileDrawing) << int(DjVuRowsDrawn) << 200
                                       << QSize(2880, 4032);
    }
    void djvuStops()
    {
        QFETCH(bool, large);
        QFETCH(int, at);
        QFETCH(int, work);
        QFETCH(int, zoom);
        QFETCH(QSize, size);
        stopAndRenderAgain<BVRDjVuDocument>(large ? djvu : colourDjvu, StopAt(at), Work(work), zoom, size);
    }

    void tiffStopsBetweenBands()
    {
        stopAndRenderAgain<BVRTIFFDocument>(tiff, StopWhileDrawing, TiffRowsDecoded, 5, QSize(1200, 1200));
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
