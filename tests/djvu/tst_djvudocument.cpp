/*
 * Tests BVRDjVuDocument and BVRDjVuPageText on DjVu files that initTestCase builds in a temporary
 * directory through DjVuFixtures and the DjVuLibre tools; every later case reads those fixtures.
 * The cases cover the zoom limits derived from a page's size and resolution and how they keep the
 * image within the memory budget, rotation, fit to width, banded drawing compared against one
 * ddjvu drawing, and inverted colours. They also cover the walk over hidden-text s-expressions and
 * the separate helper process that reads text and is replaced when it dies. The last cases feed
 * broken, empty and malformed files and expect refusal without a crash.
 */
#include "BVRDjVuDocument.h"
#include "BVRDjVuPageText.h"
#include "BVRLanguage.h"
#include "DjVuFixtures.h"
#include "HostileDjVu.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstring>
#include <cstdio>
#include <unistd.h>

#include <libdjvu/miniexp.h>

namespace {

// Text the document returns when a page has no hidden text, in the current language.
QString noTextData()
{
    return BVRLanguage::getInstance()->getLanguageData()->text(BVRTextId::NoTextData);
}

// Where the dark mark lies in an image: "TL", "TR", "BR", "BL", or "" when there is none.
struct Mark
{
    QString corner;
    // Size of the bounding box of all dark pixels; both members stay empty when there are none.
    QSize size;
};

Mark findMark(const QImage &image)
{
    // Bounding box of every pixel darker than mid-grey, grown one pixel at a time; a null QRect
    // united with a pixel becomes that pixel.
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128)
                box |= QRect(x, y, 1, 1);
        }
    }
    if (box.isNull())
        return {};
    // The box centre is compared with the image's halves. A 14 by 7 mark at the top-left of a 144
    // by 72 image has its centre near (6, 3), which gives TL.
    const QPoint c = box.center();
    QString corner = c.y() < image.height() / 2 ? QStringLiteral("T") : QStringLiteral("B");
    corner += c.x() < image.width() / 2 ? QLatin1Char('L') : QLatin1Char('R');
    return {corner, box.size()};
}

// Reads one s-expression from text, as the library would hand it out.
miniexp_t readExpression(const QByteArray &text)
{
    // fmemopen reads from this writable copy, which must outlive the FILE; both end within this
    // function.
    QByteArray buffer = text;
    FILE *file = fmemopen(buffer.data(), size_t(buffer.size()), "r");
    if (!file)
        return miniexp_nil;
    // An io structure initialised and pointed at the stream, as miniexp_read_r needs.
    miniexp_io_t io;
    miniexp_io_init(&io);
    miniexp_io_set_input(&io, file);
    const miniexp_t expression = miniexp_read_r(&io);
    fclose(file);
    return expression;
}

// The text helper processes this process has started (running or not yet waited for).
QList<pid_t> textHelpers()
{
    QList<pid_t> found;
    // Every entry of /proc; only the entries whose names are numbers are processes.
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool number = false;
        const pid_t pid = pid_t(entry.toInt(&number));
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!number || !stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold blanks and brackets.
        const QByteArray line = stat.readAll();
        // The name is cut at the last ')', so brackets or blanks inside it do not shift the
        // fields. After ") " come the state and then the parent pid, which must be this process.
        const int close = line.lastIndexOf(')');
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        // The kernel keeps at most 15 characters of a process name, so a process matches when the
        // helper's full name starts with the name read here.
        if (fields.size() > 1 && fields.at(1).toLongLong() == getpid()
            && QByteArray(BVRDjVuPageText::HelperName).startsWith(line.mid(line.indexOf('(') + 1, close - line.indexOf('(') - 1)))
            found.append(pid);
    }
    return found;
}

// Whether a process has ended (a child not yet waited for stays as a zombie).
bool ended(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    // With no stat entry the process has been reaped, so it has ended.
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    // State Z, a zombie, counts as ended: the process has exited, but its parent has not yet
    // waited for it.
    return line.mid(line.lastIndexOf(')') + 2, 1) == "Z";
}

} // namespace

class TestDjVuDocument : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void zoomLimits_data();
    void zoomLimits();
    void maximumZoomImageFitsBudget();
    void limitsFollowImageRenders();
    void zoomSetBeforeFirstPage_data();
    void zoomSetBeforeFirstPage();
    void lowResolutionPageAtMaximumZoom();

    void rotation_data();
    void rotation();
    void fitToWidthUsesRotatedWidth_data();
    void fitToWidthUsesRotatedWidth();
    void bandsMatchOneDrawing_data();
    void bandsMatchOneDrawing();
    void invertedColours();

    void extractText_data();
    void extractText();
    void pageTextHandedOutOnce();
    void deepZonesWalkedWithoutRecursion();
    void hostileTextContained_data();
    void hostileTextContained();
    void deadHelperIsReplaced_data();
    void deadHelperIsReplaced();

    void bundledAndIndirect();
    void brokenPages_data();
    void brokenPages();
    void hostileFiles_data();
    void hostileFiles();

