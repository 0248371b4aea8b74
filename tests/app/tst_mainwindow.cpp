/*
 * Qt Test suite that drives the reader's main window, bvrMainWindow, through its widgets, key
 * presses and the image view's signals, and checks the bar layout, page navigation, zoom, the page
 * prompt, stored sessions, start-up errors and the audio resource set. Each test builds a World
 * first, which makes fake documents under its home folder and keeps a shared stats object counting
 * renders, result fetches, stops and calls made during a render; the window is declared after it,
 * so it is destroyed first. init fixes the screen at 480x854 before every test, and cleanup clears
 * the start-up file and the override after it. Tests wait with QTRY_VERIFY on idle() or settled(),
 * because page renders finish asynchronously.
 */
#include "BVRAnimationLabel.h"
#include "BVRDeferredMessage.h"
#include "BVRImageContainer.h"
#include "BVRInfoMessageBox.h"
#include "BVRInputDialog.h"
#include "BVRLanguage.h"
#include "BVROrientation.h"
#include "BVRScreen.h"
#include "BVRSettings.h"
#include "BVRStartup.h"
#include "BVRTextEdit.h"
#include "ResourceSet.h"
#include "ShellTestHelpers.h"
#include "WindowTestWorld.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSplashScreen>
#include <QToolButton>
#include <QtTest>
#include <thread>

namespace {

// Text of the child QLabel named "pageLabel", which the tests expect in the form "current/total",
// such as "2/5", or empty when no document is open.
QString pageLabel(bvrMainWindow *w)
{
    return child<QLabel>(w, "pageLabel")->text();
}

// The child BVRTextEdit named "textEdit", used for text documents and for the text zoom.
BVRTextEdit *textView(bvrMainWindow *w)
{
    return child<BVRTextEdit>(w, "textEdit");
}

// The colour in the middle of the image view: which fake page is on screen.
QRgb shownColour(bvrMainWindow *w)
{
    BVRImageContainer *view = imageView(w);
    // grab() paints the view into a pixmap, so the pixel sampled is what the view draws now, not
    // what it stores; on a 480-pixel-wide view the sample is taken at x 240.
    const QImage image = view->grab().toImage();
    return image.pixel(view->width() / 2, view->height() / 2);
}

QRgb pageColour(int page)
{
    // rgb() gives the fake page's colour as a QRgb, the same type QImage::pixel returns, so the
    // two compare directly.
    return FakeDocument::colourOf(page).rgb();
}

// A key pressed on the keyboard: it reaches the window first, then the widget that
// has the focus (or the window's own widget).
void pressKey(Qt::Key key)
{
    // The key goes to the QWindow rather than to a widget, so Qt routes it as a real key press:
    // through the application event filters and then to the focus widget.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        // Only the first visible main window gets the key; a window that is built but not shown is
        // passed over.
        if (qobject_cast<bvrMainWindow *>(window) && window->isVisible()) {
            QTest::keyClick(window->windowHandle(), key);
            return;
        }
    }
    // QFAIL returns only from this helper; the calling test goes on running but is already marked
    // as failed.
    QFAIL("no window to send the key to");
}

} // namespace

