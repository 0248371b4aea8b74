#ifndef BVRIMAGECONTAINER_H
#define BVRIMAGECONTAINER_H

#include "BVRTouchScrolling.h"
#include "IScrollable.h"

#include <QColor>
#include <QPixmap>
#include <QRect>
#include <QWidget>

// The page view: keeps the whole rendered page as a pixmap and paints the part its
// scroll point selects, so the kinetic scroller can move it tick by tick. It can show
// a frozen preview instead (while a page renders and while the user pinches) and the
// start screen with usage tips when no document is open.
class BVRImageContainer : public QWidget, public IScrollable
{
    Q_OBJECT

public:
    // Where a pinch preview comes from: the rectangle to copy (out of the page, or
    // out of the width-scaled copy when fromScaled), the size to scale it to, and the
    // top-left corner of what it shows in the page re-rendered at the new zoom.
    struct PinchCrop
    {
        QRect source;
        bool fromScaled = false;
        QSize target;
        QPoint scrollPoint;
    };

    explicit BVRImageContainer(QWidget *parent = nullptr);

    void setImage(const QPixmap &page);
    void clearImage();
    bool hasImage() const { return !pageImage.isNull(); }
    // A line shown in place of a page that could not be drawn; setImage and
    // clearImage take it away.
    void setMessage(const QString &text);
    const QString &getMessage() const { return message; }

    QPoint getScrollPoint() const;
    void setScrollPoint(const QPoint &point);
    QPoint getMaxScrollPoint() const;

    void setPreviewMode(bool on);
    bool isPreviewMode() const { return previewMode; }
    void setPreviewPixmap(const QPixmap &pixmap);
    const QPixmap &getPreviewPixmap() const { return previewImage; }
    void clearPreview();

    void setStartScreen(bool on);
    bool isStartScreen() const { return startScreen; }

    void setBackgroundColor(const QColor &color);
    QColor getBackgroundColor() const { return backgroundColor; }

    void setMaxZoomFactor(double factor);
    double maxZoomFactor() const { return maxZoomFactorValue; }

    BVRKineticScroller *getKineticScroller() const { return touch.getScroller(); }

    QScrollBar *horizontalOverlayBar() const { return touch.getBars().horizontal(); }
    QScrollBar *verticalOverlayBar() const { return touch.getBars().vertical(); }
    void updateScrollBars();

    // The steps of a pinch gesture, as the gesture's states reach them; each
    // gesture event stops the scroller first.
    void pinchArrived();
    void startPinch();
    void finishPinch();
    void cancelPinch();
    void updatePinchPreview(double factor);
    double getZoomFactor() const { return zoomFactor; }
    QPoint getPinchScrollPoint() const { return pinchScrollPoint; }

    // The preview of the visible part scaled by factor about its centre, widened to
    // fill the view where the page allows; scaledSize is the size of the page copy
    // scaled to the view's width (empty when there is none).
    static PinchCrop pinchCrop(const QSize &page, const QSize &view, const QPoint &scroll,
                               double factor, const QSize &scaledSize);

    // The start screen for a screen of the given size.
    static QPixmap paintStartScreen(const QSize &screen);

    // IScrollable
    QPoint getScrollPosition() const override { return getScrollPoint(); }
    QPoint getMaxScrollPosition() const override { return getMaxScrollPoint(); }
    void setScrollPosition(const QPoint &pos) override { setScrollPoint(pos); }
    void installScrollFilter(QObject *filter) override;
    void removeScrollFilter(QObject *filter) override;
    QPoint mapFromGlobalPos(const QPoint &global) const override;

signals:
    void pinchZoomRequested(double factor, QPoint scrollPoint);
    void doubleClicked(QPoint pos);
    void prevPageRequest();
    void nextPageRequest();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void ensureScaledImage();
    // How far the page can scroll in the view, each axis from 0; (0, 0) without a page.
    QPoint pageScrollLimit() const;
    BVRTouchScrolling::Axes overlayAxes() const;

    QPixmap pageImage;
    QString message;
    // The page scaled to the view's width, the cheaper source of shrinking previews;
    // made at pinch start for the view's real width, dropped when either changes.
    QPixmap scaledImage;
    QPixmap previewImage;
    // The start screen as large as the window, painted again when the window's size
    // has changed since.
    QPixmap startScreenImage;
    QPoint scrollPoint;
    double zoomFactor = 1.0;
    QPoint pinchScrollPoint;
    bool previewMode = false;
    QColor backgroundColor = Qt::black;
    double maxZoomFactorValue = 1.0;
    bool startScreen = false;
    BVRTouchScrolling touch;
};

#endif // BVRIMAGECONTAINER_H