private:
    QString file(const QString &name) const { return dir.filePath(name); }

    // Holds every fixture and is removed with its contents when the test object is destroyed.
    QTemporaryDir dir;
};

// Fixtures: a 200 x 100 bilevel page at 100 dpi with a mark at its top-left corner and
// hidden text, in four initial rotations, plus a colour page without text; bundled into
// one five-page document and converted to an indirect one with a truncated page.
void TestDjVuDocument::initTestCase()
{
    using namespace DjVuFixtures;
    QVERIFY(dir.isValid());
    const QString d = dir.path();

    // Hidden text for the bilevel pages: two paragraphs, the first of two lines and the second of
    // one, in page coordinates with y rising upward.
    QFile text(file("text.sexp"));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("(page 0 0 200 100\n"
               " (para 0 40 200 100\n"
               "  (line 0 70 200 100 (word 0 70 50 100 \"Hello\") (word 60 70 120 100 \"wide\"))\n"
               "  (line 0 40 200 70 (word 0 40 50 70 \"world.\")))\n"
               " (para 0 0 200 40 (line 0 0 200 40 (word 0 0 40 40 \"Next\") (word 50 0 90 40 \"line.\"))))\n");
    text.close();

    QString error = makeBilevelPage(d, "rot0.djvu", markedBitmap(200, 100), 100);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // set-txt gives the marked page the text written above.
    QVERIFY2((error = editPage(d, "rot0.djvu", "set-txt text.sexp")).isEmpty(), qPrintable(error));
    for (int turns = 1; turns < 4; ++turns) {
        const QString name = QStringLiteral("rot%1.djvu").arg(turns);
        // Copies of the marked page with its text, each given its own initial rotation of 1 to 3
        // turns.
        QVERIFY(QFile::copy(file("rot0.djvu"), file(name)));
        error = editPage(d, name, QStringLiteral("set-rotation %1").arg(turns));
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
    error = makeColourPage(d, "colour.djvu", colourPicture(200, 100), 100);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Colour pages several bands tall: a photo, and a text page over a background of
    // a third of its resolution, as a converter from PDF makes them.
    error = makeColourPage(d, "photo.djvu", colourPicture(600, 800), 100);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    error = makeCompoundPage(d, "compound.djvu", colourPicture(600, 2400), 100, 3);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // The bundle order fixes the page numbers: pages 1 to 4 are rot0 to rot3, and page 5 is the
    // colour page without text.
    error = run(d, "djvm", {"-c", "bundled.djvu", "rot0.djvu", "rot1.djvu", "rot2.djvu",
                            "rot3.djvu", "colour.djvu"});
    QVERIFY2(error.isEmpty(), qPrintable(error));

    QVERIFY(QDir(d).mkdir("indirect"));
    // Splits the bundle into one file per page, with index.djvu naming them.
    error = run(d, "djvmcvt", {"-i", "bundled.djvu", "indirect", "index.djvu"});
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // rot1 is page 2 of the indirect document; brokenPages expects that page to be refused and
    // page 1 still to be drawn.
    QFile broken(file("indirect/rot1.djvu"));
    QVERIFY(broken.open(QIODevice::ReadWrite));
    QVERIFY(broken.resize(60)); // past its INFO chunk, into the image data
    broken.close();

    // 2000 x 2800 at 72 dpi: the old maximum zoom would ask for a 168 MB image.
    error = makeBilevelPage(d, "lowres.djvu", markedBitmap(2000, 2800), 72);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    const auto writeFile = [this](const QString &name, const QByteArray &data) {
        QFile out(file(name));
        return out.open(QIODevice::WriteOnly) && out.write(data) == data.size();
    };
    // Pages with only an info chunk and one zero side, for brokenPages.
    QVERIFY(writeFile("zero-width.djvu", infoOnlyPage(0, 100, 100)));
    QVERIFY(writeFile("zero-height.djvu", infoOnlyPage(100, 0, 100)));
    QVERIFY(writeFile("empty.djvu", QByteArray()));
    QVERIFY(writeFile("garbage.djvu", QByteArray(4096, '\x5a')));
    QFile bundled(file("bundled.djvu"));
    QVERIFY(bundled.open(QIODevice::ReadOnly));
    // The first half of the bundle: the start is intact and the later data is cut off.
    QVERIFY(writeFile("truncated.djvu", bundled.read(bundled.size() / 2)));
    // A 16-byte header announcing a bundle, with nothing after it.
    QVERIFY(writeFile("header-only.djvu", QByteArray("AT&TFORM\0\0\0\x04DJVM", 16)));
}

void TestDjVuDocument::zoomLimits_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<int>("maxZoom");
    QTest::addColumn<int>("minZoom");

    // maxZoom stays at or below 400, and minZoom is 25 where the page allows it. When a page is
    // too large even at 100 %, both limits are the same zoom.
    QTest::newRow("letter 300 dpi, capped") << 2550 << 3300 << 300 << 400 << 25;
    QTest::newRow("A4 600 dpi") << 4961 << 7016 << 600 << 366 << 25;
    QTest::newRow("too large at 100 %") << 10800 << 10800 << 300 << 141 << 141;
    // Below 144 dpi the image at the maximum must still fit the budget.
    QTest::newRow("72 dpi") << 2000 << 2800 << 72 << 193 << 19;
    QTest::newRow("50 dpi") << 3000 << 4000 << 50 << 91 << 9;
    QTest::newRow("144 dpi, rounding") << 6000 << 8000 << 144 << 132 << 132;
    QTest::newRow("largest page, 25 dpi") << 32767 << 32767 << 25 << 4 << 4;
    QTest::newRow("small page") << 50 << 40 << 100 << 400 << 25;
}

