#ifndef BVRRENDERCYCLE_H
#define BVRRENDERCYCLE_H

#include <QList>
#include <QObject>
#include <functional>

class BVRAbstractDocument;
class BVRRenderThread;

// The one render cycle of the reader: what may happen while a page renders. A
// render is in flight from its start until its client has shown the result; the
// client neither changes nor asks the document meanwhile, and a command that must
// change it is kept here and carried out, in order, once the result has been shown.
// The view of the last render or opening is held as a value, for whoever needs the
// zoom or the page while the document may not be asked.
//
// The client connects the thread's renderDone to the slot that shows the result and
// asks isRenderOver() there first, with the number the notification carries.
class BVRRenderCycle : public QObject
{
    Q_OBJECT

public:
    // What a page was last rendered with, or opened at.
    struct View
    {
        int page = 0;
        int zoom = 100;
        bool fitToWidth = false;
        int rotation = 0;
    };

    // A command given for whichever document is open when it runs.
    static constexpr int AnyDocument = -1;

    // Renders through the thread, which it does not own.
    BVRRenderCycle(BVRRenderThread *thread, QObject *parent);

    // Starts the render of the page in the thread, and notes the document's view.
    // False, with nothing started, while a render is in flight or the thread has not
    // let go of the last one. Every render, in either thread, begins with the
    // document's stop withdrawn.
    bool start(BVRAbstractDocument *document, int page);
    // The same in the GUI thread, which the library holds until the page is drawn;
    // the client shows the result after it.
    void renderInGuiThread(BVRAbstractDocument *document, int page);

    bool isInFlight() const { return inFlight; }
    // Whether the end of the render numbered render is that of the render in flight,
    // so that its result can be shown: false for a notification of an end that has
    // already been handled, of an earlier render, or that comes while none is in flight.
    bool isRenderOver(int render) const { return inFlight && render == started; }
    // The result has been shown: the render is over, and the view is the
    // document's as the render left it (a fit to the width sets the zoom).
    void shown(BVRAbstractDocument *document);

    // Asks the render in flight to end as soon as the library lets go; it leaves no
    // result and ends as always. Safe from any thread: it reads nothing the GUI thread
    // writes; never waits.
    void stop();
    // Whether the thread lets go of the document within waitMs.
    bool waitForThread(int waitMs);

    // Another document is being opened: the commands kept for the one before are
    // dropped, and no view is known until keepView.
    void newOpening();
    // The number of the opening now open, for defer.
    int opening() const { return openings; }
    const View &view() const { return lastView; }
    // Notes the view of the document at the page; only while it may be asked.
    void keepView(BVRAbstractDocument *document, int page) { lastView = viewOf(document, page); }

    // Keeps a command that changes the document while a render is in flight (true).
    // One meant for the document of an opening (forDocument: its opening(), or
    // AnyDocument) is dropped (true), then or when its turn comes, once another has
    // been opened. False: the caller carries it out now.
    bool defer(std::function<void()> command, int forDocument);
    // Carries out the kept commands once the result has been shown. Each that starts
    // a render keeps the rest waiting for that one.
    void runKeptCommands();
    void dropKeptCommands() { keptCommands.clear(); }

private:
    static View viewOf(BVRAbstractDocument *document, int page);
    bool isForOpenDocument(int forDocument) const
    {
        return forDocument == AnyDocument || forDocument == openings;
    }

    struct Command
    {
        int forDocument;
        std::function<void()> run;
    };

    BVRRenderThread *thread;
    View lastView;
    bool inFlight = false;
    // The number of the last render started here, in either thread: the thread's
    // notifications carry the number of theirs, so that a late or stray one is never
    // taken for the end of the render in flight.
    int started = 0;
    int openings = 0;
    QList<Command> keptCommands;
    bool runningCommands = false;
};

#endif // BVRRENDERCYCLE_H
