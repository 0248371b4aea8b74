/*
 * Drives a BVRKineticScroller with mouse events sent to a FakeSurface and checks how it tells taps
 * from drags, follows the finger, flicks, turns pages and reports double taps. init gives the
 * scroller a clock that reads clockMs and turns on manual ticks. Each test therefore simulates
 * time by adding to clockMs, and content moves only when the test calls tick(). The surface
 * records every mouse event that reaches it, so the counts in received show which events the
 * scroller swallowed and which it let through or replayed.
 */
#include "BVRKineticScroller.h"
#include "IScrollable.h"
#include "ViewTestUtil.h"

#include <QSignalSpy>
#include <QtTest>

#include <cmath>

using namespace ViewTest;

namespace {

// A surface with a settable position and maximum that records the mouse events that
// get through to it.
class FakeSurface : public QWidget, public IScrollable
{
public:
    explicit FakeSurface(QWidget *parent)
        : QWidget(parent)
    {
    }

    // Current scroll offset. Tests write it directly to place the start; it is clamped only when
    // set through setScrollPosition.
    QPoint pos;
    // Upper bound for each axis; the lower bound is always zero.
    QPoint max;
    // One recorded mouse event with both its widget-local and screen position, so tests can check
    // that a replayed click lands where the release was.
    struct Received
    {
        QEvent::Type type;
        QPoint local;
        QPoint global;
        Qt::MouseButton button;
    };
    // Filled in arrival order by event(); a test clears it to ignore earlier events.
    QList<Received> received;

    // Tests use this to see how many presses, releases or double clicks got past the scroller's
    // filter.
    int count(QEvent::Type type) const
    {
        return int(std::count_if(received.begin(), received.end(),
                                 [type](const Received &r) { return r.type == type; }));
    }

    QPoint getScrollPosition() const override { return pos; }
    QPoint getMaxScrollPosition() const override { return max; }
    void setScrollPosition(const QPoint &p) override
    {
        // Each axis is clamped to 0..max, so a flick that overshoots ends exactly on the limit, as
        // flickStopsAtLimit expects.
        pos = QPoint(qBound(0, p.x(), max.x()), qBound(0, p.y(), max.y()));
    }
    // The scroller's filter goes on the surface itself, so it sees mouse events before event()
    // does, and any it swallows never reach received.
    void installScrollFilter(QObject *filter) override { installEventFilter(filter); }
    void removeScrollFilter(QObject *filter) override { removeEventFilter(filter); }
    QPoint mapFromGlobalPos(const QPoint &global) const override { return mapFromGlobal(global); }

protected:
    // Accepts and records the four mouse event types, so they do not propagate to the parent;
    // every other event goes to QWidget as usual.
    bool event(QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
        case QEvent::MouseButtonDblClick: {
            auto *m = static_cast<QMouseEvent *>(e);
            received.append({e->type(), m->pos(), m->globalPos(), m->button()});
            return true;
        }
        default:
            return QWidget::event(e);
        }
    }
};

} // namespace

// Each slot is a Qt Test case; each _data slot supplies rows that the slot of the same name reads
// with QFETCH.
class TestKineticScroller : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void tapOrDrag_data();
    void tapOrDrag();
    void dragFollowsFinger();
    void flickDecaysAndStops();
    void flickStopsAtLimit();
    void pageFlick_data();
    void pageFlick();
    void doubleTap_data();
    void doubleTap();
    void doubleClickDuringFlickIsSwallowed();
    void pressDuringFlick();
    void pressResetsVelocity();
    void moveWithoutPressEngagesNothing();
    void disabledPassesEvents();
    void surfaceChangeMovesFilter();
    void realTimerRunsFlick();

private:
    // Press, move and release on the surface that make a flick running with the
    // given vertical drag velocity per tick (finger moving up for a positive speed).
    void startVerticalFlick(int fingerTravel);

    QWidget *parent = nullptr;
    FakeSurface *surface = nullptr;
    BVRKineticScroller *scroller = nullptr;
    // Fake time in milliseconds, returned by the clock given to the scroller; tests add to it to
    // simulate gaps between events.
    qint64 clockMs = 0;
};