void TestDjVuDocument::zoomLimits()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, dpi);
    QFETCH(int, maxZoom);
    QFETCH(int, minZoom);
    QCOMPARE(BVRDjVuDocument::maxZoomFor(width, height, dpi), maxZoom);
    QCOMPARE(BVRDjVuDocument::minZoomFor(width, height, dpi), minZoom);
    // The same page turned a quarter must get the same maximum.
    QCOMPARE(BVRDjVuDocument::maxZoomFor(height, width, dpi), maxZoom);
}

void TestDjVuDocument::maximumZoomImageFitsBudget()
{
    // 11 sides crossed with 11 sides and 12 resolutions make 1452 combinations.
    const int sides[] = {1, 7, 100, 999, 2000, 2550, 4961, 7016, 10000, 20000, 32767};
    const int resolutions[] = {25, 50, 72, 96, 100, 143, 144, 150, 300, 600, 1200, 6000};
    for (int w : sides) {
        for (int h : sides) {
            for (int dpi : resolutions) {
                const int max = BVRDjVuDocument::maxZoomFor(w, h, dpi);
                const int min = BVRDjVuDocument::minZoomFor(w, h, dpi);
                const QSize size = BVRDjVuDocument::scaledSize(w, h, dpi, max);
                const QByteArray where = QStringLiteral("%1x%2 at %3 dpi, max %4")
                                             .arg(w).arg(h).arg(dpi).arg(max).toLatin1();
                QVERIFY2(max >= 1 && max <= 400, where);
                QVERIFY2(min >= 0 && min <= max, where);
                // At four bytes a pixel, the image at the maximum zoom must fit the budget in
                // every combination, with the limits kept in order and within 400.
                QVERIFY2(qint64(size.width()) * size.height() * 4 <= BVRAbstractDocument::PageImageBudget,
                         where);
            }
        }
    }
}

void TestDjVuDocument::limitsFollowImageRenders()
{
    // Before any page: the widest limits a page can have.
    BVRDjVuDocument doc(file("bundled.djvu"));
    // With no page drawn the limits are the widest, 1 to 400, and drawing text only does not
    // narrow them, since no image is made.
    QCOMPARE(doc.getMaxZoom(), 400);
    QCOMPARE(doc.getMinZoom(), 1);
    doc.setTextOnly(true);
    doc.renderPage(1);
    QCOMPARE(doc.getMaxZoom(), 400);
    QCOMPARE(doc.getMinZoom(), 1);

    doc.setTextOnly(false);
    doc.renderPage(1);
    QVERIFY(!doc.getCurrentPage().isNull());
    // After an image of page 1, 200 by 100 at 100 dpi, the limits become that page's, 25 to 400.
    QCOMPARE(doc.getMaxZoom(), 400);
    QCOMPARE(doc.getMinZoom(), 25);
}

// A zoom set before the first page is loaded, as a stored session's is, is held only
// to the limits of the page it is drawn on.
void TestDjVuDocument::zoomSetBeforeFirstPage_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("zoom");
    QTest::addColumn<int>("drawnAt");
    QTest::addColumn<int>("width");

    // 200 x 100 at 100 dpi: limits 25 to 400.
    QTest::newRow("300 on a page allowing it") << "rot0.djvu" << 300 << 300 << 432;
    QTest::newRow("above the cap") << "rot0.djvu" << 1000 << 400 << 576;
    QTest::newRow("below the page's minimum") << "rot0.djvu" << 10 << 25 << 36;
    // 2000 x 2800 at 72 dpi: limits 19 to 193.
    QTest::newRow("above the page's maximum") << "lowres.djvu" << 300 << 193 << 3860;
    QTest::newRow("below 25, which the page allows") << "lowres.djvu" << 20 << 20 << 400;
}

