#ifndef BVRQUITSIGNALS_H
#define BVRQUITSIGNALS_H

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP (a logout, `kill`, Ctrl+C) into a Qt signal in the
// GUI thread, so that the reader ended from outside closes its window in order: the
// session is saved and a render in flight is stopped. The handler only does what is
// safe there: it stops every render (the libraries look at an atomic flag between
// their steps) and writes a byte to a pipe, which the notifier reads in the event
// loop. A signal ignored when the reader started (SIGHUP under nohup, SIGINT in a
// job started in the background) stays ignored. One object per process.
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
    // Marks the GUI thread's stay inside the library: a document it opens, a page it
    // draws before the event loop runs. Everything worth keeping is stored before it
    // goes in, or is not to be stored yet (the first page at start-up). A quit signal
    // that comes meanwhile, or came before and is not handled yet, ends the process
    // after GraceMs unless the library has returned by then: a library may take one
    // large step (a page's image, a damaged file's repair) without looking at the flag.
    static void setGuiThreadRendering(bool rendering);
    // Marks the save of a window that has closed and left the screen, which may wait
    // for another reader's save: a quit signal that comes meanwhile ends the process
    // after GraceMs unless the save has returned by then (at once where an earlier grace
    // is over). The file is only ever replaced by a rename, so it stays whole.
    static void setSavingAfterClose(bool saving);
    // Ends the process at once with the helper processes it started, for an end that
    // cannot wait for the library; safe in a signal handler.
    [[noreturn]] static void endNow(int code);

signals:
    void quitRequested();

private slots:
    void readPipe();

private:
    QSocketNotifier *notifier = nullptr;
};

#endif // BVRQUITSIGNALS_H
