#include "BVRRenderCycle.h"

#include "BVRAbstractDocument.h"
#include "BVRRenderThread.h"

BVRRenderCycle::BVRRenderCycle(BVRRenderThread *renderThread, QObject *parent)
    : QObject(parent), thread(renderThread)
{
    // Counted in the render thread before the client's queued notification is
    // posted, so that its slot finds the end counted.
    connect(thread, &BVRRenderThread::renderDone, this, [this]() { done.fetchAndAddOrdered(1); },
            Qt::DirectConnection);
}

bool BVRRenderCycle::start(BVRAbstractDocument *document, int page)
{
    if (inFlight)
        return false;
    keepView(document, page);
    // A stop that the thread's render in progress still has to see is left to it.
    if (thread->isRendering())
        return false;
    // A stop asked for an earlier render, one that may have come after that render
    // let go of the document, does not reach this one.
    document->withdrawStop();
    if (!thread->startRender(document, page))
        return false;
    inFlight = true;
    ++started;
    return true;
}

void BVRRenderCycle::renderInGuiThread(BVRAbstractDocument *document, int page)
{
    keepView(document, page);
    inFlight = true;
    document->withdrawStop();
    document->renderPage(page);
}

bool BVRRenderCycle::isRenderOver() const
{
    return inFlight && done.loadAcquire() >= started;
}

void BVRRenderCycle::shown(BVRAbstractDocument *document)
{
    keepView(document, lastView.page);
    inFlight = false;
}

void BVRRenderCycle::stop()
{
    thread->stopRender();
}

bool BVRRenderCycle::waitForThread(int waitMs)
{
    return thread->wait(static_cast<unsigned long>(waitMs));
}

void BVRRenderCycle::newOpening()
{
    ++openings;
    lastView = View();
}

void BVRRenderCycle::keepView(BVRAbstractDocument *document, int page)
{
    lastView.page = page;
    lastView.zoom = document->getZoom();
    lastView.fitToWidth = document->isZoomToWidth();
    lastView.rotation = document->getRotation();
}

bool BVRRenderCycle::defer(std::function<void()> command, int forDocument)
{
    if (!isForOpenDocument(forDocument))
        return true;
    if (!inFlight)
        return false;
    keptCommands.append(Command{ forDocument, std::move(command) });
    return true;
}

void BVRRenderCycle::runKeptCommands()
{
    // A command may wait in a nested loop (a message box) while another render
    // ends: the outer call goes on with the rest, in order.
    if (runningCommands)
        return;
    runningCommands = true;
    // One that opens a document leaves those given for the old one behind.
    while (!inFlight && !keptCommands.isEmpty()) {
        const Command command = keptCommands.takeFirst();
        if (isForOpenDocument(command.forDocument))
            command.run();
    }
    runningCommands = false;
}
