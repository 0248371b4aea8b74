/*
 * Exercises BVRPopplerDocument against PDFs that each test writes with the fixture helpers or
 * locks with the qpdf tool. It covers open and password errors, text extraction, zoom limits and
 * fit-to-width, malformed page trees and boxes, and the pixels, size, format and reuse of rendered
 * page images. Every document the tests write goes through fixture or encrypt, which name it after
 * the running test function and data row. It goes into the temporary folder, or into the folder
 * named by BVR_PDF_FIXTURE_DIR. initTestCase must run first, as it sets that folder and makes
 * plainPath, which encrypt copies from.
 */
#include "BVRLanguage.h"
#include "BVRPopplerDocument.h"
#include "PdfFixture.h"

#include <GlobalParams.h>

#include <QImage>
#include <QtEndian>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Lets PdfPage travel through QTest data columns and QFETCH, as in fitToWidth_data and
// budgetAtMaximumZoom_data; the QList<PdfPage> columns rely on it too.
Q_DECLARE_METATYPE(PdfPage)

namespace {

// Fetches the no-text message from whichever language block is in use, so comparisons against it
// hold under any locale.
QString noTextData()
{
    return BVRLanguage::getInstance()->getLanguageData()->text(BVRTextId::NoTextData);
}

// Builds a page that sets only its text lines; boxes, rotation and drawing keep the PdfPage
// defaults.
PdfPage textPage(const QStringList &lines)
{
    PdfPage page;
    page.lines = lines;
    return page;
}

// Builds a page that sets only geometry; the empty crop box default is what budgetAtMaximumZoom
// tests to fall back on the media box.
PdfPage boxPage(const QByteArray &mediaBox, const QByteArray &cropBox = QByteArray(), int rotate = 0)
{
    PdfPage page;
    page.mediaBox = mediaBox;
    page.cropBox = cropBox;
    page.rotate = rotate;
    return page;
}

} // namespace

class TestPdfDocument : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void globalParamsFollowDocuments();
    // Each _data slot fills a table whose rows QtTest runs through the matching slot, one data tag
    // per row; fixturePath builds file names from that tag.
    void openErrors_data();
    void openErrors();
    void passwords_data();
    void passwords();
    void wrongThenRightPassword();
    void text_data();
    void text();
    void textHandedOutOnce();
    void zoomLimits_data();
    void zoomLimits();
    void fitToWidth_data();
    void fitToWidth();
    void hostileGeometry_data();
    void hostileGeometry();
    void imageAndInversion();
    void samePageSizeShowsOnlyItsPage_data();
    void samePageSizeShowsOnlyItsPage();
    void shownImageIsNeverDrawnOver();
    void colours_data();
    void colours();
    void outOfRangeLeavesResult();
    void budgetAtMaximumZoom_data();
    void budgetAtMaximumZoom();

private:
    QString fixture(const QString &name, const QByteArray &data);
    QString encrypt(const QString &name, const QStringList &qpdfArgs);
    QString fixturePath(const QString &name) const;

    // Removed with the test object; holds the fixtures unless keptDir is set, and the missing-file
    // paths point into it.
    QTemporaryDir dir;
    // Set from BVR_PDF_FIXTURE_DIR in initTestCase; when not empty it replaces dir for every
    // fixture, so the files outlive the run.
    QString keptDir;
    // The one-page unlocked document made in initTestCase; encrypt hands it to qpdf as the input
    // of every locked fixture.
    QString plainPath;
};

// Each fixture gets a name of its own, so that a kept fixture folder (see
// initTestCase) holds every document the tests made.
QString TestPdfDocument::fixturePath(const QString &name) const
{
    QString tag = QString::fromLatin1(QTest::currentDataTag());
    // Each run of characters other than ASCII letters and digits becomes one dash: the row
    // "AES-256 none" of passwords yields passwords-AES-256-none-locked.pdf.
    tag.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("-"));
    const QString function = QString::fromLatin1(QTest::currentTestFunction());
    // Outside a data row the tag is empty and its dash is left out, as in initTestCase-plain.pdf.
    return (keptDir.isEmpty() ? dir.path() : keptDir) + u'/' + function
           + (tag.isEmpty() ? QString() : u'-' + tag) + u'-' + name;
}