// Runs before every test, so each one starts with a fresh scroller, the surface at (1000, 50000)
// inside a range of (2000, 100000), and the time at 1000 ms.
void TestKineticScroller::init()
{
    parent = new QWidget;
    parent->resize(480, 640);
    surface = new FakeSurface(parent);
    surface->setGeometry(0, 0, 480, 640);
    surface->max = QPoint(2000, 100000);
    surface->pos = QPoint(1000, 50000);
    scroller = new BVRKineticScroller(surface);
    clockMs = 1000;
    // The lambda reads clockMs each time it is called, so later changes take effect without
    // setting the clock again.
    scroller->setClock([this] { return clockMs; });
    // With manual ticks nothing moves until a test calls tick(), which makes every step
    // deterministic.
    scroller->setManualTicks(true);
    scroller->setScrollable(surface);
}

void TestKineticScroller::cleanup()
{
    // Deleting the parent also deletes the surface, its child widget.
    delete parent;
    parent = nullptr;
}

// The first 20 px move engages the vertical axis and the second adds fingerTravel; the one tick
// measures velocity from both. For example, fingerTravel 180 gives velocity 360, which
// flickDecaysAndStops expects to be held to 320.
void TestKineticScroller::startVerticalFlick(int fingerTravel)
{
    const QPoint start(240, 400);
    press(surface, start);
    move(surface, start - QPoint(0, 20)); // engages the vertical axis, starts the timer
    move(surface, start - QPoint(0, 20 + fingerTravel));
    scroller->tick(); // the content follows; velocity = twice the travel since the start
    // Releasing after the tick keeps that velocity, so the scroller goes on into a flick.
    release(surface, start - QPoint(0, 20 + fingerTravel));
    QVERIFY(scroller->isRunning());
    QVERIFY(!scroller->isPressed());
}

// Rows probe the thresholds in both directions: 25 px sideways or 12 px vertically is still a tap,
// while 26 or 13 makes a drag.
void TestKineticScroller::tapOrDrag_data()
{
    QTest::addColumn<QPoint>("travel");
    QTest::addColumn<bool>("drags");
    QTest::newRow("25 right, 12 down: tap") << QPoint(25, 12) << false;
    QTest::newRow("25 left, 12 up: tap") << QPoint(-25, -12) << false;
    QTest::newRow("26 right: drag") << QPoint(26, 0) << true;
    QTest::newRow("26 left: drag") << QPoint(-26, 0) << true;
    QTest::newRow("13 down: drag") << QPoint(0, 13) << true;
    QTest::newRow("13 up: drag") << QPoint(0, -13) << true;
}

void TestKineticScroller::tapOrDrag()
{
    QFETCH(QPoint, travel);
    QFETCH(bool, drags);
    QSignalSpy started(scroller, &BVRKineticScroller::scrollStarted);
    QSignalSpy stopped(scroller, &BVRKineticScroller::scrollStopped);
    QSignalSpy first(scroller, &BVRKineticScroller::firstClick);

    const QPoint start(200, 300);
    const QPoint end = start + travel;
    press(surface, start);
    // The halfway move checks that a move still inside the threshold engages nothing.
    move(surface, start + travel / 2);
    move(surface, end);
    release(surface, end);
    QCOMPARE(first.count(), 1);
    QCOMPARE(first.at(0).at(0).toPoint(), start);
    QCOMPARE(surface->received.size(), 0); // everything swallowed so far
    // The replayed click arrives only once posted events are processed, so received is checked
    // both before and after this call.
    flushPosted();

    // A drag keeps the scroller running and passes nothing on, even after posted events run.
    if (drags) {
        QCOMPARE(started.count(), 1);
        QVERIFY(scroller->isRunning());
        QCOMPARE(surface->received.size(), 0);
        return;
    }
    QCOMPARE(started.count(), 0);
    QCOMPARE(stopped.count(), 1);
    QVERIFY(!scroller->isRunning());
    // Exactly one replayed click at the release point, through the filter untouched
    // and with the screen position of the release.
    QCOMPARE(surface->received.size(), 2);
    QCOMPARE(surface->received.at(0).type, QEvent::MouseButtonPress);
    QCOMPARE(surface->received.at(1).type, QEvent::MouseButtonRelease);
    for (const auto &r : surface->received) {
        QCOMPARE(r.local, end);
        QCOMPARE(r.global, surface->mapToGlobal(end));
        QCOMPARE(r.button, Qt::LeftButton);
    }
    QCOMPARE(first.count(), 1);

    // The pass-through is used up: the next press is the scroller's again.
    press(surface, start);
    // The press is not recorded, which shows the replayed click did not leave the filter in
    // pass-through mode.
    QCOMPARE(surface->received.size(), 2);
    QVERIFY(scroller->isPressed());
}

