#ifndef BVRTOUCHSCROLLING_H
#define BVRTOUCHSCROLLING_H

#include "BVRKineticScroller.h"
#include "BVROverlayBars.h"

#include <QWidget>

#include <functional>

class IScrollable;

// How a page view meets the finger: touches stay unaccepted so that Qt synthesises
// the mouse events the kinetic scroller works on, while the pinch recogniser still
// sees them; the scroller's movement shows, moves and hides the overlay bars, and its
// page-turn and double-tap requests leave through the view's own signals.
//
// The view declares this member last, so that it is destroyed first: the scroller is
// then stopped while the view is whole, where it would otherwise report the stop from
// its own destructor into a half-destroyed view.
class BVRTouchScrolling
{
public:
    // The view's two directions, asked for whenever the bars are laid out.
    struct Axes
    {
        BVROverlayBars::Axis horizontal;
        BVROverlayBars::Axis vertical;
    };

    template<class View>
    BVRTouchScrolling(View *view, int inset, Axes (View::*axes)() const)
        : BVRTouchScrolling(view, view, inset, [view, axes] { return (view->*axes)(); })
    {
        QObject::connect(scroller, &BVRKineticScroller::prevPageRequest, view, &View::prevPageRequest);
        QObject::connect(scroller, &BVRKineticScroller::nextPageRequest, view, &View::nextPageRequest);
        QObject::connect(scroller, &BVRKineticScroller::doubleClicked, view, &View::doubleClicked);
    }
    ~BVRTouchScrolling();
    BVRTouchScrolling(const BVRTouchScrolling &) = delete;
    BVRTouchScrolling &operator=(const BVRTouchScrolling &) = delete;

    BVRKineticScroller *getScroller() const { return scroller; }
    const BVROverlayBars &getBars() const { return bars; }

    // Lays the bars out for the view's size and content; never shows a bar.
    void updateBars();
    void syncBars(const QPoint &position);

private:
    BVRTouchScrolling(QWidget *view, IScrollable *surface, int inset, std::function<Axes()> axes);

    QWidget *view;
    BVROverlayBars bars;
    std::function<Axes()> axes;
    BVRKineticScroller *scroller;
};

#endif // BVRTOUCHSCROLLING_H
