/*
 * Drives BVRTextEdit through its zoom, pinch, scrolling and touch paths. Zoom is checked through
 * the font point size, scroll state through the widget's own scroll bars and the overlay bars, and
 * emitted signals with QSignalSpy. init() gives each test a fresh 480 by 640 view inside a parent
 * widget, and cleanup() deletes that parent along with its children. Tests that need layout or
 * input show the parent first; the others work on an unshown view. Kinetic scrolling is stepped by
 * hand with setManualTicks() and tick(), so scroll values can be compared exactly.
 */
#include "BVRKineticScroller.h"
#include "BVRTextEdit.h"
#include "ViewTestUtil.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

#include <limits>

using namespace ViewTest;

class TestTextEdit : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void construction();
    void zoomSteps_data();
    void zoomSteps();
    void pinchZoom_data();
    void pinchZoom();
    void resizeKeepsRatio();
    void resizeAtTopStaysAtTop();
    void dragScrollsAndShowsBars();
    void realPinchGesture();

private:
    void fillLines(int count);

    QWidget *parent = nullptr;
    BVRTextEdit *view = nullptr;
};

void TestTextEdit::init()
{
    parent = new QWidget;
    parent->resize(480, 640);
    view = new BVRTextEdit(parent);
    view->setFrameStyle(QFrame::NoFrame);
    view->setGeometry(0, 0, 480, 640);
}

void TestTextEdit::cleanup()
{
    delete parent;
    parent = nullptr;
}

// Replaces the whole text with count numbered lines, each long enough to wrap at narrower widths,
// so a width change alters the scroll range.
void TestTextEdit::fillLines(int count)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << QStringLiteral("Line %1 of the page text, long enough to wrap once the view is narrow.").arg(i);
    view->setPlainText(lines.join('\n'));
}