QString TestPdfDocument::fixture(const QString &name, const QByteArray &data)
{
    const QString path = fixturePath(name);
    // qFatal ends the whole process, not just the current row.
    if (!writeFile(path, data))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

QString TestPdfDocument::encrypt(const QString &name, const QStringList &qpdfArgs)
{
    const QString out = fixturePath(name);
    QProcess qpdf;
    // qpdf gets the row's options, then --, then the plain document as input and the new path as
    // output.
    qpdf.start(QStringLiteral("qpdf"), qpdfArgs + QStringList{QStringLiteral("--"), plainPath, out});
    // A qpdf run that has not finished within 30 seconds, or that exits non-zero, aborts the
    // process and prints its standard error; QProcess looks the program up on the PATH.
    if (!qpdf.waitForFinished(30000) || qpdf.exitCode() != 0)
        qFatal("qpdf failed: %s", qpdf.readAllStandardError().constData());
    return out;
}

void TestPdfDocument::initTestCase()
{
    // Checked before anything is written, since fixturePath falls back to dir.path().
    QVERIFY(dir.isValid());
    // BVR_PDF_FIXTURE_DIR keeps the generated documents there (fuzzing seeds).
    keptDir = qEnvironmentVariable("BVR_PDF_FIXTURE_DIR");
    if (!keptDir.isEmpty())
        QVERIFY(QDir().mkpath(keptDir));
    // Made after keptDir is set, so it lands in the kept folder too; its words are what passwords
    // looks for once a document is unlocked.
    plainPath = fixture("plain.pdf", makePdf({textPage({"secret words inside"})}));
}

void TestPdfDocument::globalParamsFollowDocuments()
{
    // The library's global parameters exist only while at least one document lives: none before
    // the first, still there after one of two is freed, gone after the last.
    QCOMPARE(BVRPopplerDocument::liveDocuments(), 0);
    QVERIFY(!globalParams);
    auto first = std::make_unique<BVRPopplerDocument>(plainPath);
    QVERIFY(globalParams);
    // A document whose file is missing still holds the parameters.
    auto second = std::make_unique<BVRPopplerDocument>(dir.filePath("missing"));
    QCOMPARE(BVRPopplerDocument::liveDocuments(), 2);
    first.reset();
    QVERIFY(globalParams);
    // The missing-file document reports both zoom limits as 0, like the failed opens in
    // openErrors.
    QVERIFY(second->getMaxZoom() == 0 && second->getMinZoom() == 0);
    second.reset();
    QVERIFY(!globalParams);
    QCOMPARE(BVRPopplerDocument::liveDocuments(), 0);
    // And again from nothing.
    BVRPopplerDocument third(plainPath);
    QVERIFY(third.isValid());
    QVERIFY(globalParams);
}

void TestPdfDocument::openErrors_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("create");
    QTest::addColumn<int>("error");
    // A file that does not exist gives an invalid document whose last error the row expects to
    // stay NoError; only files that exist but fail to parse give OpenError.
    QTest::newRow("missing file") << QByteArray() << false << int(BVRAbstractDocument::NoError);
    QTest::newRow("empty file") << QByteArray() << true << int(BVRAbstractDocument::OpenError);
    QTest::newRow("not a pdf") << QByteArray("hello, I am plain text\n") << true
                               << int(BVRAbstractDocument::OpenError);
    QTest::newRow("header only") << QByteArray("%PDF-1.4\n%%EOF\n") << true
                                 << int(BVRAbstractDocument::OpenError);
}

void TestPdfDocument::openErrors()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, create);
    QFETCH(int, error);
    // Missing-file rows point into the temporary folder at a name that nothing writes.
    const QString path = create ? fixture("bad.pdf", data) : dir.filePath("nothing-here");
    BVRPopplerDocument doc(path);
    QVERIFY(!doc.isValid());
    QCOMPARE(doc.getLastError(), error);
    QCOMPARE(doc.getNumberOfPages(), 0);
    QCOMPARE(doc.getMaxZoom(), 0);
    QCOMPARE(doc.getMinZoom(), 0);
    // A render on a document that failed to open must leave no image and only the no-text message.
    doc.renderPage(1);
    QVERIFY(doc.getCurrentPage().isNull());
    QCOMPARE(doc.getText(), noTextData());
}

