#ifndef BVRMODALLOOP_H
#define BVRMODALLOOP_H

#include <QEventLoop>
#include <QObject>
#include <QPointer>

class QWidget;

// The nested event loop in which a dialog laid over the window waits for its
// answer. Nothing can answer a dialog over a window that is closing, and a loop
// entered then would also swallow the request to quit that the closing posted: so
// a loop does not start once the window is hidden (or the application is going
// down), and a running one ends when the window hides. While a loop runs, input
// meant for anything outside its dialog is not to be acted on (see blocks).
class BVRModalLoop : public QObject
{
    Q_OBJECT

public:
    // The loop of dialog, whose parent is the window it covers.
    explicit BVRModalLoop(QWidget *dialog);

    // Shows the dialog, calls shown and runs until quit(); the dialog hides itself
    // afterwards. Returns false when the loop did not end by quit(): it did not
    // start (the dialog stays hidden), or the window closed under it.
    template <typename Shown> bool exec(Shown shown)
    {
        if (!begin())
            return false;
        shown();
        return run();
    }
    bool exec()
    {
        return exec([] {});
    }
    void quit();

    // The dialog of the innermost loop that runs, or null.
    static QWidget *activeDialog();
    // Whether event is input meant for receiver, a widget outside the innermost
    // dialog whose loop runs: input that must not be acted on meanwhile.
    static bool blocks(QObject *receiver, QEvent *event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool begin();
    bool run();

    QWidget *dialog;
    QPointer<QWidget> window;
    QEventLoop loop;
    bool answered = false;
};

#endif // BVRMODALLOOP_H
