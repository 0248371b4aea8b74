/*
 * Drives the main window's open button end to end inside a private home folder, with the screen
 * size fixed at 480x854. Each test writes documents and stored sessions first, then builds a
 * window with no startup file. Dialogs are driven by callbacks registered with whenOpen before the
 * click that opens them. Inside those callbacks, tap() clicks rows of the browser list by their
 * shown name. After each click the test waits for the render to finish, then checks the document,
 * its page, the page label, the last open folder, and that no browser dialog is left. The second
 * test repeats the browse and reopen with folder and file names that are not UTF-8.
 */
#include "BVRAbstractDocument.h"
#include "BVRFileNameCodec.h"
#include "BVRImageContainer.h"
#include "BVRInfoMessageBox.h"
#include "BVRLanguage.h"
#include "BVROpenFileDialog.h"
#include "BVRScreen.h"
#include "BVRSettings.h"
#include "BVRStartup.h"
#include "BVRTreeView.h"
#include "OddNames.h"
#include "PdfFixture.h"
#include "SettingsTestHome.h"
#include "ShellTestHelpers.h"
#include "bvrMainWindow.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

// The open button of the main window end to end, with a home folder of its own:
// browse by taps into a folder, open a document at its stored page, choose it
// again, and cancel.
class TestBrowseOpen : public QObject
{
    Q_OBJECT

private:
    // A finger tap on the named row of the browser's list.
    static bool tap(BVROpenFileDialog *dialog, const QString &name)
    {
        // Looks up the first row whose shown text matches exactly. Returns false when the name is
        // not listed, so callers can record what was actually tapped.
        auto *view = child<BVRTreeView>(dialog, "treeView");
        const QModelIndexList hits =
            view->model()->match(view->model()->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchExactly);
        if (hits.isEmpty())
            return false;
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(hits.first()).center());
        // Lets the dialog act on the tap, entering a folder or choosing a document, before the
        // next tap is looked up.
        QCoreApplication::processEvents();
        return true;
    }

    static void clickOpen(bvrMainWindow *w)
    {
        QTest::mouseClick(child<QPushButton>(w, "openButton"), Qt::LeftButton);
        // Waits until no render is in flight, so the checks that follow see the page that was
        // opened.
        QTRY_VERIFY(!w->isRenderInFlight());
    }

