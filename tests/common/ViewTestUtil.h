#ifndef VIEWTESTUTIL_H
#define VIEWTESTUTIL_H

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

// Mouse events sent straight to a widget, with every position given, the way Qt
// delivers what it synthesises from touches; they propagate to the parents as real
// ones do when the widget ignores them.
namespace ViewTest {

inline bool send(QWidget *target, QEvent::Type type, const QPoint &pos,
                 Qt::MouseButton button = Qt::LeftButton, Qt::MouseButtons buttons = Qt::LeftButton)
{
    QMouseEvent event(type, QPointF(pos), QPointF(target->window()->mapFromGlobal(target->mapToGlobal(pos))),
                      QPointF(target->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
    return QApplication::sendEvent(target, &event);
}

inline void press(QWidget *target, const QPoint &pos)
{
    send(target, QEvent::MouseButtonPress, pos);
}

inline void move(QWidget *target, const QPoint &pos)
{
    send(target, QEvent::MouseMove, pos, Qt::NoButton, Qt::LeftButton);
}

inline void release(QWidget *target, const QPoint &pos)
{
    send(target, QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton);
}

inline void doubleClick(QWidget *target, const QPoint &pos)
{
    send(target, QEvent::MouseButtonDblClick, pos);
}

// Delivers the posted events, among them the scroller's replayed taps.
inline void flushPosted()
{
    QCoreApplication::sendPostedEvents();
}

} // namespace ViewTest

#endif // VIEWTESTUTIL_H
