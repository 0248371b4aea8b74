/*
 * Scrolls a QScrollArea by finger drags taken from its own mouse events and mirrors the result on
 * overlay bars. A press records the finger. Each move engages an axis once it passes
 * DragThreshold, and from then on that axis follows the finger. A release disengages both axes and
 * hides the overlay. Ranges come from the area's built-in scroll bars, which are switched off but
 * still track the content, so the overlay matches what QScrollArea allows.
 */
#include "BVRScrollArea.h"

#include <QMouseEvent>
#include <QScrollBar>

BVRScrollArea::BVRScrollArea(QWidget *parent)
    : QScrollArea(parent)
    , bars(this, 0)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setFrameStyle(QFrame::Plain | QFrame::NoFrame);
    setWidgetResizable(true);
    setAlignment(Qt::AlignCenter);
}

BVRScrollArea::~BVRScrollArea() = default;

BVROverlayBars::Axis BVRScrollArea::horizontalAxis() const
{
    const QScrollBar *own = horizontalScrollBar();
    // A direction overflows only when there is a content widget and it is strictly wider than the
    // area. Without a widget, neither bar is shown.
    return {widget() && widget()->width() > width(), own->minimum(), own->maximum()};
}

BVROverlayBars::Axis BVRScrollArea::verticalAxis() const
{
    const QScrollBar *own = verticalScrollBar();
    return {widget() && widget()->height() > height(), own->minimum(), own->maximum()};
}

void BVRScrollArea::updateScrollBars()
{
    bars.update(horizontalAxis(), verticalAxis());
}

void BVRScrollArea::showOverlayBars()
{
    bars.show(horizontalAxis(), verticalAxis());
}

void BVRScrollArea::hideOverlayBars()
{
    bars.hide();
}

void BVRScrollArea::syncOverlayBars()
{
    bars.sync(QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value()));
}

void BVRScrollArea::mousePressEvent(QMouseEvent *event)
{
    QScrollArea::mousePressEvent(event);
    lastFingerPos = event->pos();
}

void BVRScrollArea::mouseMoveEvent(QMouseEvent *event)
{
    QScrollArea::mouseMoveEvent(event);
    const QPoint p = event->pos();
    const QPoint d = p - lastFingerPos;
    const int h = horizontalScrollBar()->value();
    const int v = verticalScrollBar()->value();
    int newH = h;
    int newV = v;

    // Example: a first move of 30 px right engages X, since 30 > 25, and newH becomes h - 30.
    // Because lastFingerPos is then reset on that axis, later moves follow every pixel, even ones
    // under the threshold.
    if (draggingX || qAbs(d.x()) > DragThreshold) {
        lastFingerPos.setX(p.x());
        newH = h - d.x();
        if (!draggingX) {
            draggingX = true;
            showOverlayBars();
        }
    }
    if (draggingY || qAbs(d.y()) > DragThreshold) {
        lastFingerPos.setY(p.y());
        newV = v - d.y();
        if (!draggingY) {
            draggingY = true;
            showOverlayBars();
        }
    }
    if (newH == h && newV == v)
        return;
    // setValue clamps each value to the built-in bar's range, so a drag past an edge stops at that
    // edge.
    verticalScrollBar()->setValue(newV);
    horizontalScrollBar()->setValue(newH);
    // Copies the clamped values onto the overlay bars.
    syncOverlayBars();
}

void BVRScrollArea::mouseReleaseEvent(QMouseEvent *event)
{
    QScrollArea::mouseReleaseEvent(event);
    draggingX = false;
    draggingY = false;
    hideOverlayBars();
}

void BVRScrollArea::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    updateScrollBars();
}
