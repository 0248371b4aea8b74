#include "BVRKineticScroller.h"

#include "IScrollable.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTimerEvent>

namespace {
// A move engages an axis once twice the finger travel since the press passes these,
// i.e. after 26 px horizontally or 13 px vertically.
constexpr int EngageX = 50;
constexpr int EngageY = 25;
// A page-turning flick: more than this many pixels sideways over the kept samples,
// in less than PageFlickTime milliseconds.
constexpr int PageFlickDistance = 54;
constexpr qint64 PageFlickTime = 300;
}

BVRKineticScroller::BVRKineticScroller(QObject *parent)
    : QObject(parent)
{
    monotonic.start();
    lastClickTime = now();
}

BVRKineticScroller::~BVRKineticScroller()
{
    if (running)
        stopScrolling();
}

void BVRKineticScroller::setScrollable(IScrollable *newScrollable)
{
    if (!newScrollable)
        return;
    if (scrollable) {
        if (running)
            stopScrolling();
        scrollable->removeScrollFilter(this);
        passThrough = 0;
    }
    scrollable = newScrollable;
    scrollable->installScrollFilter(this);
}

void BVRKineticScroller::stopScrolling()
{
    stopScrollTimer();
    emit scrollStopped();
}

void BVRKineticScroller::setEnabled(bool on)
{
    stopScrolling();
    enabled = on;
}

void BVRKineticScroller::setClock(const Clock &newClock)
{
    clock = newClock;
    lastClickTime = now();
}

void BVRKineticScroller::setManualTicks(bool manual)
{
    if (manual == manualTicks)
        return;
    manualTicks = manual;
    if (!running)
        return;
    if (manual && timerId) {
        killTimer(timerId);
        timerId = 0;
    } else if (!manual) {
        timerId = startTimer(TickInterval, Qt::PreciseTimer);
    }
}

qint64 BVRKineticScroller::now() const
{
    return clock ? clock() : monotonic.elapsed();
}

QPoint BVRKineticScroller::cursorPos() const
{
    return scrollable->mapFromGlobalPos(cursorGlobalPos);
}

void BVRKineticScroller::startScrollTimer()
{
    if (running)
        return;
    running = true;
    lastSamplePos = cursorPos();
    if (!manualTicks)
        timerId = startTimer(TickInterval, Qt::PreciseTimer);
}

void BVRKineticScroller::stopScrollTimer()
{
    if (!running)
        return;
    running = false;
    if (timerId)
        killTimer(timerId);
    timerId = 0;
}

bool BVRKineticScroller::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (!scrollable
        || (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease
            && type != QEvent::MouseButtonDblClick && type != QEvent::MouseMove))
        return QObject::eventFilter(watched, event);

    auto *mouse = static_cast<QMouseEvent *>(event);
    cursorGlobalPos = mouse->globalPos();

    if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease) && passThrough > 0) {
        --passThrough;
        return false;
    }
    switch (type) {
    case QEvent::MouseButtonPress:
        return handlePress(mouse);
    case QEvent::MouseMove:
        return handleMove(mouse);
    case QEvent::MouseButtonRelease:
        return handleRelease(watched, mouse);
    default:
        return handleDoubleClick(mouse);
    }
}

bool BVRKineticScroller::handlePress(QMouseEvent *event)
{
    const QPoint p = event->pos();
    emit firstClick(p);
    lastFingerPos = p;
    if (!running) {
        lastClickTime = now();
        lastClickPos = p;
    }
    if (!enabled)
        return false;
    if (running)
        stopScrollTimer();

    pressed = true;
    movingX = movingY = false;
    atLeftEdge = atRightEdge = false;
    samples.clear();
    // A release before the first drag tick must not fling with the last gesture's speed.
    velocity = QPoint();

    const QPoint s = scrollable->getScrollPosition();
    const QPoint m = scrollable->getMaxScrollPosition();
    atRightEdge = s.x() + EdgeSlack >= m.x();
    atLeftEdge = s.x() <= EdgeSlack;
    return true;
}

bool BVRKineticScroller::handleMove(QMouseEvent *event)
{
    if (!enabled)
        return false;
    // Qt sends a move without a button before a synthesised press; only a held
    // press may engage an axis.
    if (!pressed)
        return true;

    const QPoint p = event->pos();
    const QPoint d = 2 * (p - lastFingerPos);
    if (!movingX && qAbs(d.x()) > EngageX)
        movingX = true;
    if (!movingY && qAbs(d.y()) > EngageY)
        movingY = true;

    if (!running) {
        if (!movingX && !movingY)
            return true;
        startScrollTimer();
        emit scrollStarted();
    }
    if (samples.size() >= MaxSamples)
        samples.removeFirst();
    samples.append(ScrollSample{now(), p});
    emit scrollChanged();
    return true;
}

