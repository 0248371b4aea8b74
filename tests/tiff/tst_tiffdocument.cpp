/*
 * Tests BVRTIFFDocument by writing small TIFF files into a scratch folder and checking what the
 * document draws from them. Files come from TiffPages and TiffFixture, from raw byte arrays, or
 * from libtiff directly when a case must patch one after writing. Most cases open the file, set a
 * turn or zoom, draw a page through render() (renderPage, then getCurrentPage) and compare sizes
 * and pixels. The expected pixels come from the data the case wrote, from libtiff's own RGBA
 * reader, or from ImageMagick's convert. Every case writes into the scratch folder, so
 * initTestCase checks it first.
 */
#include "BVRLanguage.h"
#include "BVRTIFFDocument.h"
#include "TiffPages.h"

#include <QFile>
#include <QProcess>
#include <QtTest>

#include <iterator>
#include <limits>
#include <utility>
#include <vector>

using TiffFixture::Page;

namespace {

// Compares all four channels, alpha included, each within the tolerance; a tolerance of 0 asks for
// an exact match.
bool near(const QColor &a, const QColor &b, int tolerance)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance && qAbs(a.alpha() - b.alpha()) <= tolerance;
}

// Formats a colour as (r,g,b,a) for QVERIFY2 failure messages.
QString describe(const QColor &c)
{
    return QStringLiteral("(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

// Keeps only the low byte of each value, so callers keep every value within 0..255 (colouredPage
// takes each channel % 256).
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(char(v));
    return b;
}

// The size of a page shown at a zoom: its stored size scaled and rounded, turned on
// its side by orientations 5 to 8 and by a quarter turn.
QSize shownSize(int width, int height, double scale, int orientation, int turn)
{
    // Each side is scaled and rounded on its own and kept at least 1 pixel: 211 x 137 at 0.37
    // gives qRound(78.07) = 78 by qRound(50.69) = 51.
    const QSize size(qMax(1, qRound(width * scale)), qMax(1, qRound(height * scale)));
    // Tags 5 to 8 and a quarter turn each put the page on its side, and together they cancel,
    // hence the inequality (an exclusive or): tag 6 turned 90 keeps its stored width across, tag 6
    // unturned swaps the sides.
    const bool onSide = (orientation >= ORIENTATION_LEFTTOP) != BVRAbstractDocument::isQuarterTurn(turn);
    return onSide ? size.transposed() : size;
}

} // namespace

// Each private slot is one test case; slots ending in _data fill QTest rows for the slot of the
// same name.
class TestTIFFDocument : public QObject
{
    Q_OBJECT

private:
    TiffPages fixtures;
    // A reference into fixtures, so it must stay declared after fixtures: members are built in
    // declaration order, and fixtures.dir has to exist first.
    ScratchDir &dir = fixtures.dir;

    QString make(const QVector<Page> &list) { return fixtures.make(list); }

    // Writes the bytes exactly as given, for files no TIFF writer would produce.
    QString makeFile(const QByteArray &bytes) { return dir.write(bytes, QStringLiteral(".tif")); }

    // A page with a colour of its own in every pixel (5 x 3) or nearly so, stored with
    // this tag.
    QString colouredPage(int orientation, QSize size = QSize(5, 3))
    {
        // Pixel (x, y) gets red 50x, green 100y and a blue that mixes both; on 5 x 3 every pixel
        // differs, e.g. (1, 2) is (50, 200, 147). Larger pages wrap at 256 and repeat some
        // colours.
        TiffFixture::RawPage p;
        p.width = uint32_t(size.width());
        p.height = uint32_t(size.height());
        p.orientation = uint16_t(orientation);
        for (uint32_t y = 0; y < p.height; ++y)
            for (uint32_t x = 0; x < p.width; ++x)
                p.data += bytes({int(50 * x % 256), int(100 * y % 256), int((7 + 20 * x + 60 * y + x / 13) % 256)});
        // writeRaw stores the orientation tag as given, so the pixels stay in stored order and
        // only the tag says how to show them.
        const QString path = dir.newPath(QStringLiteral(".tif"));
        return TiffFixture::writeRaw(path, p) ? path : QString();
    }

private slots:
    void initTestCase()
    {
        // Every case writes its files here; without a valid folder none of them can run.
        QVERIFY(dir.isValid());
    }

