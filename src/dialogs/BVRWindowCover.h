#ifndef BVRWINDOWCOVER_H
#define BVRWINDOWCOVER_H

#include <QObject>

class QWidget;

// Keeps a dialog laid over the whole of its parent, the window: whenever the dialog
// shows it takes the parent's size, and while it is shown it follows every resize of
// the parent, so that a turn of the screen never uncovers what lies behind it. A
// hidden dialog keeps its size.
class BVRWindowCover : public QObject
{
    Q_OBJECT

public:
    // From now on for the dialog's whole life; nothing for a dialog without parent.
    static void install(QWidget *dialog);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit BVRWindowCover(QWidget *dialog);
    void cover();

    QWidget *dialog;
};

#endif // BVRWINDOWCOVER_H
