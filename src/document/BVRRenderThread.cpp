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

void BVRRenderThread::start(QThread::Priority priority)
{
    if (QThread::isRunning()) {
        if (!done.loadAcquire())
            return; // a render is in progress: the request is dropped
        // renderDone() is out and run() only has to return; QThread::start would
        // drop this request, so let the old run end first.
        QThread::wait();
    }
    done.storeRelease(0);
    QThread::start(priority);
}

bool BVRRenderThread::isRunning() const
{
    return QThread::isRunning() && !done.loadAcquire();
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