    // Every kind decodes upright in its own colours; pixel (2,2) lies in the mark and
    // (13,6) in the ground of a 16 x 8 page (16 x 16 for JPEG).
    void decodesEveryKind_data()
    {
        // Each row gives the colours written and the colours expected back, plus a per-channel
        // tolerance: exact for lossless kinds, 2 for CMYK's colour conversion and 24 for lossy
        // JPEG.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QColor>("mark");
        QTest::addColumn<QColor>("ground");
        QTest::addColumn<QColor>("expectedMark");
        QTest::addColumn<QColor>("expectedGround");
        QTest::addColumn<int>("tolerance");
        const QColor red(255, 0, 0), blue(0, 0, 255), white(255, 255, 255), black(0, 0, 0);
        QTest::newRow("rgb8") << int(TiffFixture::Rgb8) << red << blue << red << blue << 0;
        QTest::newRow("rgb16") << int(TiffFixture::Rgb16) << red << blue << red << blue << 0;
        QTest::newRow("gray8") << int(TiffFixture::Gray8) << black << white << black << white << 0;
        QTest::newRow("bilevel-g4") << int(TiffFixture::BilevelG4) << black << white << black << white << 0;
        QTest::newRow("palette") << int(TiffFixture::Palette) << red << blue << red << blue << 0;
        QTest::newRow("cmyk") << int(TiffFixture::Cmyk) << red << blue << red << blue << 2;
        QTest::newRow("ycbcr-jpeg") << int(TiffFixture::YCbCrJpeg) << red << blue << red << blue << 24;
        // libtiff premultiplies unassociated alpha; shown unpremultiplied it is the same.
        QTest::newRow("rgba-unassociated") << int(TiffFixture::RgbaUnassoc) << QColor(255, 0, 0, 128)
                                           << blue << QColor(255, 0, 0, 128) << blue << 3;
    }

    // Draws the one page at 100 % and reads one pixel in the mark and one in the ground.
    void decodesEveryKind()
    {
        QFETCH(int, kind);
        QFETCH(QColor, mark);
        QFETCH(QColor, ground);
        QFETCH(QColor, expectedMark);
        QFETCH(QColor, expectedGround);
        QFETCH(int, tolerance);
        Page p;
        p.kind = TiffFixture::Kind(kind);
        p.mark = mark;
        p.ground = ground;
        // The JPEG page is made 16 rows high as the case list states; the ground pixel is read at
        // height - 2 so it moves with that change.
        if (p.kind == TiffFixture::YCbCrJpeg)
            p.height = 16;
        const QString path = make({ p });
        QVERIFY(!path.isEmpty());
        BVRTIFFDocument doc(path, nullptr);
        QVERIFY(doc.isValid());
        QCOMPARE(doc.getNumberOfPages(), 1);
        const QImage img = render(doc, 1);
        // At the starting zoom the image has the stored size, untouched by any scaling.
        QCOMPARE(img.size(), QSize(p.width, p.height));
        QVERIFY2(near(img.pixelColor(2, 2), expectedMark, tolerance), qPrintable(describe(img.pixelColor(2, 2))));
        QVERIFY2(near(img.pixelColor(13, p.height - 2), expectedGround, tolerance),
                 qPrintable(describe(img.pixelColor(13, p.height - 2))));
    }

    void countsDirectoriesAsPages()
    {
        // Page c has its own size, so the size check on page 3 proves the third directory was read
        // and not the first.
        Page a, b, c;
        a.mark = Qt::red;
        b.mark = Qt::green;
        b.kind = TiffFixture::Gray8;
        b.mark = Qt::black;
        c.mark = Qt::blue;
        c.width = 40;
        c.height = 30;
        BVRTIFFDocument three(make({ a, b, c }), nullptr);
        QCOMPARE(three.getNumberOfPages(), 3);
        // Drawing page 3 before page 1 shows pages can be reached in any order.
        const QImage third = render(three, 3);
        QCOMPARE(third.size(), QSize(40, 30));
        QCOMPARE(third.pixelColor(1, 1), QColor(Qt::blue));
        const QImage first = render(three, 1);
        QCOMPARE(first.pixelColor(1, 1), QColor(Qt::red));
        // Pages are numbered from 1; page 4 of three and page 0 both leave no image rather than
        // failing.
        three.renderPage(4);
        QVERIFY(three.getCurrentPage().isNull());
        three.renderPage(0);
        QVERIFY(three.getCurrentPage().isNull());

        BVRTIFFDocument one(make({ a }), nullptr);
        QCOMPARE(one.getNumberOfPages(), 1);
    }

    // Directory numbers past 65535 reach their own page, not one 65536 pages earlier.
    void pagesBeyondSixteenBitDirectoryNumbers()
    {
        Page red, blue;
        // One-pixel pages keep 65538 directories small; only the last is blue.
        red.width = red.height = blue.width = blue.height = 1;
        red.kind = blue.kind = TiffFixture::Rgb16;
        blue.mark = blue.ground = Qt::blue;
        const int pages = 65538;
        const QString path = dir.newPath(QStringLiteral(".tif"));
        // Written through one libtiff handle with writePage rather than make, appending every
        // directory to the same file.
        TIFF *t = TIFFOpen(path.toUtf8().constData(), "w");
        QVERIFY(t);
        for (int i = 1; i <= pages; ++i)
            QVERIFY(TiffFixture::writePage(t, i == pages ? blue : red));
        TIFFClose(t);
        BVRTIFFDocument doc(path, nullptr);
        QCOMPARE(doc.getNumberOfPages(), pages);
        // Were the page number cut to 16 bits, page 65538 would land on page 2, which is red.
        QCOMPARE(render(doc, pages).pixelColor(0, 0), QColor(Qt::blue));
    }

