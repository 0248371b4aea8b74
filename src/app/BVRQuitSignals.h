#ifndef BVRQUITSIGNALS_H
#define BVRQUITSIGNALS_H

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP (a logout, `kill`, Ctrl+C) into a Qt signal in the
// GUI thread, so that the reader ended from outside closes its window in order: the
// session is saved and a render in flight finishes first. The handler only writes a
// byte to a pipe; the notifier reads it in the event loop. One object per process.
class BVRQuitSignals : public QObject
{
    Q_OBJECT

public:
    // Catches the signals from now on; what arrives is held until listen().
    explicit BVRQuitSignals(QObject *parent = nullptr);
    // Gives the default handling back.
    ~BVRQuitSignals() override;

    // Delivers the signals caught so far and from now on through quitRequested.
    void listen();

signals:
    void quitRequested();

private slots:
    void readPipe();

private:
    QSocketNotifier *notifier = nullptr;
};

#endif // BVRQUITSIGNALS_H
