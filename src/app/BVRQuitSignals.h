#ifndef BVRQUITSIGNALS_H
#define BVRQUITSIGNALS_H

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP (a logout, `kill`, Ctrl+C) into a Qt signal in the
// GUI thread, so that the reader ended from outside closes its window in order: the
// session is saved and a render in flight is stopped. The handler only does what is
// safe there: it stops every render (the libraries look at an atomic flag between
// their steps) and writes a byte to a pipe, which the notifier reads in the event
// loop. One object per process.
class BVRQuitSignals : public QObject
{
    Q_OBJECT

public:
    // How long a render that was told to stop may keep the process once everything
    // worth keeping is stored.
    static constexpr int GraceMs = 400;

    // Catches the signals from now on; what arrives is held until listen().
    explicit BVRQuitSignals(QObject *parent = nullptr);
    // Gives the default handling back.
    ~BVRQuitSignals() override;

    // Delivers the signals caught so far and from now on through quitRequested.
    void listen();

    // Whether a quit signal has arrived; safe in any thread.
    static bool received();
    // Marks the GUI thread's stay inside a render that it makes itself, before the
    // event loop runs, with the session already stored. A quit signal that comes
    // meanwhile ends the process after GraceMs unless the render has returned by
    // then: a library may take a page's one large step without looking at the flag.
    static void setGuiThreadRendering(bool rendering);

signals:
    void quitRequested();

private slots:
    void readPipe();

private:
    QSocketNotifier *notifier = nullptr;
};

#endif // BVRQUITSIGNALS_H
