/*
 * Drives the real window's dialogs by clicks and checks what each leaves behind in the window, the
 * document and the stored settings. openDialog finds a dialog as the single child of its type,
 * pressClose presses its closeButton, and changePreferences chains both with taps on named
 * switches and an optional encoding pick. The render tests set blockNext on the fake stats so that
 * a render stays in flight while a dialog closes. They then read the stats counters to show that
 * nothing touched the document meanwhile and that one render follows all the changes. init and
 * cleanup give every test the same 480x854 screen.
 */
#include "BVRAboutDialog.h"
#include "BVRImageContainer.h"
#include "BVRInfoMessageBox.h"
#include "BVRLanguage.h"
#include "BVRListSelector.h"
#include "BVRNewsDialog.h"
#include "BVRPreferences.h"
#include "BVRScreen.h"
#include "BVRSettings.h"
#include "BVRStartup.h"
#include "BVRTextEdit.h"
#include "BVRTreeView.h"
#include "ShellTestHelpers.h"
#include "ViewTestUtil.h"
#include "WindowTestWorld.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

namespace {

// The one open dialog of a type, or null.
template <typename T> T *openDialog(QWidget *window)
{
    const QList<T *> dialogs = window->findChildren<T *>();
    // Both none and more than one give null, so a duplicated dialog fails the caller's check just
    // as a missing one does.
    return dialogs.size() == 1 ? dialogs.first() : nullptr;
}

void pressClose(QWidget *dialog)
{
    QTest::mouseClick(child<QPushButton>(dialog, "closeButton"), Qt::LeftButton);
}

} // namespace

// The about, preferences and what's-new dialogs over the real window, and the
// preferences applied to it.
class TestWindowDialogs : public QObject
{
    Q_OBJECT

private:
    // Opens the preferences through the window, makes the changes a user would and
    // presses Close. Taps on the switches named; encoding chosen from the list.
    static void changePreferences(bvrMainWindow *w, const QStringList &switches, int encodingRow = -1)
    {
        // The dialog must exist as soon as the click returns, since it is looked up on the next
        // line.
        child<QToolButton>(w, "prefsButton")->click();
        auto *dialog = openDialog<BVRPreferences>(w);
        QVERIFY(dialog && dialog->isVisible());
        // Each name is an object name inside the dialog; the switches are pressed in list order.
        for (const QString &name : switches)
            QTest::mouseClick(child<QPushButton>(dialog, qPrintable(name)), Qt::LeftButton);
        if (encodingRow >= 0) {
            // The handler is set up before textEncodingButton is clicked, because the selector
            // opens during that click; done reports whether the handler ran.
            auto done = whenOpen<BVRListSelector>(w, [&](BVRListSelector *selector) {
                auto *tree = child<BVRTreeView>(selector, "treeView");
                const QModelIndex index = tree->model()->index(encodingRow, 0);
                // Scrolling first keeps the row's rectangle inside the viewport, so the press and
                // release land on it like a tap.
                tree->scrollTo(index);
                const QPoint p = tree->visualRect(index).center();
                ViewTest::press(tree->viewport(), p);
                ViewTest::release(tree->viewport(), p);
            });
            QTest::mouseClick(child<QPushButton>(dialog, "textEncodingButton"), Qt::LeftButton);
            QVERIFY(*done);
        }
        // Close comes after every change, so the window can apply them all with one render.
        pressClose(dialog);
    }

private slots:
    void init() { BVRScreen::setOverrideSize(QSize(480, 854)); }
    // An empty size clears the override so it does not outlast the test.
    void cleanup() { BVRScreen::setOverrideSize(QSize()); }

