#include "BVRDocumentMenu.h"
#include "BVRInputDialog.h"
#include "BVRListSelector.h"
#include "BVROpenFileDialog.h"
#include "BVRPreferences.h"
#include "BVRTextEdit.h"
#include "BVRToolFrame.h"
#include "BVRTreeView.h"
#include "ViewTestUtil.h"
#include "WindowTestWorld.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSemaphore>
#include <QPropertyAnimation>
#include <QtTest>
#include <algorithm>
#include <thread>

// Commands given while a slow page renders: the window keeps turning (the spinner
// steps on) until that render ends, and then the command takes effect.
namespace {

// Lets the blocked render go after a few seconds unless cancelled first: a window
// that waits for the render in the GUI thread would otherwise hang the test.
struct Watchdog
{
    explicit Watchdog(FakeStats *stats)
        : thread([this, stats]() {
              if (!cancel.tryAcquire(1, 3000))
                  stats->gate.release();
          })
    {
    }
    ~Watchdog()
    {
        cancel.release();
        thread.join();
    }
    QSemaphore cancel;
    std::thread thread;
};

void tapIn(bvrMainWindow *w, QWidget *parent, const char *name)
{
    tap(w, child<QWidget>(parent, name));
}

// A volume key pressed behind the preferences: the next page starts rendering.
void startRenderBehindDialog(bvrMainWindow *w, FakeStats *stats)
{
    QTest::keyClick(w->windowHandle(), Qt::Key_VolumeDown);
    QTRY_VERIFY(stats->rendering);
}

// A tap on the next button: the next page starts rendering.
void startRender(bvrMainWindow *w, FakeStats *stats)
{
    tap(w, child<QWidget>(w, "nextButton"));
    QTRY_VERIFY(stats->rendering);
}

// Taps a panel's button once the panel has slid in.
void tapInPanel(bvrMainWindow *w, const char *opener, const char *panelName, const char *button)
{
    QWidget *panel = child<QWidget>(w, panelName);
    tap(w, child<QWidget>(w, opener));
    QTRY_VERIFY(panel->isVisible());
    const auto sliding = [w]() {
        const auto animations = w->findChildren<QPropertyAnimation *>();
        return std::any_of(animations.cbegin(), animations.cend(),
                           [](QPropertyAnimation *a) { return a->state() == QAbstractAnimation::Running; });
    };
    QTRY_VERIFY(!sliding());
    tapIn(w, panel, button);
}

} // namespace

class TestCommandsDuringRender : public QObject
{
    Q_OBJECT

private:
    // Gives the command while the next page renders; returns when the window
    // has taken it.
    static void giveCommand(bvrMainWindow *w, World &world, const QString &command)
    {
        FakeStats *stats = world.stats.get();
        // A prompt keeps what lies behind it from acting, so these open while the
        // page renders; their menu and button lie under the spinner and ask as
        // they would if a tap reached them.
        const auto typeAndOk = [w](const QString &entry) {
            return [w, entry](BVRInputDialog *dialog) {
                child<QLineEdit>(dialog, "inputEdit")->setText(entry);
                tapIn(w, dialog, "okButton");
            };
        };
        if (command == QLatin1String("zoomTo")) {
            startRender(w, stats);
            auto ran = whenOpen<BVRInputDialog>(w, typeAndOk(QStringLiteral("200")));
            emit w->findChild<BVRDocumentMenu *>()->zoomToRequested();
            QVERIFY(*ran);
        } else if (command == QLatin1String("goTo")) {
            startRender(w, stats);
            auto ran = whenOpen<BVRInputDialog>(w, typeAndOk(QStringLiteral("4")));
            emit w->findChild<BVRToolFrame *>()->gotoRequested();
            QVERIFY(*ran);
        } else if (command == QLatin1String("open")) {
            startRender(w, stats);
            auto ran = whenOpen<BVROpenFileDialog>(w, [w](BVROpenFileDialog *dialog) {
                QVERIFY(tapRow(w, child<BVRTreeView>(dialog, "treeView"), QStringLiteral("other.pdf")));
            });
            emit child<QPushButton>(w, "openButton")->clicked();
            QVERIFY(*ran);
        } else if (command.startsWith(QLatin1String("prefs"))) {
            tapInPanel(w, "advancedButton", "toolFrame", "prefsButton");
            auto *dialog = w->findChild<BVRPreferences *>();
            QTRY_VERIFY(dialog && dialog->isVisible());
            if (command == QLatin1String("prefsEncoding")) {
                auto done = whenOpen<BVRListSelector>(w, [](BVRListSelector *selector) {
                    auto *tree = child<BVRTreeView>(selector, "treeView");
                    const QPoint p = tree->visualRect(tree->model()->index(2, 0)).center();
                    ViewTest::press(tree->viewport(), p);
                    ViewTest::release(tree->viewport(), p);
                });
                tapIn(w, dialog, "textEncodingButton");
                QVERIFY(*done);
            } else {
                tapIn(w, dialog, command == QLatin1String("prefsInverted") ? "invertedColorsButton" : "textModeButton");
            }
            startRenderBehindDialog(w, stats);
            tapIn(w, dialog, "closeButton");
        } else {
            // The spinner covers the bars and the menu: these arrive as the
            // widgets would send them if a tap reached them.
            startRender(w, stats);
            auto *menu = w->findChild<BVRDocumentMenu *>();
            if (command == QLatin1String("rotateLeft"))
                emit menu->rotateLeftRequested();
            else if (command == QLatin1String("rotateRight"))
                emit menu->rotateRightRequested();
            else if (command == QLatin1String("fitToWidth"))
                emit menu->fitToWidthRequested();
            else if (command == QLatin1String("zoomIn"))
                child<QPushButton>(w, "zoomInButton")->click();
            else if (command == QLatin1String("zoomOut"))
                child<QPushButton>(w, "zoomOutButton")->click();
            else if (command == QLatin1String("pinch"))
                emit imageView(w)->pinchZoomRequested(1.5, QPoint(0, 0));
            else
                QFAIL("unknown command");
        }
    }

private slots:
    void init() { BVRScreen::setOverrideSize(QSize(480, 854)); }
    void cleanup()
    {
        g_startupFile.clear();
        BVRScreen::setOverrideSize(QSize());
    }