void TestPdfDocument::passwords_data()
{
    QTest::addColumn<QStringList>("qpdfArgs");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("opens");

    // qpdf options give the user password, the owner password and the key length; the RC4 rows add
    // --use-aes=n and the flag qpdf asks for before it writes that cipher.
    const QStringList aes{"--encrypt", "user-pw", "owner-pw", "256"};
    const QStringList rc4{"--allow-weak-crypto", "--encrypt", "user-pw", "owner-pw", "128",
                          "--use-aes=n"};
    const struct { const char *name; QStringList args; } ciphers[] = {{"AES-256", aes}, {"RC4", rc4}};
    // Four rows per cipher: no password, user, owner and wrong; only the user and owner rows open.
    for (const auto &cipher : ciphers) {
        const QString c = QString::fromLatin1(cipher.name);
        QTest::addRow("%s none", cipher.name) << cipher.args << QString() << false;
        QTest::addRow("%s user", cipher.name) << cipher.args << QStringLiteral("user-pw") << true;
        QTest::addRow("%s owner", cipher.name) << cipher.args << QStringLiteral("owner-pw") << true;
        QTest::addRow("%s wrong", cipher.name) << cipher.args << QStringLiteral("guess") << false;
    }
    // Older encryption takes the password's bytes in a single-byte encoding.
    const QString accented = QString::fromUtf8("p\xc3\xa4sse");
    QTest::newRow("RC4 accented user")
        << QStringList{"--allow-weak-crypto", "--encrypt", accented, "other", "128", "--use-aes=n"}
        << accented << true;
    QTest::newRow("AES-256 accented user")
        << QStringList{"--encrypt", accented, "other", "256"} << accented << true;
}

void TestPdfDocument::passwords()
{
    QFETCH(QStringList, qpdfArgs);
    QFETCH(QString, password);
    QFETCH(bool, opens);
    const QString path = encrypt(QStringLiteral("locked.pdf"), qpdfArgs);

    BVRPopplerDocument doc(path);
    QVERIFY(!doc.isValid());
    QCOMPARE(doc.getLastError(), int(BVRAbstractDocument::EncryptedError));
    QCOMPARE(doc.getNumberOfPages(), 0);
    // A null password, as in the "none" rows, skips setPassword, so the document stays as it was
    // first opened.
    if (!password.isNull())
        doc.setPassword(password);
    QCOMPARE(doc.isValid(), opens);
    // The error of the first attempt stays on record either way.
    QCOMPARE(doc.getLastError(), int(BVRAbstractDocument::EncryptedError));
    if (!opens)
        return;
    QCOMPARE(doc.getNumberOfPages(), 1);
    // A text-only render, so getText returns the page's words without drawing an image.
    doc.setTextOnly(true);
    doc.renderPage(1);
    QVERIFY(doc.getText().contains(QLatin1String("secret words inside")));
    // A further password on an open document changes nothing.
    doc.setPassword(QStringLiteral("guess"));
    QVERIFY(doc.isValid());
}

void TestPdfDocument::wrongThenRightPassword()
{
    const QString path = encrypt(QStringLiteral("locked2.pdf"),
                                 {"--encrypt", "user-pw", "owner-pw", "256"});
    BVRPopplerDocument doc(path);
    doc.setPassword(QStringLiteral("nope"));
    QVERIFY(!doc.isValid());
    QCOMPARE(doc.getLastError(), int(BVRAbstractDocument::EncryptedError));
    doc.setPassword(QStringLiteral("user-pw"));
    QVERIFY(doc.isValid());
    // Even after a wrong then a right password, getLastError still reports the encrypted error
    // from the opening.
    QCOMPARE(doc.getLastError(), int(BVRAbstractDocument::EncryptedError));
}

void TestPdfDocument::text_data()
{
    QTest::addColumn<QList<PdfPage>>("pages");
    const QStringList words{"alpha bravo charlie", "delta echo foxtrot.", "Golf hotel india"};
    PdfPage plain = textPage(words);
    QTest::newRow("plain A4") << QList<PdfPage>{plain};

    // Boxes that do not start at the origin: the text sits inside them.
    PdfPage shifted = textPage(words);
    // An A4-sized box, 595 by 842, moved to start at 300,400; textX and textY place the text
    // inside it.
    shifted.mediaBox = "300 400 895 1242";
    shifted.textX = 372;
    shifted.textY = 1170;
    QTest::newRow("media box off origin") << QList<PdfPage>{shifted};
    PdfPage cropped = textPage(words);
    cropped.cropBox = "50 500 400 842";
    cropped.textX = 60;
    cropped.textY = 800;
    QTest::newRow("crop box off origin") << QList<PdfPage>{cropped};
    PdfPage negative = textPage(words);
    // The same size, lying wholly below and to the left of the origin.
    negative.mediaBox = "-595 -842 0 0";
    negative.textX = -500;
    negative.textY = -100;
    QTest::newRow("negative media box") << QList<PdfPage>{negative};

    // -90 is tried beside 270, and each angle is tried both at the origin and with an A4 box
    // shifted to 100,100.
    for (int rotate : {90, 180, 270, -90}) {
        PdfPage rotated = textPage(words);
        rotated.rotate = rotate;
        QTest::addRow("rotate %d", rotate) << QList<PdfPage>{rotated};
        rotated.mediaBox = "100 100 695 942";
        rotated.textX = 172;
        rotated.textY = 870;
        QTest::addRow("rotate %d off origin", rotate) << QList<PdfPage>{rotated};
    }
    // The second page of a document of mixed pages.
    PdfPage landscape = textPage(words);
    landscape.mediaBox = "0 0 842 595";
    landscape.textY = 500;
    // text() renders page pages.size(), here 2, and checks only the last page's lines.
    QTest::newRow("landscape second page") << QList<PdfPage>{textPage({"first"}), landscape};
}