// Press at (200,300). The move to (240,305) engages x (40 > 25) but not y (5 < 13). At (260,290)
// the tick moves content 60 px the opposite way on x, while y stays put because 10 px is under the
// threshold. The move to (250,340) is 40 px below the press and engages y. The tick then moves
// content to (-50,-40) from the start, and velocity (-20,100) is twice the finger's travel of
// (-10,50) during that tick.
void TestKineticScroller::dragFollowsFinger()
{
    QSignalSpy changed(scroller, &BVRKineticScroller::scrollChanged);
    const QPoint before = surface->pos;
    press(surface, QPoint(200, 300));
    move(surface, QPoint(240, 305)); // engages x only
    QCOMPARE(surface->pos, before); // moves only record; ticks move the content
    move(surface, QPoint(260, 290));
    scroller->tick();
    QCOMPARE(surface->pos, before - QPoint(60, 0));
    move(surface, QPoint(250, 340)); // 50 px down since the press engages y too
    scroller->tick();
    QCOMPARE(surface->pos, before - QPoint(50, 40));
    QCOMPARE(scroller->getVelocity(), QPoint(-20, 100)); // twice the travel of the tick
    // scrollChanged fires while dragging, unlike during a flick (see flickDecaysAndStops).
    QVERIFY(changed.count() >= 5);
}

// The finger moves up, so the content's y grows. The first step, 288, is 320 times 0.9, and each
// later step is about 0.9 of the one before, rounded (259, 233, …). After 38 ticks the step is
// down to 1 px and the total travel is 2718.
void TestKineticScroller::flickDecaysAndStops()
{
    QSignalSpy stopped(scroller, &BVRKineticScroller::scrollStopped);
    QSignalSpy changed(scroller, &BVRKineticScroller::scrollChanged);
    startVerticalFlick(180); // velocity 360, held to 320
    const int changesBefore = changed.count();
    const QPoint releasedAt = surface->pos;

    QList<int> steps;
    for (int tick = 1; tick <= 38; ++tick) {
        const int y = surface->pos.y();
        scroller->tick();
        steps << surface->pos.y() - y;
        QVERIFY2(scroller->isRunning(), qPrintable(QString::number(tick)));
    }
    QCOMPARE(steps.mid(0, 3), (QList<int>{288, 259, 233}));
    QCOMPARE(steps.last(), 1);
    QCOMPARE(surface->pos.y() - releasedAt.y(), 2718);
    QCOMPARE(stopped.count(), 0);

    scroller->tick(); // the 39th tick finds no speed left
    QVERIFY(!scroller->isRunning());
    QCOMPARE(stopped.count(), 1);
    QCOMPARE(surface->pos.y() - releasedAt.y(), 2718);
    QCOMPARE(changed.count(), changesBefore); // flicking reports no changes
    QCOMPARE(surface->pos.x(), releasedAt.x()); // the horizontal axis never engaged
}

// The drag tick inside startVerticalFlick already moves 200 px (the 20 px engage plus 180),
// leaving 100 px to the limit. The first flick step of 288 is clamped there, and the scroller
// stops on the following tick.
void TestKineticScroller::flickStopsAtLimit()
{
    surface->pos = QPoint(0, surface->max.y() - 300);
    QSignalSpy stopped(scroller, &BVRKineticScroller::scrollStopped);
    startVerticalFlick(180);
    int ticks = 0;
    // The cap of 10 ticks keeps a scroller that never stops from hanging the test.
    while (scroller->isRunning() && ticks < 10) {
        scroller->tick();
        ++ticks;
    }
    QCOMPARE(surface->pos.y(), surface->max.y());
    QCOMPARE(ticks, 2); // reaches the limit on the first tick, stops on the next
    QCOMPARE(stopped.count(), 1);
}

