/*
 * Wires a view to a kinetic scroller parented to it: the scroller moves the surface, and its
 * start, change and stop signals show, sync and hide the overlay bars, re-reading the view's axes
 * whenever the bars are shown or laid out.
 */
#include "BVRTouchScrolling.h"

#include "IScrollable.h"

BVRTouchScrolling::BVRTouchScrolling(QWidget *owner, IScrollable *surface, int inset,
                                     std::function<Axes()> viewAxes)
    : view(owner)
    , bars(owner, inset)
    , axes(std::move(viewAxes))
    , scroller(new BVRKineticScroller(owner))
{
    owner->setAttribute(Qt::WA_AcceptTouchEvents);
    owner->grabGesture(Qt::PinchGesture);
    scroller->setScrollable(surface);
    QObject::connect(scroller, &BVRKineticScroller::scrollStarted, owner, [this] {
        const Axes now = axes();
        bars.show(now.horizontal, now.vertical);
    });
    QObject::connect(scroller, &BVRKineticScroller::scrollChanged, owner,
                     [this, surface] { bars.sync(surface->getScrollPosition()); });
    QObject::connect(scroller, &BVRKineticScroller::scrollStopped, owner, [this] { bars.hide(); });
}

BVRTouchScrolling::~BVRTouchScrolling()
{
    scroller->stopScrolling();
    // The lambdas capture this but live as long as the view; disconnecting them keeps a late
    // signal from reaching this destroyed member.
    scroller->disconnect(view);
}

void BVRTouchScrolling::updateBars()
{
    const Axes now = axes();
    bars.update(now.horizontal, now.vertical);
}

void BVRTouchScrolling::syncBars(const QPoint &position)
{
    bars.sync(position);
}