void TestPdfDocument::text()
{
    QFETCH(QList<PdfPage>, pages);
    BVRPopplerDocument doc(fixture("text.pdf", makePdf(pages)));
    QVERIFY(doc.isValid());
    // The page rendered equals the page count, so the last page is always the one checked.
    const int page = pages.size();
    doc.setTextOnly(true);
    doc.renderPage(page);
    const QString text = doc.getText();
    for (const QString &line : pages.last().lines) {
        for (const QString &word : line.split(u' '))
            QVERIFY2(text.contains(word), qPrintable(word + " missing from: " + text));
    }
    // Lines within a sentence are joined; a break after a full stop stays.
    QVERIFY2(text.contains("charlie delta"), qPrintable(text));
    QVERIFY2(text.contains("foxtrot.\n   Golf"), qPrintable(text));
}

void TestPdfDocument::textHandedOutOnce()
{
    PdfPage blank;
    // Page 2 holds only a filled rectangle and no text.
    blank.drawing = "0 0 1 rg 100 100 200 200 re f";
    BVRPopplerDocument doc(fixture("once.pdf", makePdf({textPage({"only once"}), blank})));
    QCOMPARE(doc.getText(), noTextData()); // nothing rendered yet
    doc.setTextOnly(true);
    doc.renderPage(1);
    QCOMPARE(doc.getText(), QStringLiteral("only once"));
    // The second call finds nothing waiting and returns the no-text message.
    QCOMPARE(doc.getText(), noTextData());
    // A page that holds no text gives the no-text message at once.
    doc.renderPage(2);
    QCOMPARE(doc.getText(), noTextData());
}

void TestPdfDocument::zoomLimits_data()
{
    QTest::addColumn<QByteArray>("mediaBox");
    QTest::addColumn<int>("maxZoom");
    QTest::addColumn<int>("minZoom");
    // The largest zoom whose 4-byte image, sides rounded to whole pixels, fits
    // the budget: A4 at 647 % would be 3850 x 5448 pixels, 13 KB too many.
    QTest::newRow("A4") << QByteArray("0 0 595 842") << 646 << 25;
    QTest::newRow("Letter") << QByteArray("0 0 612 792") << 657 << 25;
    QTest::newRow("A0") << QByteArray("0 0 2384 3370") << 161 << 16;
    QTest::newRow("5000 square") << QByteArray("0 0 5000 5000") << 91 << 91;
    // A box of A4 size away from the origin gets the same limits as A4, as only width and height
    // count.
    QTest::newRow("A4 off origin") << QByteArray("1000 -2000 1595 -1158") << 646 << 25;
    // Limits near the shared rule's thresholds: 260 -> 25, 259 -> 25, 100 -> 10.
    QTest::newRow("max 260") << QByteArray("0 0 1760 1760") << 260 << 25;
    QTest::newRow("max 259") << QByteArray("0 0 1767 1767") << 259 << 25;
    QTest::newRow("max 100") << QByteArray("0 0 4096 5120") << 100 << 10;
}

void TestPdfDocument::zoomLimits()
{
    QFETCH(QByteArray, mediaBox);
    QFETCH(int, maxZoom);
    QFETCH(int, minZoom);
    // Page 1 keeps the default box, which the last check expects to give the A4 maximum of 646;
    // page 2 carries the box under test.
    BVRPopplerDocument doc(fixture("zoom.pdf", makePdf({textPage({}), boxPage(mediaBox)})));
    // The limits follow the page of the last render (a text render is cheapest).
    doc.setTextOnly(true);
    doc.renderPage(2);
    QCOMPARE(doc.getMaxZoom(), maxZoom);
    QCOMPARE(doc.getMinZoom(), minZoom);
    // A zoom far above the maximum is clamped to it.
    doc.setZoom(100000);
    QCOMPARE(doc.getZoom(), maxZoom);
    // Rendering page 1 again moves the limits back to that page's own.
    doc.renderPage(1);
    QCOMPARE(doc.getMaxZoom(), 646);
}

