#ifndef BVRRENDERTHREAD_H
#define BVRRENDERTHREAD_H

#include <QAtomicInt>
#include <QThread>

class BVRAbstractDocument;

// Renders one page of one document away from the GUI thread and always reports
// the end with renderDone(). The owner keeps the document alive and untouched
// from start() until it has handled renderDone().
class BVRRenderThread : public QThread
{
    Q_OBJECT

public:
    explicit BVRRenderThread(QObject *parent = nullptr);
    ~BVRRenderThread() override;

    void setDocument(BVRAbstractDocument *document) { this->document = document; }
    void setPage(int page) { this->page = page; }

    // Start a render. A start while a render is in progress is dropped; a start
    // made once renderDone() has gone out always runs, even while run() is still
    // returning.
    void start(QThread::Priority priority = QThread::InheritPriority);
    // True from start() until renderDone() has been emitted.
    bool isRunning() const;

signals:
    void renderDone();

protected:
    void run() override;

private:
    BVRAbstractDocument *document = nullptr;
    int page = 0;
    // Set just before renderDone() is emitted, cleared when the next render starts.
    QAtomicInt done{0};
};

#endif // BVRRENDERTHREAD_H
