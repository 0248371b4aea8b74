#ifndef BVRRENDERTHREAD_H
#define BVRRENDERTHREAD_H

#include <QAtomicInt>
#include <QThread>

#include <atomic>

class BVRAbstractDocument;

// Renders one page of one document away from the GUI thread and always reports
// the end with renderDone(), which carries the number the render was started with.
// The owner keeps the document alive and untouched from startRender() until it has
// handled renderDone(), stopping it aside.
class BVRRenderThread : public QThread
{
    Q_OBJECT

public:
    explicit BVRRenderThread(QObject *parent = nullptr);
    ~BVRRenderThread() override;

    // Renders the page (1-based) of the document; a missing document or a page below
    // 1 renders nothing, and renderDone() follows all the same. False, with nothing
    // changed, while a render is in progress: that request is the caller's to handle.
    // A start made once renderDone() has gone out always runs, even while run() is
    // still returning. A stop asked before it does not reach it.
    bool startRender(BVRAbstractDocument *document, int page, int render = 0,
                     QThread::Priority priority = QThread::InheritPriority);
    // True from startRender() until renderDone() has been emitted.
    bool isRendering() const;
    // Asks the render in progress to end as soon as the library lets go; it leaves no
    // result, and renderDone() follows as always. Nothing when none is in progress.
    // The request stays on the document until its owner withdraws it. Safe from any
    // thread: it only sets a flag of the thread's, which the document follows while
    // it renders here.
    void stopRender() { stopAsked.store(true); }

signals:
    // render: the number the render was started with.
    void renderDone(int render);

protected:
    void run() override;

private:
    BVRAbstractDocument *document = nullptr;
    int page = 0;
    int render = 0;
    std::atomic<bool> stopAsked{false};
    // Set just before renderDone() is emitted, cleared when the next render starts.
    QAtomicInt done{0};
};

#endif // BVRRENDERTHREAD_H