    void commandWaitsForTheRender_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("renders");
        QTest::addColumn<int>("page");
        QTest::newRow("zoom to % (prompt)") << "zoomTo" << 2 << 2;
        QTest::newRow("rotate left") << "rotateLeft" << 2 << 2;
        QTest::newRow("rotate right") << "rotateRight" << 2 << 2;
        QTest::newRow("fit to width") << "fitToWidth" << 2 << 2;
        QTest::newRow("zoom in") << "zoomIn" << 2 << 2;
        QTest::newRow("zoom out") << "zoomOut" << 2 << 2;
        QTest::newRow("pinch") << "pinch" << 2 << 2;
        QTest::newRow("go to page (prompt)") << "goTo" << 2 << 4;
        QTest::newRow("inverted colours") << "prefsInverted" << 2 << 2;
        QTest::newRow("text mode") << "prefsText" << 2 << 2;
        QTest::newRow("encoding (no render in image mode)") << "prefsEncoding" << 1 << 2;
        QTest::newRow("open another document") << "open" << 2 << 1;
    }

    void commandWaitsForTheRender()
    {
        QFETCH(QString, command);
        QFETCH(int, renders);
        QFETCH(int, page);
        World world;
        const QString doc = world.fake(QStringLiteral("heavy.pdf"));
        const QString other = world.fake(QStringLiteral("other.pdf"), 3);
        world.home.write({ { QStringLiteral("Global/text-mode-noted"), true },
                           { QStringLiteral("Global/last-open-dir"), QFileInfo(doc).absolutePath() } });
        auto w = startWindow(doc);
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QTRY_VERIFY(idle(w.get()));
        world.stats->renders = 0;
        world.stats->fetches = 0;
        world.stats->windowRendering = [&w]() { return w->isRenderInFlight(); };

        world.stats->blockNext = true;
        Watchdog watchdog(world.stats.get());
        giveCommand(w.get(), world, command);
        if (QTest::currentTestFailed())
            return;

        // The window took the command without waiting: the page still renders
        // and the spinner keeps turning.
        QVERIFY2(world.stats->rendering, "the window waited for the render");
        QCOMPARE(int(world.stats->renders), 0);
        QVERIFY(w->isRenderInFlight());
        BVRAnimationLabel *busy = spinner(w.get());
        QVERIFY(busy->isVisible());
        const int frame = busy->getCurrentFrame();
        QTRY_VERIFY(busy->getCurrentFrame() != frame);
        QVERIFY(world.stats->rendering);

        world.stats->gate.release();
        QTRY_VERIFY(idle(w.get()));
        // The commands run right after the result is shown; whatever else was posted
        // meanwhile is handled now.
        QCoreApplication::processEvents();
        QVERIFY(idle(w.get()));
        QCOMPARE(int(world.stats->callsDuringRender), 0);
        QCOMPARE(int(world.stats->changesDuringRender), 0);
        QCOMPARE(int(world.stats->renders), renders);
        QCOMPARE(int(world.stats->fetches), renders);
        QCOMPARE(w->getCurrentPage(), page);

        BVRAbstractDocument *d = w->getDocument();
        QVERIFY(d);
        if (command == QLatin1String("zoomTo")) {
            QCOMPARE(d->getZoom(), 200);
            QCOMPARE(child<QLabel>(w.get(), "zoomLabel")->text(), QStringLiteral("200%"));
        } else if (command == QLatin1String("rotateLeft") || command == QLatin1String("rotateRight")) {
            QCOMPARE(d->getRotation(), command == QLatin1String("rotateLeft") ? -90 : 90);
            // The page now lies 900 pixels wide.
            QCOMPARE(imageView(w.get())->getMaxScrollPoint().x(), 900 - imageView(w.get())->width());
        } else if (command == QLatin1String("fitToWidth")) {
            QVERIFY(d->isZoomToWidth());
            QCOMPARE(d->getZoom(), 80); // 480 of 600 pixels
        } else if (command == QLatin1String("zoomIn") || command == QLatin1String("zoomOut")) {
            QCOMPARE(d->getZoom(), command == QLatin1String("zoomIn") ? 125 : 75);
        } else if (command == QLatin1String("pinch")) {
            QCOMPARE(d->getZoom(), 150);
        } else if (command == QLatin1String("prefsInverted")) {
            QVERIFY(d->isInvertedColors());
            QCOMPARE(imageView(w.get())->getBackgroundColor(), QColor(30, 30, 30));
        } else if (command == QLatin1String("prefsText")) {
            QCOMPARE(w->getViewMode(), bvrMainWindow::ViewModeText);
            QVERIFY(child<BVRTextEdit>(w.get(), "textEdit")->toPlainText().startsWith(QStringLiteral("Page 2,")));
        } else if (command == QLatin1String("prefsEncoding")) {
            QCOMPARE(d->getEncoding(), BVRSettings::getSupportedEncodings().value(2));
        } else if (command == QLatin1String("open")) {
            QCOMPARE(d->getDocumentPath(), other);
            QCOMPARE(child<QLabel>(w.get(), "pageLabel")->text(), QStringLiteral("1/3"));
            QCOMPARE(world.storedSession(doc).page, 2); // the old document's place, kept
        }
    }

    // A command given for the document on screen is not carried out on another one
    // that a command given before it opened meanwhile.
    void commandForAnotherDocumentIsDropped_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("zoom in") << "zoomIn";
        QTest::newRow("rotate right") << "rotateRight";
        QTest::newRow("zoom to % (prompt)") << "zoomTo";
    }
    void commandForAnotherDocumentIsDropped()
    {
        QFETCH(QString, command);
        World world;
        const QString doc = world.fake(QStringLiteral("heavy.pdf"));
        const QString other = world.fake(QStringLiteral("other.pdf"), 3);
        world.home.write({ { QStringLiteral("Global/last-open-dir"), QFileInfo(doc).absolutePath() } });
        auto w = startWindow(doc);
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QTRY_VERIFY(idle(w.get()));
        world.stats->renders = 0;

        world.stats->blockNext = true;
        Watchdog watchdog(world.stats.get());
        giveCommand(w.get(), world, QStringLiteral("open"));
        auto *menu = w->findChild<BVRDocumentMenu *>();
        if (command == QLatin1String("zoomIn")) {
            child<QPushButton>(w.get(), "zoomInButton")->click();
        } else if (command == QLatin1String("rotateRight")) {
            emit menu->rotateRightRequested();
        } else {
            auto ran = whenOpen<BVRInputDialog>(w.get(), [w = w.get()](BVRInputDialog *dialog) {
                child<QLineEdit>(dialog, "inputEdit")->setText(QStringLiteral("200"));
                tapIn(w, dialog, "okButton");
            });
            emit menu->zoomToRequested();
            QVERIFY(*ran);
        }
        QVERIFY(world.stats->rendering);

        world.stats->gate.release();
        QTRY_VERIFY(idle(w.get()) && w->getDocument()->getDocumentPath() == other);
        QCoreApplication::processEvents();
        QVERIFY(idle(w.get()));
        // The page on its way, then the other document's first page: nothing more.
        QCOMPARE(int(world.stats->renders), 2);
        BVRAbstractDocument *d = w->getDocument();
        QCOMPARE(d->getZoom(), 100);
        QCOMPARE(d->getRotation(), 0);
        QCOMPARE(child<QLabel>(w.get(), "pageLabel")->text(), QStringLiteral("1/3"));
    }

    // The spinner keeps covering the window when it turns during a render, so no
    // bar button comes out from under it.
    void spinnerFollowsTheWindow()
    {
        World world;
        auto w = startWindow(world.fake(QStringLiteral("heavy.pdf")));
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        world.stats->blockNext = true;
        Watchdog watchdog(world.stats.get());
        startRender(w.get(), world.stats.get());
        for (const QSize size : { QSize(854, 480), QSize(480, 854) }) {
            w->resize(size);
            QTRY_COMPARE(w->size(), size);
            QTRY_COMPARE(spinner(w.get())->geometry(), w->rect());
        }
        world.stats->gate.release();
        QTRY_VERIFY(idle(w.get()));
    }
};

QTEST_MAIN(TestCommandsDuringRender)
#include "tst_commandsduringrender.moc"
