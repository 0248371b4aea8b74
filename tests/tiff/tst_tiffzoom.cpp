#include "TiffPages.h"

#include <QtTest>

#include <limits>
#include <utility>
#include <vector>

using TiffFixture::Page;

namespace {

// Each pixel of the reduced page is the mean of the page's area it covers: every
// page pixel counts by the share of it that falls into the reduced one. Grey levels.
std::vector<double> areaAverage(int width, int height, int outW, int outH)
{
    const auto spans = [](int n, int outN) {
        // For each page pixel: the reduced pixel it starts in and its share there.
        std::vector<std::pair<int, double>> starts;
        const double step = double(n) / outN;
        for (int i = 0; i < n; ++i) {
            const int o = qMin(outN - 1, int(i / step));
            starts.emplace_back(o, qMin(1.0, (o + 1) * step - i));
        }
        return starts;
    };
    const auto xs = spans(width, outW);
    const auto ys = spans(height, outH);
    std::vector<double> sum(size_t(outW) * size_t(outH), 0.0);
    std::vector<double> row(size_t(outW) + 1);
    for (int y = 0; y < height; ++y) {
        std::fill(row.begin(), row.end(), 0.0);
        for (int x = 0; x < width; ++x) {
            const double v = TiffFixture::printed(x, y, width, height) ? 0 : 255;
            row[size_t(xs[size_t(x)].first)] += v * xs[size_t(x)].second;
            row[size_t(xs[size_t(x)].first) + 1] += v * (1 - xs[size_t(x)].second);
        }
        const int o = ys[size_t(y)].first;
        const double share = ys[size_t(y)].second;
        for (int x = 0; x < outW; ++x) {
            sum[size_t(o) * size_t(outW) + size_t(x)] += row[size_t(x)] * share;
            if (o + 1 < outH)
                sum[size_t(o + 1) * size_t(outW) + size_t(x)] += row[size_t(x)] * (1 - share);
        }
    }
    const double area = double(width) / outW * double(height) / outH;
    for (double &v : sum)
        v /= area;
    return sum;
}

} // namespace

// Zoom limits, fitting to the width and drawing a page smaller than its pixels.
class TestTIFFZoom : public QObject
{
    Q_OBJECT

private:
    TiffPages fixtures;

private slots:
    void initTestCase()
    {
        QVERIFY(fixtures.isValid());
    }

