#include "BVRImageContainer.h"
#include "BVRInfoMessageBox.h"
#include "BVRInputDialog.h"
#include "BVRLanguage.h"
#include "BVRScreen.h"
#include "BVRStartup.h"
#include "BVRTextDocument.h"
#include "BVRTextEdit.h"
#include "DjVuFixtures.h"
#include "PdfFixture.h"
#include "BVRSettings.h"
#include "SettingsTestHome.h"
#include "ShellTestHelpers.h"
#include "TiffFixture.h"
#include "bvrMainWindow.h"

#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

// Opening real files of every kind through the window, with fixtures made at run
// time: what each file gives (page count, view, message) and that a failure
// returns to the start screen.
class TestOpenFiles : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir fixtures;
    SettingsTestHome *home = nullptr;
    QString docs;

    QString path(const QString &name) const { return docs + QLatin1Char('/') + name; }

    static bool idle(bvrMainWindow *w) { return !w->isRenderInFlight(); }

    // Stores a session for the file at this page and zoom as the last file read, which
    // a window made next opens.
    static void storeSession(const QString &file, int page, int zoom)
    {
        BVRSettings settings;
        BVRSession session;
        session.file = file;
        session.page = page;
        session.zoomGraphic = zoom;
        settings.saveSession(&session);
        g_startupFile.clear();
    }

    // Which quarter of the shown page holds its dark or red mark, as "top left"
    // and so on; the page is what differs from the view's grey around it.
    static QString markCorner(BVRImageContainer *view)
    {
        const QImage shot = view->grab().toImage();
        const QRgb around = view->getBackgroundColor().rgb();
        QRect page;
        QRect mark;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                const QRgb c = shot.pixel(x, y);
                if (c == around)
                    continue;
                page |= QRect(x, y, 1, 1);
                if (qGreen(c) < 100 && (qRed(c) < 100 || qRed(c) > 150))
                    mark |= QRect(x, y, 1, 1);
            }
        }
        if (mark.isEmpty())
            return QStringLiteral("no mark");
        const QPoint m = mark.center();
        const QPoint p = page.center();
        return QLatin1String(m.y() < p.y() ? "top " : "bottom ") + QLatin1String(m.x() < p.x() ? "left" : "right");
    }

    // Where the shown page lies in the view: what differs from the grey around it.
    static QRect pageExtent(BVRImageContainer *view)
    {
        const QImage shot = view->grab().toImage();
        const QRgb around = view->getBackgroundColor().rgb();
        QRect page;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (shot.pixel(x, y) != around)
                    page |= QRect(x, y, 1, 1);
        return page;
    }

    // Opens the file; answers a password prompt with `password` (OK) when one
    // shows and acknowledges a message box; returns the message shown, if any.
    static QString open(bvrMainWindow *w, const QString &file, const QString &password = QString(),
                        bool *prompted = nullptr)
    {
        QString message;
        auto asked = whenOpen<BVRInputDialog>(w, [&](BVRInputDialog *dialog) {
            child<QLineEdit>(dialog, "inputEdit")->setText(password);
            child<QPushButton>(dialog, "okButton")->click();
        });
        auto told = whenOpen<BVRInfoMessageBox>(w, [&](BVRInfoMessageBox *box) {
            message = child<QLabel>(box, "msgLabel")->text();
            child<QPushButton>(box, "okButton")->click();
        });
        w->openDocument(file);
        if (!QTest::qWaitFor([w]() { return idle(w); }, 20000))
            return QStringLiteral("(the render never ended)");
        if (prompted)
            *prompted = *asked;
        Q_UNUSED(told);
        return message;
    }