// Rows sit just inside and outside a 10 px band from each edge, around 55 px of horizontal travel
// and 300 ms of duration, and at vertical travel below or equal to the horizontal. They also cover
// a page with no horizontal overflow, where a swipe either way turns the page. At 10 with max 19,
// the position is within 10 of the right edge.
void TestKineticScroller::pageFlick_data()
{
    QTest::addColumn<int>("startX");
    QTest::addColumn<int>("maxX");
    QTest::addColumn<int>("fingerDx"); // finger travel over the five samples
    QTest::addColumn<int>("fingerDy");
    QTest::addColumn<int>("duration");
    QTest::addColumn<int>("expected"); // -1 previous page, 1 next page, 0 none

    QTest::newRow("left edge at 9, 55 right") << 9 << 1000 << 55 << 0 << 200 << -1;
    QTest::newRow("at 10, 55 right") << 10 << 1000 << 55 << 0 << 200 << 0;
    QTest::newRow("left edge, 54 right") << 0 << 1000 << 54 << 0 << 200 << 0;
    QTest::newRow("left edge, 299 ms") << 0 << 1000 << 55 << 0 << 299 << -1;
    QTest::newRow("left edge, 300 ms") << 0 << 1000 << 55 << 0 << 300 << 0;
    QTest::newRow("left edge, dy 54 < dx 55") << 0 << 1000 << 55 << 54 << 200 << -1;
    QTest::newRow("left edge, dy 55 = dx 55") << 0 << 1000 << 55 << -55 << 200 << 0;
    QTest::newRow("left edge, swipe left") << 0 << 1000 << -80 << 0 << 200 << 0;
    QTest::newRow("right edge at max-9, 55 left") << 991 << 1000 << -55 << 0 << 200 << 1;
    QTest::newRow("at max-10, 55 left") << 990 << 1000 << -55 << 0 << 200 << 0;
    QTest::newRow("no overflow, swipe left") << 0 << 0 << -60 << 0 << 100 << 1;
    QTest::newRow("no overflow, swipe right") << 0 << 0 << 60 << 0 << 100 << -1;
    QTest::newRow("at 10, max 19: right edge") << 10 << 19 << -55 << 0 << 100 << 1;
    QTest::newRow("at 10, max 20: no edge") << 10 << 20 << -55 << 0 << 100 << 0;
}

void TestKineticScroller::pageFlick()
{
    QFETCH(int, startX);
    QFETCH(int, maxX);
    QFETCH(int, fingerDx);
    QFETCH(int, fingerDy);
    QFETCH(int, duration);
    QFETCH(int, expected);
    surface->max = QPoint(maxX, 5000);
    surface->pos = QPoint(startX, 2000);
    QSignalSpy prev(scroller, &BVRKineticScroller::prevPageRequest);
    QSignalSpy next(scroller, &BVRKineticScroller::nextPageRequest);
    QSignalSpy stopped(scroller, &BVRKineticScroller::scrollStopped);

    const QPoint pressAt(240, 300);
    press(surface, pressAt);
    // The first sample is the move that engages the horizontal axis; four more
    // spread the travel and the time evenly.
    const QPoint s0 = pressAt + QPoint(fingerDx > 0 ? 30 : -30, 0);
    // The first sample comes 10 ms after the press, and the four gaps after it add up to exactly
    // duration, with the remainder spread one ms each over the first gaps. For example, 299 ms
    // gives 75, 75, 75 and 74. Integer division puts the last sample at the full fingerDx.
    for (int i = 0; i < 5; ++i) {
        clockMs += i == 0 ? 10 : 0;
        move(surface, s0 + QPoint(fingerDx * i / 4, fingerDy * i / 4));
        if (i < 4)
            clockMs += duration / 4 + (i < duration % 4 ? 1 : 0);
    }
    QVERIFY(scroller->isRunning());
    // The release is at the last sample, so it adds no travel of its own.
    release(surface, s0 + QPoint(fingerDx, fingerDy));

    QCOMPARE(prev.count(), expected == -1 ? 1 : 0);
    QCOMPARE(next.count(), expected == 1 ? 1 : 0);
    if (expected != 0) {
        QCOMPARE(stopped.count(), 1);
        QVERIFY(!scroller->isRunning()); // no flick follows a page turn
    } else {
        QCOMPARE(stopped.count(), 0);
        QVERIFY(scroller->isRunning());
    }
}