// Each private slot is a test function that QtTest runs; a slot whose name ends in _data fills the
// rows for the slot of the same name, and QFETCH reads the current row.
class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Every test starts with a portrait 480x854 screen, so a window that fills the screen is
        // exactly that size.
        BVRScreen::setOverrideSize(QSize(480, 854));
    }
    void cleanup()
    {
        // The constructor of bvrMainWindow reads g_startupFile, so a path left there would be
        // opened by the next test's window; the screen override, which barLayout also changes, is
        // set back to a default QSize.
        g_startupFile.clear();
        BVRScreen::setOverrideSize(QSize());
    }

    void startScreenWithoutDocument()
    {
        World world;
        // startWindow() without a path opens no start-up file, and the fresh World holds no stored
        // session, so the window stays on the start screen.
        auto w = startWindow();
        QCOMPARE(w->getViewMode(), bvrMainWindow::ViewModeNone);
        QVERIFY(imageView(w.get())->isStartScreen());
        QVERIFY(!textView(w.get())->isVisible());
        QVERIFY(!spinner(w.get())->isVisible());
        // The button name is passed as the failure message, so a failing check names the button.
        for (const char *name : { "prevButton", "nextButton", "documentButton", "zoomInButton", "zoomOutButton" })
            QVERIFY2(!child<QPushButton>(w.get(), name)->isEnabled(), name);
        for (const char *name : { "openButton", "advancedButton" })
            QVERIFY2(child<QPushButton>(w.get(), name)->isEnabled(), name);
        QVERIFY(pageLabel(w.get()).isEmpty());
        QVERIFY(child<QLabel>(w.get(), "zoomLabel")->text().isEmpty());
        QCOMPARE(w->size(), QSize(480, 854));
    }

    void barLayout_data()
    {
        // Expected geometry of both bars. The bars are 48 pixels high, and their widths must add
        // up to the screen width.
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<bool>("fullscreen");
        QTest::addColumn<QList<int>>("topWidths");    // document, page, zoom label, zoom-out, zoom-in
        QTest::addColumn<QList<int>>("bottomWidths"); // previous, next, open, advanced
        // Portrait: 68+136+140+68+68 makes 480 at the top, where the zoom label takes the pixels
        // left over from the 1:2:1:1 buttons; 4x120 makes 480 at the bottom.
        QTest::newRow("480x854") << QSize(480, 854) << false << QList<int>{ 68, 136, 140, 68, 68 }
                                 << QList<int>{ 120, 120, 120, 120 };
        // Landscape: the top is 122x(1+2+2+1+1), which is 854; the bottom is 854/4 = 213.5, so
        // three buttons get 213 and the last one gets 215.
        QTest::newRow("854x480") << QSize(854, 480) << false << QList<int>{ 122, 244, 244, 122, 122 }
                                 << QList<int>{ 213, 213, 213, 215 };
        QTest::newRow("full screen 480x854") << QSize(480, 854) << true << QList<int>{ 68, 136, 140, 68, 68 }
                                             << QList<int>{ 120, 120, 120, 120 };
    }

    void barLayout()
    {
        QFETCH(QSize, screen);
        QFETCH(bool, fullscreen);
        QFETCH(QList<int>, topWidths);
        QFETCH(QList<int>, bottomWidths);
        World world;
        // Set after init's override and before the window is built, so the window takes this size
        // from the start.
        BVRScreen::setOverrideSize(screen);
        {
            // The settings object lives only in this block, so it is destroyed before the window
            // reads the full-screen mode.
            BVRSettings settings;
            settings.setFullscreenMode(fullscreen);
        }
        const QString doc = world.fake(QStringLiteral("a.pdf"));
        auto w = startWindow(doc);
        QCOMPARE(w->size(), screen);

        const char *top[] = { "documentButton", "pageLabel", "zoomLabel", "zoomOutButton", "zoomInButton" };
        // x is where the next widget must begin: each widget starts where the one before it ends.
        // The bars keep their geometry in full screen too; they are only hidden.
        int x = 0;
        for (int i = 0; i < 5; ++i) {
            QWidget *widget = child<QWidget>(w.get(), top[i]);
            QCOMPARE(widget->geometry(), QRect(x, 0, topWidths[i], 48));
            QCOMPARE(widget->isVisible(), !fullscreen);
            x += topWidths[i];
        }
        QCOMPARE(x, screen.width());
        const char *bottom[] = { "prevButton", "nextButton", "openButton", "advancedButton" };
        x = 0;
        for (int i = 0; i < 4; ++i) {
            QWidget *widget = child<QWidget>(w.get(), bottom[i]);
            // The bottom bar sits on the last 48 rows, for example at y 806 on an 854-pixel-high
            // screen.
            QCOMPARE(widget->geometry(), QRect(x, screen.height() - 48, bottomWidths[i], 48));
            QCOMPARE(widget->isVisible(), !fullscreen);
            x += bottomWidths[i];
        }
        QCOMPARE(x, screen.width());

        auto *restore = child<QToolButton>(w.get(), "fullscreenToggleButton");
        QCOMPARE(restore->isVisible(), fullscreen);
        // The restore button is a 48x48 square in the bottom-right corner, over the bottom bar's
        // place.
        QCOMPARE(restore->geometry(), QRect(screen.width() - 48, screen.height() - 48, 48, 48));
        // Without full screen the page fills the space between the bars: y 48 and height 854 - 96
        // = 758 in portrait.
        const QRect page = fullscreen ? QRect(QPoint(0, 0), screen)
                                      : QRect(0, 48, screen.width(), screen.height() - 96);
        QCOMPARE(imageView(w.get())->geometry(), page);

        // an orientation change lays the bars out again
        w->resize(screen.transposed());
        // QRect::right() and bottom() are x+width-1 and y+height-1, so 853 and 479 after turning
        // 480x854 into 854x480.
        QCOMPARE(child<QWidget>(w.get(), "zoomInButton")->geometry().right(), screen.height() - 1);
        QCOMPARE(child<QWidget>(w.get(), "advancedButton")->geometry().bottom(), screen.width() - 1);
        QCOMPARE(imageView(w.get())->width(), screen.height());
        // Back to the first size, so the checks below compare against the same page rectangle.
        w->resize(screen);

        if (fullscreen) {
            // the restore button brings the bars over the page, a tap on the page hides them again
            restore->click();
            QVERIFY(child<QWidget>(w.get(), "pageLabel")->isVisible());
            QVERIFY(!restore->isVisible());
            // Bars shown from full screen lie over the page; the view keeps the whole screen.
            QCOMPARE(imageView(w.get())->geometry(), page);
            // The tap at (200, 300) is inside the view in both orientations and is what hides the
            // bars.
            QTest::mouseClick(imageView(w.get()), Qt::LeftButton, Qt::NoModifier, QPoint(200, 300));
            QVERIFY(!child<QWidget>(w.get(), "pageLabel")->isVisible());
            QVERIFY(restore->isVisible());
        }
    }

    void navigationStates()
    {
        World world;
        // The second argument gives the fake its number of pages; other tests leave it out and get
        // five, as their "x/5" labels show.
        const QString doc = world.fake(QStringLiteral("three.pdf"), 3);
        auto w = startWindow(doc);
        auto *prev = child<QPushButton>(w.get(), "prevButton");
        auto *next = child<QPushButton>(w.get(), "nextButton");
        QCOMPARE(pageLabel(w.get()), QStringLiteral("1/3"));
        QVERIFY(!prev->isEnabled());
        QVERIFY(next->isEnabled());
        QVERIFY(child<QPushButton>(w.get(), "documentButton")->isEnabled());
        QCOMPARE(child<QLabel>(w.get(), "zoomLabel")->text(), QStringLiteral("100%"));
        QCOMPARE(shownColour(w.get()), pageColour(1));
        // Baseline for the render counter; a page turn that is refused must not add to it.
        const int rendersAtStart = world.stats->renders;

        pressKey(Qt::Key_VolumeUp); // nothing before the first page
        // Checked at once, without waiting: a refused turn never starts an asynchronous render.
        QVERIFY(!w->isRenderInFlight());
        QCOMPARE(int(world.stats->renders), rendersAtStart);

        // Volume down goes forward one page. The render runs in the background, so the test polls
        // until the window is idle.
        pressKey(Qt::Key_VolumeDown);
        QTRY_VERIFY(idle(w.get()));
        QCOMPARE(pageLabel(w.get()), QStringLiteral("2/3"));
        QVERIFY(prev->isEnabled() && next->isEnabled());

        next->click();
        QTRY_VERIFY(idle(w.get()));
        QCOMPARE(pageLabel(w.get()), QStringLiteral("3/3"));
        QCOMPARE(shownColour(w.get()), pageColour(3));
        QVERIFY(prev->isEnabled());
        QVERIFY(!next->isEnabled());
        const int rendersAtEnd = world.stats->renders;
        // At the last page volume down is refused the same way volume up is at the first.
        pressKey(Qt::Key_VolumeDown);
        QVERIFY(!w->isRenderInFlight());
        QCOMPARE(int(world.stats->renders), rendersAtEnd);

        pressKey(Qt::Key_VolumeUp);
        QTRY_VERIFY(idle(w.get()));
        QCOMPARE(pageLabel(w.get()), QStringLiteral("2/3"));

        // arrow keys scroll the page by 10 pixels, within its limits
        pressKey(Qt::Key_Down);
        pressKey(Qt::Key_Down);
        // Two presses make 20 pixels. In the next step, Up takes 10 off, and Left at x 0 cannot go
        // below the limit, giving (0, 10).
        QCOMPARE(imageView(w.get())->getScrollPoint(), QPoint(0, 20));
        pressKey(Qt::Key_Up);
        pressKey(Qt::Key_Left);
        QCOMPARE(imageView(w.get())->getScrollPoint(), QPoint(0, 10));

        // a one-page document: both buttons off
        w.reset();
        const QString single = world.fake(QStringLiteral("one.pdf"), 1);
        w = startWindow(single);
        QCOMPARE(pageLabel(w.get()), QStringLiteral("1/1"));
        QVERIFY(!child<QPushButton>(w.get(), "prevButton")->isEnabled());
        QVERIFY(!child<QPushButton>(w.get(), "nextButton")->isEnabled());
    }

    void doubleTapThirds_data()
    {
        // On the 480-pixel-wide view the thirds end at 160 and 320. The test starts at page 2; 321
        // goes forward to 3, 159 goes back to 1, and both borders, 160 and 320, count as the
        // middle, which toggles fit-to-width.
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("fitToWidth");
        QTest::newRow("321: forward") << 321 << 3 << false;
        QTest::newRow("320: middle") << 320 << 2 << true;
        QTest::newRow("160: middle") << 160 << 2 << true;
        QTest::newRow("159: back") << 159 << 1 << false;
    }

    void doubleTapThirds()
    {
        QFETCH(int, x);
        QFETCH(int, page);
        QFETCH(bool, fitToWidth);
        World world;
        auto w = startWindow();
        // The document is opened on a running window here, not passed as a start-up file.
        w->openDocument(world.fake(QStringLiteral("taps.pdf")));
        QTRY_VERIFY(idle(w.get()));
        child<QPushButton>(w.get(), "nextButton")->click();
        QTRY_VERIFY(idle(w.get()));

        // The signal is emitted directly, so the test checks the window's reaction without going
        // through gesture detection.
        emit imageView(w.get())->doubleClicked(QPoint(x, 200));
        QTRY_VERIFY(idle(w.get()));
        QCOMPARE(w->getCurrentPage(), page);
        QCOMPARE(w->getDocument()->isZoomToWidth(), fitToWidth);
        if (fitToWidth) {
            QCOMPARE(w->getDocument()->getZoom(), 80); // 480 of 600 pixels
            emit imageView(w.get())->doubleClicked(QPoint(x, 200)); // and back
            QTRY_VERIFY(idle(w.get()));
            QVERIFY(!w->getDocument()->isZoomToWidth());
            // A second double tap in the middle ends fit-to-width and goes back to 100%.
            QCOMPARE(w->getDocument()->getZoom(), 100);
        }
    }

    void pinchZoom_data()
    {
        // zoom is the expected result of the pinch. Going by the rows, the start zoom times the
        // factor is cut off to a whole number, 100x1.337 gives 133, and held at 25 at least. A
        // factor of exactly 1, or enlarging from 400, is refused. Reducing from 400 by 0.5 gives
        // 200.
        QTest::addColumn<int>("startZoom");
        QTest::addColumn<double>("factor");
        QTest::addColumn<int>("zoom"); // 0: refused, the preview is dropped
        QTest::newRow("1.337 at 100") << 100 << 1.337 << 133;
        QTest::newRow("0.2 at 100: the minimum") << 100 << 0.2 << 25;
        QTest::newRow("exactly 1") << 100 << 1.0 << 0;
        QTest::newRow("enlarging at the maximum") << 400 << 2.0 << 0;
        QTest::newRow("reducing at the maximum") << 400 << 0.5 << 200;
    }

    void pinchZoom()
    {
        QFETCH(int, startZoom);
        QFETCH(double, factor);
        QFETCH(int, zoom);
        World world;
        auto w = startWindow(world.fake(QStringLiteral("pinch.pdf")));
        // Zoom is set on the document directly, without a render, so the counter below starts from
        // the opening render.
        w->getDocument()->setZoom(startZoom);
        const int renders = world.stats->renders;
        // The view is put in preview mode with a pixmap, as during a pinch, so every row can check
        // that the preview is dropped, refused or not.
        imageView(w.get())->setPreviewPixmap(QPixmap(10, 10));
        imageView(w.get())->setPreviewMode(true);
        emit imageView(w.get())->pinchZoomRequested(factor, QPoint(30, 40));
        QTRY_VERIFY(idle(w.get()));
        QVERIFY(!imageView(w.get())->isPreviewMode());
        if (zoom == 0) {
            // renders is read with load(), so it is an atomic counter; a refused pinch renders
            // nothing and keeps the start zoom.
            QCOMPARE(world.stats->renders.load(), renders);
            QCOMPARE(w->getDocument()->getZoom(), startZoom);
        } else {
            // An accepted pinch makes exactly one render and shows the new zoom, for example
            // "133%".
            QCOMPARE(world.stats->renders.load(), renders + 1);
            QCOMPARE(w->getDocument()->getZoom(), zoom);
            QCOMPARE(child<QLabel>(w.get(), "zoomLabel")->text(), QStringLiteral("%1%").arg(zoom));
        }
    }

    void pagePrompt_data()
    {
        // The test starts at page 2 of a five-page document. A number above 5 goes to the last
        // page. 0, a negative number, non-numeric text or an empty entry leaves page 2, and so
        // does Cancel, whatever was typed.
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("page");
        QTest::newRow("4") << "4" << true << 4;
        QTest::newRow("999 goes to the last") << "999" << true << 5;
        QTest::newRow("0") << "0" << true << 2;
        QTest::newRow("-3") << "-3" << true << 2;
        QTest::newRow("not a number") << "abc" << true << 2;
        QTest::newRow("empty") << "" << true << 2;
        QTest::newRow("Cancel") << "4" << false << 2;
    }

    void pagePrompt()
    {
        QFETCH(QString, entry);
        QFETCH(bool, ok);
        QFETCH(int, page);
        World world;
        auto w = startWindow(world.fake(QStringLiteral("prompt.pdf")));
        child<QPushButton>(w.get(), "nextButton")->click();
        QTRY_VERIFY(idle(w.get()));

        QString prefilled;
        QString prompt;
        QSize size;
        // The callback runs when a BVRInputDialog opens under the window. *ran is checked right
        // after the invoke below returns, so the dialog is shown and answered inside that call.
        // The prefilled text, the prompt and the size are captured before the entry is
        // overwritten.
        auto ran = whenOpen<BVRInputDialog>(w.get(), [&](BVRInputDialog *dialog) {
            auto *edit = child<QLineEdit>(dialog, "inputEdit");
            prefilled = edit->text();
            prompt = child<QLabel>(dialog, "promptLabel")->text();
            size = dialog->size();
            edit->setText(entry);
            child<QPushButton>(dialog, ok ? "okButton" : "cancelButton")->click();
        });
        // Called by name through the meta-object, as a slot is invoked, rather than through a
        // button.
        QMetaObject::invokeMethod(w.get(), "showPageSelectDialog");
        QVERIFY(*ran);
        // The field is prefilled with the current page, the prompt names the range 1 to 5, and the
        // dialog covers the whole window.
        QCOMPARE(prefilled, QStringLiteral("2"));
        QCOMPARE(prompt, QStringLiteral("Page number (1-5):"));
        QCOMPARE(size, w->size());
        QTRY_VERIFY(idle(w.get()));
        QCOMPARE(w->getCurrentPage(), page);
        QCOMPARE(pageLabel(w.get()), QStringLiteral("%1/5").arg(page));
        // The dialog must not stay behind as a child once it has been answered.
        QVERIFY(w->findChildren<BVRInputDialog *>().isEmpty());
    }

    // Every command that reaches the window while a page renders: none may touch
    // the document before the render is done, each render gives one result, the
    // spinner goes away, and closing stops the render without aborting.
    void commandsDuringRender_data()
    {
        // renders and page are the expected counts after the command. Only the held render to page
        // 2 counts when the command is dropped; zoom in adds a render at page 2; the prompt adds
        // one to page 4; another file adds one for its page 1; the same file adds none. A close
        // counts no render, only a stop.
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("renders");
        QTest::addColumn<int>("page");
        QTest::newRow("volume down") << "volumeDown" << 1 << 2;
        QTest::newRow("volume up") << "volumeUp" << 1 << 2;
        QTest::newRow("next button") << "next" << 1 << 2;
        QTest::newRow("flick to the previous page") << "flickPrev" << 1 << 2;
        QTest::newRow("double tap, right third") << "tapRight" << 1 << 2;
        QTest::newRow("double tap, middle") << "tapMiddle" << 1 << 2;
        QTest::newRow("stray end of render") << "stray" << 1 << 2;
        QTest::newRow("zoom in") << "zoomIn" << 2 << 2;
        QTest::newRow("page prompt") << "prompt" << 2 << 4;
        QTest::newRow("the same file again") << "openSame" << 1 << 2;
        QTest::newRow("another file") << "openOther" << 2 << 1;
        QTest::newRow("close") << "close" << 0 << 2;
    }

    void commandsDuringRender()
    {
        QFETCH(QString, command);
        QFETCH(int, renders);
        QFETCH(int, page);
        World world;
        const QString doc = world.fake(QStringLiteral("slow.pdf"));
        const QString other = world.fake(QStringLiteral("other.pdf"));
        auto w = startWindow();
        // The document is opened and rendered first, and the counters are zeroed after that, so
        // only the renders from the click below are counted.
        w->openDocument(doc);
        QTRY_VERIFY(idle(w.get()));
        world.stats->renders = 0;
        world.stats->fetches = 0;

        // blockNext holds the next render inside the fake document until its gate is released,
        // which keeps the window in the middle of a render.
        world.stats->blockNext = true;
        child<QPushButton>(w.get(), "nextButton")->click();
        QVERIFY(w->isRenderInFlight());
        QTRY_VERIFY(world.stats->rendering); // the render thread is inside the document now
        // While the render is held, the spinner covers the whole window, the view shows the old
        // page as a preview, and the orientation is locked to portrait.
        QVERIFY(spinner(w.get())->isVisible());
        QCOMPARE(spinner(w.get())->size(), w->size());
        QVERIFY(imageView(w.get())->isPreviewMode()); // the old page, frozen
        QCOMPARE(BVROrientation::mode(w.get()), BVROrientation::LockPortrait);
        // The page is let go of only once the command has been given, and not at all
        // after a close: its stop alone ends the render.
        const auto letGo = [&world, &command]() {
            if (command != QLatin1String("close"))
                world.stats->gate.release();
        };
        if (command == QLatin1String("volumeDown")) {
            pressKey(Qt::Key_VolumeDown);
        } else if (command == QLatin1String("volumeUp")) {
            pressKey(Qt::Key_VolumeUp);
        } else if (command == QLatin1String("next")) {
            child<QPushButton>(w.get(), "nextButton")->click();
        } else if (command == QLatin1String("flickPrev")) {
            emit imageView(w.get())->prevPageRequest();
        } else if (command == QLatin1String("tapRight")) {
            emit imageView(w.get())->doubleClicked(QPoint(400, 100));
        } else if (command == QLatin1String("tapMiddle")) {
            emit imageView(w.get())->doubleClicked(QPoint(240, 100));
        } else if (command == QLatin1String("stray")) {
            // A late notification, of a render before any of the window's.
            QMetaObject::invokeMethod(w.get(), "updatePageAfterRender", Q_ARG(int, 0));
            // A notification for render 0 takes no result and leaves the current render in flight.
            QCOMPARE(int(world.stats->fetches), 0);
            QVERIFY(w->isRenderInFlight());
        } else if (command == QLatin1String("zoomIn")) {
            child<QPushButton>(w.get(), "zoomInButton")->click();
        } else if (command == QLatin1String("prompt")) {
            auto ran = whenOpen<BVRInputDialog>(w.get(), [](BVRInputDialog *dialog) {
                child<QLineEdit>(dialog, "inputEdit")->setText(QStringLiteral("4"));
                child<QPushButton>(dialog, "okButton")->click();
            });
            QMetaObject::invokeMethod(w.get(), "showPageSelectDialog");
            QVERIFY(*ran);
        } else if (command == QLatin1String("openSame")) {
            QString message;
            auto ran = whenOpen<BVRInfoMessageBox>(w.get(), [&](BVRInfoMessageBox *box) {
                message = child<QLabel>(box, "msgLabel")->text();
                child<QPushButton>(box, "okButton")->click();
            });
            w->openDocument(doc); // told once the page on its way is shown
            // Released inside this branch, before the wait, because the box only opens after the
            // held page has been shown.
            letGo();
            QTRY_VERIFY(*ran);
            QCOMPARE(message, text(BVRTextId::FileAlreadyOpened));
        } else if (command == QLatin1String("openOther")) {
            w->openDocument(other);
        } else if (command == QLatin1String("close")) {
            QVERIFY(w->close());
        }
        // Every other command is given while the render is held, and only then is the page let go
        // of.
        if (command != QLatin1String("openSame"))
            letGo();
        // Checked twice: once right after the command, and again once every late notification has
        // arrived.
        QCOMPARE(int(world.stats->callsDuringRender), 0);
        QTRY_VERIFY(idle(w.get()));
        QVERIFY(settled(w.get())); // any late end-of-render notification has arrived
        QCOMPARE(int(world.stats->callsDuringRender), 0);
        QCOMPARE(int(world.stats->renders), renders);
        // Only a close stops the render, and it stops it exactly once.
        QCOMPARE(int(world.stats->stops), command == QLatin1String("close") ? 1 : 0);
        // One result taken per render, a stopped one's too (it is none).
        QCOMPARE(int(world.stats->fetches), renders + int(world.stats->stops));
        // Once the render is over, the portrait lock is lifted again.
        QCOMPARE(BVROrientation::mode(w.get()), BVROrientation::Automatic);
        QCOMPARE(w->getCurrentPage(), page);
        QCOMPARE(pageLabel(w.get()), QStringLiteral("%1/5").arg(page));
        // The session saved by a close keeps page 2, the page whose render was stopped.
        if (command == QLatin1String("close"))
            QCOMPARE(world.storedSession(doc).page, 2);
        // destroying the window in the middle of a render must not abort either
        world.stats->blockNext = true;
        child<QPushButton>(w.get(), "nextButton")->click();
        QVERIFY(w->isRenderInFlight());
        // Built before the window is destroyed, and itself destroyed at the end of the test, after
        // the window is gone.
        DelayedRelease release(world.stats.get());
        w.reset();
    }

    void sessionRoundTrip_data()
    {
        // fit only matters for the image rows; the text row turns the text zoom and the scroll
        // instead.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("fit");
        QTest::newRow("image: page, zoom, angle, scroll") << "book.pdf" << false;
        QTest::newRow("image: fit to width") << "wide.pdf" << true;
        QTest::newRow("text: page, text zoom, scroll") << "notes.txt" << false;
    }

    void sessionRoundTrip()
    {
        QFETCH(QString, name);
        QFETCH(bool, fit);
        World world;
        const QString doc = world.fake(name);
        const bool textMode = name.endsWith(QLatin1String(".txt"));
        QPoint position;
        {
            auto w = startWindow();
            w->openDocument(doc);
            QTRY_VERIFY(idle(w.get()));
            QCOMPARE(w->getViewMode(), textMode ? bvrMainWindow::ViewModeText : bvrMainWindow::ViewModeImage);
            // Two page turns, each waited for, leave the document on page 3.
            for (int i = 0; i < 2; ++i) {
                child<QPushButton>(w.get(), "nextButton")->click();
                QTRY_VERIFY(idle(w.get()));
            }
            if (textMode) {
                // Two zoom steps take the text zoom from 100 to 150.
                child<QPushButton>(w.get(), "zoomInButton")->click();
                child<QPushButton>(w.get(), "zoomInButton")->click();
                QCOMPARE(textView(w.get())->getZoom(), 150);
                position = QPoint(0, 300);
                textView(w.get())->setScrollPoint(position);
            } else {
                // Rotation is set on the document directly; the zoom renders that follow show it.
                w->getDocument()->setRotation(90);
                if (fit) {
                    // x 240 is in the middle third, so the double tap turns on fit-to-width.
                    emit imageView(w.get())->doubleClicked(QPoint(240, 300));
                } else {
                    // The window is waited for between the two zoom steps, because each step
                    // starts a render.
                    child<QPushButton>(w.get(), "zoomInButton")->click();
                    QTRY_VERIFY(idle(w.get()));
                    child<QPushButton>(w.get(), "zoomInButton")->click();
                }
                QTRY_VERIFY(idle(w.get()));
                // The point is read back after it is set, because the view may hold it within its
                // limits; only x is required to stay 40.
                imageView(w.get())->setScrollPoint(QPoint(40, 60));
                position = imageView(w.get())->getScrollPoint();
                QVERIFY(position.x() == 40);
            }
            QVERIFY(w->close());
        }
        const BVRSession stored = world.storedSession(doc);
        QCOMPARE(stored.page, 3);

        // Started without a path, the window reopens the document of the stored session at its
        // stored page.
        auto w = startWindow(); // the last session's document, where it was left
        QTRY_VERIFY(idle(w.get()));
        QVERIFY(w->getDocument());
        QCOMPARE(w->getDocument()->getDocumentPath(), doc);
        QCOMPARE(w->getCurrentPage(), 3);
        QCOMPARE(pageLabel(w.get()), QStringLiteral("3/5"));
        if (textMode) {
            QCOMPARE(textView(w.get())->getZoom(), 150);
            QCOMPARE(textView(w.get())->verticalScrollBar()->value(), 300);
        } else {
            QCOMPARE(w->getDocument()->getRotation(), 90);
            QCOMPARE(w->getDocument()->isZoomToWidth(), fit);
            // With fit-to-width on, the zoom comes from the window width, so it is compared only
            // for the fixed zoom.
            if (!fit)
                QCOMPARE(w->getDocument()->getZoom(), 150);
            QCOMPARE(imageView(w.get())->getScrollPoint(), position);
            // The colour proves page 3 was really rendered, not just labelled.
            QCOMPARE(shownColour(w.get()), pageColour(3));
        }
    }

    void sessionValuesAreChecked_data()
    {
        // Stored values as they may arrive from an edited session, and what the window must make
        // of them. A page outside 1 to 5 becomes 1. An angle that is infinite, too large or not a
        // quarter turn becomes 0, while -270 is kept. Going by the rows, the text zoom is held
        // between 25 and 400, so 10 gives 25 and INT_MAX-3 gives 400, and 110 gives 125 and 90
        // gives 75.
        QTest::addColumn<int>("page");
        QTest::addColumn<double>("angle");
        QTest::addColumn<int>("zoomText");
        QTest::addColumn<int>("expectedPage");
        QTest::addColumn<int>("expectedAngle");
        QTest::addColumn<int>("expectedTextZoom");
        QTest::newRow("in range") << 4 << -270.0 << 110 << 4 << -270 << 125;
        QTest::newRow("text zoom 90") << 4 << 90.0 << 90 << 4 << 90 << 75;
        QTest::newRow("page beyond the end") << 9 << 0.0 << 100 << 1 << 0 << 100;
        QTest::newRow("page below 1") << -2 << 0.0 << 100 << 1 << 0 << 100;
        QTest::newRow("angle not finite") << 2 << qInf() << 100 << 2 << 0 << 100;
        QTest::newRow("angle not a quarter turn") << 2 << 45.0 << 100 << 2 << 0 << 100;
        QTest::newRow("angle out of range") << 2 << 1e300 << 100 << 2 << 0 << 100;
        QTest::newRow("text zoom near INT_MAX") << 2 << 0.0 << INT_MAX - 3 << 2 << 0 << 400;
        QTest::newRow("text zoom below the view's range") << 2 << 0.0 << 10 << 2 << 0 << 25;
    }

    void sessionValuesAreChecked()
    {
        QFETCH(int, page);
        QFETCH(double, angle);
        QFETCH(int, zoomText);
        QFETCH(int, expectedPage);
        QFETCH(int, expectedAngle);
        QFETCH(int, expectedTextZoom);
        World world;
        const QString doc = world.fake(QStringLiteral("edited.pdf"));
        // The BVRSession arguments are path, page, text zoom, image zoom, fit-to-width, scroll
        // point, window size and angle. The window size of 100000x100000 is checked at the end of
        // the test.
        world.storeSession(BVRSession(doc, page, zoomText, 100, false, QPoint(0, 0), QSize(100000, 100000), angle));

        auto w = startWindow();
        QTRY_VERIFY(idle(w.get()));
        QCOMPARE(w->getCurrentPage(), expectedPage);
        QCOMPARE(pageLabel(w.get()), QStringLiteral("%1/5").arg(expectedPage));
        QCOMPARE(w->getDocument()->getRotation(), expectedAngle);
        QCOMPARE(textView(w.get())->getZoom(), expectedTextZoom);
        // The colour shows the corrected page is the one rendered.
        QCOMPARE(shownColour(w.get()), pageColour(expectedPage));

        // the stored window size never exceeds the screen
        w.reset();
        // Cleared again, so the window built next has no start-up file and falls back to the
        // stored session.
        g_startupFile.clear();
        bvrMainWindow unshown;
        // The window is built on the stack and never shown; it is only measured against the
        // 480x854 screen.
        QVERIFY(unshown.width() <= 480 && unshown.height() <= 854);
    }

    void pageOutOfRangeWhenOpened()
    {
        World world;
        const QString first = world.fake(QStringLiteral("first.pdf"));
        const QString shrunk = world.fake(QStringLiteral("shrunk.pdf"), 3);
        // The stored page 7 is beyond the three pages the document has now.
        world.storeSession(BVRSession(shrunk, 7, 100, 100, false, QPoint(0, 0), QSize(480, 854), 0));
        auto w = startWindow(first);
        // The window leaves page 1 first, so page 1 after the open below can only come from the
        // correction, not from the page that was shown.
        child<QPushButton>(w.get(), "nextButton")->click();
        QTRY_VERIFY(idle(w.get()));
        w->openDocument(shrunk);
        QTRY_VERIFY(idle(w.get()));
        QCOMPARE(pageLabel(w.get()), QStringLiteral("1/3"));
        QCOMPARE(shownColour(w.get()), pageColour(1));

        // a document without pages fails like a broken file: nothing stale stays
        const QString empty = world.fake(QStringLiteral("empty.pdf"), 0);
        QString message;
        auto ran = whenOpen<BVRInfoMessageBox>(w.get(), [&](BVRInfoMessageBox *box) {
            message = child<QLabel>(box, "msgLabel")->text();
            child<QPushButton>(box, "okButton")->click();
        });
        w->openDocument(empty);
        // The empty document fails inside openDocument, and its box is answered before the call
        // returns.
        QVERIFY(*ran);
        QCOMPARE(message, text(BVRTextId::ErrorOpen));
        // After the failure the window is back to the start screen, with no view mode, no label
        // and no document.
        QCOMPARE(w->getViewMode(), bvrMainWindow::ViewModeNone);
        QVERIFY(imageView(w.get())->isStartScreen());
        QVERIFY(pageLabel(w.get()).isEmpty());
        QVERIFY(!child<QPushButton>(w.get(), "nextButton")->isEnabled());
        QVERIFY(!w->getDocument());
    }

    void startupFileOpensAtPageOne()
    {
        World world;
        const QString doc = world.fake(QStringLiteral("started.pdf"));
        // For a start-up file, the stored page 4 and scroll point (30, 40) are not used, while the
        // stored zoom 150 and rotation 90 are.
        world.storeSession(BVRSession(doc, 4, 100, 150, false, QPoint(30, 40), QSize(480, 854), 90));
        auto w = startWindow(doc);
        QCOMPARE(w->getCurrentPage(), 1);
        QCOMPARE(pageLabel(w.get()), QStringLiteral("1/5"));
        QCOMPARE(w->getDocument()->getZoom(), 150);
        QCOMPARE(w->getDocument()->getRotation(), 90);
        QCOMPARE(imageView(w.get())->getScrollPoint(), QPoint(0, 0));
        QCOMPARE(world.stats->renders.load(), 1); // rendered once, in the constructor
    }

    void passwordAtStartup_data()
    {
        // page 0 means the open fails. When the right password is given, the last-session rows go
        // to the stored page 3, and a start-up file opens at page 1, like any start-up file.
        QTest::addColumn<bool>("asStartupFile");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("page");
        QTest::newRow("last session, right") << false << "right" << true << 3;
        QTest::newRow("last session, wrong") << false << "wrong" << true << 0;
        QTest::newRow("last session, cancel") << false << "" << false << 0;
        QTest::newRow("start-up file, right") << true << "right" << true << 1;
        QTest::newRow("start-up file, wrong") << true << "wrong" << true << 0;
    }

    void passwordAtStartup()
    {
        QFETCH(bool, asStartupFile);
        QFETCH(QString, typed);
        QFETCH(bool, ok);
        QFETCH(int, page);
        World world;
        // The third argument makes the fake a locked document; in the rows, "right" is the
        // password it accepts.
        const QString doc = world.fake(QStringLiteral("locked.pdf"), 5, true);
        const BVRSession stored(doc, 3, 125, 150, false, QPoint(10, 20), QSize(480, 854), 180);
        world.storeSession(stored);

        QString prompt;
        bool passwordMasked = false;
        g_startupFile = asStartupFile ? doc : QString();
        // The window is built by hand instead of with startWindow, so it can be checked before it
        // is shown.
        auto w = std::make_unique<bvrMainWindow>();
        // built without asking: the prompt waits for the event loop
        QVERIFY(w->findChildren<BVRInputDialog *>().isEmpty());
        // Nothing is rendered before the password is known.
        QCOMPARE(world.stats->renders.load(), 0);
        showOnScreen(w.get());
        // The window is shown first, and the scroll position is restored after that.
        w->restoreScrollPosition();

        QString message;
        // Both hooks are set before the event loop runs: the dialog always comes, and the box only
        // when the password is wrong or cancelled.
        auto ran = whenOpen<BVRInputDialog>(w.get(), [&](BVRInputDialog *dialog) {
            prompt = child<QLabel>(dialog, "promptLabel")->text();
            auto *edit = child<QLineEdit>(dialog, "inputEdit");
            passwordMasked = edit->echoMode() == QLineEdit::Password;
            edit->setText(typed);
            // The cancel row types nothing and presses Cancel.
            child<QPushButton>(dialog, ok ? "okButton" : "cancelButton")->click();
        });
        auto reported = whenOpen<BVRInfoMessageBox>(w.get(), [&](BVRInfoMessageBox *box) {
            message = child<QLabel>(box, "msgLabel")->text();
            child<QPushButton>(box, "okButton")->click();
        });
        QTRY_VERIFY(*ran);
        QCOMPARE(prompt, text(BVRTextId::EnterPassword));
        QVERIFY(passwordMasked);
        if (page > 0) {
            // The document opens after the dialog has been answered, through the event loop, so
            // the whole condition is polled.
            QTRY_VERIFY(w->getDocument() && idle(w.get()) && w->getCurrentPage() > 0);
            QCOMPARE(w->getCurrentPage(), page);
            QCOMPARE(pageLabel(w.get()), QStringLiteral("%1/5").arg(page));
            QCOMPARE(w->getDocument()->getRotation(), 180);
        } else {
            QTRY_VERIFY(*reported);
            QCOMPARE(message, text(BVRTextId::ErrorEncrypted));
            QCOMPARE(w->getViewMode(), bvrMainWindow::ViewModeNone);
            QVERIFY(!w->getDocument());
        }
        QVERIFY(w->close());
        w.reset();
        // the user's place survives a failed or cancelled retry
        const BVRSession after = world.storedSession(doc);
        QCOMPARE(after.page, page == 0 ? 3 : page);
        QCOMPARE(after.angle, 180.0);
    }

    void openFailureAtStartupIsShownOnceRunning_data()
    {
        QTest::addColumn<QString>("name");
        // Five kinds of path that cannot be opened: nothing there, folders, a file of an unknown
        // kind and a file without read permission.
        QTest::newRow("missing file") << "missing.pdf";
        QTest::newRow("a folder named like a document") << "folder.pdf";
        QTest::newRow("a folder") << "folder";
        QTest::newRow("a file of an unknown kind") << "notes.text";
        QTest::newRow("an unreadable file") << "locked.txt";
    }

    void openFailureAtStartupIsShownOnceRunning()
    {
        QFETCH(QString, name);
        World world;
        const QString path = world.home.path() + QLatin1Char('/') + name;
        // "folder" names become directories, "missing" creates nothing, and every other name gets
        // a small file with one line.
        if (name.startsWith(QLatin1String("folder"))) {
            QDir().mkpath(path);
        } else if (!name.startsWith(QLatin1String("missing"))) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("some words\n");
            file.close();
            if (name.startsWith(QLatin1String("locked"))) {
                // All permissions are removed. A user such as root can still read the file, so in
                // that case the row is skipped.
                QVERIFY(file.setPermissions(QFileDevice::Permissions()));
                if (QFileInfo(path).isReadable())
                    QSKIP("the permissions do not stop this user (root) from reading");
            }
        }
        // A splash screen is up when the window is built, so the error must wait until the splash
        // is gone.
        QSplashScreen splash(QPixmap(64, 64));
        splash.show();
        g_startupFile = path;
        auto w = std::make_unique<bvrMainWindow>(); // returns: no box runs behind the splash
        QVERIFY(w->findChildren<BVRInfoMessageBox *>().isEmpty());
        // Nor while the splash is still up: the kept message is tried again on a timer,
        // and held back at each try.
        EventCounter tries(w->findChild<BVRDeferredMessage *>(), QEvent::Timer);
        bool boxUnderSplash = false;
        {
            auto early = whenOpen<BVRInfoMessageBox>(w.get(), [&](BVRInfoMessageBox *box) {
                boxUnderSplash = true;
                child<QPushButton>(box, "okButton")->click();
            });
            showOnScreen(w.get());
            // Two timer events on the deferred message mean at least two held-back tries; an early
            // box also ends the wait, so that the check after it fails.
            QTRY_VERIFY(tries.count >= 2 || boxUnderSplash);
        }
        QVERIFY(!boxUnderSplash);
        QVERIFY(w->findChildren<BVRInfoMessageBox *>().isEmpty());
        // QSplashScreen::finish closes the splash once the window is shown, after which the kept
        // message may appear.
        splash.finish(w.get());
        QString message;
        auto ran = whenOpen<BVRInfoMessageBox>(w.get(), [&](BVRInfoMessageBox *box) {
            message = child<QLabel>(box, "msgLabel")->text();
            child<QPushButton>(box, "okButton")->click();
        });
        QTRY_VERIFY(*ran);
        QCOMPARE(message, text(BVRTextId::ErrorOpen));
        QCOMPARE(w->getViewMode(), bvrMainWindow::ViewModeNone);
        QVERIFY(imageView(w.get())->isStartScreen());
    }

    // After a failed open the box shows over what was there; the start screen follows
    // once it is answered.
    void failedOpenShowsTheBoxThenTheStartScreen()
    {
        World world;
        const QString doc = world.fake(QStringLiteral("good.pdf"));
        auto w = startWindow(doc);
        QCOMPARE(w->getViewMode(), bvrMainWindow::ViewModeImage);
        // Starts as true, so the check below passes only if the callback ran and found the old
        // page still behind the box.
        bool startScreenBehindBox = true;
        auto ran = whenOpen<BVRInfoMessageBox>(w.get(), [&](BVRInfoMessageBox *box) {
            startScreenBehindBox = imageView(w.get())->isStartScreen() || w->getViewMode() == bvrMainWindow::ViewModeNone;
            // A QVERIFY inside the callback returns only from the callback, but it still marks the
            // test as failed.
            QVERIFY(!w->getDocument()); // nothing reaches the failed document meanwhile
            child<QPushButton>(box, "okButton")->click();
        });
        // A path under the home folder that was never created, so the open fails.
        w->openDocument(world.home.path() + QStringLiteral("/missing.pdf"));
        QVERIFY(*ran);
        QVERIFY(!startScreenBehindBox);
        QCOMPARE(w->getViewMode(), bvrMainWindow::ViewModeNone);
        QVERIFY(imageView(w.get())->isStartScreen());
        QVERIFY(!child<QPushButton>(w.get(), "nextButton")->isEnabled());
        QCOMPARE(pageLabel(w.get()), QString());
    }

    // A key pressed once acts once, although the application-wide filter sees it for
    // the window and again for each widget it is delivered to. Sent through the window,
    // as the keyboard sends it.
    void keyThroughTheWindowActsOnce_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("key");
        // moved is the change of the scroll point, and page is the page after the key; both start
        // from page 2. A key acting twice would move 20 pixels or skip two pages. In the text
        // view, Left is expected to leave the point where it is.
        QTest::addColumn<QPoint>("moved");
        QTest::addColumn<int>("page");
        QTest::newRow("down") << "book.pdf" << int(Qt::Key_Down) << QPoint(0, 10) << 2;
        QTest::newRow("up") << "book.pdf" << int(Qt::Key_Up) << QPoint(0, -10) << 2;
        QTest::newRow("right") << "book.pdf" << int(Qt::Key_Right) << QPoint(10, 0) << 2;
        QTest::newRow("left") << "book.pdf" << int(Qt::Key_Left) << QPoint(-10, 0) << 2;
        QTest::newRow("volume down") << "book.pdf" << int(Qt::Key_VolumeDown) << QPoint() << 3;
        QTest::newRow("volume up") << "book.pdf" << int(Qt::Key_VolumeUp) << QPoint() << 1;
        QTest::newRow("text, down") << "book.txt" << int(Qt::Key_Down) << QPoint(0, 10) << 2;
        QTest::newRow("text, left") << "book.txt" << int(Qt::Key_Left) << QPoint() << 2;
    }

    void keyThroughTheWindowActsOnce()
    {
        QFETCH(QString, file);
        QFETCH(int, key);
        QFETCH(QPoint, moved);
        QFETCH(int, page);
        World world;
        QString doc;
        // The text file is written for real: 4000 lines give it a second page and room to scroll.
        // The QFile is closed when it goes out of scope at the end of the branch.
        if (file.endsWith(QLatin1String(".txt"))) {
            doc = world.home.path() + QLatin1Char('/') + file;
            QFile text(doc);
            QVERIFY(text.open(QIODevice::WriteOnly));
            for (int line = 0; line < 4000; ++line)
                text.write(QByteArray::number(line) + " a line of words\n");
        } else {
            doc = world.fake(file);
        }
        auto w = startWindow(doc);
        child<QPushButton>(w.get(), "nextButton")->click();
        QTRY_VERIFY(idle(w.get()));
        QCOMPARE(w->getCurrentPage(), 2);
        const bool text = w->getViewMode() == bvrMainWindow::ViewModeText;
        // The image view starts at x 50, so that Left has room to move; the text view starts at x
        // 0.
        const QPoint start(text ? 0 : 50, 50);
        if (text)
            textView(w.get())->setScrollPoint(start);
        else
            imageView(w.get())->setScrollPoint(start);
        auto scrollPoint = [&]() {
            // The two views report their position through differently named getters.
            return text ? textView(w.get())->getScrollPosition() : imageView(w.get())->getScrollPoint();
        };
        QCOMPARE(scrollPoint(), start);

        pressKey(Qt::Key(key));
        QTRY_VERIFY(idle(w.get()));
        QCOMPARE(w->getCurrentPage(), page);
        // The scroll is compared only when the key did not turn the page.
        if (page == 2)
            QCOMPARE(scrollPoint(), start + moved);
    }

    // Bar buttons take no keyboard focus: a key pressed after a tap on one must not
    // go to it (Space would press it again).
    void barButtonsTakeNoFocus()
    {
        World world;
        const QString doc = world.fake(QStringLiteral("book.pdf"));
        auto w = startWindow(doc);
        // The window is made active, so that focusWidget reports where the keyboard focus went.
        w->activateWindow();
        for (const char *name : { "nextButton", "prevButton", "zoomInButton", "zoomOutButton" }) {
            auto *button = child<QPushButton>(w.get(), name);
            QVERIFY(button->isEnabled());
            // tap() is used rather than click(), because the focus check depends on how the button
            // is touched; the render each tap starts is waited for.
            tap(w.get(), button);
            QTRY_VERIFY(idle(w.get()));
            QVERIFY2(w->focusWidget() != button, name);
        }
    }

    // A start-up document whose session has fit-to-width is fitted to the width the
    // window has when its page is first shown (the whole screen), not to the width of
    // the window while it is built.
    void fitToWidthAtStartup_data()
    {
        QTest::addColumn<bool>("asArgument");
        QTest::newRow("start-up file") << true;
        QTest::newRow("last document") << false;
    }

    void fitToWidthAtStartup()
    {
        QFETCH(bool, asArgument);
        World world;
        const QString doc = world.fake(QStringLiteral("fitted.pdf"));
        // The stored window size of 360x480 would give a 60% fit on the 600-pixel page, and the
        // stored zoom is 150. Only fitting to the 480-pixel-wide screen gives the 80 checked
        // below.
        world.storeSession(BVRSession(doc, 2, 100, 150, true, QPoint(0, 0), QSize(360, 480), 0));
        auto w = startWindow(asArgument ? doc : QString());
        QCOMPARE(w->width(), 480);
        QVERIFY(w->getDocument()->isZoomToWidth());
        QCOMPARE(w->getDocument()->getZoom(), 80); // 480 of 600 pixels
        // Fitting to the width leaves no horizontal scroll.
        QCOMPARE(imageView(w.get())->getScrollPoint().x(), 0);
    }

    void volumeResourceFollowsActivation()
    {
        World world;
        auto w = startWindow();
        // The window's policy resource set, which the test expects to be of class "player" with
        // one resource and held while the application is active.
        ResourcePolicy::ResourceSet *set = w->getResourceSet();
        QCOMPARE(set->applicationClass(), QStringLiteral("player"));
        QCOMPARE(set->resources().size(), 1);
        QVERIFY(set->isAcquired());
        QEvent deactivate(QEvent::ApplicationDeactivate);
        // sendEvent delivers at once, so the set must already be released when the next line runs.
        QCoreApplication::sendEvent(qApp, &deactivate);
        QVERIFY(!set->isAcquired());
        QEvent activate(QEvent::ApplicationActivate);
        QCoreApplication::sendEvent(qApp, &activate);
        QVERIFY(set->isAcquired());
    }
};

// Generates main(), which creates the application object and runs every test slot of
// TestMainWindow.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