void TestDjVuDocument::zoomSetBeforeFirstPage()
{
    QFETCH(QString, name);
    QFETCH(int, zoom);
    QFETCH(int, drawnAt);
    QFETCH(int, width);

    BVRDjVuDocument doc(file(name));
    doc.setZoom(zoom);
    // Before a page is drawn, only the overall cap of 400 applies.
    QCOMPARE(doc.getZoom(), std::min(zoom, 400));
    doc.renderPage(1);
    // Drawing holds the zoom to this page's limits, and the stored zoom changes with it.
    QCOMPARE(doc.getZoom(), drawnAt);
    QCOMPARE(doc.getCurrentPage().width(), width);
}

void TestDjVuDocument::lowResolutionPageAtMaximumZoom()
{
    BVRDjVuDocument doc(file("lowres.djvu"));
    QVERIFY(doc.isValid());
    doc.renderPage(1);
    QVERIFY(!doc.getCurrentPage().isNull());
    QCOMPARE(doc.getMaxZoom(), 193);

    doc.setZoom(1000);
    QCOMPARE(doc.getZoom(), 193);
    doc.renderPage(1);
    const QImage image = doc.getCurrentPage().toImage();
    // 193 % of 2000 by 2800 at 72 dpi gives 3860 by 5404, 83,437,760 bytes at four bytes a pixel.
    QCOMPARE(image.size(), QSize(3860, 5404));
    QVERIFY(image.sizeInBytes() <= BVRAbstractDocument::PageImageBudget);
    // Near the top-left corner the mark is black, while the far point is white paper.
    QCOMPARE(qGray(image.pixel(10, 10)), 0);
    QCOMPARE(qGray(image.pixel(3462, 5193)), 255);
}

void TestDjVuDocument::rotation_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("angle");
    QTest::addColumn<QString>("corner");

    // Page n carries n - 1 counter-clockwise quarter turns of its own; positive user
    // angles turn clockwise on top of them.
    const struct { int page; int angle; const char *corner; } rows[] = {
        {1, 0, "TL"}, {1, 90, "TR"}, {1, 180, "BR"}, {1, 270, "BL"}, {1, -90, "BL"}, {1, -180, "BR"}, {1, -270, "TR"},
        {2, 0, "BL"}, {2, 90, "TL"}, {2, 180, "TR"}, {2, 270, "BR"}, {2, -90, "BR"}, {2, -270, "TL"},
        {3, 0, "BR"}, {3, 90, "BL"}, {3, 180, "TL"}, {3, 270, "TR"}, {3, -90, "TR"}, {3, -270, "BL"},
        {4, 0, "TR"}, {4, 90, "BR"}, {4, 180, "BL"}, {4, 270, "TL"}, {4, -90, "TL"}, {4, -270, "BR"},
    };
    for (const auto &row : rows)
        QTest::addRow("page %d, %d", row.page, row.angle) << row.page << row.angle << QString(row.corner);
}

void TestDjVuDocument::rotation()
{
    QFETCH(int, page);
    QFETCH(int, angle);
    QFETCH(QString, corner);

    BVRDjVuDocument doc(file("bundled.djvu"));
    doc.setRotation(angle);
    doc.renderPage(page);
    const QImage image = doc.getCurrentPage().toImage();
    // The mark sits in the top-left or bottom-right corner exactly when the page
    // lies as it was scanned (landscape), and keeps its proportions.
    const bool landscape = corner == "TL" || corner == "BR";
    // At zoom 100 and 100 dpi the 200 by 100 page draws 144 by 72, or 72 by 144 after an odd
    // number of quarter turns.
    QCOMPARE(image.size(), landscape ? QSize(144, 72) : QSize(72, 144));
    const Mark mark = findMark(image);
    QCOMPARE(mark.corner, corner);
    // The mark keeps its proportions through the turn, within one pixel of scaling round-off.
    QVERIFY2(qAbs(mark.size.width() - (landscape ? 14 : 7)) <= 1
                 && qAbs(mark.size.height() - (landscape ? 7 : 14)) <= 1,
             qPrintable(QStringLiteral("mark %1x%2").arg(mark.size.width()).arg(mark.size.height())));
}

void TestDjVuDocument::fitToWidthUsesRotatedWidth_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("angle");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("zoom");

    // To fit 108 pixels on the upright page, 200 × z/100 × 0.72 = 108 gives 75. Turned, the
    // 100-pixel side is the width, which gives 150 and a height of 216.
    QTest::newRow("upright") << 1 << 0 << QSize(108, 54) << 75;
    QTest::newRow("turned by the user") << 1 << 90 << QSize(108, 216) << 150;
    QTest::newRow("turned by the page") << 2 << 0 << QSize(108, 216) << 150;
    QTest::newRow("turned back by the user") << 2 << 90 << QSize(108, 54) << 75;
}

