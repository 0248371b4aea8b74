#include "BVRRenderThread.h"

#include "BVRAbstractDocument.h"

BVRRenderThread::BVRRenderThread(QObject *parent)
    : QThread(parent)
{
}

BVRRenderThread::~BVRRenderThread()
{
    // The owner may delete us right after handling renderDone(), while run()
    // is still returning; destroying a running QThread aborts the program.
    QThread::wait();
}

bool BVRRenderThread::startRender(BVRAbstractDocument *renderedDocument, int renderedPage,
                                  QThread::Priority priority)
{
    if (isRendering())
        return false;
    // renderDone() is out and run() only has to return; QThread::start would drop
    // this request, so let the old run end first.
    QThread::wait();
    document = renderedDocument;
    page = renderedPage;
    done.storeRelease(0);
    QThread::start(priority);
    return true;
}

bool BVRRenderThread::isRendering() const
{
    return QThread::isRunning() && !done.loadAcquire();
}

void BVRRenderThread::stopRender()
{
    if (isRendering() && document)
        document->requestStop();
}

void BVRRenderThread::run()
{
    BVRAbstractDocument *doc = document;
    const int pageNumber = page;
    if (doc && pageNumber > 0)
        doc->renderPage(pageNumber);
    done.storeRelease(1);
    emit renderDone();
}
