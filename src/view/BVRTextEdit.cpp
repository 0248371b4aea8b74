#include "BVRTextEdit.h"

#include "BVRKineticScroller.h"
#include "BVRPinch.h"

#include <QScrollBar>

#include <cmath>

namespace {
constexpr int OverlayInset = 5;
}

BVRTextEdit::BVRTextEdit(QWidget *parent)
    : QTextEdit(parent)
    , bars(this, OverlayInset)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setReadOnly(true);
    // setReadOnly() resets the interaction flags, so this must come after it.
    setTextInteractionFlags(Qt::NoTextInteraction);
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QTextEdit::textChanged, this, &BVRTextEdit::onTextChanged);

    QFont f = font();
    f.setPointSize(BaseFontSize);
    setFont(f);

    // Touches stay unaccepted so Qt synthesises the mouse events for the scroller.
    setAttribute(Qt::WA_AcceptTouchEvents);
    grabGesture(Qt::PinchGesture);

    scroller = new BVRKineticScroller(this);
    scroller->setScrollable(this);
    connect(scroller, &BVRKineticScroller::scrollStarted, this, &BVRTextEdit::onScrollStarted);
    connect(scroller, &BVRKineticScroller::scrollChanged, this, &BVRTextEdit::onScrollChanged);
    connect(scroller, &BVRKineticScroller::scrollStopped, this, &BVRTextEdit::onScrollStopped);
    connect(scroller, &BVRKineticScroller::prevPageRequest, this, &BVRTextEdit::prevPageRequest);
    connect(scroller, &BVRKineticScroller::nextPageRequest, this, &BVRTextEdit::nextPageRequest);
    connect(scroller, &BVRKineticScroller::doubleClicked, this, &BVRTextEdit::doubleClicked);
}

BVRTextEdit::~BVRTextEdit()
{
    // Stopped while this view is whole; see the image view.
    scroller->stopScrolling();
    scroller->disconnect(this);
}

int BVRTextEdit::getZoom() const
{
    return 100 + ZoomStep * (font().pointSize() - baseFontSize);
}

void BVRTextEdit::zoomIn(int steps)
{
    int n = std::abs(steps);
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
    bars.sync(getScrollPosition());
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

BVROverlayBars::Axis BVRTextEdit::horizontalAxis() const
{
    const QScrollBar *own = horizontalScrollBar();
    return {document()->size().width() > width(), own->minimum(), own->maximum()};
}

BVROverlayBars::Axis BVRTextEdit::verticalAxis() const
{
    const QScrollBar *own = verticalScrollBar();
    return {document()->size().height() > height(), own->minimum(), own->maximum()};
}

void BVRTextEdit::updateScrollBars()
{
    bars.update(horizontalAxis(), verticalAxis());
}

void BVRTextEdit::onTextChanged()
{
    bars.sync(QPoint(0, 0));
}

void BVRTextEdit::onScrollStarted()
{
    bars.show(horizontalAxis(), verticalAxis());
}

void BVRTextEdit::onScrollStopped()
{
    bars.hide();
}

void BVRTextEdit::onScrollChanged()
{
    bars.sync(getScrollPosition());
}

void BVRTextEdit::resizeEvent(QResizeEvent *event)
{
    const QScrollBar *overlay = bars.vertical();
    const double ratio = overlay->maximum() == 0 ? 0.0 : double(overlay->value()) / overlay->maximum();
    QTextEdit::resizeEvent(event);
    updateScrollBars();
    QScrollBar *own = verticalScrollBar();
    own->setValue(static_cast<int>(own->maximum() * ratio));
    bars.vertical()->setValue(own->value());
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
    scroller->stopScrolling();
    pinchStartZoom = getZoom();
    scroller->setEnabled(false);
}

void BVRTextEdit::finishPinch()
{
    scroller->setEnabled(true);
    emit zoomUpdated();
}

void BVRTextEdit::cancelPinch()
{
    setZoom(pinchStartZoom);
    scroller->setEnabled(true);
}

void BVRTextEdit::updatePinchZoom(double factor)
{
    if (!BVRPinch::bound(factor))
        return;
    setZoom(static_cast<int>(std::trunc(pinchStartZoom * factor)));
}