void TestDjVuDocument::fitToWidthUsesRotatedWidth()
{
    QFETCH(int, page);
    QFETCH(int, angle);
    QFETCH(QSize, size);
    QFETCH(int, zoom);
    BVRDjVuDocument doc(file("bundled.djvu"));
    doc.setRotation(angle);
    // The width is set before any page. The zoom is worked out when the page is drawn, from its
    // width after both the page's and the user's turns, and fit mode stays on.
    doc.zoomToWidth(108);
    doc.renderPage(page);
    QCOMPARE(doc.getCurrentPage().size(), size);
    QCOMPARE(doc.getZoom(), zoom);
    QVERIFY(doc.isZoomToWidth());
}

// The page is drawn in bands of rows for a stop's sake; they give the same pixels as
// one drawing of the whole page (ddjvu's), on wavelet backgrounds too, which the
// library rebuilds only near the rows asked for.
void TestDjVuDocument::bandsMatchOneDrawing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("zoom");
    QTest::addColumn<int>("rotation");

    // 600 x 800 and 600 x 2400 at 100 dpi.
    QTest::newRow("colour page, 100 %") << "photo.djvu" << 100 << 0;
    QTest::newRow("colour page, 200 %") << "photo.djvu" << 200 << 0;
    QTest::newRow("colour page turned, 200 %") << "photo.djvu" << 200 << 90;
    QTest::newRow("compound page, background a third, 100 %") << "compound.djvu" << 100 << 0;
    QTest::newRow("compound page, background a third, 200 %") << "compound.djvu" << 200 << 0;
}

void TestDjVuDocument::bandsMatchOneDrawing()
{
    QFETCH(QString, name);
    QFETCH(int, zoom);
    QFETCH(int, rotation);

    BVRDjVuDocument doc(file(name));
    doc.setRotation(rotation);
    doc.setZoom(zoom);
    doc.renderPage(1);
    // RGB32 on both sides, so the scanlines can be compared byte for byte.
    const QImage banded = doc.getCurrentPage().toImage().convertToFormat(QImage::Format_RGB32);

    // ddjvu does not turn pages; a quarter turn of its whole page is exact.
    const bool quarter = BVRAbstractDocument::isQuarterTurn(rotation);
    // ddjvu draws the page unturned, so the size asked of it is the banded image's size,
    // transposed for a quarter turn.
    const QSize unturned = quarter ? banded.size().transposed() : banded.size();
    const QString whole = name + QStringLiteral("-%1.ppm").arg(zoom);
    // -aspect=no makes ddjvu fill the given size exactly instead of keeping proportions, so both
    // images have the same size.
    const QString error = DjVuFixtures::run(
        dir.path(), "ddjvu",
        {"-format=ppm", "-aspect=no", QStringLiteral("-size=%1x%2").arg(unturned.width()).arg(unturned.height()),
         name, whole});
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QImage expected =
        QImage(file(whole)).transformed(QTransform().rotate(rotation)).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(expected.size(), banded.size());
    QList<int> rows;
    for (int y = 0; y < banded.height(); ++y) {
        // Differing rows are collected, so a failure reports how many rows differ and where they
        // start.
        if (std::memcmp(banded.constScanLine(y), expected.constScanLine(y), size_t(banded.width()) * 4) != 0)
            rows.append(y);
    }
    QVERIFY2(rows.isEmpty(), qPrintable(QStringLiteral("%1 rows differ, from row %2").arg(rows.size()).arg(rows.value(0))));
}

void TestDjVuDocument::invertedColours()
{
    BVRDjVuDocument doc(file("bundled.djvu"));
    doc.renderPage(1);
    const QImage plain = doc.getCurrentPage().toImage();
    QVERIFY(doc.getCurrentPage().isNull()); // handed out once
    doc.setInvertedColors(true);
    doc.renderPage(1);
    const QImage inverted = doc.getCurrentPage().toImage();
    // (2, 2) lies in the mark and is black. (100, 50), the page centre, is white paper and turns
    // black when inverted.
    QCOMPARE(plain.pixel(2, 2), qRgb(0, 0, 0));
    QCOMPARE(inverted.pixel(2, 2), qRgb(255, 255, 255));
    QCOMPARE(inverted.pixel(100, 50), qRgb(0, 0, 0));

    // A colour page keeps its hue order: red and blue are not swapped.
    doc.setInvertedColors(false);
    doc.renderPage(5);
    const QImage colour = doc.getCurrentPage().toImage();
    const QRgb right = colour.pixel(140, 2); // x near the right: red high
    // With red and blue swapped, this pixel would show high blue and low red.
    QVERIFY2(qRed(right) > 160 && qBlue(right) < 100, qPrintable(QString::number(right, 16)));
}

