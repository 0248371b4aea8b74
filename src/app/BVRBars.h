#ifndef BVRBARS_H
#define BVRBARS_H

#include <QSize>

class QLabel;
class QPushButton;
class QWidget;

// The window's two bars, 48-pixel strips along its top and bottom edges. Their
// widgets are children of the window, so that they lie above the page views and
// panels created before them, and are placed by hand for any window size.
class BVRBars
{
public:
    static constexpr int Height = 48;

    struct TopBar
    {
        QPushButton *documentButton;
        QLabel *pageLabel;
        QLabel *zoomLabel;
        QPushButton *zoomOutButton;
        QPushButton *zoomInButton;
    };

    struct BottomBar
    {
        QPushButton *prevButton;
        QPushButton *nextButton;
        QPushButton *openButton;
        QPushButton *advancedButton;
    };

    // Each creates its widgets left to right, in stacking order; only the open
    // and logo buttons start enabled.
    static TopBar createTopBar(QWidget *window);
    static BottomBar createBottomBar(QWidget *window);

    // Top, at y 0: document button, page label, zoom label, zoom out, zoom in; a
    // seventh of the width each, the page label two, the zoom label the rest.
    static void layout(const TopBar &bar, int width);
    // Bottom, along the lower edge: previous, next and open a quarter of the width
    // each, the logo button the rest.
    static void layout(const BottomBar &bar, const QSize &windowSize);

    // The bar labels' text size, as the window's style sheet gives it.
    static constexpr int TextPixelSize = 22;
    // Keeps the label's text whole: when it is wider than the label at the bars'
    // text size, the label takes the largest smaller size at which it fits.
    static void fitText(QLabel *label);
};

#endif // BVRBARS_H
