#ifndef BVRINFOMESSAGEBOX_H
#define BVRINFOMESSAGEBOX_H

#include <QWidget>

class BVRModalLoop;

namespace Ui {
class BVRInfoMessageBox;
}

// The shell's message box: a dimmed full-window overlay with a title, a wrapped
// message and one OK button. exec blocks its caller in a nested event loop until
// OK is pressed; the opener resizes it to the window and deletes it afterwards.
class BVRInfoMessageBox : public QWidget
{
    Q_OBJECT

public:
    BVRInfoMessageBox(QWidget *parent, const QString &title, const QString &text);
    ~BVRInfoMessageBox() override;

    // Returns at once, the dialog never shown, over a window that is closing; ends
    // unanswered when the window closes while it waits (BVRModalLoop).
    void exec();

private slots:
    void on_okButton_clicked();
    void on_cancelButton_clicked();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Ui::BVRInfoMessageBox *ui;
    // A child of the box, so not on exec's stack: the box deletes its children.
    BVRModalLoop *loop;
};

#endif // BVRINFOMESSAGEBOX_H