    // Known page sizes and their limits; at the maximum zoom the page image fits the budget.
    void zoomLimits_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("maxZoom");
        QTest::addColumn<int>("minZoom");
        QTest::newRow("640x480") << 640 << 480 << 820 << 25;
        QTest::newRow("1000x1000") << 1000 << 1000 << 447 << 25;
        QTest::newRow("2000x2000") << 2000 << 2000 << 206 << 20;
        QTest::newRow("2480x3508") << 2480 << 3508 << 119 << 11;
        // Pages too large to keep whole beside their image are decoded in bands, which
        // allows more.
        QTest::newRow("3000x4000") << 3000 << 4000 << 88 << 8;
        QTest::newRow("4580x4580") << 4580 << 4580 << 67 << 6;
        // A 600-dpi US Letter scan.
        QTest::newRow("5100x6600") << 5100 << 6600 << 52 << 5;
        QTest::newRow("100x100") << 100 << 100 << 4578 << 25;
        // The largest zoom is one that draws, its sides rounded to whole pixels.
        QTest::newRow("16x16") << 16 << 16 << 28621 << 25;
        QTest::newRow("1x1") << 1 << 1 << 457947 << 25;
    }

    void zoomLimits()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, maxZoom);
        QFETCH(int, minZoom);
        BVRTIFFDocument doc(fixtures.bilevel({ QSize(width, height) }), nullptr);
        for (int angle : { 0, 90 }) {
            doc.setRotation(angle);
            doc.setZoom(std::numeric_limits<int>::max());
            const QImage img = render(doc, 1);
            QCOMPARE(doc.getMaxZoom(), maxZoom);
            QCOMPARE(doc.getMinZoom(), minZoom);
            QCOMPARE(doc.getZoom(), maxZoom);
            if (maxZoom == 0) {
                QVERIFY(img.isNull());
                continue;
            }
            QVERIFY(!img.isNull());
            QVERIFY(img.sizeInBytes() <= BVRAbstractDocument::PageImageBudget);
            const double along = width * maxZoom / 100.0;
            QVERIFY(qAbs((angle == 0 ? img.width() : img.height()) - along) < 1.0);
        }
    }

    // The limits follow the page shown: every page draws at any zoom the reader allows
    // on the first page, held to its own limits, and a fit to the width fits it.
    // zoom 0 fits to 480 pixels.
    void limitsFollowPageShown_data()
    {
        QTest::addColumn<QSize>("first");
        QTest::addColumn<QSize>("second");
        QTest::addColumn<int>("zoom");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("maxZoom");
        const QSize letter(850, 1100), scan(5100, 6600);
        QTest::newRow("scan after a letter, at 100 %") << letter << scan << 100 << 2652 << 52;
        QTest::newRow("scan after a letter, fitted") << letter << scan << 0 << 480 << 52;
        QTest::newRow("letter after a scan, at the scan's maximum") << scan << letter << 52 << 442 << 463;
        QTest::newRow("letter after a scan, fitted") << scan << letter << 0 << 480 << 463;
        QTest::newRow("large after small, at the small one's maximum") << QSize(100, 100) << QSize(2000, 2000) << 4578
                                                                       << 4120 << 206;
        QTest::newRow("small after large, at the large one's minimum") << QSize(2000, 2000) << QSize(16, 16) << 20 << 4
                                                                       << 28621;
    }

    void limitsFollowPageShown()
    {
        QFETCH(QSize, first);
        QFETCH(QSize, second);
        QFETCH(int, zoom);
        QFETCH(int, width);
        QFETCH(int, maxZoom);
        BVRTIFFDocument doc(fixtures.bilevel({ first, second }), nullptr);
        if (zoom > 0)
            doc.setZoom(zoom);
        else
            doc.zoomToWidth(480);
        const QImage img = render(doc, 2);
        QVERIFY(!img.isNull());
        QCOMPARE(img.width(), width);
        QVERIFY(img.sizeInBytes() <= BVRAbstractDocument::PageImageBudget);
        QCOMPARE(doc.getMaxZoom(), maxZoom);
        QVERIFY(doc.getZoom() <= maxZoom);
    }

    // A zoom set before the first page is loaded, as a stored session's is, is cut by
    // no page's limits then, and held to those of the page it is drawn on.
    void zoomSetBeforeFirstPage_data()
    {
        QTest::addColumn<QSize>("first");
        QTest::addColumn<QSize>("shown");
        QTest::addColumn<int>("zoom");
        QTest::addColumn<int>("drawnAt");
        QTest::addColumn<int>("width");
        // Limits: scan 5 to 52, letter 25 to 463, 2000 x 2000 20 to 206, 640 x 480 25 to 820.
        const QSize letter(850, 1100), scan(5100, 6600), square(2000, 2000);
        QTest::newRow("above the first page's maximum, which the page allows") << scan << letter << 150 << 150 << 1275;
        QTest::newRow("below the first page's minimum, which the page allows") << square << scan << 10 << 10 << 510;
        QTest::newRow("above the page's maximum") << letter << square << 300 << 206 << 4120;
        QTest::newRow("below the page's minimum") << scan << QSize(640, 480) << 10 << 25 << 160;
    }

    void zoomSetBeforeFirstPage()
    {
        QFETCH(QSize, first);
        QFETCH(QSize, shown);
        QFETCH(int, zoom);
        QFETCH(int, drawnAt);
        QFETCH(int, width);
        BVRTIFFDocument doc(fixtures.bilevel({ first, shown }), nullptr);
        doc.setZoom(zoom);
        QCOMPARE(doc.getZoom(), zoom);
        const QImage img = render(doc, 2);
        QCOMPARE(doc.getZoom(), drawnAt);
        QCOMPARE(img.width(), width);
    }

    // A fit always fits the width exactly, below the minimum zoom too; only the maximum
    // holds against it. The zoom shows the whole percent below the fit.
    void fitToWidthFits_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("turn");
        QTest::addColumn<int>("fit");
        QTest::addColumn<int>("zoom");
        QTest::addColumn<int>("width");
        QTest::newRow("wide page") << QSize(2296, 928) << 0 << 480 << 20 << 480;
        QTest::newRow("wide page turned") << QSize(928, 2296) << 90 << 480 << 20 << 480;
        QTest::newRow("600-dpi scan turned") << QSize(5100, 6600) << -90 << 480 << 7 << 480;
        QTest::newRow("beyond the maximum") << QSize(2000, 2000) << 0 << 5000 << 206 << 4120;
        QTest::newRow("tiny page") << QSize(16, 16) << 0 << 480 << 3000 << 480;
    }

    void fitToWidthFits()
    {
        QFETCH(QSize, size);
        QFETCH(int, turn);
        QFETCH(int, fit);
        QFETCH(int, zoom);
        QFETCH(int, width);
        BVRTIFFDocument doc(fixtures.bilevel({ size }), nullptr);
        doc.setRotation(turn);
        doc.zoomToWidth(fit);
        const QImage img = render(doc, 1);
        QCOMPARE(img.width(), width);
        QCOMPARE(doc.getZoom(), zoom);
        QVERIFY(doc.isZoomToWidth());
    }

    // A page drawn smaller than its pixels reads like the mean of the area each pixel
    // covers, as a bilevel scan must to stay legible; picking the nearest pixel would
    // scatter its strokes into dots. Both ways a page is reduced: kept whole (150 dpi)
    // and decoded in bands (600 dpi). zoom 0 fits to 480 pixels.
    void reductionAveragesArea_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("turn");
        QTest::addColumn<int>("zoom");
        const QSize scan(5100, 6600), letter(1275, 1650);
        QTest::newRow("600 dpi fitted") << scan << 0 << 0;
        QTest::newRow("600 dpi turned at 25 %") << scan << 90 << 25;
        QTest::newRow("150 dpi fitted") << letter << 0 << 0;
        QTest::newRow("150 dpi at 75 %") << letter << 0 << 75;
        QTest::newRow("150 dpi turned at 50 %") << letter << 180 << 50;
    }

    void reductionAveragesArea()
    {
        QFETCH(QSize, size);
        QFETCH(int, turn);
        QFETCH(int, zoom);
        const QString path = fixtures.printedScan(size);
        QVERIFY(!path.isEmpty());
        BVRTIFFDocument doc(path, nullptr);
        doc.setRotation(turn);
        if (zoom > 0)
            doc.setZoom(zoom);
        else
            doc.zoomToWidth(480);
        const QImage shown = render(doc, 1);
        // Opaque still: the white stays exactly white.
        QCOMPARE(shown.format(), QImage::Format_RGB32);
        // Back into the page's own orientation, a quarter turn being exact.
        const QImage img = shown.transformed(QTransform().rotate(turn));
        QVERIFY(img.width() < size.width());
        const std::vector<double> expected = areaAverage(size.width(), size.height(), img.width(), img.height());
        double total = 0;
        double worst = 0;
        for (int y = 0; y < img.height(); ++y) {
            for (int x = 0; x < img.width(); ++x) {
                const double d = qAbs(qGray(img.pixel(x, y)) - expected[size_t(y) * size_t(img.width()) + size_t(x)]);
                total += d;
                worst = qMax(worst, d);
            }
        }
        const double mean = total / (double(img.width()) * img.height());
        QVERIFY2(mean <= 1 && worst <= 4, qPrintable(QStringLiteral("%1 x %2: mean difference %3, worst %4")
                                                           .arg(img.width()).arg(img.height()).arg(mean).arg(worst)));
    }

    void fitToWidth()
    {
        Page p;
        p.width = 200;
        p.height = 100;
        BVRTIFFDocument doc(fixtures.make({ p }), nullptr);
        doc.zoomToWidth(300);
        QCOMPARE(render(doc, 1).size(), QSize(300, 150));
        QCOMPARE(doc.getZoom(), 150);
    }

    // A page that claims more pixels than even 1 % of it would fit has no zoom at all.
    void pageBeyondAnyZoom()
    {
        Page p;
        p.kind = TiffFixture::BilevelPackBits;
        const QString path = fixtures.make({ p });
        TIFF *t = TIFFOpen(path.toUtf8().constData(), "r+");
        QVERIFY(t);
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 400000u);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, 400000u);
        TIFFRewriteDirectory(t);
        TIFFClose(t);
        BVRTIFFDocument doc(path, nullptr);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("does not fit")));
        QVERIFY(render(doc, 1).isNull());
        QCOMPARE(doc.getMaxZoom(), 0);
        QCOMPARE(doc.getMinZoom(), 0);
    }
};

QTEST_MAIN(TestTIFFZoom)
#include "tst_tiffzoom.moc"
