#include "BVRInfoMessageBox.h"
#include "BVRInputDialog.h"
#include "BVRListSelector.h"
#include "BVROpenFileDialog.h"
#include "BVRTouchDialog.h"
#include "BVRTreeView.h"
#include "PdfFixture.h"
#include "WindowTestWorld.h"

#include <QLabel>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QtTest>

// The dialogs and prompts laid over the window while the screen turns under them:
// each covers the whole window at every size, what lies behind cannot be reached
// while a prompt waits, and the code after a prompt finds the window as it is.
// Taps, keys and turns go through the window.
namespace {

const QSize kPortrait(480, 854);
const QSize kLandscape(854, 480);

// The screen turns: the window takes the new size, as the platform resizes it.
void turn(bvrMainWindow *w, const QSize &size)
{
    w->resize(size);
    QCoreApplication::processEvents();
}

// Whether the dialog lies over the whole window, and a tap anywhere on the window
// lands in it.
bool covers(bvrMainWindow *w, QWidget *dialog)
{
    if (dialog->geometry() != w->rect() || !dialog->isVisible())
        return false;
    for (const QPoint &p : { QPoint(1, 1), QPoint(w->width() - 2, w->height() - 2), w->rect().center(),
                             child<QWidget>(w, "openButton")->geometry().center() }) {
        QWidget *hit = w->childAt(p);
        if (hit != dialog && !dialog->isAncestorOf(hit))
            return false;
    }
    return true;
}

// Slides a panel (the tool frame, the document menu) out by its button and taps
// one of its commands once it has come to rest.
void tapInPanel(bvrMainWindow *w, const char *button, const char *panel, const char *command)
{
    tap(w, child<QWidget>(w, button));
    QWidget *frame = child<QWidget>(w, panel);
    QTRY_VERIFY(frame->isVisible());
    for (QPropertyAnimation *slide : w->findChildren<QPropertyAnimation *>()) {
        if (slide->targetObject() == frame)
            QTRY_VERIFY(slide->state() == QAbstractAnimation::Stopped);
    }
    tap(w, child<QWidget>(frame, command));
}

void tapToolFrame(bvrMainWindow *w, const char *command)
{
    tapInPanel(w, "advancedButton", "toolFrame", command);
}

// A finger put down at from and lifted at to (window coordinates), as a touch
// screen sends it.
void touchTap(bvrMainWindow *w, QPoint from, QPoint to)
{
    static QTouchDevice *device = QTest::createTouchDevice();
    QWindow *window = w->windowHandle();
    QTest::touchEvent(window, device).press(0, from, window);
    if (to != from)
        QTest::touchEvent(window, device).move(0, to, window);
    QTest::touchEvent(window, device).release(0, to, window);
}

// Acknowledges every message box that comes up, shown or not, and counts them.
struct BoxCounter
{
    explicit BoxCounter(QWidget *w)
    {
        QObject::connect(&poll, &QTimer::timeout, [this, w] {
            for (BVRInfoMessageBox *box : w->findChildren<BVRInfoMessageBox *>()) {
                if (seen.contains(box))
                    continue;
                seen << box;
                child<QPushButton>(box, "okButton")->click();
            }
        });
        poll.start(10);
    }
    QTimer poll;
    QList<QPointer<BVRInfoMessageBox>> seen;
};

} // namespace

class TestCoveringDialogs : public QObject
{
    Q_OBJECT

private slots:
    void init() { BVRScreen::setOverrideSize(kPortrait); }
    void cleanup() { BVRScreen::setOverrideSize(QSize()); }

    // A prompt is open and the screen turns there and back; a tap where the open
    // button stood must not reach it. Were it to, a broken file opened from there
    // deletes the document the prompt was asked for, and the answer to the prompt
    // then reaches a document that is gone.
    void promptOutlivesATurnAndATapBehindIt_data()
    {
        QTest::addColumn<bool>("password");
        QTest::newRow("zoom to, then OK") << false;
        QTest::newRow("password, then Cancel") << true;
    }

