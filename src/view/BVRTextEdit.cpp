/*
 * A read-only text view whose zoom is its font size and whose scrolling comes from the touch
 * member: the built-in bars stay hidden while overlay bars, laid out from overlayAxes, follow the
 * scroller. Every zoom request passes through zoomIn and zoomOut, which clamp whole steps to
 * MinZoom..MaxZoom. A pinch disables the scroller until it ends and emits zoomUpdated only when it
 * finishes.
 */
#include "BVRTextEdit.h"

#include "BVRPinch.h"

#include <QScrollBar>

#include <cmath>

namespace {
constexpr int OverlayInset = 5;
}

BVRTextEdit::BVRTextEdit(QWidget *parent)
    : QTextEdit(parent)
    , touch(this, OverlayInset, &BVRTextEdit::overlayAxes)
{
    // The built-in bars never show; the overlay bars drawn by touch stand in for them.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setReadOnly(true);
    // setReadOnly() resets the interaction flags, so this must come after it.
    setTextInteractionFlags(Qt::NoTextInteraction);
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QTextEdit::textChanged, this, &BVRTextEdit::onTextChanged);

    QFont f = font();
    // This starting size is the 100 % point that getZoom counts from.
    f.setPointSize(BaseFontSize);
    setFont(f);
}

int BVRTextEdit::getZoom() const
{
    // Each point above or below baseFontSize is one step, e.g. 18 points gives 100 + 25 * 2 = 150.
    return 100 + ZoomStep * (font().pointSize() - baseFontSize);
}

void BVRTextEdit::zoomIn(int steps)
{
    int n = std::abs(steps);
    // Shrinks n to the whole steps left below the ceiling, e.g. at 350 with steps 5: (400 - 350) /
    // 25 = 2.
    if (getZoom() + ZoomStep * n > MaxZoom)
        n = (MaxZoom - getZoom()) / ZoomStep;
    if (n > 0)
        QTextEdit::zoomIn(n);
}

void BVRTextEdit::zoomOut(int steps)
{
    int n = std::abs(steps);
    if (getZoom() - ZoomStep * n < MinZoom)
        n = (getZoom() - MinZoom) / ZoomStep;
    if (n > 0)
        QTextEdit::zoomOut(n);
}

void BVRTextEdit::setZoom(int percent)
{
    const int current = getZoom();
    // Integer division drops a difference below one step, so 100 to 120 does nothing and 100 to
    // 160 moves two steps to 150.
    if (percent < 1 || percent == current || (percent - current) / ZoomStep == 0)
        return;
    if (percent > current)
        zoomIn((percent - current) / ZoomStep);
    else
        zoomOut((current - percent) / ZoomStep);
}

void BVRTextEdit::resetZoom()
{
    QFont f = font();
    f.setPointSize(baseFontSize);
    setFont(f);
}

void BVRTextEdit::setScrollPoint(const QPoint &point)
{
    verticalScrollBar()->setValue(point.y());
    horizontalScrollBar()->setValue(point.x());
    touch.syncBars(getScrollPosition());
}

QPoint BVRTextEdit::getScrollPosition() const
{
    return QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

QPoint BVRTextEdit::getMaxScrollPosition() const
{
    return QPoint(horizontalScrollBar()->maximum(), verticalScrollBar()->maximum());
}

void BVRTextEdit::installScrollFilter(QObject *filter)
{
    installEventFilter(filter);
    viewport()->installEventFilter(filter);
}

void BVRTextEdit::removeScrollFilter(QObject *filter)
{
    viewport()->removeEventFilter(filter);
    removeEventFilter(filter);
}

QPoint BVRTextEdit::mapFromGlobalPos(const QPoint &global) const
{
    // The events the scroller sees arrive at the viewport.
    return viewport()->mapFromGlobal(global);
}

BVRTouchScrolling::Axes BVRTextEdit::overlayAxes() const
{
    const QScrollBar *h = horizontalScrollBar();
    const QScrollBar *v = verticalScrollBar();
    return {{document()->size().width() > width(), h->minimum(), h->maximum()},
            {document()->size().height() > height(), v->minimum(), v->maximum()}};
}

void BVRTextEdit::updateScrollBars()
{
    touch.updateBars();
}

void BVRTextEdit::onTextChanged()
{
    touch.syncBars(QPoint(0, 0));
}

void BVRTextEdit::resizeEvent(QResizeEvent *event)
{
    const QScrollBar *overlay = verticalOverlayBar();
    // Read as a fraction before the base resize changes the ranges: 300 of 600 gives 0.5, restored
    // as 500 if the maximum becomes 1000; a zero maximum keeps the top.
    const double ratio = overlay->maximum() == 0 ? 0.0 : double(overlay->value()) / overlay->maximum();
    QTextEdit::resizeEvent(event);
    updateScrollBars();
    QScrollBar *own = verticalScrollBar();
    own->setValue(static_cast<int>(own->maximum() * ratio));
    verticalOverlayBar()->setValue(own->value());
}

bool BVRTextEdit::event(QEvent *event)
{
    if (BVRPinch::deliver(event, this, &BVRTextEdit::updatePinchZoom))
        return true;
    return QTextEdit::event(event);
}

void BVRTextEdit::pinchArrived()
{
}

void BVRTextEdit::startPinch()
{
    // Stopping first leaves no fling running while the scroller is disabled for the pinch.
    touch.getScroller()->stopScrolling();
    pinchStartZoom = getZoom();
    touch.getScroller()->setEnabled(false);
}

void BVRTextEdit::finishPinch()
{
    touch.getScroller()->setEnabled(true);
    emit zoomUpdated();
}

void BVRTextEdit::cancelPinch()
{
    // Back to the zoom the pinch started at, with no zoomUpdated.
    setZoom(pinchStartZoom);
    touch.getScroller()->setEnabled(true);
}

void BVRTextEdit::updatePinchZoom(double factor)
{
    if (!BVRPinch::bound(factor))
        return;
    // The factor applies to the start zoom, not the current one, so updates do not compound: 100 *
    // 1.6 = 160 lands on 150.
    setZoom(static_cast<int>(std::trunc(pinchStartZoom * factor)));
}