void TestPdfDocument::fitToWidth_data()
{
    QTest::addColumn<PdfPage>("page");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("zoom");
    // 360 / 595 is about 0.605, taken down to 60 %.
    QTest::newRow("A4 360") << boxPage("0 0 595 842") << 360 << 60;
    // The width as shown counts: a page that turns itself a quarter fits its height.
    QTest::newRow("A4 rotate 90") << boxPage("0 0 595 842", QByteArray(), 90) << 360 << 42;
    // The crop box is 300 wide: 360 / 300 = 1.2, so 120.
    QTest::newRow("crop box") << boxPage("0 0 595 842", "100 100 400 500") << 360 << 120;
    // Held to the page's maximum; under the minimum the fit still fits, down to 1 %.
    QTest::newRow("too narrow") << boxPage("0 0 595 842") << 10 << 1;
    // Far too wide, so the zoom is held at A4's maximum of 646.
    QTest::newRow("too wide") << boxPage("0 0 595 842") << 100000 << 646;
}

void TestPdfDocument::fitToWidth()
{
    QFETCH(PdfPage, page);
    QFETCH(int, width);
    QFETCH(int, zoom);
    BVRPopplerDocument doc(fixture("fit.pdf", makePdf({page})));
    // Set before the render, which resolves it; getZoom is read only afterwards, and the fit mode
    // stays on.
    doc.zoomToWidth(width);
    doc.renderPage(1);
    QCOMPARE(doc.getZoom(), zoom);
    QVERIFY(doc.isZoomToWidth());
    QVERIFY(!doc.getCurrentPage().isNull());
}

void TestPdfDocument::hostileGeometry_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("pages");

    PdfPage text = textPage({"some words"});
    // Page trees that count more pages than they hold, or hold things that are
    // not pages.
    QTest::newRow("count too high") << makePdf({text}, 2) << 3;
    QTest::newRow("kid is not a page") << makePdf({text}, 1, "3 0 R") << 2;
    QTest::newRow("kid is missing") << makePdf({text}, 1, "999 0 R") << 2;
    QTest::newRow("kid is a number") << makePdf({text}, 1, "42") << 2;
    {
        PdfWriter w;
        const int catalog = w.reserve();
        const int tree = w.reserve();
        w.set(catalog, "<< /Type /Catalog /Pages " + QByteArray::number(tree) + " 0 R >>");
        // A tree that lists itself.
        w.set(tree, "<< /Type /Pages /Kids [2 0 R 2 0 R] /Count 2 >>");
        QTest::newRow("tree lists itself") << w.finish(catalog) << -1;
    }
    // Boxes without area and boxes outside the media box.
    QTest::newRow("zero crop width") << makePdf({boxPage("0 0 595 842", "100 0 100 842")}) << 1;
    QTest::newRow("zero crop height") << makePdf({boxPage("0 0 595 842", "0 300 595 300")}) << 1;
    QTest::newRow("zero media box") << makePdf({boxPage("0 0 0 0")}) << 1;
    QTest::newRow("crop outside media") << makePdf({boxPage("0 0 595 842", "700 900 800 1000")}) << 1;
    QTest::newRow("crop outside rotated") << makePdf({boxPage("0 0 595 842", "700 0 800 100", 90)}) << 1;
    // Boxes of 1e7 and of 0.001 points test both ends: the zoom bounds must stay within 0 to
    // 1000000 and the image within the budget.
    QTest::newRow("huge media box") << makePdf({boxPage("0 0 1e7 1e7")}) << 1;
    QTest::newRow("tiny media box") << makePdf({boxPage("0 0 0.001 0.001")}) << 1;
    QTest::newRow("reversed media box") << makePdf({boxPage("595 842 0 0")}) << 1;
}

