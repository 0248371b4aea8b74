#ifndef BVRPINCH_H
#define BVRPINCH_H

#include <QGestureEvent>
#include <QPinchGesture>

#include <algorithm>
#include <cmath>

// What the two pinch-zooming views share: the range a pinch's scale factor is held
// to, and the routing of a gesture event's pinch to the view's four pinch steps.
struct BVRPinch
{
    // The gesture can report 0, infinity or NaN, and the views divide by the factor
    // and turn products with it into ints.
    static constexpr double MinFactor = 0.05;
    static constexpr double MaxFactor = 20.0;

    // Caps factor at upper, then holds it to MinFactor..MaxFactor. Returns false (and
    // leaves factor alone) for NaN, which carries no usable change.
    static bool bound(double &factor, double upper = MaxFactor)
    {
        if (std::isnan(factor))
            return false;
        double f = factor;
        if (!std::isnan(upper))
            f = std::min(f, upper);
        f = std::max(f, MinFactor);
        f = std::min(f, MaxFactor);
        factor = f;
        return true;
    }

    // Sends the pinch of a gesture event to view's startPinch, finishPinch,
    // cancelPinch or, when the scale changed, update with the total scale factor.
    // Returns false for events that are not gesture events.
    template<class View>
    static bool deliver(QEvent *event, View *view, void (View::*update)(double))
    {
        if (event->type() != QEvent::Gesture)
            return false;
        QGesture *gesture = static_cast<QGestureEvent *>(event)->gesture(Qt::PinchGesture);
        if (!gesture)
            return true;
        auto *pinch = static_cast<QPinchGesture *>(gesture);
        view->pinchArrived();
        switch (pinch->state()) {
        case Qt::GestureStarted:
            view->startPinch();
            break;
        case Qt::GestureFinished:
            view->finishPinch();
            break;
        case Qt::GestureCanceled:
            view->cancelPinch();
            break;
        case Qt::GestureUpdated:
            if (pinch->totalChangeFlags() & QPinchGesture::ScaleFactorChanged)
                (view->*update)(pinch->totalScaleFactor());
            break;
        default:
            break;
        }
        return true;
    }
};

#endif // BVRPINCH_H