void TestDjVuDocument::extractText_data()
{
    QTest::addColumn<QByteArray>("expression");
    QTest::addColumn<QString>("text");

    // Words of a line are joined by spaces, and lines and paragraph-level zones by line breaks.
    QTest::newRow("words of a line") << QByteArray("(page 0 0 9 9 (line 0 0 9 9 (word 0 0 1 1 \"one\") "
                                                   "(word 2 0 3 1 \"two\") (word 4 0 5 1 \"three\")))")
                                     << "one two three";
    QTest::newRow("lines") << QByteArray("(page 0 0 9 9 (line 0 5 9 9 (word 0 5 1 9 \"up\")) "
                                         "(line 0 0 9 4 (word 0 0 1 4 \"down\")))")
                           << "up\ndown";
    QTest::newRow("columns, regions, paragraphs")
        << QByteArray("(page 0 0 9 9 (column 0 0 4 9 (region 0 0 4 9 (para 0 0 4 9 (line 0 0 4 9 "
                      "(word 0 0 4 9 \"a\"))))) (column 5 0 9 9 (region 5 0 9 9 (para 5 5 9 9 "
                      "(word 5 5 9 9 \"b\")) (para 5 0 9 4 (word 5 0 9 4 \"c\")))))")
        << "a\nb\nc";
    QTest::newRow("lines holding their strings") << QByteArray("(page 0 0 9 9 (line 0 5 9 9 \"first line\") "
                                                               "(line 0 0 9 4 \"second\"))")
                                                 << "first line\nsecond";
    QTest::newRow("characters") << QByteArray("(page 0 0 9 9 (line 0 0 9 9 (word 0 0 4 9 (char 0 0 1 9 \"a\") "
                                              "(char 1 0 2 9 \"b\")) (word 5 0 9 9 (char 5 0 6 9 \"c\"))))")
                                << "ab c";
    // Nested pages are separated by a line break and a form feed.
    QTest::newRow("nested pages") << QByteArray("(page 0 0 9 9 (page 0 0 4 9 (word 0 0 4 9 \"left\")) "
                                                "(page 5 0 9 9 (word 5 0 9 9 \"right\")))")
                                  << "left\n\fright";
    // A zone whose x runs backwards, 9 to 0, is dropped with everything it holds, while its
    // siblings stay.
    QTest::newRow("reversed zone skipped with its words")
        << QByteArray("(page 0 0 9 9 (line 0 5 9 9 (word 0 5 1 9 \"kept\")) "
                      "(line 9 0 0 4 (word 0 0 1 4 \"lost\")) (line 0 0 9 4 (word 0 0 1 4 \"also\")))")
        << "kept\nalso";
    // In the first word the top, 2, lies below the bottom, 5, so that word is dropped.
    QTest::newRow("upside-down zone skipped") << QByteArray("(page 0 0 9 9 (word 0 5 1 2 \"x\") (word 0 0 1 1 \"y\"))")
                                             << "y";
    // A coordinate given as a string drops its zone.
    QTest::newRow("coordinate not a number") << QByteArray("(page 0 0 9 9 (word 0 \"0\" 1 1 \"x\") (word 0 0 1 1 \"y\"))")
                                            << "y";
    // Four numbers are needed; with three, the word is dropped and nothing is left.
    QTest::newRow("too few coordinates") << QByteArray("(page 0 0 9 9 (word 0 0 1 \"x\"))") << "";
    // The unknown head's string is kept but is not separated from the word after it, which gives
    // "xy z".
    QTest::newRow("unknown zone type") << QByteArray("(page 0 0 9 9 (blob 0 0 1 1 \"x\") (word 0 0 1 1 \"y\") "
                                                     "(word 0 0 1 1 \"z\"))")
                                       << "xy z";
    // A head that is a string rather than a symbol drops its zone.
    QTest::newRow("head not a symbol") << QByteArray("(page 0 0 9 9 (\"word\" 0 0 1 1 \"x\") (word 0 0 1 1 \"y\"))")
                                       << "y";
    QTest::newRow("empty page") << QByteArray("(page 0 0 9 9)") << "";
    // Input that is no list gives empty text.
    QTest::newRow("no list") << QByteArray("failed") << "";
    QTest::newRow("UTF-8") << QByteArray("(page 0 0 9 9 (line 0 0 9 9 (word 0 0 1 1 \"Привет\") "
                                         "(word 2 0 3 1 \"città\")))")
                           << QString::fromUtf8("Привет città");
}

void TestDjVuDocument::extractText()
{
    QFETCH(QByteArray, expression);
    QFETCH(QString, text);
    // minivar_t keeps the expression rooted against libdjvu's garbage collector while extractText
    // walks it.
    minivar_t zones = readExpression(expression);
    // The reader gives miniexp_dummy on a read error.
    QVERIFY(zones != miniexp_dummy);
    QCOMPARE(BVRDjVuPageText::extractText(zones), text);
}

void TestDjVuDocument::pageTextHandedOutOnce()
{
    BVRDjVuDocument doc(file("bundled.djvu"));
    doc.setTextOnly(true);
    doc.renderPage(1);
    QVERIFY(doc.getCurrentPage().isNull());
    // Lines of a paragraph join; a paragraph break after a full stop stays.
    QCOMPARE(doc.getText(), QStringLiteral("Hello wide world.\n   Next line."));
    // A second call gets the no-text message: a page's text is handed out once, as its image is.
    QCOMPARE(doc.getText(), noTextData());

    doc.renderPage(5); // no hidden text
    QCOMPARE(doc.getText(), noTextData());
}

