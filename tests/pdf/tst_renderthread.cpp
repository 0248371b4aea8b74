#include "BVRPopplerDocument.h"
#include "BVRRenderThread.h"
#include "PdfFixture.h"

#include <QAtomicInt>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Records the renders it is asked for; optionally blocks inside a render until
// released, so that a test can act while a render is in progress.
class CountingDocument : public BVRAbstractDocument
{
public:
    CountingDocument() : BVRAbstractDocument(QString(), nullptr) {}

    int getNumberOfPages() override { return 1000000; }
    void renderPage(int page) override
    {
        if (blocking) {
            entered.release();
            // Held until released, or until a stop, as a library that looks at it lets go.
            while (!proceed.tryAcquire(1, 5)) {
                if (isStopRequested()) {
                    stops.ref();
                    return;
                }
            }
        }
        lastPage = page;
        renders.ref();
    }
    QPixmap getCurrentPage() override { return QPixmap(); }
    bool isValid() override { return true; }
    int getMaxZoom() override { return 400; }
    int getMinZoom() override { return 25; }

    bool blocking = false;
    QSemaphore entered;
    QSemaphore proceed;
    int lastPage = 0;
    QAtomicInt renders;
    QAtomicInt stops;
};

// Counts renderDone in the thread that made it (the test's), so that counting and
// reading the count never race with the render thread as a signal spy would: a spy
// appends in the emitting thread.
class DoneCounter : public QObject
{
public:
    explicit DoneCounter(BVRRenderThread *thread)
    {
        connect(thread, &BVRRenderThread::renderDone, this, [this] { ++received; }, Qt::QueuedConnection);
    }
    int count() const { return received; }

private:
    int received = 0;
};

} // namespace

class TestRenderThread : public QObject
{
    Q_OBJECT

private slots:
    void doneWithoutDocumentOrPage();
    void startWhileRenderingIsRefused();
    void stopEndsOnlyTheRenderInProgress();
    void chainedRendersNeverDropAStart();
    void deletedRightAfterDone();
    void rendersPdfPage();
};

void TestRenderThread::doneWithoutDocumentOrPage()
{
    BVRRenderThread thread;
    DoneCounter done(&thread);
    QVERIFY(thread.startRender(nullptr, 1));
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 10000);

    CountingDocument doc;
    doc.lastPage = 7;
    QVERIFY(thread.startRender(&doc, 0));
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 2, 10000);
    QVERIFY(thread.startRender(&doc, -3));
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 3, 10000);
    QCOMPARE(doc.renders.loadAcquire(), 0);
    QCOMPARE(doc.lastPage, 7);
}

// A start while a render is in progress says so and changes nothing: the render in
// progress keeps its document and page, and no second render follows.
void TestRenderThread::startWhileRenderingIsRefused()
{
    CountingDocument doc;
    CountingDocument other;
    doc.blocking = true;
    BVRRenderThread thread;
    DoneCounter done(&thread);
    QVERIFY(thread.startRender(&doc, 1));
    QVERIFY(doc.entered.tryAcquire(1, 5000));
    QVERIFY(thread.isRendering());
    QVERIFY(!thread.startRender(&other, 2));
    doc.proceed.release();
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 10000);
    thread.wait();
    // Whatever the thread emitted has been posted by now.
    QCoreApplication::processEvents();
    QCOMPARE(done.count(), 1);
    QCOMPARE(doc.renders.loadAcquire(), 1);
    QCOMPARE(doc.lastPage, 1);
    QCOMPARE(other.renders.loadAcquire(), 0);
    QVERIFY(!thread.isRendering());
}

// A stop ends the render in progress, which still reports its end; once the owner
// has withdrawn it, the document's next render runs in full. A stop with no render in
// progress reaches no document.
void TestRenderThread::stopEndsOnlyTheRenderInProgress()
{
    CountingDocument doc;
    doc.blocking = true;
    BVRRenderThread thread;
    DoneCounter done(&thread);
    thread.stopRender();
    QVERIFY(!doc.isStopRequested());

    QVERIFY(thread.startRender(&doc, 3));
    QVERIFY(doc.entered.tryAcquire(1, 5000));
    thread.stopRender();
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 10000);
    QCOMPARE(doc.stops.loadAcquire(), 1);
    QCOMPARE(doc.renders.loadAcquire(), 0);
    QVERIFY(doc.isStopRequested());

    doc.withdrawStop();
    doc.blocking = false;
    QVERIFY(thread.startRender(&doc, 3));
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 2, 10000);
    QCOMPARE(doc.renders.loadAcquire(), 1);
    QCOMPARE(doc.lastPage, 3);
    QCOMPARE(doc.stops.loadAcquire(), 1);
}

void TestRenderThread::chainedRendersNeverDropAStart()
{
    // Each render is started from the slot that handles the previous one's
    // renderDone, as the main window does when it turns pages; the renders are
    // instant, so the start often arrives while run() is still returning. A
    // dropped start shows as a chain that stops moving.
    constexpr int Renders = 2000;
    CountingDocument doc;
    BVRRenderThread thread;
    int handled = 0;
    bool inOrder = true;
    bool started = true;
    QEventLoop loop;
    QTimer stall;
    stall.setSingleShot(true);
    stall.setInterval(5000);
    connect(&stall, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(&thread, &BVRRenderThread::renderDone, &loop, [&] {
        stall.start();
        ++handled;
        inOrder = inOrder && doc.lastPage == handled;
        QVERIFY(!thread.isRendering());
        if (handled == Renders) {
            loop.quit();
            return;
        }
        started = started && thread.startRender(&doc, handled + 1);
    });
    QVERIFY(thread.startRender(&doc, 1));
    stall.start();
    loop.exec();
    QVERIFY(started);
    QCOMPARE(handled, Renders);
    QCOMPARE(doc.renders.loadAcquire(), Renders);
    QVERIFY(inOrder);
}

void TestRenderThread::deletedRightAfterDone()
{
    // The owner may delete the thread as soon as it has handled renderDone.
    CountingDocument doc;
    for (int i = 0; i < 300; ++i) {
        auto *thread = new BVRRenderThread;
        QEventLoop loop;
        connect(thread, &BVRRenderThread::renderDone, &loop, [&] {
            delete thread;
            loop.quit();
        });
        QVERIFY(thread->startRender(&doc, 1));
        loop.exec();
    }
    QCOMPARE(doc.renders.loadAcquire(), 300);
}

void TestRenderThread::rendersPdfPage()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("thread.pdf");
    PdfPage first;
    first.mediaBox = "0 0 300 400";
    PdfPage second;
    second.lines = QStringList{"rendered in the background"};
    QVERIFY(writeFile(path, makePdf({first, second})));

    BVRPopplerDocument doc(path);
    QVERIFY(doc.isValid());
    BVRRenderThread thread;
    DoneCounter done(&thread);
    QVERIFY(thread.startRender(&doc, 1));
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 10000);
    QCOMPARE(doc.getCurrentPage().size(), QSize(300, 400));

    doc.setTextOnly(true);
    QVERIFY(thread.startRender(&doc, 2));
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 2, 10000);
    QVERIFY(doc.getText().contains(QLatin1String("rendered in the background")));
}

QTEST_MAIN(TestRenderThread)
#include "tst_renderthread.moc"
