#ifndef BVRSTARTUPOPENING_H
#define BVRSTARTUPOPENING_H

#include <QObject>
#include <QString>

// What the window keeps about the document it opens at start-up until that opening
// has ended: the crash guard's mark on it, and its password prompt, which waits until
// the event loop runs and no splash screen lies over the window. Until its first page
// shows, the start has shown nothing: no session is stored, and a start that ends
// then, however it ends, leaves the mark for the next start to find.
class BVRStartupOpening : public QObject
{
    Q_OBJECT

public:
    explicit BVRStartupOpening(QObject *parent);

    // Marks the document being opened, so that a crash on the way does not repeat at
    // every start.
    void guard(const QString &path);
    // The document's first page is shown, or will not be: its mark goes. A page that
    // a quit signal stopped was not shown, and the mark stays.
    void finish();
    // A document is being opened at start-up and its first page has not shown.
    bool isUnderWay() const { return guarded; }

    // Asks for the password once the event loop runs: passwordDue follows, once.
    void deferPassword();
    bool isPasswordPending() const { return passwordPending; }

signals:
    void passwordDue();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    bool guarded = false;
    bool passwordPending = false;
    int passwordTimerId = -1;
};

#endif // BVRSTARTUPOPENING_H
