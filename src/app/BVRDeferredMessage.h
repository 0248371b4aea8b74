#ifndef BVRDEFERREDMESSAGE_H
#define BVRDEFERREDMESSAGE_H

#include <QObject>
#include <QString>

class QWidget;

// Shows the shell's info messages in a message box over the window. While the
// window is being built there is no event loop yet and the splash screen lies on
// top, so a box could be neither seen nor answered: a message met then is kept
// and shown once the event loop runs and the splash screen has gone.
class BVRDeferredMessage : public QObject
{
    Q_OBJECT

public:
    explicit BVRDeferredMessage(QWidget *window);

    // Shows the box and returns once it is answered; while held, keeps the text
    // instead (a later message replaces an earlier one) and returns at once.
    void show(const QString &text);
    // Ends the hold that starts with construction; a kept message follows.
    void release();

    // True while a splash screen is up: it stays above everything, and a box or
    // prompt opened under it could never be answered.
    static bool splashScreenShown();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    // The window the boxes cover: the parent.
    QWidget *window() const;

    bool held = true;
    QString kept;
    int timerId = -1;
};

#endif // BVRDEFERREDMESSAGE_H