void TestPdfDocument::hostileGeometry()
{
    QFETCH(QByteArray, data);
    QFETCH(int, pages);
    BVRPopplerDocument doc(fixture("hostile.pdf", data));
    if (pages >= 0)
        QCOMPARE(doc.getNumberOfPages(), pages);
    const int count = doc.getNumberOfPages();
    // Each page is rendered at 100 % and again fit to 360 pixels wide, then as text.
    for (int page = 1; page <= count; ++page) {
        for (bool fit : {false, true}) {
            doc.setTextOnly(false);
            doc.setZoom(100);
            if (fit)
                doc.zoomToWidth(360);
            doc.renderPage(page);
            const int max = doc.getMaxZoom();
            const int min = doc.getMinZoom();
            QVERIFY2(max >= 0 && max <= 1000000, qPrintable(QString::number(max)));
            QVERIFY2(min >= 0 && min <= max, qPrintable(QString::number(min)));
            QVERIFY(doc.getZoom() >= min && doc.getZoom() <= max);
            const QPixmap image = doc.getCurrentPage();
            // Checked at three bytes a pixel, a looser bound than the four bytes
            // budgetAtMaximumZoom checks.
            QVERIFY(qint64(image.width()) * image.height() * 3 <= BVRAbstractDocument::PageImageBudget);
        }
        doc.setTextOnly(true);
        doc.renderPage(page);
        // Fetched only so that extraction runs on every page; its content is not checked.
        doc.getText();
    }
}

void TestPdfDocument::imageAndInversion()
{
    // 200 by 100 at 100 % gives a 200 by 100 image.
    PdfPage page = boxPage("0 0 200 100");
    page.drawing = "0 0 0 rg 0 0 20 20 re f"; // black square at the bottom left
    BVRPopplerDocument doc(fixture("image.pdf", makePdf({page})));
    QVERIFY(doc.getCurrentPage().isNull()); // nothing rendered yet

    doc.renderPage(1);
    QImage image = doc.getCurrentPage().toImage();
    QCOMPARE(image.size(), QSize(200, 100));
    QCOMPARE(image.pixelColor(150, 20), QColor(255, 255, 255));
    // The square covers PDF y 0 to 20 from the bottom, and image rows run downward, so x 5, y 95
    // falls inside it.
    QCOMPARE(image.pixelColor(5, 95), QColor(0, 0, 0));
    QVERIFY(doc.getCurrentPage().isNull()); // handed out once

    doc.setInvertedColors(true);
    doc.setZoom(200);
    // Zoom 200 makes 400 by 200, turned right to 200 by 400; inverted, the square is white and the
    // page black.
    doc.rotateRight();
    doc.renderPage(1);
    image = doc.getCurrentPage().toImage();
    // Turned clockwise: the bottom-left corner is now the top-left one.
    QCOMPARE(image.size(), QSize(200, 400));
    QCOMPARE(image.pixelColor(150, 300), QColor(0, 0, 0));
    QCOMPARE(image.pixelColor(10, 10), QColor(255, 255, 255));

    // A render whose result was never fetched is replaced by the next one.
    doc.setInvertedColors(false);
    // This render at zoom 200 is never fetched.
    doc.setRotation(-90);
    doc.renderPage(1);
    doc.setZoom(50);
    // At 50 %, 100 by 50 turned left gives 50 by 100; the square, 10 pixels now, sits at the
    // bottom right, so x 48, y 98 is black.
    doc.renderPage(1);
    image = doc.getCurrentPage().toImage();
    QCOMPARE(image.size(), QSize(50, 100));
    QCOMPARE(image.pixelColor(2, 2), QColor(255, 255, 255));
    QCOMPARE(image.pixelColor(48, 98), QColor(0, 0, 0));

    // Rows whose bytes are not a multiple of four are padded in the bitmap.
    PdfPage odd = boxPage("0 0 201 3");
    // Only the last column, x 200, is filled, so a row that starts at the wrong offset would show
    // black at x 199 or white at x 200.
    odd.drawing = "0 0 0 rg 200 0 1 3 re f";
    BVRPopplerDocument oddDoc(fixture("odd.pdf", makePdf({odd})));
    oddDoc.renderPage(1);
    image = oddDoc.getCurrentPage().toImage();
    QCOMPARE(image.size(), QSize(201, 3));
    for (int y = 0; y < 3; ++y) {
        QCOMPARE(image.pixelColor(199, y), QColor(255, 255, 255));
        QCOMPARE(image.pixelColor(200, y), QColor(0, 0, 0));
    }
}

void TestPdfDocument::samePageSizeShowsOnlyItsPage_data()
{
    QTest::addColumn<bool>("inverted");
    QTest::addColumn<bool>("fetchEach");
    // With fetchEach false, the first page's image is never fetched, so the next render must
    // replace it.
    QTest::newRow("plain") << false << true;
    QTest::newRow("inverted") << true << true;
    QTest::newRow("first result never fetched") << false << false;
}