private slots:
    void initTestCase()
    {
        BVRFileNameCodec::installForLocale();
        // Window geometry follows this size; cleanupTestCase sets an empty size to undo the
        // override.
        BVRScreen::setOverrideSize(QSize(480, 854));
    }
    void cleanupTestCase() { BVRScreen::setOverrideSize(QSize()); }

    void openBrowseAgainCancel()
    {
        SettingsTestHome home;
        const QString shelf = home.path() + QStringLiteral("/Books/Shelf");
        const QString book = shelf + QStringLiteral("/Book.pdf");
        QVERIFY(QDir().mkpath(shelf));
        QList<PdfPage> pages;
        // Three one-line pages, so the stored page 3 is the last page and the label reads 3/3.
        for (int i = 1; i <= 3; ++i) {
            PdfPage page;
            page.lines = QStringList{ QStringLiteral("Page %1").arg(i) };
            pages.append(page);
        }
        QVERIFY(writeFile(book, makePdf(pages)));
        {
            // Read before, stored at page 3; the last document read since is gone,
            // so the window starts empty.
            BVRSettings settings;
            BVRSession session;
            session.file = book;
            session.page = 3;
            settings.saveSession(&session);
            BVRSession gone;
            gone.file = home.path() + QStringLiteral("/gone.pdf");
            // The second session's file is never created.
            settings.saveSession(&gone);
        }

        // Cleared so that only the stored sessions decide what the window opens.
        g_startupFile.clear();
        bvrMainWindow w;
        w.setGeometry(BVRScreen::geometry());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(!w.getDocument());

        // Open: the browser starts at home; two folders down, then the document.
        QString startedIn;
        QStringList tapped;
        // The returned handle is read with * to tell whether the callback ran.
        auto browsed = whenOpen<BVROpenFileDialog>(&w, [&](BVROpenFileDialog *dialog) {
            startedIn = child<QLabel>(dialog, "pathLabel")->text();
            // The taps are made in order: the first two each enter a folder and the last chooses
            // the document.
            for (const char *name : { "Books", "Shelf", "Book.pdf" }) {
                if (tap(dialog, QLatin1String(name)))
                    tapped << QLatin1String(name);
            }
        });
        clickOpen(&w);
        QVERIFY(*browsed);
        QCOMPARE(startedIn, home.path());
        QCOMPARE(tapped, (QStringList{ "Books", "Shelf", "Book.pdf" }));
        QVERIFY(w.getDocument());
        QCOMPARE(w.getDocument()->getDocumentPath(), book);
        // The page comes from the session stored for this document, not page 1.
        QCOMPARE(w.getCurrentPage(), 3);
        QCOMPARE(child<QLabel>(&w, "pageLabel")->text(), QStringLiteral("3/3"));
        // The last open folder becomes the folder the document was chosen in.
        QCOMPARE(BVRSettings().getLastOpenDir(), shelf);
        QVERIFY(w.findChildren<BVROpenFileDialog *>().isEmpty());

        // The same document again: the browser starts where the last one was
        // chosen, and the choice is only reported.
        BVRAbstractDocument *open = w.getDocument();
        QString message;
        auto again = whenOpen<BVROpenFileDialog>(&w, [&](BVROpenFileDialog *dialog) {
            startedIn = child<QLabel>(dialog, "pathLabel")->text();
            tap(dialog, QStringLiteral("Book.pdf"));
        });
        // Registered before the click because the message box opens only after the browser has
        // closed.
        auto told = whenOpen<BVRInfoMessageBox>(&w, [&](BVRInfoMessageBox *box) {
            message = child<QLabel>(box, "msgLabel")->text();
            QTest::mouseClick(child<QPushButton>(box, "okButton"), Qt::LeftButton);
        });
        clickOpen(&w);
        QVERIFY(*again);
        QVERIFY(*told);
        QCOMPARE(startedIn, shelf);
        QCOMPARE(message, text(BVRTextId::FileAlreadyOpened));
        // The same pointer shows the document was not opened again.
        QCOMPARE(w.getDocument(), open);
        QCOMPARE(w.getCurrentPage(), 3);

        // Up two folders, then Cancel: nothing changes.
        auto cancelled = whenOpen<BVROpenFileDialog>(&w, [&](BVROpenFileDialog *dialog) {
            // Two steps up from Books/Shelf lead back to the home folder.
            tap(dialog, QStringLiteral(".."));
            tap(dialog, QStringLiteral(".."));
            startedIn = child<QLabel>(dialog, "pathLabel")->text();
            QTest::mouseClick(child<QPushButton>(dialog, "cancelButton"), Qt::LeftButton);
        });
        clickOpen(&w);
        QVERIFY(*cancelled);
        QCOMPARE(startedIn, home.path());
        QCOMPARE(w.getDocument(), open);
        QCOMPARE(w.getCurrentPage(), 3);
        // Cancelling leaves the stored folder as it was.
        QCOMPARE(BVRSettings().getLastOpenDir(), shelf);
        QVERIFY(w.findChildren<BVROpenFileDialog *>().isEmpty());
    }

    // Names from an old archive: a Latin-1 folder holding documents whose names are not
    // UTF-8 either. Both are listed (shown with U+FFFD), the document opens from a tap,
    // and the window started again reopens it where it was left.
    void browseToNamesNotUtf8_data() { OddNames::addRows(); }
    void browseToNamesNotUtf8()
    {
        QFETCH(QByteArray, name);
        QFETCH(QString, shown);
        SettingsTestHome home;
        // The folder path is built as raw bytes so its name reaches the file system unchanged.
        const QByteArray folder = QFile::encodeName(home.path()) + "/Archiv \xe9";
        QVERIFY(RawNames::makeFolder(folder));
        const QString error = OddNames::makeDocument(folder, name);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // The browser shows the undecodable byte as the replacement character.
        const QString folderShown = QStringLiteral("Archiv ") + QChar(QChar::ReplacementCharacter);

        g_startupFile.clear();
        QString pathShown;
        {
            bvrMainWindow w;
            w.setGeometry(BVRScreen::geometry());
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            QStringList tapped;
            QStringList listedWhereMissing;
            auto browsed = whenOpen<BVROpenFileDialog>(&w, [&](BVROpenFileDialog *dialog) {
                for (const QString &row : { folderShown, shown }) {
                    // The path label is read just before tapping the document, while the browser
                    // is inside the folder.
                    if (row == shown)
                        pathShown = child<QLabel>(dialog, "pathLabel")->text();
                    if (!tap(dialog, row)) {
                        // Not listed: leave, so that the case fails rather than waits.
                        const QAbstractItemModel *model = child<BVRTreeView>(dialog, "treeView")->model();
                        for (int r = 0; r < model->rowCount(); ++r)
                            listedWhereMissing << model->index(r, 0).data().toString();
                        QTest::mouseClick(child<QPushButton>(dialog, "cancelButton"), Qt::LeftButton);
                        return;
                    }
                    tapped << row;
                }
            });
            clickOpen(&w);
            QVERIFY(*browsed);
            QVERIFY2(tapped == (QStringList{ folderShown, shown }),
                     qPrintable(QStringLiteral("listed: ") + listedWhereMissing.join(QStringLiteral(" | "))));
            QCOMPARE(pathShown, home.path() + QLatin1Char('/') + folderShown);
            QVERIFY(w.getDocument());
            // The comparison is on encoded bytes because the shown name has lost the original
            // bytes.
            QCOMPARE(QFile::encodeName(w.getDocument()->getDocumentPath()), folder + '/' + name);
            // The document made by OddNames has two pages.
            QCOMPARE(child<QLabel>(&w, "pageLabel")->text(), QStringLiteral("1/2"));
            QCOMPARE(QFile::encodeName(BVRSettings().getLastOpenDir()), folder);

            // Moving to the second page makes page 2 the place the reopened window must return to.
            QTest::mouseClick(child<QPushButton>(&w, "nextButton"), Qt::LeftButton);
            QTRY_VERIFY(!w.isRenderInFlight());
            QCOMPARE(child<QLabel>(&w, "pageLabel")->text(), QStringLiteral("2/2"));
            // The window is closed, then destroyed when the block ends, before a second one is
            // built.
            QVERIFY(w.close());
        }

        // With no startup file, the new window reopens the last document from the stored session,
        // at page 2.
        bvrMainWindow again;
        QVERIFY(again.getDocument());
        QCOMPARE(QFile::encodeName(again.getDocument()->getDocumentPath()), folder + '/' + name);
        QCOMPARE(again.getCurrentPage(), 2);
    }
};

QTEST_MAIN(TestBrowseOpen)
#include "tst_browseopen.moc"