    // Positive angles turn the page counter-clockwise: the top-left mark of a 16 x 8
    // page goes to the bottom-left at 90.
    void rotation_data()
    {
        // The page is 32 x 16 with its mark at (2, 2); a counter-clockwise quarter turn sends (x,
        // y) to (y, 31 - x), so 90 gives (2, 29), and -90, a clockwise turn, gives (16 - 1 - 2, 2)
        // = (13, 2).
        QTest::addColumn<int>("angle");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("markAt");
        QTest::newRow("0") << 0 << QSize(32, 16) << QPoint(2, 2);
        QTest::newRow("90") << 90 << QSize(16, 32) << QPoint(2, 29);
        QTest::newRow("-90") << -90 << QSize(16, 32) << QPoint(13, 2);
        QTest::newRow("180") << 180 << QSize(32, 16) << QPoint(29, 13);
        // -180 and 180 land alike, as do 270 with -90 and -270 with 90: each angle is taken modulo
        // a full turn.
        QTest::newRow("-180") << -180 << QSize(32, 16) << QPoint(29, 13);
        QTest::newRow("270") << 270 << QSize(16, 32) << QPoint(13, 2);
        QTest::newRow("-270") << -270 << QSize(16, 32) << QPoint(2, 29);
    }

    void rotation()
    {
        QFETCH(int, angle);
        QFETCH(QSize, size);
        QFETCH(QPoint, markAt);
        Page p;
        p.kind = TiffFixture::Rgb8;
        p.width = 32;
        p.height = 16;
        BVRTIFFDocument doc(make({ p }), nullptr);
        doc.setRotation(angle);
        const QImage img = render(doc, 1);
        QCOMPARE(img.size(), size);
        // Checking the opposite corner as well makes sure the whole page turned, not only that one
        // pixel happens to be red.
        QCOMPARE(img.pixelColor(markAt), QColor(Qt::red));
        // The opposite corner is ground.
        QCOMPARE(img.pixelColor(size.width() - 1 - markAt.x(), size.height() - 1 - markAt.y()), QColor(Qt::white));
    }

    // A turned or mirrored page drawn smaller or larger still shows its own pixels at
    // every edge: no row or column is left unpainted (black on the screen). The page is
    // grey on white, so any black or transparent pixel is one it does not have. zoom 0
    // fits to 480 pixels.
    void turnedPageReachesEveryEdge_data()
    {
        // 211 x 137 has odd sides, so most scales round each side, the case where an edge row or
        // column can be missed. The rows cover every tag and every turn at four zooms, then fitted
        // pages on their side or upside down.
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<int>("turn");
        QTest::addColumn<int>("zoom");
        for (int o = ORIENTATION_TOPLEFT; o <= ORIENTATION_LEFTBOT; ++o)
            for (int zoom : { 37, 50, 75, 150 })
                QTest::addRow("tag %d at %d %%", o, zoom) << QSize(211, 137) << o << 0 << zoom;
        for (int turn : { 90, 180, 270, -90 })
            for (int zoom : { 37, 50, 75, 150 })
                QTest::addRow("turned %d at %d %%", turn, zoom) << QSize(211, 137) << 1 << turn << zoom;
        QTest::newRow("150-dpi letter turned 180, fitted") << QSize(1275, 1650) << 1 << 180 << 0;
        QTest::newRow("tag 6 turned 90, fitted") << QSize(211, 137) << 6 << 90 << 0;
        for (int o = ORIENTATION_LEFTTOP; o <= ORIENTATION_LEFTBOT; ++o)
            QTest::addRow("tag %d turned 180, fitted", o) << QSize(211, 137) << o << 180 << 0;
        QTest::newRow("tag 7 turned -180 at 100 %") << QSize(211, 137) << 7 << -180 << 100;
    }

    // Zoom 0 in a row means fit to 480 pixels instead of a percentage.
    void turnedPageReachesEveryEdge()
    {
        QFETCH(QSize, size);
        QFETCH(int, orientation);
        QFETCH(int, turn);
        QFETCH(int, zoom);
        const QColor grey(96, 96, 96);
        Page p;
        p.kind = TiffFixture::Gray8;
        p.width = size.width();
        p.height = size.height();
        p.mark = grey;
        p.orientation = uint16_t(orientation);
        BVRTIFFDocument doc(make({ p }), nullptr);
        doc.setRotation(turn);
        // Drawn at 100 % before the zoom is set, both as the reference for quadrant pixels and to
        // measure the width that fitting divides.
        const QImage whole = render(doc, 1).convertToFormat(QImage::Format_ARGB32);
        if (zoom > 0)
            doc.setZoom(zoom);
        else
            doc.zoomToWidth(480);
        const QImage img = render(doc, 1).convertToFormat(QImage::Format_ARGB32);
        // Fitting scales by 480 over the width as shown: a 1275 x 1650 letter turned 180 gives
        // 0.3765, so 1275 becomes 480 and 1650 becomes qRound(621.2) = 621.
        const double scale = zoom > 0 ? zoom / 100.0 : 480.0 / whole.width();
        QCOMPARE(img.size(), shownSize(size.width(), size.height(), scale, orientation, turn));
        for (int y = 0; y < img.height(); ++y) {
            for (int x = 0; x < img.width(); ++x) {
                // Only the outermost rows and columns are checked here; inner pixels are sampled
                // below.
                if (y != 0 && y != img.height() - 1 && x != 0 && x != img.width() - 1)
                    continue;
                const QRgb c = img.pixel(x, y);
                // Opaque and at least as light as the grey passes grey and white; an unpainted
                // pixel is black or transparent and fails.
                QVERIFY2(qAlpha(c) == 255 && qGray(c) >= grey.red(),
                         qPrintable(QStringLiteral("%1 at %2,%3").arg(c, 8, 16).arg(x).arg(y)));
            }
        }
        // Each quadrant shows what it shows at 100 %, and an enlarged page only the page's
        // own two values.
        for (QPointF at : { QPointF(0.25, 0.25), QPointF(0.75, 0.25), QPointF(0.25, 0.75), QPointF(0.75, 0.75) }) {
            // The same fractional point is read in both images, so the scaled page must keep its
            // picture in place; exact equality holds only where both images show the same plain
            // area.
            const QRgb shown = img.pixel(int(at.x() * img.width()), int(at.y() * img.height()));
            QCOMPARE(shown, whole.pixel(int(at.x() * whole.width()), int(at.y() * whole.height())));
        }
        // Above 100 % the pixels must be copies, not blends: any value between grey and white
        // fails.
        if (zoom > 100) {
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    QVERIFY(img.pixel(x, y) == grey.rgb() || img.pixel(x, y) == qRgb(255, 255, 255));
        }
    }