// Pages of one size go through the same output device one after the other: a page
// must show nothing of the one drawn before it.
void TestPdfDocument::samePageSizeShowsOnlyItsPage()
{
    QFETCH(bool, inverted);
    QFETCH(bool, fetchEach);
    PdfPage black = boxPage("0 0 300 200");
    black.drawing = "0 0 0 rg 0 0 300 200 re f";
    const PdfPage white = boxPage("0 0 300 200");
    BVRPopplerDocument doc(fixture("pair.pdf", makePdf({black, white, black})));
    doc.setInvertedColors(inverted);
    // 150 % of 300 by 200 is 450 by 300, the size of the expected image.
    doc.setZoom(150);
    const QColor ink = inverted ? Qt::white : Qt::black;
    const QColor paper = inverted ? Qt::black : Qt::white;
    // Pages 1, 2, 3, 2 alternate black, white, black, white, all at one size, so each render
    // reuses the output device of the one before.
    for (int page : {1, 2, 3, 2}) {
        doc.renderPage(page);
        if (!fetchEach && page == 1)
            continue;
        QImage expected(450, 300, QImage::Format_RGB32);
        expected.fill(page == 2 ? paper : ink);
        QCOMPARE(doc.getCurrentPage().toImage().convertToFormat(QImage::Format_RGB32), expected);
    }
}

// The window keeps showing a page until the next one has arrived, and the
// document draws into buffers it reuses: a render must never draw into pixels
// that are still shown, and a reused buffer must show nothing of its last page.
void TestPdfDocument::shownImageIsNeverDrawnOver()
{
    PdfPage black = boxPage("0 0 300 200");
    black.drawing = "0 0 0 rg 0 0 300 200 re f";
    const PdfPage white = boxPage("0 0 300 200");
    const QString path = fixture("kept.pdf", makePdf({black, white}));
    // Compares against a 450 by 300 image of one colour, the size at zoom 150.
    const auto filled = [](const QPixmap &pixmap, QColor colour) {
        QImage expected(450, 300, QImage::Format_RGB32);
        expected.fill(colour);
        return pixmap.toImage() == expected;
    };

    QPixmap keptBlack, keptWhite;
    {
        BVRPopplerDocument doc(path);
        doc.setZoom(150);
        doc.renderPage(1);
        keptBlack = doc.getCurrentPage();
        doc.renderPage(2);
        keptWhite = doc.getCurrentPage();
        QVERIFY(filled(keptWhite, Qt::white));
        QVERIFY(filled(keptBlack, Qt::black));

        // Both images held: the next page goes into neither.
        doc.renderPage(2);
        QPixmap next = doc.getCurrentPage();
        QVERIFY(filled(next, Qt::white));
        QVERIFY(filled(keptWhite, Qt::white));
        QVERIFY(filled(keptBlack, Qt::black));

        // Turning pages as the window does, the buffers released in turn are
        // drawn into again, inverted or not.
        keptBlack = keptWhite = QPixmap();
        QColor nextColour = Qt::white;
        // Each step renders the page of the other colour and checks that the image fetched one
        // step earlier still shows its own colour.
        for (bool inverted : {false, false, true, true, false}) {
            for (int page : {2, 1}) {
                doc.setInvertedColors(inverted);
                doc.renderPage(page);
                const QPixmap shown = doc.getCurrentPage();
                // Page 1 is black and page 2 white, swapped when inverted, so page 1 inverted is
                // white.
                const QColor shownColour = (page == 1) != inverted ? Qt::black : Qt::white;
                QVERIFY(filled(shown, shownColour));
                QVERIFY(filled(next, nextColour));
                next = shown;
                nextColour = shownColour;
            }
        }
        // The last step rendered page 1 uninverted, so next is black.
        keptBlack = next;
    }
    // The shown page outlives its document.
    QVERIFY(filled(keptBlack, Qt::black));
}

void TestPdfDocument::colours_data()
{
    QTest::addColumn<QByteArray>("fill");
    QTest::addColumn<bool>("inverted");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("red") << QByteArray("1 0 0 rg") << false << QColor(255, 0, 0);
    QTest::newRow("green") << QByteArray("0 1 0 rg") << false << QColor(0, 255, 0);
    QTest::newRow("blue") << QByteArray("0 0 1 rg") << false << QColor(0, 0, 255);
    // Inversion takes each channel from 255: red 255,0,0 becomes 0,255,255.
    QTest::newRow("red inverted") << QByteArray("1 0 0 rg") << true << QColor(0, 255, 255);
}

