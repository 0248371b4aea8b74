#ifndef BVRTEXTEDIT_H
#define BVRTEXTEDIT_H

#include "BVRTouchScrolling.h"
#include "IScrollable.h"

#include <QTextEdit>

// The text-mode view: a read-only text view scrolled by touch, with thin overlay
// bars, whose zoom is its font size (16 points is 100 %, each point 25 %, from 25 %
// to 400 %). A pinch changes the zoom live.
class BVRTextEdit : public QTextEdit, public IScrollable
{
    Q_OBJECT

public:
    static constexpr int BaseFontSize = 16;
    static constexpr int ZoomStep = 25;
    static constexpr int MinZoom = 25;
    static constexpr int MaxZoom = 400;

    explicit BVRTextEdit(QWidget *parent = nullptr);

    int getZoom() const;
    void setZoom(int percent);
    void resetZoom();
    void setScrollPoint(const QPoint &point);
    BVRKineticScroller *getKineticScroller() const { return touch.getScroller(); }

    QScrollBar *horizontalOverlayBar() const { return touch.getBars().horizontal(); }
    QScrollBar *verticalOverlayBar() const { return touch.getBars().vertical(); }
    void updateScrollBars();

    // The steps of a pinch gesture, as the gesture's states reach them (the text
    // view needs nothing at each gesture event; its scroller stops at the start).
    void pinchArrived();
    void startPinch();
    void finishPinch();
    void cancelPinch();
    void updatePinchZoom(double factor);

    // IScrollable
    QPoint getScrollPosition() const override;
    QPoint getMaxScrollPosition() const override;
    void setScrollPosition(const QPoint &pos) override { setScrollPoint(pos); }
    void installScrollFilter(QObject *filter) override;
    void removeScrollFilter(QObject *filter) override;
    QPoint mapFromGlobalPos(const QPoint &global) const override;

public slots:
    // Whole font points, never beyond 25..400 %; the sign of steps is ignored.
    void zoomIn(int steps = 1);
    void zoomOut(int steps = 1);

signals:
    void nextPageRequest();
    void prevPageRequest();
    void doubleClicked(QPoint pos);
    void zoomUpdated();

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void onTextChanged();

private:
    BVRTouchScrolling::Axes overlayAxes() const;

    int baseFontSize = BaseFontSize;
    int pinchStartZoom = 100;
    BVRTouchScrolling touch;
};

#endif // BVRTEXTEDIT_H