// Rows sit on the limits of 400 ms and 30 px Manhattan distance between taps. They also check that
// a disabled scroller still reports a double tap that comes in time.
void TestKineticScroller::doubleTap_data()
{
    QTest::addColumn<int>("gap");
    QTest::addColumn<int>("distance"); // Manhattan, split over both axes
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("reported");

    QTest::newRow("400 ms, 29 px") << 400 << 29 << "enabled" << true;
    QTest::newRow("401 ms") << 401 << 0 << "enabled" << false;
    QTest::newRow("30 px") << 100 << 30 << "enabled" << false;
    QTest::newRow("while disabled") << 200 << 10 << "disabled" << true;
    QTest::newRow("while disabled, 401 ms") << 401 << 10 << "disabled" << false;
}

void TestKineticScroller::doubleTap()
{
    QFETCH(int, gap);
    QFETCH(int, distance);
    QFETCH(QString, mode);
    QFETCH(bool, reported);
    if (mode == "disabled")
        scroller->setEnabled(false);
    QSignalSpy doubles(scroller, &BVRKineticScroller::doubleClicked);

    const QPoint first(100, 100);
    // Splits distance over both axes, e.g. 29 gives (14, 15), so the limit applies to the sum
    // rather than to one axis.
    const QPoint second = first + QPoint(distance / 2, distance - distance / 2);
    press(surface, first);
    release(surface, first);
    flushPosted();
    // The fake clock moves by gap, which is the interval the scroller measures between the taps.
    clockMs += gap;
    // Widgets get the second tap as a double click in place of its press.
    doubleClick(surface, second);
    release(surface, second);
    flushPosted();

    QCOMPARE(doubles.count(), reported ? 1 : 0);
    if (reported)
        QCOMPARE(doubles.at(0).at(0).toPoint(), second);
    QCOMPARE(surface->count(QEvent::MouseButtonDblClick), 0); // consumed in every case
    // The double tap reaches the surface as one click only.
    QCOMPARE(surface->count(QEvent::MouseButtonPress), 1);
    // When enabled, the single click is the replay of the first tap and the second release is
    // swallowed. When disabled, the first press and both releases pass straight through.
    QCOMPARE(surface->count(QEvent::MouseButtonRelease), mode == "disabled" ? 2 : 1);
}

void TestKineticScroller::doubleClickDuringFlickIsSwallowed()
{
    QSignalSpy doubles(scroller, &BVRKineticScroller::doubleClicked);
    // A tap just before, so only the flick can keep the double click from counting.
    press(surface, QPoint(240, 380));
    release(surface, QPoint(240, 380));
    flushPosted();
    surface->received.clear();

    startVerticalFlick(100);
    // A double click during a flick neither stops the flick nor reaches the surface.
    doubleClick(surface, QPoint(240, 380));
    QVERIFY(scroller->isRunning()); // the flick goes on
    release(surface, QPoint(240, 380));
    QVERIFY(scroller->isRunning());
    flushPosted();
    QCOMPARE(doubles.count(), 0);
    QCOMPARE(surface->received.size(), 0);
}

// A press during a flick halts it without sending scrollStopped. The signal comes only on release,
// and the press and release then reach the surface as one replayed click.
void TestKineticScroller::pressDuringFlick()
{
    QSignalSpy stopped(scroller, &BVRKineticScroller::scrollStopped);
    startVerticalFlick(100);
    scroller->tick();
    press(surface, QPoint(10, 10));
    QVERIFY(!scroller->isRunning());
    QCOMPARE(stopped.count(), 0);
    const QPoint held = surface->pos;
    // Ticks while the finger is down do not resume the flick.
    scroller->tick();
    QCOMPARE(surface->pos, held);
    release(surface, QPoint(10, 10));
    flushPosted();
    QCOMPARE(stopped.count(), 1);
    QCOMPARE(surface->count(QEvent::MouseButtonPress), 1);
    QCOMPARE(surface->count(QEvent::MouseButtonRelease), 1);
}

void TestKineticScroller::pressResetsVelocity()
{
    startVerticalFlick(150);
    QVERIFY(scroller->getVelocity() != QPoint());
    // A new drag released before its first tick has no speed of its own.
    press(surface, QPoint(240, 400));
    QCOMPARE(scroller->getVelocity(), QPoint());
    move(surface, QPoint(240, 370));
    release(surface, QPoint(240, 370));
    const QPoint releasedAt = surface->pos;
    // The 30 px move engaged the axis, but no tick measured it, so the release leaves zero
    // velocity and no flick starts.
    scroller->tick();
    QCOMPARE(surface->pos, releasedAt);
    QVERIFY(!scroller->isRunning());
}

