/*
 * Stores the mode as an int in a dynamic property on the window and reads it back, giving
 * Automatic when it was never set.
 */
#include "BVROrientation.h"

#include <QVariant>
#include <QWidget>

namespace {
const char kProperty[] = "_bvr_orientation";
}

void BVROrientation::setMode(QWidget *window, Mode mode)
{
    window->setProperty(kProperty, static_cast<int>(mode));
}

BVROrientation::Mode BVROrientation::mode(const QWidget *window)
{
    const QVariant value = window->property(kProperty);
    return value.isValid() ? static_cast<Mode>(value.toInt()) : Automatic;
}
