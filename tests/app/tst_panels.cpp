/*
 * Runs a Qt Test suite on the main window's tool frame and document menu. Each test starts a
 * window on a fake document from a World, drives it with taps, key clicks or slots called by name,
 * and then checks positions, animation states, dialog prompts and the document's zoom and
 * rotation. A slide is observed through the QPropertyAnimation that targets the panel, and stateOf
 * folds visibility, position and that animation into one of four states. Input dialogs are
 * answered by callbacks registered with whenOpen before the action that opens them. init and
 * cleanup set and reset the screen size around every test.
 */
#include "BVRBars.h"
#include "BVRDocumentMenu.h"
#include "BVRInputDialog.h"
#include "BVRTextEdit.h"
#include "BVRToolFrame.h"
#include "ShellTestHelpers.h"
#include "WindowTestWorld.h"

#include <QLabel>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTextCursor>
#include <QToolButton>
#include <QtTest>

// The tool frame and the document menu: how they slide in and out, what their
// commands do, how presses close them, and the zoom-to prompt and rotations they
// lead to. Taps go through the window as the platform delivers them.
namespace {

BVRToolFrame *toolFrame(bvrMainWindow *w)
{
    return child<BVRToolFrame>(w, "toolFrame");
}

BVRDocumentMenu *documentMenu(bvrMainWindow *w)
{
    return child<BVRDocumentMenu>(w, "documentMenu");
}

// Searches every QPropertyAnimation child of the window and returns the first one that targets the
// panel, or nullptr if none does. Most callers use the result without a null check, so each panel
// passed in must have such an animation.
QPropertyAnimation *animationOf(bvrMainWindow *w, QWidget *panel)
{
    const auto animations = w->findChildren<QPropertyAnimation *>();
    for (QPropertyAnimation *animation : animations) {
        if (animation->targetObject() == panel)
            return animation;
    }
    return nullptr;
}

void tapButton(bvrMainWindow *w, const char *name)
{
    tap(w, child<QWidget>(w, name));
}

void tapInPanel(bvrMainWindow *w, QWidget *panel, const char *name)
{
    tap(w, child<QWidget>(panel, name));
}

// The four states that slides_data lists for each step; stateOf is the only code that produces
// them.
enum PanelState { Hidden, SlidingIn, Shown, SlidingOut };

// Hidden takes precedence over the animation. A stopped animation leaves position to decide: Shown
// at shownAt, and SlidingOut anywhere else, for example a panel left part way. A running one is
// SlidingIn when it ends at shownAt, and SlidingOut otherwise. The animation is looked up first
// but only dereferenced after the hidden check.
PanelState stateOf(bvrMainWindow *w, QWidget *panel, const QPoint &shownAt)
{
    QPropertyAnimation *animation = animationOf(w, panel);
    if (panel->isHidden())
        return Hidden;
    if (animation->state() != QAbstractAnimation::Running)
        return panel->pos() == shownAt ? Shown : SlidingOut; // a stopped slide counts by place
    return animation->endValue().toPoint() == shownAt ? SlidingIn : SlidingOut;
}

} // namespace

// Registers PanelState with the meta-type system so that QList<PanelState> can be a QTest column
// and a QFETCH target.
Q_DECLARE_METATYPE(PanelState)

class TestPanels : public QObject
{
    Q_OBJECT

private:
    // One panel as a test sees it: the widget, the object name of the window button that toggles
    // it, and its resting places when shown and when parked away.
    struct Panel
    {
        QWidget *widget;
        const char *button;
        QPoint shownAt;
        QPoint awayAt;
    };

    // Any name other than "tool frame" gives the document menu. With the 854-high window, the
    // frame is parked at (0, 806), directly above the 48-pixel strip, and shown one frame height
    // higher. The 196-high menu is shown at (0, 48) and parked at (0, -148).
    static Panel panel(bvrMainWindow *w, const QString &which)
    {
        if (which == QLatin1String("tool frame")) {
            BVRToolFrame *frame = toolFrame(w);
            return { frame, "advancedButton", QPoint(0, w->height() - 48 - frame->height()),
                     QPoint(0, w->height() - 48) };
        }
        BVRDocumentMenu *menu = documentMenu(w);
        return { menu, "documentButton", QPoint(0, 48), QPoint(0, 48 - menu->height()) };
    }

private slots:
    // Every window a test starts gets 480 x 854 unless the test overrides it. The fixed numbers in
    // looks and the other tests depend on this size.
    void init() { BVRScreen::setOverrideSize(QSize(480, 854)); }
    // Resets the size override with an empty QSize and clears g_startupFile, so that no test
    // inherits a startup file or a screen size from the one before it.
    void cleanup()
    {
        g_startupFile.clear();
        BVRScreen::setOverrideSize(QSize());
    }