void TestTextEdit::construction()
{
    // A default zoom of 100 % goes with a 16 point font, and the tests below rely on 25 % per
    // point from there.
    QCOMPARE(view->getZoom(), 100);
    QCOMPARE(view->font().pointSize(), 16);
    QVERIFY(view->isReadOnly());
    // setReadOnly() would have left the text selectable by mouse.
    QCOMPARE(view->textInteractionFlags(), Qt::TextInteractionFlags(Qt::NoTextInteraction));
    QCOMPARE(view->focusPolicy(), Qt::NoFocus);
    QCOMPARE(view->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(view->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QVERIFY(view->horizontalOverlayBar()->isHidden());
    QVERIFY(view->verticalOverlayBar()->isHidden());
}

// Zoom stays on steps of 25 between 25 and 400. The rows show that zoomIn and zoomOut ignore the
// sign of their argument and that setZoom rounds to the nearest step (110 to 100, 130 to 125).
// They also show that setZoom(0) leaves the zoom alone and that values past either end are
// clamped.
void TestTextEdit::zoomSteps_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("argument");
    QTest::addColumn<int>("expected");

    QTest::newRow("zoomIn(3) at 350") << 350 << "in" << 3 << 400;
    QTest::newRow("zoomIn(-1) at 100") << 100 << "in" << -1 << 125;
    QTest::newRow("zoomIn(1) at 400") << 400 << "in" << 1 << 400;
    QTest::newRow("zoomOut(5) at 75") << 75 << "out" << 5 << 25;
    QTest::newRow("zoomOut(-2) at 100") << 100 << "out" << -2 << 50;
    QTest::newRow("zoomOut(1) at 25") << 25 << "out" << 1 << 25;
    QTest::newRow("setZoom(110) at 100") << 100 << "set" << 110 << 100;
    QTest::newRow("setZoom(130) at 100") << 100 << "set" << 130 << 125;
    QTest::newRow("setZoom(90) at 100") << 100 << "set" << 90 << 100;
    QTest::newRow("setZoom(0) at 100") << 100 << "set" << 0 << 100;
    QTest::newRow("setZoom(1000) at 100") << 100 << "set" << 1000 << 400;
    QTest::newRow("setZoom(1) at 100") << 100 << "set" << 1 << 25;
    QTest::newRow("reset at 300") << 300 << "reset" << 0 << 100;
}

void TestTextEdit::zoomSteps()
{
    QFETCH(int, start);
    QFETCH(QString, operation);
    QFETCH(int, argument);
    QFETCH(int, expected);
    QFont f = view->font();
    // Sets the view to the start zoom through its font, one point per 25 %: 350 gives 16 + 250 /
    // 25 = 26 points, and 75 gives 15.
    f.setPointSize(16 + (start - 100) / 25);
    view->setFont(f);
    QCOMPARE(view->getZoom(), start);

    if (operation == "in")
        view->zoomIn(argument);
    else if (operation == "out")
        view->zoomOut(argument);
    else if (operation == "set")
        view->setZoom(argument);
    else
        view->resetZoom();
    QCOMPARE(view->getZoom(), expected);
    // The font must follow the zoom as well, so an expected 400 means 28 points.
    QCOMPARE(view->font().pointSize(), 16 + (expected - 100) / 25);
}

void TestTextEdit::pinchZoom_data()
{
    // The pinch factor multiplies the zoom held at startPinch(). Here 0 and infinity clamp to the
    // ends of the range, and NaN leaves the zoom at 100.
    QTest::addColumn<double>("factor");
    QTest::addColumn<int>("expected");
    QTest::newRow("0.1 ends at 25 %") << 0.1 << 25;
    QTest::newRow("1.3 gives 125 %") << 1.3 << 125;
    QTest::newRow("0 is held, 25 %") << 0.0 << 25;
    QTest::newRow("infinity is held, 400 %") << std::numeric_limits<double>::infinity() << 400;
    QTest::newRow("NaN changes nothing") << std::numeric_limits<double>::quiet_NaN() << 100;
}

void TestTextEdit::pinchZoom()
{
    QFETCH(double, factor);
    QFETCH(int, expected);
    // zoomUpdated must fire only when a pinch is finished, and never on an update or a cancel.
    QSignalSpy updated(view, &BVRTextEdit::zoomUpdated);
    fillLines(5);
    view->startPinch();
    // A pinch disables the kinetic scroller until the pinch is cancelled or finished.
    QVERIFY(!view->getKineticScroller()->isEnabled());
    view->updatePinchZoom(factor);
    QCOMPARE(view->getZoom(), expected);
    // Cancelling restores the zoom held at startPinch(), whatever the factor did.
    view->cancelPinch();
    QCOMPARE(view->getZoom(), 100);
    QVERIFY(view->getKineticScroller()->isEnabled());
    QCOMPARE(updated.count(), 0);

    // The same factor, finished this time, keeps the new zoom and emits exactly one signal.
    view->startPinch();
    view->updatePinchZoom(factor);
    view->finishPinch();
    QCOMPARE(view->getZoom(), expected);
    QCOMPARE(updated.count(), 1);
    QVERIFY(view->getKineticScroller()->isEnabled());
}

void TestTextEdit::resizeKeepsRatio()
{
    parent->show();
    QVERIFY(QTest::qWaitForWindowExposed(parent));
    fillLines(200);
    QScrollBar *own = view->verticalScrollBar();
    const int oldMax = own->maximum();
    QVERIFY(oldMax > 1000);
    // This first setScrollPoint only moves the widget's own bar. The overlay bar gets its range
    // from updateScrollBars(), and only after that does a second call mirror the value.
    view->setScrollPoint(QPoint(0, oldMax / 2));
    QCOMPARE(view->verticalOverlayBar()->value(), 0); // the overlay has no range yet
    view->updateScrollBars();
    view->setScrollPoint(QPoint(0, oldMax / 2));
    QCOMPARE(view->verticalOverlayBar()->value(), oldMax / 2);
    // The ratio of position to maximum is kept across the resize: for an oldMax of 2001 the value
    // is 1000 and the ratio about 0.49975.
    const double ratio = double(oldMax / 2) / oldMax;

    view->resize(240, 640); // the lines wrap: the maximum grows
    const int newMax = own->maximum();
    QVERIFY(newMax > oldMax);
    // The new value is newMax times that ratio, truncated by int().
    QCOMPARE(own->value(), int(newMax * ratio));
    QCOMPARE(view->verticalOverlayBar()->value(), own->value());
    QCOMPARE(view->verticalOverlayBar()->maximum(), newMax);
}

void TestTextEdit::resizeAtTopStaysAtTop()
{
    parent->show();
    QVERIFY(QTest::qWaitForWindowExposed(parent));
    fillLines(3);
    // Three lines fit, so the range is empty. With a zero maximum there is no ratio to keep, and a
    // resize must leave the value at 0.
    QCOMPARE(view->verticalScrollBar()->maximum(), 0);
    view->resize(300, 300);
    QCOMPARE(view->verticalScrollBar()->value(), 0);
    // Replacing the text resets the overlay bars.
    fillLines(200);
    view->updateScrollBars();
    view->setScrollPoint(QPoint(0, 500));
    QCOMPARE(view->verticalOverlayBar()->value(), 500);
    fillLines(10);
    QCOMPARE(view->verticalOverlayBar()->value(), 0);
}

void TestTextEdit::dragScrollsAndShowsBars()
{
    QSignalSpy next(view, &BVRTextEdit::nextPageRequest);
    parent->show();
    QVERIFY(QTest::qWaitForWindowExposed(parent));
    fillLines(200);
    BVRKineticScroller *scroller = view->getKineticScroller();
    // Scrolling happens only on tick(), so the result of the drag is read after one explicit step.
    scroller->setManualTicks(true);
    QWidget *viewport = view->viewport();
    press(viewport, QPoint(200, 500));
    // The first 50 px move starts the drag. The finger travels 200 px in all, which matches the
    // scroll value of 200 after one tick.
    move(viewport, QPoint(200, 450));
    move(viewport, QPoint(200, 300));
    QVERIFY(!view->verticalOverlayBar()->isHidden());
    QVERIFY(view->horizontalOverlayBar()->isHidden()); // the text wraps: no horizontal range
    // The vertical overlay sits in the 10 px strip at the right edge, starting 5 px down with a
    // height of 625 inside the 640 px view.
    QCOMPARE(view->verticalOverlayBar()->geometry(), QRect(470, 5, 10, 625));
    scroller->tick();
    QCOMPARE(view->verticalScrollBar()->value(), 200);
    QCOMPARE(view->verticalOverlayBar()->value(), 200);
    release(viewport, QPoint(200, 300));
    // stopScrolling() ends any motion left over from the release, and the bar hides after that.
    scroller->stopScrolling();
    QVERIFY(view->verticalOverlayBar()->isHidden());

    // Without a horizontal range a quick sideways swipe turns the page either way.
    press(viewport, QPoint(400, 300));
    // Five moves of 40 px each go leftward from x 400 to 200 with no vertical travel.
    for (int x = 360; x >= 200; x -= 40)
        move(viewport, QPoint(x, 300));
    release(viewport, QPoint(200, 300));
    QCOMPARE(next.count(), 1);

    // A tap is replayed to the viewport once and swallowed there, without a loop.
    press(viewport, QPoint(100, 100));
    release(viewport, QPoint(100, 100));
    // Posted events are flushed so the replayed press and release are handled before the check.
    // The scroller must then not be left pressed, and a later press must register again.
    flushPosted();
    QVERIFY(!scroller->isPressed());
    press(viewport, QPoint(100, 100));
    QVERIFY(scroller->isPressed());
}

void TestTextEdit::realPinchGesture()
{
    QSignalSpy updated(view, &BVRTextEdit::zoomUpdated);
    fillLines(20);
    parent->show();
    QVERIFY(QTest::qWaitForWindowExposed(parent));
    QTouchDevice *device = QTest::createTouchDevice();
    QTest::touchEvent(parent, device).press(0, QPoint(200, 300), parent).press(1, QPoint(280, 300), parent);
    // Each step moves both fingers 10 px outward, so they end 200 px apart at x 140 and 340.
    for (int step = 1; step <= 6; ++step) {
        QTest::touchEvent(parent, device)
            .move(0, QPoint(200 - 10 * step, 300), parent)
            .move(1, QPoint(280 + 10 * step, 300), parent);
    }
    QTest::touchEvent(parent, device).release(0, QPoint(140, 300), parent).release(1, QPoint(340, 300), parent);
    // From 100 to 200 px apart: factor 2, so 200 % (not 400 % as a compounded factor
    // would give).
    QCOMPARE(view->getZoom(), 200);
    // The whole gesture gives one zoomUpdated, emitted at its end.
    QCOMPARE(updated.count(), 1);
}

QTEST_MAIN(TestTextEdit)
#include "tst_textedit.moc"