// The page image is handed to the window in the format it paints without a
// conversion, and its bytes are what that format says they are.
void TestPdfDocument::colours()
{
    QFETCH(QByteArray, fill);
    QFETCH(bool, inverted);
    QFETCH(QColor, colour);
    PdfPage page = boxPage("0 0 40 30");
    page.drawing = fill + " 0 0 40 30 re f";
    BVRPopplerDocument doc(fixture("colour.pdf", makePdf({page})));
    doc.setInvertedColors(inverted);
    doc.renderPage(1);
    const QImage image = doc.getCurrentPage().toImage();
    QCOMPARE(image.format(), QImage::Format_RGB32);
    QCOMPARE(image.pixelColor(20, 15), colour);
    // 0xffRRGGBB as a 32-bit word: the unused byte must be 0xff.
    const uchar *pixel = image.constScanLine(15) + 20 * 4;
    QCOMPARE(qFromLittleEndian<quint32>(pixel), 0xff000000u | colour.rgb());
}

void TestPdfDocument::outOfRangeLeavesResult()
{
    BVRPopplerDocument doc(fixture("range.pdf", makePdf({boxPage("0 0 300 200"), textPage({"second page"})})));
    QCOMPARE(doc.getNumberOfPages(), 2);
    doc.renderPage(1);
    // Page 0, a page past the count and a negative page are all ignored, so page 1's image and
    // zoom limits stay.
    doc.renderPage(0);
    doc.renderPage(3);
    doc.renderPage(-1);
    QCOMPARE(doc.getCurrentPage().size(), QSize(300, 200));
    QCOMPARE(doc.getMaxZoom(), BVRPopplerDocument::maxZoomFor(300, 200));

    doc.setTextOnly(true);
    doc.renderPage(2);
    doc.renderPage(0);
    doc.renderPage(3);
    // Page 2's text survives the out-of-range renders that follow it.
    QVERIFY(doc.getText().contains(QLatin1String("second page")));
}

void TestPdfDocument::budgetAtMaximumZoom_data()
{
    QTest::addColumn<PdfPage>("page");
    QTest::newRow("A4") << boxPage("0 0 595 842");
    QTest::newRow("Letter rotated") << boxPage("0 0 612 792", QByteArray(), 90);
    // A 100 by 14400 strip makes the height the limiting side.
    QTest::newRow("long strip") << boxPage("0 0 100 14400");
    QTest::newRow("crop box") << boxPage("0 0 3000 3000", "0 0 1000 1000");
}

void TestPdfDocument::budgetAtMaximumZoom()
{
    QFETCH(PdfPage, page);
    BVRPopplerDocument doc(fixture("budget.pdf", makePdf({page})));
    // The zoom is set to the maximum the document reports before any render, which is that of page
    // 1.
    doc.setZoom(doc.getMaxZoom());
    doc.renderPage(1);
    const QPixmap image = doc.getCurrentPage();
    QVERIFY(!image.isNull());
    // The page image the document hands out, as it is held.
    QCOMPARE(image.toImage().format(), QImage::Format_RGB32);
    QVERIFY2(image.toImage().sizeInBytes() <= BVRAbstractDocument::PageImageBudget,
             qPrintable(QStringLiteral("%1x%2").arg(image.width()).arg(image.height())));
    // One step further would not fit at four bytes a pixel, sides rounded.
    const double scale = (doc.getZoom() + 1) / 100.0;
    // The right and top coordinates stand for width and height, as every box in these rows starts
    // at 0 0.
    double w = page.cropBox.isEmpty() ? page.mediaBox.split(' ')[2].toDouble() : page.cropBox.split(' ')[2].toDouble();
    double h = page.cropBox.isEmpty() ? page.mediaBox.split(' ')[3].toDouble() : page.cropBox.split(' ')[3].toDouble();
    // floor(x + 0.5) rounds each side to the nearest pixel: for A4 the zoom is 646, so a scale of
    // 6.47 gives 3850 by 5448, which at four bytes a pixel is over the budget.
    QVERIFY(std::floor(w * scale + 0.5) * std::floor(h * scale + 0.5) * 4 > BVRAbstractDocument::PageImageBudget);
}

// QTEST_MAIN provides the GUI application that QPixmap needs, unlike the GUI-less main of the
// locale test.
QTEST_MAIN(TestPdfDocument)
#include "tst_pdfdocument.moc"