bool BVRKineticScroller::handleRelease(QObject *watched, QMouseEvent *event)
{
    if (!enabled)
        return false;
    if (!running && pressed) {
        replayTap(watched, event);
        emit scrollStopped();
    }
    pressed = false;

    int dx = 0;
    if (running && (atLeftEdge || atRightEdge) && isPageFlick(dx)) {
        if (atLeftEdge && dx < -PageFlickDistance) {
            stopScrolling();
            emit prevPageRequest();
        } else if (atRightEdge && dx > PageFlickDistance) {
            stopScrolling();
            emit nextPageRequest();
        }
    }
    return true;
}

bool BVRKineticScroller::isPageFlick(int &dx) const
{
    if (samples.isEmpty())
        return false;
    const ScrollSample &first = samples.first();
    const ScrollSample &last = samples.last();
    dx = first.point.x() - last.point.x();
    const int dy = first.point.y() - last.point.y();
    const qint64 dt = samples.size() < 2 ? 0 : last.time - first.time;
    return qAbs(dy) < qAbs(dx) && movingX && dt < PageFlickTime && qAbs(dx) > PageFlickDistance;
}

void BVRKineticScroller::replayTap(QObject *watched, QMouseEvent *release)
{
    // Posted, with every position given: the short constructor would take the global
    // position from the cursor.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QCoreApplication::postEvent(watched,
                                    new QMouseEvent(type, release->localPos(), release->windowPos(),
                                                    release->screenPos(), Qt::LeftButton,
                                                    Qt::LeftButton, Qt::NoModifier));
    }
    passThrough = 2;
}

// Qt delivers the second tap of a double tap to widgets as a double click in place
// of its press, so this measures from the first tap's press, and the release that
// follows finds nothing pressed and replays no second tap.
bool BVRKineticScroller::handleDoubleClick(QMouseEvent *event)
{
    if (running)
        return true;
    const QPoint p = event->pos();
    if (now() - lastClickTime <= DoubleTapTime && (lastClickPos - p).manhattanLength() <= DoubleTapDistance)
        emit doubleClicked(p);
    return true;
}

void BVRKineticScroller::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != timerId || !timerId) {
        QObject::timerEvent(event);
        return;
    }
    tick();
}

void BVRKineticScroller::tick()
{
    if (!running || !scrollable)
        return;
    if (pressed)
        dragTick();
    else
        flickTick();
}

void BVRKineticScroller::dragTick()
{
    // The content follows the finger exactly; velocity is only what a release flings with.
    const QPoint c = cursorPos();
    velocity = 2 * (c - lastSamplePos);
    QPoint q = scrollable->getScrollPosition();
    if (movingX) {
        q.rx() -= c.x() - lastFingerPos.x();
        lastFingerPos.setX(c.x());
    }
    if (movingY) {
        q.ry() -= c.y() - lastFingerPos.y();
        lastFingerPos.setY(c.y());
    }
    scrollable->setScrollPosition(q);
    lastSamplePos = c;
    emit scrollChanged();
}

void BVRKineticScroller::flickTick()
{
    QPoint v(qBound(-MaxFlickSpeed, velocity.x(), MaxFlickSpeed),
             qBound(-MaxFlickSpeed, velocity.y(), MaxFlickSpeed));
    const QPoint q = scrollable->getScrollPosition();

    // Each tick keeps nine tenths of the speed, truncated toward zero.
    if (movingX) {
        v.rx() = v.x() * 9 / 10;
        movingX = v.x() != 0;
    } else {
        v.rx() = 0;
    }
    if (movingY) {
        v.ry() = v.y() * 9 / 10;
        movingY = v.y() != 0;
    } else {
        v.ry() = 0;
    }
    if (!movingX && !movingY)
        stopScrolling();

    velocity = v;
    const QPoint m = scrollable->getMaxScrollPosition();
    if (q.x() - v.x() >= m.x() || q.x() - v.x() <= 0) {
        velocity.rx() = 0;
        movingX = false;
    }
    if (q.y() - v.y() >= m.y() || q.y() - v.y() <= 0) {
        velocity.ry() = 0;
        movingY = false;
    }
    // The step of this tick still applies on an axis that just hit its limit; the
    // surface clamps it.
    scrollable->setScrollPosition(q - v);
}