    // A second render of the same page at another zoom or angle uses the kept image:
    // changing the page's pixels in the file shows only after another page was visited.
    void decodesPageOnce()
    {
        // Page 2 is red everywhere, so any pixel read from it shows whether the old or the patched
        // strip was used.
        Page a, b;
        a.kind = b.kind = TiffFixture::Rgb16; // uncompressed: its strip can be patched
        a.mark = Qt::green;
        b.mark = b.ground = Qt::red;
        const QString path = make({ a, b });
        // Find page 2's strip so it can be repainted blue in place.
        TIFF *t = TIFFOpen(path.toUtf8().constData(), "r");
        // Directory 1 counted from 0 is page 2.
        QVERIFY(t && TIFFSetDirectory(t, 1));
        uint64_t *offsets = nullptr;
        uint64_t *counts = nullptr;
        QVERIFY(TIFFGetField(t, TIFFTAG_STRIPOFFSETS, &offsets));
        QVERIFY(TIFFGetField(t, TIFFTAG_STRIPBYTECOUNTS, &counts));
        // Only the first strip is patched; pixel (5, 5) of this small page is read from it.
        const qint64 offset = qint64(offsets[0]);
        const qint64 count = qint64(counts[0]);
        TIFFClose(t);

        BVRTIFFDocument doc(path, nullptr);
        QCOMPARE(render(doc, 2).pixelColor(5, 5), QColor(Qt::red));

        QByteArray blue;
        // Each 6-byte pixel is three 16-bit samples: zero red, zero green and 0xffff blue, which
        // reads the same in either byte order.
        for (qint64 i = 0; i < count / 6; ++i)
            blue.append(QByteArray::fromHex("00000000ffff"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.seek(offset));
        QCOMPARE(f.write(blue), qint64(blue.size()));
        f.close();

        // Zoom 150 and a right turn change the 16 x 8 page to 12 x 24; the pixel staying red shows
        // the image was redrawn from the decoded page, not from the file.
        doc.setZoom(150);
        doc.rotateRight();
        QImage again = render(doc, 2);
        QCOMPARE(again.size(), QSize(12, 24));
        QCOMPARE(again.pixelColor(5, 5), QColor(Qt::red));
        // Drawing page 1 drops page 2's decoded image, so the next draw of page 2 reads the file
        // again and finds the blue.
        doc.setRotation(0);
        QCOMPARE(render(doc, 1).pixelColor(1, 1), QColor(Qt::green));
        QCOMPARE(render(doc, 2).pixelColor(5, 5), QColor(Qt::blue));
    }

    void pageHandedOutOnce()
    {
        // The drawn page can be taken only once: after the first getCurrentPage the second gives a
        // null pixmap. render() therefore needs a renderPage before each call.
        BVRTIFFDocument doc(make({ Page() }), nullptr);
        doc.renderPage(1);
        QVERIFY(!doc.getCurrentPage().isNull());
        QVERIFY(doc.getCurrentPage().isNull());
    }

    void textModeStillRendersImage()
    {
        BVRTIFFDocument doc(make({ Page() }), nullptr);
        // Text-only mode must still draw the image; the text is the language's no-text message
        // since a TIFF page gives no text here.
        doc.setTextOnly(true);
        QVERIFY(!render(doc, 1).isNull());
        QCOMPARE(doc.getText(), BVRLanguage::getInstance()->getLanguageData()->text(BVRTextId::NoTextData));
    }

    // Broken files give an invalid document or an empty page, never a crash.
    void hostileFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // Either (-1) is for files whose outcome depends on how far libtiff gets before the cut.
        QTest::addColumn<int>("valid"); // 1 valid, 0 invalid, -1 either
        QTest::newRow("empty") << QByteArray() << 0;
        QTest::newRow("garbage") << QByteArray(3000, '\x5a') << 0;
        // A little-endian TIFF header whose first directory offset, 8, is the end of the 8-byte
        // file, so no directory can be read.
        QTest::newRow("header-only") << QByteArray("II*\0\x08\0\0\0", 8) << 0;

        Page p;
        p.kind = TiffFixture::Rgb16;
        p.width = 64;
        p.height = 64;
        const QString path = dir.newPath(QStringLiteral(".tif"));
        // Two 64 x 64 pages of 16-bit RGB, 24576 bytes of pixels each, written before the
        // directories.
        TiffFixture::write(path, { p, p });
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        const QByteArray whole = f.readAll();
        // Pixel data cut short: the directories are at the end and still readable.
        QByteArray truncatedData = whole;
        // 20000 bytes from offset 16 become 0xff, spoiling pixels but not the directories, so the
        // file must still open.
        truncatedData.replace(16, 20000, QByteArray(20000, '\xff'));
        QTest::newRow("strip-overwritten") << truncatedData << 1;
        // Half the file is kept; whether a directory survives decides validity, so either answer
        // passes.
        QTest::newRow("truncated") << whole.left(whole.size() / 2) << -1;
    }

