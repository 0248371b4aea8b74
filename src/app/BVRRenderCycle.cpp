#include "BVRRenderCycle.h"

#include "BVRAbstractDocument.h"
#include "BVRRenderThread.h"

BVRRenderCycle::BVRRenderCycle(BVRRenderThread *renderThread, QObject *parent)
    : QObject(parent), thread(renderThread)
{
}

bool BVRRenderCycle::start(BVRAbstractDocument *document, int page)
{
    if (inFlight)
        return false;
    // A stop that the thread's render in progress still has to see is left to it;
    // the view stays that of the page last shown.
    if (thread->isRendering())
        return false;
    const View view = viewOf(document, page);
    // A stop asked for an earlier render, one that may have come after that render
    // let go of the document, does not reach this one.
    document->withdrawStop();
    if (!thread->startRender(document, page, started + 1))
        return false;
    ++started;
    lastView = view;
    inFlight = true;
    return true;
}

void BVRRenderCycle::renderInGuiThread(BVRAbstractDocument *document, int page)
{
    keepView(document, page);
    inFlight = true;
    // No notification of an earlier render in the thread counts for this one.
    ++started;
    document->withdrawStop();
    document->renderPage(page);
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

BVRRenderCycle::View BVRRenderCycle::viewOf(BVRAbstractDocument *document, int page)
{
    View view;
    view.page = page;
    view.zoom = document->getZoom();
    view.fitToWidth = document->isZoomToWidth();
    view.rotation = document->getRotation();
    return view;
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
