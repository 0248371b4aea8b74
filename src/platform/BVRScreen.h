#ifndef BVRSCREEN_H
#define BVRSCREEN_H

#include <QRect>
#include <QSize>

class QWidget;

// The screen the reader runs on. Tests override its size so that layouts can be
// checked for portrait and landscape handsets on any machine.
class BVRScreen
{
public:
    static QSize size();
    static QRect geometry();
    static bool isPortrait();
    // An empty size returns to the primary screen.
    static void setOverrideSize(const QSize &size);

    // Shows the widget full screen; its geometry is set to the screen first so the
    // size is right at once, even where no window manager answers.
    static void showFullScreen(QWidget *widget);
};

#endif // BVRSCREEN_H