    // Checks the resting layout and the animation settings. The menu is parked with its bottom
    // edge at y 48 (48 - 196 = -148), and the full-width frame at 854 - 48 = 806. The slides take
    // 200 ms and 150 ms.
    void looks()
    {
        World world;
        auto w = startWindow(world.fake(QStringLiteral("looks.pdf")));
        QCOMPARE(documentMenu(w.get())->size(), QSize(240, 196));
        QCOMPARE(documentMenu(w.get())->pos(), QPoint(0, 48 - 196));
        QCOMPARE(toolFrame(w.get())->width(), 480);
        QCOMPARE(toolFrame(w.get())->pos(), QPoint(0, 854 - 48));
        QCOMPARE(animationOf(w.get(), toolFrame(w.get()))->duration(), 200);
        QCOMPARE(animationOf(w.get(), documentMenu(w.get()))->duration(), 150);
        QCOMPARE(animationOf(w.get(), toolFrame(w.get()))->easingCurve().type(), QEasingCurve::OutCubic);
        QCOMPARE(child<QToolButton>(toolFrame(w.get()), "gotoButton")->text(), text(BVRTextId::GoToPage));
        QCOMPARE(child<QPushButton>(documentMenu(w.get()), "zoomToButton")->text(), text(BVRTextId::ZoomTo));
    }