    void hostileFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, valid);
        BVRTIFFDocument doc(makeFile(bytes), nullptr);
        // Validity is checked only for rows that fix it.
        if (valid >= 0)
            QCOMPARE(doc.isValid(), valid == 1);
        // An invalid document must report no pages and a zero maximum zoom rather than values from
        // a half-read file.
        if (!doc.isValid()) {
            QCOMPARE(doc.getNumberOfPages(), 0);
            QCOMPARE(doc.getMaxZoom(), 0);
        }
        // The drawn pages are discarded; these rows pass if drawing every page finishes without a
        // crash.
        for (int page = 1; page <= doc.getNumberOfPages(); ++page) {
            doc.renderPage(page);
            doc.getCurrentPage();
        }
    }

    // A directory whose width is 0 (libtiff may refuse it outright) gives no image and
    // no division by zero when fitting to the width; the other page still renders.
    void zeroWidthPage()
    {
        // Two equal pages, so only the patched second directory differs.
        Page p;
        p.kind = TiffFixture::Rgb16;
        const QString path = make({ p, p });
        TIFF *t = TIFFOpen(path.toUtf8().constData(), "r+");
        QVERIFY(t);
        QVERIFY(TIFFSetDirectory(t, 1));
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 0u);
        // Writes the changed directory back into the file; without it the zero width would not
        // reach the file.
        TIFFRewriteDirectory(t);
        TIFFClose(t);
        BVRTIFFDocument doc(path, nullptr);
        QVERIFY(doc.isValid());
        // Fitting is asked for before page 2 is drawn, so the zero width reaches the scale
        // calculation.
        doc.zoomToWidth(300);
        doc.renderPage(2);
        QVERIFY(doc.getCurrentPage().isNull());
        // The zero-width page must not spoil its sibling.
        QVERIFY(!render(doc, 1).isNull());
    }

    // Every orientation tag shows the page upright, as ImageMagick's -auto-orient does.
    void orientation_data()
    {
        // One row for each of the eight orientation tags, 1 to 8.
        QTest::addColumn<int>("orientation");
        for (int o = ORIENTATION_TOPLEFT; o <= ORIENTATION_LEFTBOT; ++o)
            QTest::addRow("%d", o) << o;
    }

    // Compares the document's drawing pixel by pixel with the PNG that ImageMagick's convert
    // -auto-orient writes for the same file.
    void orientation()
    {
        QFETCH(int, orientation);
        const QString path = colouredPage(orientation);
        QVERIFY(!path.isEmpty());
        const QString png = dir.newPath(QStringLiteral(".png"));
        // Needs convert on the path; any exit code other than 0 fails the case.
        QCOMPARE(QProcess::execute(QStringLiteral("convert"), {path, QStringLiteral("-auto-orient"), png}), 0);
        const QImage expected = QImage(png).convertToFormat(QImage::Format_RGB32);
        QVERIFY(!expected.isNull());

        BVRTIFFDocument doc(path, nullptr);
        // Both images go to RGB32 so pixel() compares the same format; the page is uncompressed,
        // so exact matches are expected.
        const QImage shown = render(doc, 1).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shown.size(), expected.size());
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                QVERIFY2(shown.pixel(x, y) == expected.pixel(x, y), qPrintable(QStringLiteral("at %1,%2").arg(x).arg(y)));

        // Fit to width measures the page as shown.
        doc.zoomToWidth(2 * expected.width());
        // A 5 x 3 page with tag 6 shows as 3 x 5; fitting to 6 must give 6 x 10, which a width
        // taken from the stored page would not.
        QCOMPARE(render(doc, 1).size(), 2 * expected.size());
    }

    // The user's turn acts on the page as it stands upright, whatever its tag: the
    // page shown at each turn is the upright page turned counter-clockwise by it.
    // A large page is turned in parts, each a thread of its own.
    void turnActsOnUprightPage_data()
    {
        // Every tag with every turn on the small coloured page, plus two 1500 x 1500 pages, large
        // enough to be turned in parts.
        QTest::addColumn<int>("orientation");
        QTest::addColumn<int>("turn");
        QTest::addColumn<QSize>("size");
        for (int o = ORIENTATION_TOPLEFT; o <= ORIENTATION_LEFTBOT; ++o)
            for (int turn : { 0, 90, 180, 270, -90, -180 })
                QTest::addRow("tag %d turned %d", o, turn) << o << turn << QSize(5, 3);
        QTest::newRow("1500 x 1500, tag 1 turned 90") << 1 << 90 << QSize(1500, 1500);
        QTest::newRow("1500 x 1500, tag 5 turned 180") << 5 << 180 << QSize(1500, 1500);
    }

    void turnActsOnUprightPage()
    {
        QFETCH(int, orientation);
        QFETCH(int, turn);
        QFETCH(QSize, size);
        const QString path = colouredPage(orientation, size);
        QVERIFY(!path.isEmpty());
        BVRTIFFDocument doc(path, nullptr);
        // The unturned drawing is the upright page, which the orientation case checks against
        // ImageMagick.
        QImage expected = render(doc, 1).convertToFormat(QImage::Format_RGB32);
        // A quarter turn counter-clockwise moves (x, y) of a w-wide page to (y, w - 1 - x).
        for (int q = 0; q < ((turn / 90) % 4 + 4) % 4; ++q) {
            // A quarter turn swaps the sides, so the turned copy is height wide and width high.
            QImage next(expected.height(), expected.width(), QImage::Format_RGB32);
            for (int y = 0; y < expected.height(); ++y)
                for (int x = 0; x < expected.width(); ++x)
                    next.setPixel(y, expected.width() - 1 - x, expected.pixel(x, y));
            expected = next;
        }
        doc.setRotation(turn);
        const QImage shown = render(doc, 1).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shown.size(), expected.size());
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                // Stops at the first wrong pixel, so a 1500 x 1500 page yields one message and not
                // millions.
                if (shown.pixel(x, y) != expected.pixel(x, y))
                    QFAIL(qPrintable(QStringLiteral("at %1,%2").arg(x).arg(y)));
            }
        }
    }

    // Grey with alpha shows as the same page in RGBA: libtiff premultiplies the colour
    // of unassociated RGBA itself, but not grey.
    void greyWithAlpha_data()
    {
        // Runs once with unassociated and once with associated alpha.
        QTest::addColumn<int>("extra");
        QTest::newRow("unassociated") << int(EXTRASAMPLE_UNASSALPHA);
        QTest::newRow("associated") << int(EXTRASAMPLE_ASSOCALPHA);
    }

    void greyWithAlpha()
    {
        QFETCH(int, extra);
        TiffFixture::RawPage grey;
        // The grey page and its RGBA twin share size and alpha; the twin repeats the grey value in
        // all three colours.
        grey.width = grey.height = 16;
        grey.samplesPerPixel = 2;
        grey.photometric = PHOTOMETRIC_MINISBLACK;
        grey.extraSamples = {uint16_t(extra)};
        TiffFixture::RawPage rgba = grey;
        rgba.samplesPerPixel = 4;
        rgba.photometric = PHOTOMETRIC_RGB;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                const int alpha = 17 * y;
                // Alpha is 17y and grey 17x; associated alpha stores the grey already multiplied,
                // e.g. x = 15, y = 8 gives alpha 136 and value 255 × 136 / 255 = 136.
                const int value = extra == EXTRASAMPLE_ASSOCALPHA ? 17 * x * alpha / 255 : 17 * x;
                grey.data += bytes({value, alpha});
                rgba.data += bytes({value, value, value, alpha});
            }
        }
        const QString greyPath = dir.newPath(QStringLiteral(".tif"));
        const QString rgbaPath = dir.newPath(QStringLiteral(".tif"));
        QVERIFY(TiffFixture::writeRaw(greyPath, grey));
        QVERIFY(TiffFixture::writeRaw(rgbaPath, rgba));
        BVRTIFFDocument greyDoc(greyPath, nullptr);
        BVRTIFFDocument rgbaDoc(rgbaPath, nullptr);
        // Both sides are compared premultiplied, so colour under low alpha cannot differ unseen;
        // red may be 1 apart from rounding, alpha must match.
        const QImage fromGrey = render(greyDoc, 1).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QImage fromRgba = render(rgbaDoc, 1).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(fromGrey.size(), QSize(16, 16));
        QCOMPARE(fromRgba.size(), QSize(16, 16));
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                const QRgb a = fromGrey.pixel(x, y);
                const QRgb b = fromRgba.pixel(x, y);
                QVERIFY2(qAbs(qRed(a) - qRed(b)) <= 1 && qAlpha(a) == qAlpha(b),
                         qPrintable(QStringLiteral("at %1,%2: %3 against %4").arg(x).arg(y).arg(a, 8, 16).arg(b, 8, 16)));
            }
        }
    }

    // A grey page of 16 bits in tiles, its width not a whole number of tiles, shows
    // the high byte of every sample where it belongs, up to its last tile column.
    void sixteenBitGreyTiles_data()
    {
        // Widths of 100, 300 and 150 are not whole multiples of 64 or 128, so the last tile column
        // is partly outside the page.
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("tile");
        QTest::addColumn<int>("photometric");
        QTest::newRow("100 x 40 in 64 x 64 tiles") << QSize(100, 40) << 64 << int(PHOTOMETRIC_MINISBLACK);
        QTest::newRow("300 x 90 in 128 x 128 tiles") << QSize(300, 90) << 128 << int(PHOTOMETRIC_MINISBLACK);
        QTest::newRow("white is zero, 150 x 70 in 64 x 64 tiles") << QSize(150, 70) << 64
                                                                  << int(PHOTOMETRIC_MINISWHITE);
    }

    void sixteenBitGreyTiles()
    {
        QFETCH(QSize, size);
        QFETCH(int, tile);
        QFETCH(int, photometric);
        TiffFixture::RawPage p;
        p.width = uint32_t(size.width());
        p.height = uint32_t(size.height());
        p.samplesPerPixel = 1;
        p.bitsPerSample = 16;
        p.photometric = uint16_t(photometric);
        p.compression = COMPRESSION_ADOBE_DEFLATE;
        p.tileWidth = p.tileLength = uint32_t(tile);
        // Spreads values over the whole 16-bit range so that each high byte shows whether the
        // right sample was used; % 65536 keeps it within uint16_t.
        const auto sample = [](int x, int y) { return uint16_t((x * 97 + y * 31) * 53 % 65536); };
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                const uint16_t v = sample(x, y);
                // Each sample is appended as the machine stores it in memory.
                p.data.append(reinterpret_cast<const char *>(&v), 2);
            }
        }
        const QString path = dir.newPath(QStringLiteral(".tif"));
        QVERIFY(TiffFixture::writeRaw(path, p));
        BVRTIFFDocument doc(path, nullptr);
        const QImage img = render(doc, 1);
        QCOMPARE(img.size(), size);
        int wrong = 0;
        QPoint first;
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                // Only the high byte is expected, inverted for white-is-zero: sample 0x12ab shows
                // as 0x12, or 0xed.
                const int high = sample(x, y) >> 8;
                const int grey = photometric == PHOTOMETRIC_MINISWHITE ? 255 - high : high;
                // Counts every wrong pixel but records only the first, for the message.
                if (img.pixel(x, y) != qRgb(grey, grey, grey) && wrong++ == 0)
                    first = QPoint(x, y);
            }
        }
        QVERIFY2(wrong == 0, qPrintable(QStringLiteral("%1 pixels wrong, the first at %2,%3")
                                            .arg(wrong).arg(first.x()).arg(first.y())));
    }

    // Grey and RGB pages of 8 bits (and grey of 1 and 16) are read straight from
    // their strips or tiles into the page's rows, past libtiff's RGBA reader, and
    // show exactly what that reader shows.
    void readsStraightAsRgbaReaderDoes_data()
    {
        // Strip and tile rows over compressions and photometrics; via names the path the
        // document's debug log must report.
        QTest::addColumn<int>("photometric");
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("compression");
        QTest::addColumn<int>("rowsPerStrip"); // 0: one strip
        QTest::addColumn<int>("tile");         // 0: strips
        QTest::addColumn<QString>("via");
        const int rgb = PHOTOMETRIC_RGB, black = PHOTOMETRIC_MINISBLACK, white = PHOTOMETRIC_MINISWHITE;
        QTest::newRow("RGB, deflate strips") << rgb << 8 << int(COMPRESSION_ADOBE_DEFLATE) << 7 << 0 << "strips";
        QTest::newRow("RGB, one plain strip") << rgb << 8 << int(COMPRESSION_NONE) << 0 << 0 << "strips";
        QTest::newRow("RGB, LZW tiles") << rgb << 8 << int(COMPRESSION_LZW) << 0 << 16 << "tiles";
        QTest::newRow("RGB, JPEG tiles") << rgb << 8 << int(COMPRESSION_JPEG) << 0 << 16 << "tiles";
        QTest::newRow("YCbCr JPEG strips") << int(PHOTOMETRIC_YCBCR) << 8 << int(COMPRESSION_JPEG) << 16 << 0
                                           << "strips";
        QTest::newRow("grey, LZW strips") << black << 8 << int(COMPRESSION_LZW) << 5 << 0 << "strips";
        QTest::newRow("grey, deflate tiles") << black << 8 << int(COMPRESSION_ADOBE_DEFLATE) << 0 << 32 << "tiles";
        QTest::newRow("grey white is zero") << white << 8 << int(COMPRESSION_NONE) << 0 << 0 << "strips";
        QTest::newRow("grey 16, strips") << black << 16 << int(COMPRESSION_LZW) << 9 << 0 << "strips";
        QTest::newRow("bilevel, G4 strip") << white << 1 << int(COMPRESSION_CCITTFAX4) << 0 << 0 << "strips";
        QTest::newRow("bilevel black is zero, PackBits tiles") << black << 1 << int(COMPRESSION_PACKBITS) << 0 << 16
                                                               << "tiles";
    }

    void readsStraightAsRgbaReaderDoes()
    {
        QFETCH(int, photometric);
        QFETCH(int, bits);
        QFETCH(int, compression);
        QFETCH(int, rowsPerStrip);
        QFETCH(int, tile);
        QFETCH(QString, via);
        TiffFixture::RawPage p;
        p.width = 45;
        p.height = 37;
        // RGB and YCbCr rows carry three samples per pixel, grey and bilevel one.
        p.samplesPerPixel = photometric == PHOTOMETRIC_RGB || photometric == PHOTOMETRIC_YCBCR ? 3 : 1;
        p.bitsPerSample = uint16_t(bits);
        p.photometric = uint16_t(photometric);
        p.compression = uint16_t(compression);
        p.rowsPerStrip = uint32_t(rowsPerStrip);
        p.tileWidth = p.tileLength = uint32_t(tile);
        // Bytes per row rounded up: 45 bilevel pixels need (45 + 7) / 8 = 6 bytes, 8-bit RGB 135.
        const int rowBytes = (int(p.width) * p.samplesPerPixel * bits + 7) / 8;
        for (int y = 0; y < int(p.height); ++y)
            for (int i = 0; i < rowBytes; ++i)
                p.data.append(char((i * 37 + y * 11 + (i * y) % 7) % 256));
        const QString path = dir.newPath(QStringLiteral(".tif"));
        QVERIFY(TiffFixture::writeRaw(path, p));

        std::vector<uint32_t> raster(size_t(p.width) * p.height);
        TIFF *t = TIFFOpen(QFile::encodeName(path).constData(), "r");
        QVERIFY(t);
        // libtiff's own reader turned top-left gives the reference raster.
        const int read = TIFFReadRGBAImageOriented(t, p.width, p.height, raster.data(), ORIENTATION_TOPLEFT, 0);
        TIFFClose(t);
        QVERIFY(read);

        // Debug logging must be on for the document to log its path; ignoreMessage then fails the
        // case if no message naming that path appears.
        QLoggingCategory::setFilterRules(QStringLiteral("bvr.document.debug=true"));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("read straight from its ") + via));
        BVRTIFFDocument doc(path, nullptr);
        const QImage img = render(doc, 1);
        // Filter rules are cleared again so later cases do not run with debug logging on.
        QLoggingCategory::setFilterRules(QString());
        QCOMPARE(img.size(), QSize(int(p.width), int(p.height)));
        for (int y = 0; y < img.height(); ++y) {
            for (int x = 0; x < img.width(); ++x) {
                const uint32_t v = raster[size_t(y) * p.width + size_t(x)];
                // Only red, green and blue are compared; the reference raster's alpha is left out.
                const QRgb expected = qRgb(int(TIFFGetR(v)), int(TIFFGetG(v)), int(TIFFGetB(v)));
                QVERIFY2(img.pixel(x, y) == expected, qPrintable(QStringLiteral("at %1,%2: %3 against %4")
                                                                    .arg(x).arg(y).arg(img.pixel(x, y), 8, 16)
                                                                    .arg(expected, 8, 16)));
            }
        }
    }

    // A page libtiff cannot turn into colours leaves no image and says why in the log.
    void refusedPages_data()
    {
        // Pages of these sample sizes, bit depths and formats, which libtiff's RGBA reader does
        // not turn into colours.
        QTest::addColumn<int>("samples");
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("photometric");
        QTest::addColumn<int>("format");
        QTest::newRow("16-bit CMYK") << 4 << 16 << int(PHOTOMETRIC_SEPARATED) << int(SAMPLEFORMAT_UINT);
        QTest::newRow("32-bit float RGB") << 3 << 32 << int(PHOTOMETRIC_RGB) << int(SAMPLEFORMAT_IEEEFP);
    }

    void refusedPages()
    {
        QFETCH(int, samples);
        QFETCH(int, bits);
        QFETCH(int, photometric);
        QFETCH(int, format);
        TiffFixture::RawPage p;
        p.width = p.height = 4;
        p.samplesPerPixel = uint16_t(samples);
        p.bitsPerSample = uint16_t(bits);
        p.photometric = uint16_t(photometric);
        p.sampleFormat = uint16_t(format);
        // Sixteen pixels of samples × bits / 8 bytes each: 128 bytes for 16-bit CMYK, 192 for
        // 32-bit float RGB.
        p.data = QByteArray(16 * samples * bits / 8, '\x40');
        const QString path = dir.newPath(QStringLiteral(".tif"));
        QVERIFY(TiffFixture::writeRaw(path, p));
        BVRTIFFDocument doc(path, nullptr);
        // The file itself opens; refusal comes only when the page is drawn.
        QVERIFY(doc.isValid());
        // Both warnings must be logged during render, or ignoreMessage fails the case.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("libtiff cannot draw")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("TIFF page 1 .* cannot be decoded")));
        QVERIFY(render(doc, 1).isNull());
    }

    void missingFile()
    {
        // A name never written in the scratch folder.
        BVRTIFFDocument doc(dir.filePath(QStringLiteral("missing.tif")), nullptr);
        QVERIFY(!doc.isValid());
        // A missing file leaves the document invalid but its last error at NoError.
        QCOMPARE(doc.getLastError(), int(BVRAbstractDocument::NoError));
        QCOMPARE(doc.getNumberOfPages(), 0);
        QCOMPARE(doc.getMaxZoom(), 0);
        // Drawing on an invalid document gives a null page rather than failing.
        doc.renderPage(1);
        QVERIFY(doc.getCurrentPage().isNull());
    }
};

// Builds the application object and runs every private slot; the moc include is needed because
// Q_OBJECT is declared in this .cpp file.
QTEST_MAIN(TestTIFFDocument)
#include "tst_tiffdocument.moc"