void TestDjVuDocument::deepZonesWalkedWithoutRecursion()
{
    // (page 0 0 9 9 (page 0 0 9 9 ... (word 0 0 9 9 "deep") ...)), 200,000 levels.
    const miniexp_t page = miniexp_symbol("page");
    const auto zone = [](miniexp_t type, miniexp_t content) {
        // Each zone is (type 0 0 9 9 content). Consing 9, 9, 0 and 0 onto the front of (content)
        // in that order leaves them as 0 0 9 9, and minivar_t keeps the partial list rooted while
        // the later conses allocate.
        minivar_t list = miniexp_cons(content, miniexp_nil);
        for (int c : {9, 9, 0, 0})
            list = miniexp_cons(miniexp_number(c), list);
        return miniexp_cons(type, list);
    };
    minivar_t tree = zone(miniexp_symbol("word"), miniexp_string("deep"));
    for (int level = 0; level < 200000; ++level)
        tree = zone(page, tree);
    QCOMPARE(BVRDjVuPageText::extractText(tree), QStringLiteral("deep"));
}

void TestDjVuDocument::hostileTextContained_data()
{
    HostileDjVu::addRows();
}

// The library crashes on these files' hidden text; the helper that reads it does, the
// test process does not, and the next request starts a new helper.
void TestDjVuDocument::hostileTextContained()
{
    QFETCH(QByteArray, bytes);
    // The rows come from HostileDjVu::addRows; an empty row would test nothing.
    QVERIFY(!bytes.isEmpty());
    QFile out(file("hostile.djvu"));
    QVERIFY(out.open(QIODevice::WriteOnly));
    QCOMPARE(out.write(bytes), bytes.size());
    out.close();

    BVRDjVuPageText text(out.fileName());
    QString read = "unchanged";
    // Both reads fail, the second through a new helper, and neither writes to read.
    QVERIFY(!text.read(1, &read));
    QVERIFY(!text.read(1, &read));
    QCOMPARE(read, QStringLiteral("unchanged"));

    // The document shows the page without text and goes on working.
    BVRDjVuDocument doc(out.fileName());
    QVERIFY(doc.isValid());
    doc.setTextOnly(true);
    doc.renderPage(1);
    QCOMPARE(doc.getText(), noTextData());
    doc.setTextOnly(false);
    doc.renderPage(1);
    QVERIFY(!doc.getCurrentPage().isNull());

    BVRDjVuPageText good(file("bundled.djvu"));
    QVERIFY(good.read(1, &read));
    // BVRDjVuPageText gives the lines as stored, one per line, while the document's getText
    // reflows them.
    QCOMPARE(read, QStringLiteral("Hello wide\nworld.\nNext line."));
    QVERIFY(good.read(5, &read));
    // Page 5 has no hidden text, so the read succeeds with an empty string. Page 6 is past the end
    // and fails, and page 1 still reads after that failure.
    QCOMPARE(read, QString());
    QVERIFY(!good.read(6, &read));
    QVERIFY(good.read(1, &read));
}

void TestDjVuDocument::deadHelperIsReplaced_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("killed (out of memory)") << int(SIGKILL);
    QTest::newRow("ended") << int(SIGTERM);
    QTest::newRow("crashed") << int(SIGSEGV);
}

// The text helper ends from outside between two pages: the next page's request finds
// it gone, and a new helper reads that page.
void TestDjVuDocument::deadHelperIsReplaced()
{
    QFETCH(int, signal);
    const QString expected = QStringLiteral("Hello wide world.\n   Next line.");
    BVRDjVuDocument doc(file("bundled.djvu"));
    doc.setTextOnly(true);
    doc.renderPage(1);
    QCOMPARE(doc.getText(), expected);
    // Exactly one helper, started by this document, is expected.
    const QList<pid_t> helpers = textHelpers();
    QCOMPARE(helpers.size(), 1);
    QCOMPARE(kill(helpers.first(), signal), 0);
    // Waits until the helper is a zombie or is gone.
    QTRY_VERIFY(ended(helpers.first()));

    // The replacement logs a warning. Declaring it keeps the warning from being reported, and the
    // case fails if it never comes.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("text helper.*new one")));
    doc.renderPage(2); // the same text, turned a quarter
    QCOMPARE(doc.getText(), expected);
    const QList<pid_t> now = textHelpers();
    QCOMPARE(now.size(), 1);
    // A new pid: the dead helper was replaced.
    QVERIFY(now.first() != helpers.first());
    // Page 1 again, read through the new helper.
    doc.renderPage(1);
    QCOMPARE(doc.getText(), expected);
}

