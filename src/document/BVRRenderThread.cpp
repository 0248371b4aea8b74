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

bool BVRRenderThread::startRender(BVRAbstractDocument *renderedDocument, int renderedPage, int number,
                                  QThread::Priority priority)
{
    if (isRendering())
        return false;
    // renderDone() is out and run() only has to return; QThread::start would drop
    // this request, so let the old run end first.
    QThread::wait();
    document = renderedDocument;
    page = renderedPage;
    render = number;
    stopAsked.store(false);
    done.storeRelease(0);
    QThread::start(priority);
    return true;
}

bool BVRRenderThread::isRendering() const
{
    return QThread::isRunning() && !done.loadAcquire();
}

void BVRRenderThread::run()
{
    BVRAbstractDocument *doc = document;
    const int pageNumber = page;
    const int number = render;
    if (doc && pageNumber > 0) {
        doc->followStop(&stopAsked);
        doc->renderPage(pageNumber);
        doc->followStop(nullptr);
        if (stopAsked.load())
            doc->requestStop();
    }
    done.storeRelease(1);
    emit renderDone(number);
}