private slots:
    void initTestCase()
    {
        BVRScreen::setOverrideSize(QSize(480, 854));
        docs = fixtures.path();

        QList<PdfPage> pages;
        for (int i = 1; i <= 3; ++i) {
            PdfPage page;
            page.lines = QStringList{ QStringLiteral("Page %1 of a small book.").arg(i) };
            pages.append(page);
        }
        QVERIFY(writeFile(path(QStringLiteral("Book.PDF")), makePdf(pages)));
        QVERIFY(writeFile(path(QStringLiteral("plain.pdf")), makePdf(pages)));
        QProcess qpdf;
        qpdf.start(QStringLiteral("qpdf"), { QStringLiteral("--encrypt"), QStringLiteral("right"),
                                             QStringLiteral("owner"), QStringLiteral("256"), QStringLiteral("--"),
                                             path(QStringLiteral("plain.pdf")), path(QStringLiteral("locked.pdf")) });
        QVERIFY(qpdf.waitForFinished(30000) && qpdf.exitCode() == 0);

        // A letter page at 100 dpi, a 600-dpi scan and a wide page.
        QVector<TiffFixture::Page> mixed(3);
        const QSize sizes[] = { QSize(850, 1100), QSize(5100, 6600), QSize(2296, 928) };
        for (int i = 0; i < 3; ++i) {
            mixed[i].kind = TiffFixture::BilevelPackBits;
            mixed[i].width = sizes[i].width();
            mixed[i].height = sizes[i].height();
        }
        QVERIFY(TiffFixture::write(path(QStringLiteral("mixed.tif")), mixed));

        // A scan first, whose limits allow less than the letter page after it.
        QVERIFY(TiffFixture::write(path(QStringLiteral("scanThenLetter.tif")), { mixed[1], mixed[0] }));

        const QString djvuError = DjVuFixtures::makeColourPage(docs, QStringLiteral("pic.DjVu"),
                                                               DjVuFixtures::colourPicture(120, 160), 100);
        QVERIFY2(djvuError.isEmpty(), qPrintable(djvuError));

        TiffFixture::Page tiffPage;
        tiffPage.width = 64;
        tiffPage.height = 48;
        QVERIFY(TiffFixture::write(path(QStringLiteral("scan.TiFf")), { tiffPage, tiffPage }));
        // Page 2 is 16-bit CMYK, which libtiff cannot turn into colours.
        TiffFixture::RawPage cmyk16;
        cmyk16.width = cmyk16.height = 8;
        cmyk16.samplesPerPixel = 4;
        cmyk16.bitsPerSample = 16;
        cmyk16.photometric = PHOTOMETRIC_SEPARATED;
        cmyk16.data = QByteArray(8 * 8 * 8, '\x20');
        QVERIFY(TiffFixture::writeRaw(path(QStringLiteral("cmyk16.tif")), cmyk16));
        QCOMPARE(QProcess::execute(QStringLiteral("tiffcp"), { path(QStringLiteral("scan.TiFf")), path(QStringLiteral("cmyk16.tif")),
                                                               path(QStringLiteral("refused.tif")) }), 0);

        PdfPage marked;
        marked.mediaBox = "0 0 200 300";
        marked.drawing = "0 0 0 rg 0 250 60 50 re f"; // black at the top left
        QVERIFY(writeFile(path(QStringLiteral("mark.pdf")), makePdf({ marked })));
        const QString markError = DjVuFixtures::makeBilevelPage(docs, QStringLiteral("mark.djvu"),
                                                                DjVuFixtures::markedBitmap(200, 300), 100);
        QVERIFY2(markError.isEmpty(), qPrintable(markError));

        QFile notes(path(QStringLiteral("notes.TXT")));
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write(QByteArray(6000, 'a')); // two 5120-byte pages
        notes.close();

        for (const char *name : { "broken.pdf", "broken.djvu", "broken.tif", "notes.text", "archive.pdf.gz" }) {
            QFile broken(path(QLatin1String(name)));
            QVERIFY(broken.open(QIODevice::WriteOnly));
            broken.write("this is not what its name says\n");
        }
    }

    void cleanupTestCase() { BVRScreen::setOverrideSize(QSize()); }

    // Each case starts with a home of its own: no last session to reopen.
    void init()
    {
        home = new SettingsTestHome;
        // Past the what's-new box of a first start, which would lie over the window.
        home->write({ { QStringLiteral("Global/news-shown-version"), BVRSettings::getVersion() } });
    }
    void cleanup()
    {
        delete home;
        home = nullptr;
    }

    void openResults_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("message");
        const int image = bvrMainWindow::ViewModeImage;
        const int textMode = bvrMainWindow::ViewModeText;
        const int none = bvrMainWindow::ViewModeNone;
        QTest::newRow("PDF, upper-case suffix") << "Book.PDF" << 3 << image << QString();
        QTest::newRow("DjVu, mixed-case suffix") << "pic.DjVu" << 1 << image << QString();
        QTest::newRow("TIFF, mixed-case suffix") << "scan.TiFf" << 2 << image << QString();
        QTest::newRow("text, upper-case suffix") << "notes.TXT" << 2 << textMode << QString();
        QTest::newRow("unknown suffix") << "notes.text" << 0 << none << QString();
        QTest::newRow("pdf.gz") << "archive.pdf.gz" << 0 << none << QString();
        QTest::newRow("missing file") << "missing.pdf" << 0 << none << text(BVRTextId::ErrorOpen);
        QTest::newRow("corrupt PDF") << "broken.pdf" << 0 << none << text(BVRTextId::ErrorOpen);
        QTest::newRow("corrupt DjVu") << "broken.djvu" << 0 << none << text(BVRTextId::ErrorOpen);
        QTest::newRow("corrupt TIFF") << "broken.tif" << 0 << none << text(BVRTextId::ErrorOpen);
    }

    void openResults()
    {
        QFETCH(QString, name);
        QFETCH(int, pages);
        QFETCH(int, mode);
        QFETCH(QString, message);
        g_startupFile.clear();
        bvrMainWindow w;
        w.setGeometry(BVRScreen::geometry());
        w.show();
        // a document is open before: a failure must not leave it on screen
        QCOMPARE(open(&w, path(QStringLiteral("plain.pdf"))), QString());
        QCOMPARE(w.getPageCount(), 3);

        QCOMPARE(open(&w, path(name)), message);
        QCOMPARE(int(w.getViewMode()), mode);
        QCOMPARE(w.getPageCount(), pages);
        auto *pageLabel = child<QLabel>(&w, "pageLabel");
        auto *image = child<BVRImageContainer>(&w, "imageContainer");
        if (pages > 0) {
            QCOMPARE(pageLabel->text(), QStringLiteral("1/%1").arg(pages));
            QVERIFY(!image->isStartScreen());
            if (mode == bvrMainWindow::ViewModeText)
                QVERIFY(child<BVRTextEdit>(&w, "textEdit")->toPlainText().startsWith(QLatin1String("aaaa")));
            else
                QVERIFY(image->hasImage());
        } else {
            QVERIFY(!w.getDocument());
            QVERIFY(image->isStartScreen());
            QVERIFY(pageLabel->text().isEmpty());
            QVERIFY(!child<QPushButton>(&w, "nextButton")->isEnabled());
            QVERIFY(!child<QPushButton>(&w, "zoomInButton")->isEnabled());
        }
    }

    // Rotate Left and Rotate Right from the document menu, tapped through the
    // window: where the mark of the page's top-left corner goes. PDF and DjVu
    // pages turn clockwise for Rotate Right, TIFF pages the other way.
    void rotationDirections_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("corner");
        QTest::newRow("PDF, right") << "mark.pdf" << "rotateRightButton" << "top right";
        QTest::newRow("PDF, left") << "mark.pdf" << "rotateLeftButton" << "bottom left";
        QTest::newRow("DjVu, right") << "mark.djvu" << "rotateRightButton" << "top right";
        QTest::newRow("DjVu, left") << "mark.djvu" << "rotateLeftButton" << "bottom left";
        QTest::newRow("TIFF, right") << "scan.TiFf" << "rotateRightButton" << "bottom left";
        QTest::newRow("TIFF, left") << "scan.TiFf" << "rotateLeftButton" << "top right";
    }

    void rotationDirections()
    {
        QFETCH(QString, name);
        QFETCH(QString, button);
        QFETCH(QString, corner);
        g_startupFile.clear();
        bvrMainWindow w;
        w.setGeometry(BVRScreen::geometry());
        w.show();
        QCOMPARE(open(&w, path(name)), QString());
        auto *image = child<BVRImageContainer>(&w, "imageContainer");
        QCOMPARE(markCorner(image), QStringLiteral("top left"));

        QWidget *menu = child<QWidget>(&w, "documentMenu");
        tap(&w, child<QWidget>(&w, "documentButton"));
        QTRY_COMPARE(menu->pos(), QPoint(0, 48));
        tap(&w, child<QWidget>(menu, qPrintable(button)));
        QTRY_VERIFY(idle(&w));
        QCOMPARE(markCorner(image), corner);
    }

    // The pages of a TIFF of mixed sizes each show at a zoom the reader allows for
    // them, and fitted to the width each fills it exactly, below the minimum zoom too.
    void tiffPagesOfMixedSizes()
    {
        g_startupFile.clear();
        bvrMainWindow w;
        w.setGeometry(BVRScreen::geometry());
        w.show();
        QCOMPARE(open(&w, path(QStringLiteral("mixed.tif"))), QString());
        auto *image = child<BVRImageContainer>(&w, "imageContainer");
        auto *zoom = child<QLabel>(&w, "zoomLabel");
        auto *next = child<QPushButton>(&w, "nextButton");
        QCOMPARE(zoom->text(), QStringLiteral("100%"));

        tap(&w, next);
        QTRY_VERIFY(idle(&w));
        QVERIFY(image->hasImage());
        QCOMPARE(zoom->text(), QStringLiteral("52%"));

        QWidget *menu = child<QWidget>(&w, "documentMenu");
        tap(&w, child<QWidget>(&w, "documentButton"));
        QTRY_COMPARE(menu->pos(), QPoint(0, 48));
        tap(&w, child<QWidget>(menu, "fitToWidthButton"));
        QTRY_VERIFY(idle(&w));
        QCOMPARE(zoom->text(), QStringLiteral("9%"));
        QCOMPARE(pageExtent(image).width(), 480);

        tap(&w, next);
        QTRY_VERIFY(idle(&w));
        QCOMPARE(zoom->text(), QStringLiteral("20%"));
        QCOMPARE(pageExtent(image).width(), 480);
        // Under the minimum of 25 there is no zooming out, only in.
        QVERIFY(!child<QPushButton>(&w, "zoomOutButton")->isEnabled());
        QVERIFY(child<QPushButton>(&w, "zoomInButton")->isEnabled());
    }

    // A page the library refuses says so where the page would be, and the next page
    // shown takes the words away.
    void refusedPageSaysSo()
    {
        g_startupFile.clear();
        bvrMainWindow w;
        w.setGeometry(BVRScreen::geometry());
        w.show();
        QCOMPARE(open(&w, path(QStringLiteral("refused.tif"))), QString());
        QCOMPARE(w.getPageCount(), 3);
        auto *image = child<BVRImageContainer>(&w, "imageContainer");
        QVERIFY(image->hasImage());
        QVERIFY(image->getMessage().isEmpty());

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("libtiff cannot draw")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("TIFF page 3 .* cannot be decoded")));
        auto *next = child<QPushButton>(&w, "nextButton");
        tap(&w, next);
        QTRY_VERIFY(idle(&w));
        tap(&w, next);
        QTRY_VERIFY(idle(&w));
        QCOMPARE(w.getCurrentPage(), 3);
        QVERIFY(!image->hasImage());
        QCOMPARE(image->getMessage(), text(BVRTextId::PageNotShown));
        // The words are drawn: the view is not a plain background.
        const QImage shot = image->grab().toImage();
        const QRect middle(0, shot.height() / 3, shot.width(), shot.height() / 3);
        bool drawn = false;
        for (int y = middle.top(); y <= middle.bottom() && !drawn; ++y)
            for (int x = middle.left(); x <= middle.right() && !drawn; ++x)
                drawn = shot.pixel(x, y) != image->getBackgroundColor().rgb();
        QVERIFY(drawn);

        tap(&w, child<QPushButton>(&w, "prevButton"));
        QTRY_VERIFY(idle(&w));
        QVERIFY(image->hasImage());
        QVERIFY(image->getMessage().isEmpty());
    }

    // A text file removed while it is open: the pages turned to are empty, never the
    // text of the page shown before under a new number, and closing keeps the session.
    void removedTextFile()
    {
        const QString file = path(QStringLiteral("removed.txt"));
        QByteArray bytes;
        for (const char *word : { "first ", "second ", "third " }) {
            QByteArray page;
            while (page.size() < BVRTextDocument::PageBytes)
                page += word;
            bytes += page.left(int(BVRTextDocument::PageBytes - 1)) + '\n';
        }
        QVERIFY(writeFile(file, bytes));
        g_startupFile.clear();
        bvrMainWindow w;
        w.setGeometry(BVRScreen::geometry());
        w.show();
        QCOMPARE(open(&w, file), QString());
        QCOMPARE(w.getPageCount(), 3);
        auto *view = child<BVRTextEdit>(&w, "textEdit");
        auto *pageLabel = child<QLabel>(&w, "pageLabel");
        QVERIFY(view->toPlainText().startsWith(QLatin1String("first ")));

        QVERIFY(QFile::remove(file));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("text page 2 of .*removed.txt. cannot be read")));
        tap(&w, child<QPushButton>(&w, "nextButton"));
        QTRY_VERIFY(idle(&w));
        QCOMPARE(pageLabel->text(), QStringLiteral("2/3"));
        QCOMPARE(view->toPlainText(), QString());
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("text page 3 of .*removed.txt. cannot be read")));
        QTest::keyClick(w.windowHandle(), Qt::Key_VolumeDown);
        QTRY_VERIFY(idle(&w) && pageLabel->text() == QLatin1String("3/3"));
        QCOMPARE(view->toPlainText(), QString());

        QVERIFY(w.close());
        BVRSettings settings;
        QCOMPARE(settings.getSessionForFile(file).page, 3);
    }

    void sameFileAgain()
    {
        g_startupFile.clear();
        bvrMainWindow w;
        w.setGeometry(BVRScreen::geometry());
        w.show();
        QCOMPARE(open(&w, path(QStringLiteral("Book.PDF"))), QString());
        child<QPushButton>(&w, "nextButton")->click();
        QTRY_VERIFY(idle(&w));
        BVRAbstractDocument *before = w.getDocument();
        QCOMPARE(open(&w, path(QStringLiteral("Book.PDF"))), text(BVRTextId::FileAlreadyOpened));
        QCOMPARE(w.getDocument(), before);
        QCOMPARE(w.getCurrentPage(), 2);
    }

    // A DjVu page's zoom limits are known only once a page is loaded; a stored zoom
    // the page allows reopens as it was at start, is shown so and is stored so again.
    void storedDjVuZoomReopens()
    {
        const QString file = path(QStringLiteral("pic.DjVu"));
        storeSession(file, 1, 300);
        bvrMainWindow w;
        w.setGeometry(BVRScreen::geometry());
        w.show();
        QTRY_VERIFY(w.getDocument() && idle(&w));
        QCOMPARE(w.getDocument()->getDocumentPath(), file);
        QCOMPARE(w.getDocument()->getZoom(), 300);
        QCOMPARE(child<QLabel>(&w, "zoomLabel")->text(), QStringLiteral("300%"));
        QVERIFY(w.close());
        BVRSettings settings;
        QCOMPARE(settings.getSessionForFile(file).zoomGraphic, 300);
    }

    // A TIFF stored on a page that allows more zoom than the first page reopens at
    // the stored zoom, held only to that page's limits, is shown so and is stored so
    // again. The letter page allows 25 to 463.
    void storedTiffZoomReopens_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("shown");
        QTest::newRow("150, which the page allows") << 150 << 150;
        QTest::newRow("above the page's maximum") << 1000 << 463;
    }

    void storedTiffZoomReopens()
    {
        QFETCH(int, stored);
        QFETCH(int, shown);
        const QString file = path(QStringLiteral("scanThenLetter.tif"));
        storeSession(file, 2, stored);
        bvrMainWindow w;
        w.setGeometry(BVRScreen::geometry());
        w.show();
        QTRY_VERIFY(w.getDocument() && idle(&w));
        QCOMPARE(w.getDocument()->getDocumentPath(), file);
        QCOMPARE(child<QLabel>(&w, "pageLabel")->text(), QStringLiteral("2/2"));
        QCOMPARE(w.getDocument()->getZoom(), shown);
        QCOMPARE(child<QLabel>(&w, "zoomLabel")->text(), QStringLiteral("%1%").arg(shown));
        QVERIFY(w.close());
        BVRSettings settings;
        QCOMPARE(settings.getSessionForFile(file).zoomGraphic, shown);
    }

    void passwordFromTheOpenCommand_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::newRow("right") << "right" << QString();
        QTest::newRow("wrong") << "wrong" << text(BVRTextId::ErrorEncrypted);
        QTest::newRow("empty") << "" << text(BVRTextId::ErrorEncrypted);
    }

    void passwordFromTheOpenCommand()
    {
        QFETCH(QString, password);
        QFETCH(QString, message);
        g_startupFile.clear();
        bvrMainWindow w;
        w.setGeometry(BVRScreen::geometry());
        w.show();
        bool prompted = false;
        QCOMPARE(open(&w, path(QStringLiteral("locked.pdf")), password, &prompted), message);
        QVERIFY(prompted);
        QCOMPARE(w.getPageCount(), message.isEmpty() ? 3 : 0);
    }
};

QTEST_MAIN(TestOpenFiles)
#include "tst_openfiles.moc"