    void promptOutlivesATurnAndATapBehindIt()
    {
        QFETCH(bool, password);
        World world;
        const QString book = world.fake(QStringLiteral("book.pdf"));
        const QString locked = world.fake(QStringLiteral("locked.pdf"), 5, true);
        const QString docs = QFileInfo(book).absolutePath();
        writeFile(docs + QStringLiteral("/broken.pdf"), brokenPdf());
        world.home.write({ { QStringLiteral("Global/last-open-dir"), docs } });
        auto w = startWindow(password ? QString() : book);
        QTRY_VERIFY(idle(w.get()));

        // What the tap behind the prompt would lead to: the broken file chosen in the
        // browser, its error acknowledged.
        int browsersBehind = 0;
        auto openBroken = [&](BVROpenFileDialog *browser) {
            ++browsersBehind;
            tapRow(w.get(), child<BVRTreeView>(browser, "treeView"), QStringLiteral("broken.pdf"));
        };
        auto acknowledge = [&](BVRInfoMessageBox *box) { tap(w.get(), child<QPushButton>(box, "okButton")); };

        QList<bool> covered;
        QString prompt;
        int pressesBehind = -1;
        std::unique_ptr<WhenOpenHandle> behind;
        std::unique_ptr<WhenOpenHandle> error;
        auto asked = whenOpen<BVRInputDialog>(w.get(), [&](BVRInputDialog *dialog) {
            prompt = child<QLabel>(dialog, "promptLabel")->text();
            covered << covers(w.get(), dialog);
            turn(w.get(), kLandscape);
            covered << covers(w.get(), dialog);
            behind.reset(new WhenOpenHandle(whenOpen<BVROpenFileDialog>(w.get(), openBroken, 500)));
            error.reset(new WhenOpenHandle(whenOpen<BVRInfoMessageBox>(w.get(), acknowledge, 1500)));
            // A tap arrives before tap() returns: what it set off has happened by then.
            QSignalSpy openPressed(child<QAbstractButton>(w.get(), "openButton"), &QAbstractButton::pressed);
            tap(w.get(), child<QWidget>(w.get(), "openButton"));
            pressesBehind = openPressed.count();
            turn(w.get(), kPortrait);
            covered << covers(w.get(), dialog);
            child<QLineEdit>(dialog, "inputEdit")->setText(QStringLiteral("150"));
            tap(w.get(), child<QPushButton>(dialog, password ? "cancelButton" : "okButton"));
        });

        std::unique_ptr<WhenOpenHandle> chooseLocked;
        if (password) {
            chooseLocked.reset(new WhenOpenHandle(whenOpen<BVROpenFileDialog>(w.get(), [&](BVROpenFileDialog *b) {
                tapRow(w.get(), child<BVRTreeView>(b, "treeView"), QStringLiteral("locked.pdf"));
            })));
            tap(w.get(), child<QWidget>(w.get(), "openButton"));
        } else {
            tapInPanel(w.get(), "documentButton", "documentMenu", "zoomToButton");
        }
        QVERIFY(*asked);
        QCOMPARE(prompt, text(password ? BVRTextId::EnterPassword : BVRTextId::ZoomToLabel));
        QCOMPARE(covered, (QList<bool>{ true, true, true }));
        QCOMPARE(pressesBehind, 0);
        QCOMPARE(browsersBehind, 0);
        QTRY_VERIFY(idle(w.get()));

        if (password) {
            // The empty field was tried and failed; the window shows the start screen.
            QVERIFY(!w->getDocument());
            QCOMPARE(w->getViewMode(), bvrMainWindow::ViewModeNone);
        } else {
            QCOMPARE(w->getDocument()->getDocumentPath(), book);
            QCOMPARE(w->getDocument()->getZoom(), 150);
        }
    }

