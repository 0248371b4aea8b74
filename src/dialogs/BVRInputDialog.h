#ifndef BVRINPUTDIALOG_H
#define BVRINPUTDIALOG_H

#include <QWidget>

class BVRModalLoop;

namespace Ui {
class BVRInputDialog;
}

// Asks for one line of text: a dimmed full-window overlay with Cancel and OK in a
// title bar, a prompt and a large line edit. While exec waits the line edit keeps
// the focus whatever is tapped; the on-screen keyboard opens with it and on a tap on
// it, and a tap elsewhere puts the keyboard away. exec blocks its caller in the
// dialog's own event loop until OK, Cancel or Return; the caller then reads the
// result and text.
class BVRInputDialog : public QWidget
{
    Q_OBJECT

public:
    enum Result { ResultOk = 1, ResultCancel = 2 };
    enum InputType { InputTypeText = 1, InputTypeNumber = 2 };

    explicit BVRInputDialog(QWidget *parent = nullptr);
    ~BVRInputDialog() override;

    void setPrompt(const QString &prompt);
    void setText(const QString &text);
    QString getText() const;
    void setInputType(InputType type);
    void setPasswordMode(bool password);
    // Returns at once, the dialog never shown, over a window that is closing; ends
    // unanswered when the window closes while it waits (BVRModalLoop).
    void exec();
    int getResult() const { return result; }

private slots:
    void on_okButton_clicked();
    void on_cancelButton_clicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void closeKeyboard();

    Ui::BVRInputDialog *ui;
    int result = ResultCancel;
    BVRModalLoop *loop;
    bool running = false;
};

#endif // BVRINPUTDIALOG_H