    // Steps: a press of the panel's button followed by a wait (ms; -1: until the
    // slide ends), or no press and a wait until the slide ends (-2); after each
    // step the panel is in the state given.
    void slides_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QList<int>>("steps");
        QTest::addColumn<QList<PanelState>>("states");
        // Each scenario is added once for each panel, and every row's steps and states lists must
        // be the same length. In "back mid-slide", the 40 ms wait is shorter than either duration,
        // so the panel is still sliding in; the second press reverses it, and the final wait ends
        // with it hidden.
        for (const char *which : { "tool frame", "document menu" }) {
            const QString name = QString::fromLatin1(which);
            QTest::newRow(qPrintable(name + ": in")) << name << QList<int>{ 0, -2 }
                                                      << QList<PanelState>{ SlidingIn, Shown };
            QTest::newRow(qPrintable(name + ": in, out")) << name << QList<int>{ -1, 0, -2 }
                                                           << QList<PanelState>{ Shown, SlidingOut, Hidden };
            QTest::newRow(qPrintable(name + ": back mid-slide")) << name << QList<int>{ 40, 0, -2 }
                                                                  << QList<PanelState>{ SlidingIn, SlidingOut, Hidden };
            QTest::newRow(qPrintable(name + ": again mid slide-out"))
                << name << QList<int>{ -1, 40, 0, -2 } << QList<PanelState>{ Shown, SlidingOut, SlidingOut, Hidden };
        }
    }

    void slides()
    {
        QFETCH(QString, which);
        QFETCH(QList<int>, steps);
        QFETCH(QList<PanelState>, states);
        World world;
        auto w = startWindow(world.fake(QStringLiteral("slides.pdf")));
        const Panel p = panel(w.get(), which);
        QPropertyAnimation *animation = animationOf(w.get(), p.widget);
        // Every row starts from a hidden panel.
        QCOMPARE(stateOf(w.get(), p.widget, p.shownAt), Hidden);
        for (int i = 0; i < steps.size(); ++i) {
            // A step of -2 only waits, without pressing the button.
            if (steps[i] != -2) {
                const QPoint before = p.widget->pos();
                tapButton(w.get(), p.button);
                // Each press starts the new slide from wherever the panel currently stands, so
                // reversing a slide part way never makes the panel jump to its shown or parked
                // position.
                QCOMPARE(animation->startValue().toPoint(), before); // from where it stood
            }
            // A negative step waits until the animation stops; a non-negative step waits that many
            // milliseconds.
            if (steps[i] < 0)
                QTRY_VERIFY(animation->state() != QAbstractAnimation::Running);
            else
                QTest::qWait(steps[i]);
            QVERIFY2(stateOf(w.get(), p.widget, p.shownAt) == states[i],
                     qPrintable(QStringLiteral("step %1: state %2, at (%3, %4)").arg(i).arg(stateOf(w.get(), p.widget, p.shownAt)).arg(p.widget->x()).arg(p.widget->y())));
        }
        // A slide that ends hidden must leave the panel exactly at its parked position, ready for
        // the next slide in.
        if (states.last() == Hidden)
            QCOMPARE(p.widget->pos(), p.awayAt);
    }

    // Each command hides its panel at once and acts; the next press shows the
    // panel in place again, without moving.
    void commandsHideAtOnce_data()
    {
        // Each row pairs a panel with the object name of a command button inside it.
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("command");
        QTest::newRow("Go to page") << "tool frame"
                                    << "gotoButton";
        QTest::newRow("Fit to Width") << "document menu"
                                      << "fitToWidthButton";
        QTest::newRow("Zoom to") << "document menu"
                                 << "zoomToButton";
        QTest::newRow("Rotate Left") << "document menu"
                                     << "rotateLeftButton";
        QTest::newRow("Rotate Right") << "document menu"
                                      << "rotateRightButton";
    }

    void commandsHideAtOnce()
    {
        QFETCH(QString, which);
        QFETCH(QString, command);
        World world;
        auto w = startWindow(world.fake(QStringLiteral("commands.pdf")));
        const Panel p = panel(w.get(), which);
        tapButton(w.get(), p.button);
        // Waits for the slide in to finish so that the command is pressed on a panel at rest.
        QTRY_COMPARE(p.widget->pos(), p.shownAt);

        QString prompt;
        // Registered before the tap, so it runs when the dialog appears. It requires the panel to
        // be hidden already, records the prompt and cancels. The value in asked is tested
        // afterwards to require that a dialog opened for the go-to and zoom-to commands.
        auto asked = whenOpen<BVRInputDialog>(w.get(), [&](BVRInputDialog *dialog) {
            QVERIFY(p.widget->isHidden());
            prompt = child<QLabel>(dialog, "promptLabel")->text();
            child<QPushButton>(dialog, "cancelButton")->click();
        });
        tapInPanel(w.get(), p.widget, qPrintable(command));
        QTRY_VERIFY(idle(w.get()));
        QVERIFY(p.widget->isHidden());
        BVRAbstractDocument *doc = w->getDocument();
        // Each command is checked by its own effect: a prompt for the two commands that ask, the
        // zoom for fit to width, and the rotation and scroll range for the turns.
        if (command == QLatin1String("gotoButton")) {
            QVERIFY(*asked);
            QCOMPARE(prompt, QStringLiteral("Page number (1-5):"));
        } else if (command == QLatin1String("zoomToButton")) {
            QVERIFY(*asked);
            QCOMPARE(prompt, text(BVRTextId::ZoomToLabel));
        } else if (command == QLatin1String("fitToWidthButton")) {
            QVERIFY(doc->isZoomToWidth());
            QCOMPARE(doc->getZoom(), 80); // 480 of 600 pixels
        } else {
            // Rotate left gives -90 and rotate right gives 90; either turn gives the same page
            // width, so the scroll check is shared.
            QCOMPARE(doc->getRotation(), command == QLatin1String("rotateLeftButton") ? -90 : 90);
            QCOMPARE(imageView(w.get())->getMaxScrollPoint().x(), 900 - 480); // turned: 900 x 600
        }

        // The position is checked right after the press and again once any animation has stopped.
        // Both must equal shownAt, so the panel reappears in place instead of sliding in from its
        // parked position.
        tapButton(w.get(), p.button);
        QCOMPARE(p.widget->pos(), p.shownAt);
        QTRY_VERIFY(animationOf(w.get(), p.widget)->state() != QAbstractAnimation::Running);
        QCOMPARE(p.widget->pos(), p.shownAt);
    }

    // A press outside the menu and its button hides the menu without sliding
    // and still reaches what it hit; one on the page closes the tool frame.
    void pressesClosePanels()
    {
        World world;
        auto w = startWindow(world.fake(QStringLiteral("presses.pdf")));
        BVRDocumentMenu *menu = documentMenu(w.get());
        tapButton(w.get(), "documentButton");
        QTRY_COMPARE(menu->pos(), QPoint(0, 48));
        // The point (10, 194) lies inside the 196-high menu, so this tap must not close it.
        tap(w.get(), menu, QPoint(10, 194)); // inside, below the rows: stays
        QVERIFY(menu->isVisible());

        // Press and release are sent separately: the menu must already be hidden on the press, and
        // the release must still complete the click on zoomInButton, which takes the zoom to 125.
        QTest::mousePress(w->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          child<QWidget>(w.get(), "zoomInButton")->geometry().center());
        QVERIFY(menu->isHidden());
        QTest::mouseRelease(w->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                            child<QWidget>(w.get(), "zoomInButton")->geometry().center());
        QTRY_VERIFY(idle(w.get()));
        QCOMPARE(w->getDocument()->getZoom(), 125);

        tapButton(w.get(), "documentButton");
        QTRY_COMPARE(menu->pos(), QPoint(0, 48));
        // A tap on the page while the menu is shown also hides it at once.
        tap(w.get(), imageView(w.get()), QPoint(400, 500));
        QVERIFY(menu->isHidden());

        BVRToolFrame *frame = toolFrame(w.get());
        tapButton(w.get(), "advancedButton");
        QTRY_VERIFY(animationOf(w.get(), frame)->state() != QAbstractAnimation::Running);
        // Unlike the menu, the frame is closed by a tap on the page with a slide, so right after
        // the tap it is sliding out, not hidden.
        tap(w.get(), imageView(w.get()), QPoint(240, 200));
        QCOMPARE(stateOf(w.get(), frame, QPoint(0, 854 - 48 - frame->height())), SlidingOut);
        QTRY_VERIFY(frame->isHidden());
        // the press closed the frame and nothing else: the next one is the page's
        tapButton(w.get(), "advancedButton");
        QTRY_VERIFY(frame->isVisible());
    }

    // Full screen with the bars brought back by the restore button: the end of a
    // tool-frame slide-out hides them again exactly once, however the slide-out
    // was asked for.
    void fullscreenBarsAfterToolFrame_data()
    {
        QTest::addColumn<QString>("close");
        QTest::newRow("logo") << "logo";
        QTest::newRow("logo twice, quickly") << "logo twice";
        QTest::newRow("tap on the page") << "page";
        QTest::newRow("tap on the page, then the logo") << "page, logo";
    }

    void fullscreenBarsAfterToolFrame()
    {
        QFETCH(QString, close);
        World world;
        {
            // The settings object is scoped so that it is gone before the window starts with
            // full-screen mode on.
            BVRSettings settings;
            settings.setFullscreenMode(true);
        }
        auto w = startWindow(world.fake(QStringLiteral("full.pdf")));
        auto *restore = child<QToolButton>(w.get(), "fullscreenToggleButton");
        QWidget *bar = child<QWidget>(w.get(), "pageLabel");
        // In full screen the restore button shows and the bars do not; tapping it swaps the two.
        QVERIFY(restore->isVisible() && !bar->isVisible());
        tap(w.get(), restore);
        QVERIFY(!restore->isVisible() && bar->isVisible());

        BVRToolFrame *frame = toolFrame(w.get());
        tapButton(w.get(), "advancedButton");
        QTRY_VERIFY(animationOf(w.get(), frame)->state() != QAbstractAnimation::Running);
        // The "page" rows close the frame by tapping the page, and the "logo" rows by pressing
        // advancedButton.
        if (close.startsWith(QLatin1String("page")))
            tap(w.get(), imageView(w.get()), QPoint(240, 300));
        else
            tapButton(w.get(), "advancedButton");
        // Only "logo twice" and "page, logo" press advancedButton again during the slide out. As
        // slides shows, a press during a slide out keeps it sliding out, so the bars must still be
        // hidden only once.
        if (close.contains(QLatin1String("logo")) && close != QLatin1String("logo"))
            tapButton(w.get(), "advancedButton");
        QVERIFY(bar->isVisible()); // until the slide ends
        // The end of the slide hides the bars; once it has stopped, nothing more comes.
        QTRY_VERIFY(frame->isHidden() && animationOf(w.get(), frame)->state() == QAbstractAnimation::Stopped);
        QVERIFY(!bar->isVisible());
        QVERIFY(restore->isVisible());
    }

    // Full screen in text mode: the bars that the restore button brings back leave the
    // text's first line and its last one to be read, each scrolled as far as it goes;
    // once they hide again, the text has the whole screen.
    void fullscreenTextClearOfBars_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::newRow("portrait") << QSize(480, 854);
        QTest::newRow("landscape") << QSize(854, 480);
    }

    void fullscreenTextClearOfBars()
    {
        QFETCH(QSize, screen);
        World world;
        // Overrides the size that init set, before the window starts.
        BVRScreen::setOverrideSize(screen);
        world.home.write({ { QStringLiteral("Global/fullscreen-mode"), true },
                           { QStringLiteral("Global/word-wrap"), true },
                           { QStringLiteral("Global/text-mode-noted"), true } });
        auto w = startWindow(world.fake(QStringLiteral("text.pdf")));
        QTRY_VERIFY(idle(w.get()));
        QCOMPARE(w->getViewMode(), bvrMainWindow::ViewModeText);
        auto *text = child<BVRTextEdit>(w.get(), "textEdit");
        // While the bars are hidden, the text covers the whole screen for either orientation.
        QCOMPARE(text->geometry(), QRect(QPoint(0, 0), screen));

        tap(w.get(), child<QToolButton>(w.get(), "fullscreenToggleButton"));
        QWidget *topBar = child<QWidget>(w.get(), "pageLabel");
        QWidget *bottomBar = child<QWidget>(w.get(), "prevButton");
        QVERIFY(topBar->isVisible() && bottomBar->isVisible());

        // Where a line of the text stands in the window.
        auto lineAt = [&](QTextCursor::MoveOperation where) {
            QTextCursor cursor(text->document());
            cursor.movePosition(where);
            const QRect line = text->cursorRect(cursor);
            return QRect(text->viewport()->mapTo(w.get(), line.topLeft()), line.size());
        };
        // Five Up key presses must leave the text scrolled to its very top, y 0, before the first
        // line is checked.
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(w->windowHandle(), Qt::Key_Up);
        QCOMPARE(text->getScrollPosition().y(), 0);
        const QRect first = lineAt(QTextCursor::Start);
        // QRect::bottom() is top + height - 1, so the first pixel below the top bar is bottom() +
        // 1.
        QVERIFY2(first.top() >= topBar->geometry().bottom() + 1,
                 qPrintable(QStringLiteral("first line at y %1 under the top bar").arg(first.top())));
        text->setScrollPoint(text->getMaxScrollPosition());
        const QRect last = lineAt(QTextCursor::End);
        // The comparison is strict because bottom() is the last row the line covers.
        QVERIFY2(last.bottom() < bottomBar->geometry().top(),
                 qPrintable(QStringLiteral("last line down to y %1 under the bottom bar").arg(last.bottom())));

        // A tap in the middle of the text hides the bars again, and the text must take back the
        // full screen.
        tap(w.get(), text->viewport(), QPoint(text->width() / 2, text->height() / 2));
        QTRY_VERIFY(!topBar->isVisible());
        QCOMPARE(text->geometry(), QRect(QPoint(0, 0), screen));
    }

    void zoomTo_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("zoom");
        // Entries that are not numbers, empty, zero or negative all leave the zoom at 100. Numbers
        // out of range are clamped, 5000 to 400 and 10 to 25. Cancel keeps 100 even with 150
        // typed.
        QTest::newRow("150") << "150" << true << 150;
        QTest::newRow("abc") << "abc" << true << 100;
        QTest::newRow("empty") << "" << true << 100;
        QTest::newRow("0") << "0" << true << 100;
        QTest::newRow("-5") << "-5" << true << 100;
        QTest::newRow("5000: the maximum") << "5000" << true << 400;
        QTest::newRow("10: the minimum") << "10" << true << 25;
        QTest::newRow("Cancel") << "150" << false << 100;
    }

    void zoomTo()
    {
        QFETCH(QString, entry);
        QFETCH(bool, ok);
        QFETCH(int, zoom);
        World world;
        auto w = startWindow(world.fake(QStringLiteral("zoom.pdf")));
        // The window's fit to width is turned on first, so each row can check whether the entry
        // ends it.
        w->getDocument()->zoomToWidth(480);
        // The render count is taken after the window starts, so only renders caused by the prompt
        // are counted.
        const int renders = world.stats->renders;
        QString prefilled;
        Qt::InputMethodHints hints;
        auto ran = whenOpen<BVRInputDialog>(w.get(), [&](BVRInputDialog *dialog) {
            auto *edit = child<QLineEdit>(dialog, "inputEdit");
            prefilled = edit->text();
            hints = edit->inputMethodHints();
            edit->setText(entry);
            child<QPushButton>(dialog, ok ? "okButton" : "cancelButton")->click();
        });
        // Calling the slot by name opens the dialog; the callback types the entry and presses OK
        // or Cancel.
        QMetaObject::invokeMethod(w.get(), "showZoomToDialog");
        QVERIFY(*ran);
        QCOMPARE(prefilled, QStringLiteral("100"));
        QVERIFY(hints & Qt::ImhDigitsOnly);
        QTRY_VERIFY(idle(w.get()));
        QCOMPARE(w->getDocument()->getZoom(), zoom);
        // A change happens only when the entry is accepted and its zoom differs from 100. Then
        // exactly one render follows, fit to width ends and the label shows, for example, "150%".
        const bool changed = ok && zoom != 100;
        QCOMPARE(world.stats->renders.load(), renders + (changed ? 1 : 0));
        QCOMPARE(w->getDocument()->isZoomToWidth(), !changed); // a new zoom ends fit-to-width
        if (changed)
            QCOMPARE(child<QLabel>(w.get(), "zoomLabel")->text(), QStringLiteral("%1%").arg(zoom));
    }

    // Rotation keeps fit-to-width: the turned page is fitted to the width again.
    void rotationKeepsFitToWidth()
    {
        World world;
        auto w = startWindow(world.fake(QStringLiteral("turn.pdf")));
        QMetaObject::invokeMethod(w.get(), "pageToWidth");
        QTRY_VERIFY(idle(w.get()));
        // 80 is the same fitted zoom that commandsHideAtOnce expects for this screen.
        QCOMPARE(w->getDocument()->getZoom(), 80);
        QMetaObject::invokeMethod(w.get(), "rotatePageRight");
        QTRY_VERIFY(idle(w.get()));
        QVERIFY(w->getDocument()->isZoomToWidth());
        QCOMPARE(w->getDocument()->getRotation(), 90);
    }

    // A command that changes the document while a page renders (the zoom prompt
    // can be up while one runs) waits for that render to be shown: the document is
    // not touched before, and the command still counts.
    void commandsDuringRender_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("zoom to") << "zoomTo";
        QTest::newRow("rotate left") << "rotateLeft";
        QTest::newRow("rotate right") << "rotateRight";
        QTest::newRow("fit to width") << "fitToWidth";
    }

    void commandsDuringRender()
    {
        QFETCH(QString, command);
        World world;
        auto w = startWindow(world.fake(QStringLiteral("busy.pdf")));
        // The counters are zeroed here, so the checks at the end count only this test's work.
        world.stats->renders = 0;
        world.stats->fetches = 0;
        world.stats->blockNext = true;
        {
            // Everything up to the end of this block runs while release is in scope, including the
            // check that no call reached the document; the later checks run after it is destroyed.
            DelayedRelease release(world.stats.get());
            if (command == QLatin1String("zoomTo")) {
                tapButton(w.get(), "nextButton");
                // The command is sent only once the stats report a render in progress after the
                // page turn.
                QTRY_VERIFY(world.stats->rendering);
                auto ran = whenOpen<BVRInputDialog>(w.get(), [&](BVRInputDialog *dialog) {
                    child<QLineEdit>(dialog, "inputEdit")->setText(QStringLiteral("200"));
                    child<QPushButton>(dialog, "okButton")->click();
                });
                QMetaObject::invokeMethod(w.get(), "showZoomToDialog");
                QVERIFY(*ran);
            } else {
                tapButton(w.get(), "nextButton");
                QTRY_VERIFY(world.stats->rendering);
                const char *slot = command == QLatin1String("rotateLeft") ? "rotatePageLeft"
                    : command == QLatin1String("rotateRight")             ? "rotatePageRight"
                                                                          : "pageToWidth";
                QMetaObject::invokeMethod(w.get(), slot);
            }
            QCOMPARE(int(world.stats->callsDuringRender), 0);
        }
        QTRY_VERIFY(idle(w.get()));
        QCOMPARE(int(world.stats->callsDuringRender), 0);
        // Two renders and two fetches in total mean the command was neither dropped nor applied
        // during the render. Page 2 confirms that the page turn still took effect.
        QCOMPARE(int(world.stats->renders), 2);
        QCOMPARE(int(world.stats->fetches), 2);
        QCOMPARE(w->getCurrentPage(), 2);
        BVRAbstractDocument *doc = w->getDocument();
        if (command == QLatin1String("zoomTo"))
            QCOMPARE(doc->getZoom(), 200);
        else if (command == QLatin1String("fitToWidth"))
            QVERIFY(doc->isZoomToWidth());
        else
            QCOMPARE(doc->getRotation(), command == QLatin1String("rotateLeft") ? -90 : 90);
    }

    // Exit closes the window, which saves the session and ends the program's
    // event loop.
    void exitSavesAndEnds()
    {
        World world;
        const QString doc = world.fake(QStringLiteral("exit.pdf"));
        auto w = startWindow(doc);
        tapButton(w.get(), "nextButton");
        QTRY_VERIFY(idle(w.get()));
        tapButton(w.get(), "advancedButton");
        QTRY_VERIFY(animationOf(w.get(), toolFrame(w.get()))->state() != QAbstractAnimation::Running);

        // The tap is queued with a zero delay so that it runs inside the event loop that
        // QApplication::exec starts below.
        QTimer::singleShot(0, w.get(), [&]() { tapInPanel(w.get(), toolFrame(w.get()), "exitButton"); });
        // A guard for an exit that never comes.
        QTimer guard;
        guard.setSingleShot(true);
        bool guardEnded = false;
        // If exit never ends the loop, the guard quits it after 60 seconds and sets guardEnded, so
        // the test fails instead of hanging.
        connect(&guard, &QTimer::timeout, [&guardEnded] {
            guardEnded = true;
            QCoreApplication::quit();
        });
        guard.start(60000);
        QApplication::exec();
        QVERIFY2(!guardEnded, "Exit did not end the event loop");
        QVERIFY(!w->isVisible());
        // The session stored for the document must record page 2, the page reached by the single
        // press of nextButton.
        QCOMPARE(world.storedSession(doc).page, 2);
    }

    void panelsStayDocked()
    {
        World world;
        auto w = startWindow(world.fake(QStringLiteral("turns.pdf")));
        BVRToolFrame *frame = toolFrame(w.get());
        BVRDocumentMenu *menu = documentMenu(w.get());
        tapButton(w.get(), "advancedButton");
        // Both panels are told to slide in, and the resizes below happen while they are still
        // moving.
        tapButton(w.get(), "documentButton"); // the turn comes mid-slide
        for (const QSize size : { QSize(854, 480), QSize(480, 854) }) {
            w->resize(size);
            // After each resize, no slide may still be running. The frame sits at the new bottom
            // above the 48-pixel strip at full width, and the menu sits at (0, 48).
            QVERIFY(animationOf(w.get(), frame)->state() != QAbstractAnimation::Running);
            QCOMPARE(frame->geometry(), QRect(0, size.height() - 48 - frame->height(), size.width(), frame->height()));
            QCOMPARE(menu->pos(), QPoint(0, 48));
            QVERIFY(frame->isVisible() && menu->isVisible());
        }
    }

    // Six-digit page numbers stay whole in the top bar of a portrait handset.
    void longPageNumbersFit()
    {
        World world;
        const QString doc = world.fake(QStringLiteral("long.pdf"), 123456);
        // Stores a session at page 123456 of a 123456-page document with the portrait size, so
        // startWindow() with no file reopens it there.
        world.storeSession(BVRSession(doc, 123456, 100, 100, false, QPoint(), QSize(480, 854), 0));
        // The stored session is the last one: the start reopens it at its last page.
        auto w = startWindow();
        QTRY_VERIFY(idle(w.get()));
        auto *label = child<QLabel>(w.get(), "pageLabel");
        QCOMPARE(label->text(), QStringLiteral("123456/123456"));
        // The label keeps a fixed width of 136, and the text fits inside its contents rectangle
        // only because the font shrinks below TextPixelSize.
        QCOMPARE(label->width(), 136);
        QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width());
        QVERIFY(label->font().pixelSize() < BVRBars::TextPixelSize);
        w->openDocument(world.fake(QStringLiteral("short.pdf"))); // short numbers keep the bar's size
        QTRY_VERIFY(idle(w.get()));
        QCOMPARE(label->text(), QStringLiteral("1/5"));
        // Short page numbers bring the font back to exactly TextPixelSize.
        QCOMPARE(label->font().pixelSize(), int(BVRBars::TextPixelSize));
    }
};

// QTEST_MAIN creates the application object and runs every private slot above as a test, with init
// before and cleanup after each one.
QTEST_MAIN(TestPanels)
#include "tst_panels.moc"
