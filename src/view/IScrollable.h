#ifndef ISCROLLABLE_H
#define ISCROLLABLE_H

#include <QPoint>

class QObject;

// A surface that the kinetic scroller can drive. It is the second base of a widget
// class; nobody deletes a widget through it, hence the protected destructor.
class IScrollable
{
public:
    // Current content offset, each axis in 0..maximum.
    virtual QPoint getScrollPosition() const = 0;
    // Largest offset per axis, 0 on an axis that does not overflow.
    virtual QPoint getMaxScrollPosition() const = 0;
    // Scrolls to pos; the surface clamps each axis to 0..maximum itself.
    virtual void setScrollPosition(const QPoint &pos) = 0;
    // Installs filter on every object that receives the surface's mouse events.
    virtual void installScrollFilter(QObject *filter) = 0;
    virtual void removeScrollFilter(QObject *filter) = 0;
    // Maps a screen point into the coordinates of the events the filter sees.
    virtual QPoint mapFromGlobalPos(const QPoint &global) const = 0;

protected:
    IScrollable() = default;
    IScrollable(const IScrollable &) = default;
    IScrollable &operator=(const IScrollable &) = default;
    ~IScrollable() = default;
};

#endif // ISCROLLABLE_H