    // Every dialog and prompt the window opens lies over the whole window at each
    // size the screen turns to while it is up.
    void everyDialogFollowsTheTurns_data()
    {
        QTest::addColumn<QString>("dialog");
        for (const char *name : { "page prompt", "browser", "message box", "preferences", "about", "list selector" })
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void everyDialogFollowsTheTurns()
    {
        QFETCH(QString, dialog);
        World world;
        const QString book = world.fake(QStringLiteral("book.pdf"));
        world.home.write({ { QStringLiteral("Global/last-open-dir"), QFileInfo(book).absolutePath() } });
        auto w = startWindow(book);
        QTRY_VERIFY(idle(w.get()));

        QList<bool> covered;
        auto turnAround = [&](QWidget *shown) {
            covered << covers(w.get(), shown);
            for (const QSize &size : { kLandscape, kPortrait }) {
                turn(w.get(), size);
                covered << covers(w.get(), shown);
            }
        };
        auto tapIn = [&](QWidget *shown, const char *button) { tap(w.get(), child<QWidget>(shown, button)); };
        std::unique_ptr<WhenOpenHandle> done;
        if (dialog == QLatin1String("page prompt")) {
            done.reset(new WhenOpenHandle(whenOpen<BVRInputDialog>(w.get(), [&](BVRInputDialog *shown) {
                turnAround(shown);
                tapIn(shown, "cancelButton");
            })));
            tapToolFrame(w.get(), "gotoButton");
        } else if (dialog == QLatin1String("browser")) {
            done.reset(new WhenOpenHandle(whenOpen<BVROpenFileDialog>(w.get(), [&](BVROpenFileDialog *shown) {
                turnAround(shown);
                tapIn(shown, "cancelButton");
            })));
            tap(w.get(), child<QWidget>(w.get(), "openButton"));
        } else if (dialog == QLatin1String("message box")) {
            // The open document chosen again is only reported.
            auto chosen = whenOpen<BVROpenFileDialog>(w.get(), [&](BVROpenFileDialog *shown) {
                tapRow(w.get(), child<BVRTreeView>(shown, "treeView"), QStringLiteral("book.pdf"));
            });
            done.reset(new WhenOpenHandle(whenOpen<BVRInfoMessageBox>(w.get(), [&](BVRInfoMessageBox *shown) {
                turnAround(shown);
                tapIn(shown, "okButton");
            })));
            tap(w.get(), child<QWidget>(w.get(), "openButton"));
            QVERIFY(*chosen);
        } else {
            tapToolFrame(w.get(), dialog == QLatin1String("about") ? "aboutButton" : "prefsButton");
            QWidget *shown = w->findChild<BVRTouchDialog *>();
            QVERIFY(shown);
            if (dialog == QLatin1String("list selector")) {
                done.reset(new WhenOpenHandle(whenOpen<BVRListSelector>(w.get(), [&](BVRListSelector *list) {
                    turnAround(list);
                    tapIn(list, "cancelButton");
                })));
                tapIn(shown, "textEncodingButton");
                QVERIFY(**done);
                QVERIFY(covers(w.get(), shown)); // shown again where it was
            } else {
                turnAround(shown);
            }
            QPointer<QWidget> guard(shown);
            tapIn(shown, "closeButton");
            QTRY_VERIFY(guard.isNull());
        }
        QVERIFY(!done || **done);
        QCOMPARE(covered, (QList<bool>{ true, true, true }));
    }

    // While a prompt waits its one field keeps the keys, whatever is tapped: the
    // answer typed after the tap and Return are the prompt's. The value the field
    // starts with is replaced by what is typed, also after a tap on the field.
    void aPromptKeepsItsKeys_data()
    {
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<QString>("where");
        for (const char *prompt : { "go to page", "zoom to", "password" }) {
            for (const char *where : { "prompt text", "title bar", "cover below", "field", "OK slid off", "Tab" })
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(prompt, where))) << prompt << where;
        }
    }

    void aPromptKeepsItsKeys()
    {
        QFETCH(QString, prompt);
        QFETCH(QString, where);
        const bool password = prompt == QLatin1String("password");
        World world;
        const QString doc = world.fake(QStringLiteral("book.pdf"), 200, password);
        auto w = startWindow(doc); // a locked document asks for its password at once
        BoxCounter boxes(w.get());

        bool throughTheWindow = false;
        bool answeredByKeys = false;
        auto asked = whenOpen<BVRInputDialog>(w.get(), [&](BVRInputDialog *dialog) {
            throughTheWindow = QGuiApplication::focusWindow() == w->windowHandle();
            auto at = [&](QWidget *widget, QPoint p) { return widget->mapTo(w.get(), p); };
            auto *edit = child<QLineEdit>(dialog, "inputEdit");
            const QPoint below = at(dialog, dialog->rect().center());
            if (where == QLatin1String("prompt text")) {
                const QPoint p = at(child<QLabel>(dialog, "promptLabel"), QPoint(5, 5));
                touchTap(w.get(), p, p);
            } else if (where == QLatin1String("title bar")) {
                const QPoint p = at(child<QWidget>(dialog, "frame"), child<QWidget>(dialog, "frame")->rect().center());
                touchTap(w.get(), p, p);
            } else if (where == QLatin1String("cover below")) {
                QVERIFY(below.y() > at(edit, edit->rect().bottomLeft()).y());
                touchTap(w.get(), below, below);
            } else if (where == QLatin1String("field")) {
                const QPoint p = at(edit, edit->rect().center());
                touchTap(w.get(), p, p);
            } else if (where == QLatin1String("OK slid off")) {
                auto *ok = child<QPushButton>(dialog, "okButton");
                touchTap(w.get(), at(ok, ok->rect().center()), below);
            } else {
                QTest::keyClick(static_cast<QWidget *>(nullptr), Qt::Key_Tab);
            }
            QVERIFY(dialog->isVisible());
            QTest::keyClicks(nullptr, password ? QStringLiteral("right") : QStringLiteral("40"));
            QTest::keyClick(static_cast<QWidget *>(nullptr), Qt::Key_Return);
            answeredByKeys = dialog->getResult() == BVRInputDialog::ResultOk;
            if (!answeredByKeys)
                tap(w.get(), child<QPushButton>(dialog, "cancelButton"));
        });
        if (!password) {
            QTRY_VERIFY(idle(w.get()));
            if (prompt == QLatin1String("go to page"))
                tapToolFrame(w.get(), "gotoButton");
            else
                tapInPanel(w.get(), "documentButton", "documentMenu", "zoomToButton");
        }
        QTRY_VERIFY(*asked);
        QVERIFY(throughTheWindow);
        QVERIFY(answeredByKeys);
        QTRY_VERIFY(idle(w.get()));
        QVERIFY(w->getDocument());
        QCOMPARE(w->getDocument()->getDocumentPath(), doc);
        if (password) {
            QVERIFY(w->getDocument()->isValid());
            QCOMPARE(w->getViewMode(), bvrMainWindow::ViewModeImage);
            QCOMPARE(boxes.seen.size(), 0);
        } else if (prompt == QLatin1String("go to page")) {
            QCOMPARE(w->getCurrentPage(), 40);
        } else {
            QCOMPARE(w->getDocument()->getZoom(), 40);
        }
    }

    // Keys pressed while the page prompt waits do nothing behind it (a volume key
    // would turn the page, an arrow scroll it); the prompt's answer is carried out.
    void nothingBehindAPromptActs()
    {
        World world;
        auto w = startWindow(world.fake(QStringLiteral("book.pdf")));
        QTRY_VERIFY(idle(w.get()));
        const int renders = world.stats->renders;
        QPoint scrolledBehind(-1, -1);
        int rendersBehind = -1;
        bool keysDelivered = false;
        auto asked = whenOpen<BVRInputDialog>(w.get(), [&](BVRInputDialog *) {
            // A key is acted on, or not, by the time the application has delivered it.
            EventCounter delivered(qApp, QEvent::KeyRelease);
            for (Qt::Key key : { Qt::Key_VolumeDown, Qt::Key_VolumeUp, Qt::Key_Down, Qt::Key_Right })
                QTest::keyClick(w->windowHandle(), key);
            keysDelivered = QTest::qWaitFor([&delivered] { return delivered.count >= 4; });
            rendersBehind = world.stats->renders + (w->isRenderInFlight() ? 1 : 0);
            scrolledBehind = imageView(w.get())->getScrollPoint();
            // The answer typed as keys reach the window.
            QTest::keyClick(w->windowHandle(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(w->windowHandle(), Qt::Key_3);
            QTest::keyClick(w->windowHandle(), Qt::Key_Return);
        });
        tapToolFrame(w.get(), "gotoButton");
        QVERIFY(*asked);
        QVERIFY(keysDelivered);
        QCOMPARE(rendersBehind, renders);
        QCOMPARE(scrolledBehind, QPoint(0, 0));
        QTRY_VERIFY(idle(w.get()));
        QCOMPARE(w->getCurrentPage(), 3);
        QCOMPARE(int(world.stats->renders), renders + 1);
    }

    // The window closes (the reader is ended) while a prompt waits: the prompt ends
    // unanswered, the session is saved as it stood, and no box comes up afterwards
    // over the closed window, where nothing could answer it.
    void closingEndsAPrompt_data()
    {
        QTest::addColumn<bool>("password");
        QTest::newRow("zoom to") << false;
        QTest::newRow("password at start") << true;
    }

    void closingEndsAPrompt()
    {
        QFETCH(bool, password);
        World world;
        const QString doc = world.fake(QStringLiteral("doc.pdf"), 5, password);
        auto w = startWindow(doc);
        BoxCounter boxes(w.get());
        bool closed = false;
        bool leftOpen = false;
        auto asked = whenOpen<BVRInputDialog>(w.get(), [&](BVRInputDialog *dialog) {
            child<QLineEdit>(dialog, "inputEdit")->setText(QStringLiteral("150"));
            closed = w->close();
            // A prompt still waiting over the closed window would never end.
            QTimer::singleShot(1000, dialog, [&leftOpen, dialog] {
                leftOpen = true;
                child<QPushButton>(dialog, "cancelButton")->click();
            });
        });
        if (!password) {
            QTRY_VERIFY(idle(w.get()));
            QMetaObject::invokeMethod(w.get(), "showZoomToDialog");
        }
        QTRY_VERIFY(*asked);
        QVERIFY(closed);
        QVERIFY(settled(w.get())); // nothing left in flight to bring a box up
        QVERIFY(!leftOpen);
        QVERIFY(w->findChildren<BVRInputDialog *>().isEmpty());
        QCOMPARE(boxes.seen.size(), 0);
        if (!password) {
            QCOMPARE(w->getDocument()->getZoom(), 100);
            QCOMPARE(world.storedSession(doc).zoomGraphic, 100);
        }
    }
};

QTEST_MAIN(TestCoveringDialogs)
#include "tst_coveringdialogs.moc"
