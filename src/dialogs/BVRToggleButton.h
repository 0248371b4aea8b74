#ifndef BVRTOGGLEBUTTON_H
#define BVRTOGGLEBUTTON_H

#include <QIcon>
#include <QPushButton>

// The on/off switch: a checkable button without text that shows one picture while
// on and another while off. The picture follows the checked state however it
// changes (a tap, setChecked, toggle(), a button group).
class BVRToggleButton : public QPushButton
{
    Q_OBJECT

public:
    explicit BVRToggleButton(QWidget *parent = nullptr);
    ~BVRToggleButton() override;

    // Replaces both pictures and shows the one for the current state.
    void setIcons(const QPixmap &on, const QPixmap &off);

private slots:
    void checkStateChanged(bool checked);

private:
    QIcon onIcon;
    QIcon offIcon;
};

#endif // BVRTOGGLEBUTTON_H