    void newsOncePerVersion_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("shown");
        // The stored version is rewritten to 2.1.2 in every row, shown or not, as the check after
        // startup requires.
        QTest::newRow("first start") << QVariant() << true;
        QTest::newRow("older version") << QVariant(QStringLiteral("2.1.1")) << true;
        QTest::newRow("this version") << QVariant(QStringLiteral("2.1.2")) << false;
    }

    void newsOncePerVersion()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, shown);
        SettingsTestHome home;
        if (stored.isValid())
            home.write({{"Global/news-shown-version", stored}});
        {
            auto w = startWindow();
            auto *news = openDialog<BVRNewsDialog>(w.get());
            QCOMPARE(news != nullptr, shown);
            QCOMPARE(home.read("Global/news-shown-version").toString(), QStringLiteral("2.1.2"));
            if (!news)
                return;
            QVERIFY(news->isVisible());
            QCOMPARE(news->size(), w->size());
            // Turning to landscape must resize the open box with the window.
            w->resize(854, 480); // the window turns: the box follows
            QCOMPARE(news->size(), QSize(854, 480));
            if (stored.isValid()) {
                // The guard turns null only when the deferred deletion runs, hence the retrying
                // check after the close.
                QPointer<BVRNewsDialog> guard(news);
                pressClose(news);
                QVERIFY(!news->isVisible());
                QTRY_VERIFY(guard.isNull());
            }
            // The first start quits with the box still open.
        }
        auto again = startWindow();
        // Whichever row ran, a second start with the stored version never shows the box.
        QVERIFY(!openDialog<BVRNewsDialog>(again.get()));
    }

    void oneDialogOfEachAtATime()
    {
        World home;
        auto w = startWindow();
        // Each button is clicked twice; openDialog then finding exactly one of each proves the
        // second click opened no copy.
        for (const char *button : {"aboutButton", "prefsButton"}) {
            child<QToolButton>(w.get(), button)->click();
            child<QToolButton>(w.get(), button)->click();
        }
        auto *about = openDialog<BVRAboutDialog>(w.get());
        auto *preferences = openDialog<BVRPreferences>(w.get());
        QVERIFY(about && preferences);
        QCOMPARE(about->size(), w->size());
        w->resize(854, 480);
        QCOMPARE(about->size(), QSize(854, 480));
        QCOMPARE(preferences->size(), QSize(854, 480));
        // At width 854 the close button sits at x 729, so it is placed from the right edge of the
        // new width.
        QCOMPARE(child<QPushButton>(about, "closeButton")->x(), 854 - 125);

        QPointer<BVRAboutDialog> aboutGuard(about);
        pressClose(about);
        // Deleted once the signal that asked for it has returned.
        QVERIFY(!aboutGuard.isNull());
        QVERIFY(!about->isVisible());
        // While its deletion is pending, the hidden dialog is still the only child of its type.
        QVERIFY(!openDialog<BVRAboutDialog>(w.get())->isVisible());
        QTRY_VERIFY(aboutGuard.isNull());
        QVERIFY(openDialog<BVRPreferences>(w.get())); // the other one stays
        child<QToolButton>(w.get(), "aboutButton")->click();
        // Once the old one is gone, the same button opens a fresh dialog.
        QVERIFY(openDialog<BVRAboutDialog>(w.get())); // a new one
    }

    void preferencesApplied_data()
    {
        QTest::addColumn<bool>("startInText");
        QTest::addColumn<QStringList>("switches");
        QTest::addColumn<int>("encodingRow");
        // renders is the count after the change. Inverting renders in image mode but not in text
        // mode, an encoding renders only in text mode, toggling text mode renders either way, and
        // full screen never renders. A row with several changes still expects one.
        QTest::addColumn<int>("renders");
        QTest::addColumn<bool>("textAfter");
        QTest::addColumn<bool>("invertedAfter");
        QTest::addColumn<bool>("fullscreenAfter");
        const QStringList none;
        const QStringList invert{"invertedColorsButton"};
        const QStringList text{"textModeButton"};
        QTest::newRow("nothing") << false << none << -1 << 0 << false << false << false;
        QTest::newRow("inverted in image mode") << false << invert << -1 << 1 << false << true << false;
        QTest::newRow("inverted in text mode") << true << invert << -1 << 0 << true << true << false;
        QTest::newRow("encoding in image mode") << false << none << 2 << 0 << false << false << false;
        QTest::newRow("encoding in text mode") << true << none << 2 << 1 << true << false << false;
        QTest::newRow("text mode on") << false << text << -1 << 1 << true << false << false;
        QTest::newRow("text mode off") << true << text << -1 << 1 << false << false << false;
        QTest::newRow("full screen") << false << QStringList{"fullscreenButton"} << -1 << 0 << false << false << true;
        QTest::newRow("all at once") << false << QStringList{"invertedColorsButton", "textModeButton", "fullscreenButton"}
                                     << 2 << 1 << true << true << true;
        QTest::newRow("all at once, from text") << true << QStringList{"invertedColorsButton", "textModeButton"} << 2
                                                << 1 << false << true << false;
    }

    void preferencesApplied()
    {
        QFETCH(bool, startInText);
        QFETCH(QStringList, switches);
        QFETCH(int, encodingRow);
        QFETCH(int, renders);
        QFETCH(bool, textAfter);
        QFETCH(bool, invertedAfter);
        QFETCH(bool, fullscreenAfter);
        World home;
        // text-mode-noted keeps the one-time note from opening over the test; word-wrap picks the
        // starting mode, as the check below shows.
        home.home.write({{"Global/text-mode-noted", true}, {"Global/word-wrap", startInText}});
        const QString doc = home.fake(QStringLiteral("book.pdf"));
        auto w = startWindow();
        w->openDocument(doc);
        QTRY_VERIFY(idle(w.get()));
        QCOMPARE(w->getViewMode(), startInText ? bvrMainWindow::ViewModeText : bvrMainWindow::ViewModeImage);
        auto *image = child<BVRImageContainer>(w.get(), "imageContainer");
        // This scroll point is compared after the render in rows that stay in image mode.
        image->setScrollPoint(QPoint(0, 40));
        home.stats->renders = 0;
        // The counters are reset after the opening render, and the fakes ask the window whether it
        // thinks a render is running.
        home.stats->windowRendering = [&w]() { return w->isRenderInFlight(); };

        // The render the preferences ask for takes a while: nothing may touch the
        // document meanwhile.
        home.stats->blockNext = true;
        {
            // Inside this scope the dialog closes while the held render can still be running; no
            // call into the document may be counted in that time.
            DelayedRelease release(home.stats.get());
            changePreferences(w.get(), switches, encodingRow);
            QVERIFY(!openDialog<BVRPreferences>(w.get())->isVisible());
            QCOMPARE(int(home.stats->callsDuringRender), 0);
        }
        QTRY_VERIFY(idle(w.get()));
        home.stats->blockNext = false;
        home.stats->gate.tryAcquire(); // left over when nothing rendered
        QCOMPARE(int(home.stats->changesDuringRender), 0);
        QTRY_VERIFY(!openDialog<BVRPreferences>(w.get()));
        // settled confirms that no extra render is queued behind the one counted.
        QVERIFY(settled(w.get())); // no second render follows
        QCOMPARE(int(home.stats->renders), renders);
        QCOMPARE(int(home.stats->callsDuringRender), 0);
        QCOMPARE(w->getViewMode(), textAfter ? bvrMainWindow::ViewModeText : bvrMainWindow::ViewModeImage);
        QCOMPARE(w->getDocument()->isTextOnly(), textAfter);
        QCOMPARE(w->getDocument()->isInvertedColors(), invertedAfter);
        // Rows with -1 pick no encoding and expect the first supported one.
        const QString encoding = BVRSettings::getSupportedEncodings().value(encodingRow < 0 ? 0 : encodingRow);
        QCOMPARE(w->getDocument()->getEncoding(), encoding);
        QCOMPARE(image->getBackgroundColor(), invertedAfter ? QColor(30, 30, 30) : QColor(121, 121, 121));
        auto *text = child<BVRTextEdit>(w.get(), "textEdit");
        QVERIFY(text->styleSheet().contains(invertedAfter ? "\"black\"; color: \"white\"" : "\"white\"; color: \"black\""));
        // Only the "inverted in image mode" row meets all three conditions.
        if (renders == 1 && !textAfter && !startInText)
            QCOMPARE(image->getScrollPoint(), QPoint(0, 40)); // the inverted page where it stood
        auto *restore = child<QToolButton>(w.get(), "fullscreenToggleButton");
        QCOMPARE(restore->isVisible(), fullscreenAfter);
        QCOMPARE(child<QPushButton>(w.get(), "nextButton")->isVisible(), !fullscreenAfter);
        // The same switch leaves full screen again; the restore button hides and navigation
        // returns.
        if (fullscreenAfter) {
            changePreferences(w.get(), {"fullscreenButton"});
            QVERIFY(!restore->isVisible());
            QVERIFY(child<QPushButton>(w.get(), "nextButton")->isVisible());
        }
    }

    void textModeNoteOnce()
    {
        World home;
        auto w = startWindow(); // no document: the note still shows
        int notes = 0;
        for (int round = 0; round < 2; ++round) {
            QString noteText;
            // Each note shown is counted, its text kept, and it is dismissed with OK, so the
            // preferences flow can go on.
            auto note = whenOpen<BVRInfoMessageBox>(w.get(), [&](BVRInfoMessageBox *box) {
                ++notes;
                noteText = child<QLabel>(box, "msgLabel")->text();
                QTest::mouseClick(child<QPushButton>(box, "okButton"), Qt::LeftButton);
            }, 300);
            changePreferences(w.get(), {"textModeButton"}); // on
            QTRY_VERIFY(!openDialog<BVRPreferences>(w.get()));
            // Only the first round can fill noteText; in the second no note opens, so the text
            // stays empty.
            if (round == 0)
                QCOMPARE(noteText, BVRLanguage::getInstance()->getLanguageData()->text(BVRTextId::TextModeNote));
            changePreferences(w.get(), {"textModeButton"}); // off
            QTRY_VERIFY(!openDialog<BVRPreferences>(w.get()));
        }
        // Two rounds of on and off give a single note, and the flag that stops further notes is
        // stored.
        QCOMPARE(notes, 1);
        QVERIFY(home.home.read("Global/text-mode-noted").toBool());
    }

    void preferencesWaitForTheRenderInFlight()
    {
        World home;
        // The note is turned off so that only the preferences dialog is open.
        home.home.write({{"Global/text-mode-noted", true}});
        const QString doc = home.fake(QStringLiteral("book.pdf"));
        auto w = startWindow();
        w->openDocument(doc);
        QTRY_VERIFY(idle(w.get()));
        home.stats->renders = 0;
        home.stats->windowRendering = [&w]() { return w->isRenderInFlight(); };

        child<QToolButton>(w.get(), "prefsButton")->click();
        auto *dialog = openDialog<BVRPreferences>(w.get());
        QTest::mouseClick(child<QPushButton>(dialog, "invertedColorsButton"), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(dialog, "textModeButton"), Qt::LeftButton);
        // A volume key behind the dialog starts a render that takes a while.
        home.stats->blockNext = true;
        // The key goes to the window under the open dialog and turns to page 2, as the checks
        // below expect.
        QTest::keyClick(w->windowHandle(), Qt::Key_VolumeDown);
        QVERIFY(w->isRenderInFlight());
        // The close is held back until the fake reports that the page-turn render has actually
        // started.
        QTRY_VERIFY(home.stats->rendering);
        {
            DelayedRelease release(home.stats.get());
            // Closing during that render must leave the preferences waiting; afterwards two
            // renders are counted and both settings hold.
            pressClose(dialog);
            QCOMPARE(int(home.stats->callsDuringRender), 0);
        }
        QTRY_VERIFY(idle(w.get()));
        QTRY_COMPARE(w->getViewMode(), bvrMainWindow::ViewModeText);
        QCOMPARE(int(home.stats->callsDuringRender), 0);
        QCOMPARE(int(home.stats->changesDuringRender), 0);
        QCOMPARE(int(home.stats->renders), 2); // the page turn, then one for the preferences
        QCOMPARE(w->getCurrentPage(), 2);
        QVERIFY(w->getDocument()->isInvertedColors());
        QVERIFY(w->getDocument()->isTextOnly());
    }
};

// QTEST_MAIN creates the application and runs every slot of TestWindowDialogs.
QTEST_MAIN(TestWindowDialogs)
#include "tst_windowdialogs.moc"
