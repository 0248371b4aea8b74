/*
 * Reports the override size when it is valid, otherwise the primary screen's geometry, otherwise a
 * fixed portrait rectangle.
 */
#include "BVRScreen.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {
QSize g_overrideSize;
}

QSize BVRScreen::size()
{
    return geometry().size();
}

QRect BVRScreen::geometry()
{
    if (g_overrideSize.isValid())
        return QRect(QPoint(0, 0), g_overrideSize);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        return screen->geometry();
    // With no screen at all, a 480 by 854 rectangle is reported.
    return QRect(0, 0, 480, 854);
}

bool BVRScreen::isPortrait()
{
    const QSize s = size();
    // A square screen counts as landscape.
    return s.height() > s.width();
}

void BVRScreen::setOverrideSize(const QSize &size)
{
    g_overrideSize = size;
}

void BVRScreen::showFullScreen(QWidget *widget)
{
    widget->setGeometry(geometry());
    widget->showFullScreen();
}
