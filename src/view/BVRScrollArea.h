#ifndef BVRSCROLLAREA_H
#define BVRSCROLLAREA_H

#include "BVROverlayBars.h"

#include <QScrollArea>

// The scroll area of the panels and dialog pages: dragged by the finger anywhere on
// content that does not take the press itself, without inertia, with thin overlay
// bars while dragging.
class BVRScrollArea : public QScrollArea
{
    Q_OBJECT

public:
    // Finger travel since the press after which an axis follows the finger.
    static constexpr int DragThreshold = 25;

    explicit BVRScrollArea(QWidget *parent = nullptr);
    ~BVRScrollArea() override;

    void updateScrollBars();
    void showOverlayBars();
    void hideOverlayBars();
    void syncOverlayBars();

    QScrollBar *horizontalOverlayBar() const { return bars.horizontal(); }
    QScrollBar *verticalOverlayBar() const { return bars.vertical(); }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    BVROverlayBars::Axis horizontalAxis() const;
    BVROverlayBars::Axis verticalAxis() const;

    BVROverlayBars bars;
    QPoint lastFingerPos;
    bool draggingX = false;
    bool draggingY = false;
};

#endif // BVRSCROLLAREA_H