void TestDjVuDocument::bundledAndIndirect()
{
    BVRDjVuDocument bundled(file("bundled.djvu"));
    BVRDjVuDocument indirect(file("indirect/index.djvu"));
    QVERIFY(bundled.isValid());
    QVERIFY(indirect.isValid());
    QCOMPARE(bundled.getNumberOfPages(), 5);
    QCOMPARE(indirect.getNumberOfPages(), 5);
    // The path reaches the library as UTF-8 whatever the locale.
    const QString named = file(QString::fromUtf8("книга città.djvu"));
    QVERIFY(QFile::copy(file("bundled.djvu"), named));
    QCOMPARE(BVRDjVuDocument(named).getNumberOfPages(), 5);
    for (int page : {1, 3, 5}) {
        bundled.renderPage(page);
        indirect.renderPage(page);
        const QImage a = bundled.getCurrentPage().toImage();
        QVERIFY(!a.isNull());
        // Indirect pages must draw the same pixels as the bundled ones.
        QCOMPARE(indirect.getCurrentPage().toImage(), a);
    }
    // Pages outside the document render nothing.
    for (int page : {0, -1, 6}) {
        bundled.renderPage(page);
        QVERIFY(bundled.getCurrentPage().isNull());
    }
}

void TestDjVuDocument::brokenPages_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("goodPage");

    // A goodPage of 0 means the document has no page that draws.
    QTest::newRow("truncated page of an indirect document") << "indirect/index.djvu" << 2 << 1;
    QTest::newRow("zero width") << "zero-width.djvu" << 1 << 0;
    QTest::newRow("zero height") << "zero-height.djvu" << 1 << 0;
}

void TestDjVuDocument::brokenPages()
{
    QFETCH(QString, name);
    QFETCH(int, page);
    QFETCH(int, goodPage);

    BVRDjVuDocument doc(file(name));
    QVERIFY(doc.isValid());
    // A good page drawn first at 150 % sets page limits and a zoom, which the refusal must leave
    // as they are.
    if (goodPage) {
        doc.setZoom(150);
        doc.renderPage(goodPage);
        QVERIFY(!doc.getCurrentPage().isNull());
    }
    const int max = doc.getMaxZoom();
    const int min = doc.getMinZoom();
    const int zoom = doc.getZoom();

    // Each refusal reaches the log, naming the page and the file.
    const QRegularExpression refused(QStringLiteral("^DjVu page %1 of \".*%2\" not drawn: .+")
                                         .arg(page).arg(QRegularExpression::escape(name)));
    // The page is refused both at a fixed zoom and in fit-to-width mode, and neither refusal may
    // change the limits or the zoom.
    for (bool fit : {false, true}) {
        if (fit)
            doc.zoomToWidth(360);
        QTest::ignoreMessage(QtWarningMsg, refused);
        doc.renderPage(page);
        QVERIFY(doc.getCurrentPage().isNull());
        QCOMPARE(doc.getMaxZoom(), max);
        QCOMPARE(doc.getMinZoom(), min);
        QCOMPARE(doc.getZoom(), zoom);
    }
    doc.setTextOnly(true);
    doc.renderPage(page);
    // Text of the broken page falls back to the no-text message.
    QCOMPARE(doc.getText(), noTextData());
    if (goodPage) {
        doc.renderPage(goodPage);
        // The good page still gives its text after the refusals.
        QVERIFY(doc.getText().startsWith("Hello"));
    }
}

void TestDjVuDocument::hostileFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("missing") << "no-such-file.djvu";
    QTest::newRow("empty") << "empty.djvu";
    QTest::newRow("garbage") << "garbage.djvu";
    QTest::newRow("truncated bundle") << "truncated.djvu";
    QTest::newRow("bundle header only") << "header-only.djvu";
}

// Files that do not open leave an invalid document without an error code; no call
// on it does anything.
void TestDjVuDocument::hostileFiles()
{
    QFETCH(QString, name);
    BVRDjVuDocument doc(file(name));
    // Only the truncated bundle may open. The loop then only has to finish, whatever each call
    // returns.
    if (doc.isValid()) {
        // Some damage only shows per page: every page then renders or renders nothing.
        for (int page = 1; page <= doc.getNumberOfPages(); ++page) {
            doc.setTextOnly(false);
            doc.renderPage(page);
            doc.getCurrentPage();
            doc.setTextOnly(true);
            doc.renderPage(page);
            doc.getText();
        }
        QVERIFY(name == "truncated.djvu");
        return;
    }
    // A file that does not open still reports NoError.
    QCOMPARE(doc.getLastError(), int(BVRAbstractDocument::NoError));
    QCOMPARE(doc.getNumberOfPages(), 0);
    QCOMPARE(doc.getMaxZoom(), 0);
    // zoomIn answers 100 even though the maximum zoom is 0.
    QCOMPARE(doc.zoomIn(), 100);
    doc.renderPage(1);
    QVERIFY(doc.getCurrentPage().isNull());
    QCOMPARE(doc.getText(), noTextData());
}

QTEST_MAIN(TestDjVuDocument)
#include "tst_djvudocument.moc"