// A cursor move with no button down engages nothing. The press that follows counts from its own
// position, so a 5 px move after it stays under the threshold.
void TestKineticScroller::moveWithoutPressEngagesNothing()
{
    QSignalSpy started(scroller, &BVRKineticScroller::scrollStarted);
    press(surface, QPoint(10, 10));
    release(surface, QPoint(10, 10));
    flushPosted();
    // Qt's touch synthesis moves the cursor to the new touch point before the press.
    move(surface, QPoint(400, 600));
    QCOMPARE(started.count(), 0);
    QVERIFY(!scroller->isRunning());
    press(surface, QPoint(400, 600));
    move(surface, QPoint(400, 605));
    QCOMPARE(started.count(), 0);
}

void TestKineticScroller::disabledPassesEvents()
{
    QSignalSpy stopped(scroller, &BVRKineticScroller::scrollStopped);
    QSignalSpy first(scroller, &BVRKineticScroller::firstClick);
    // While disabled, press, move and release go straight through and firstClick still fires for
    // the press, but the double click is still swallowed.
    scroller->setEnabled(false);
    QCOMPARE(stopped.count(), 1); // disabling stops, even with nothing running
    press(surface, QPoint(50, 50));
    move(surface, QPoint(50, 250));
    release(surface, QPoint(50, 250));
    doubleClick(surface, QPoint(50, 250));
    QCOMPARE(first.count(), 1);
    QCOMPARE(surface->count(QEvent::MouseButtonPress), 1);
    QCOMPARE(surface->count(QEvent::MouseMove), 1);
    QCOMPARE(surface->count(QEvent::MouseButtonRelease), 1);
    QCOMPARE(surface->count(QEvent::MouseButtonDblClick), 0);
    QVERIFY(!scroller->isRunning());

    // A press taken before a disable keeps the scroller pressed: the next handled
    // release replays a tap.
    scroller->setEnabled(true);
    press(surface, QPoint(60, 60));
    // Toggling during a press keeps it. The release at (70,70) is then replayed as a click at that
    // point, which makes the second recorded press.
    scroller->setEnabled(false);
    scroller->setEnabled(true);
    release(surface, QPoint(70, 70));
    flushPosted();
    QCOMPARE(surface->count(QEvent::MouseButtonPress), 2);
    QCOMPARE(surface->received.last().local, QPoint(70, 70));
}

// Switching surfaces stops the running flick and moves the event filter: the old surface receives
// its events again and the new one has them swallowed. A null surface is ignored.
void TestKineticScroller::surfaceChangeMovesFilter()
{
    auto *other = new FakeSurface(parent);
    other->max = QPoint(100, 100);
    QSignalSpy stopped(scroller, &BVRKineticScroller::scrollStopped);
    startVerticalFlick(100);
    scroller->setScrollable(other);
    QVERIFY(!scroller->isRunning());
    QCOMPARE(stopped.count(), 1);
    press(surface, QPoint(5, 5)); // the old surface is no longer filtered
    QCOMPARE(surface->count(QEvent::MouseButtonPress), 1);
    press(other, QPoint(5, 5));
    QCOMPARE(other->count(QEvent::MouseButtonPress), 0);
    scroller->setScrollable(nullptr); // ignored
    QCOMPARE(scroller->getScrollable(), static_cast<IScrollable *>(other));
}

// With an empty clock and automatic ticks the flick runs in real time. The QTRY macros keep the
// event loop running until the position changes and the scroller stops, or the timeouts expire.
void TestKineticScroller::realTimerRunsFlick()
{
    scroller->setClock({});
    scroller->setManualTicks(false);
    QSignalSpy stopped(scroller, &BVRKineticScroller::scrollStopped);
    const QPoint start(240, 400);
    press(surface, start);
    move(surface, start - QPoint(0, 20));
    move(surface, start - QPoint(0, 120));
    // 50000 is the starting y from init, so any increase shows that a timer tick moved the
    // content.
    QTRY_VERIFY_WITH_TIMEOUT(surface->pos.y() > 50000, 2000); // a tick followed the finger
    release(surface, start - QPoint(0, 120));
    QTRY_COMPARE_WITH_TIMEOUT(stopped.count(), 1, 5000);
    QVERIFY(!scroller->isRunning());
}

QTEST_MAIN(TestKineticScroller)
#include "tst_kineticscroller.moc"
