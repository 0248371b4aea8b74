#ifndef BVROVERLAYBARS_H
#define BVROVERLAYBARS_H

#include <QPoint>

class QScrollBar;
class QWidget;

// The pair of thin scroll bars that the touch views draw over their content while
// the user scrolls. They only show the position: nothing is connected to their
// values. The bars are Qt children of the owner, which deletes them.
class BVROverlayBars
{
public:
    static constexpr int Thickness = 10;

    // One direction's numbers: whether the content is larger than the owner that
    // way, and the range of positions.
    struct Axis
    {
        bool overflows;
        int minimum;
        int maximum;
    };

    BVROverlayBars(QWidget *owner, int inset);

    QScrollBar *horizontal() const { return hBar; }
    QScrollBar *vertical() const { return vBar; }

    // Hides a bar whose direction does not overflow, sets the ranges and page steps
    // and lays the bars out for the owner's size; never shows a bar.
    void update(const Axis &h, const Axis &v);
    // update(), then shows each bar whose direction overflows.
    void show(const Axis &h, const Axis &v);
    void hide();
    // Sets the bars' values (each clamps to its range).
    void sync(const QPoint &position);

private:
    QWidget *owner;
    int inset;
    QScrollBar *hBar;
    QScrollBar *vBar;
};

#endif // BVROVERLAYBARS_H
