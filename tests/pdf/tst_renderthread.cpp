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
            proceed.acquire();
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
    void startWhileRunningIsDropped();
    void chainedRendersNeverDropAStart();
    void deletedRightAfterDone();
    void rendersPdfPage();
};

void TestRenderThread::doneWithoutDocumentOrPage()
{
    BVRRenderThread thread;
    DoneCounter done(&thread);
    thread.start();
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 10000);

    CountingDocument doc;
    doc.lastPage = 7;
    thread.setDocument(&doc);
    thread.setPage(0);
    thread.start();
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 2, 10000);
    thread.setPage(-3);
    thread.start();
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 3, 10000);
    QCOMPARE(doc.renders.loadAcquire(), 0);
    QCOMPARE(doc.lastPage, 7);
}

void TestRenderThread::startWhileRunningIsDropped()
{
    CountingDocument doc;
    doc.blocking = true;
    BVRRenderThread thread;
    DoneCounter done(&thread);
    thread.setDocument(&doc);
    thread.setPage(1);
    thread.start();
    QVERIFY(doc.entered.tryAcquire(1, 5000));
    QVERIFY(thread.isRunning());
    thread.start(); // dropped: a render is in progress
    doc.proceed.release();
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 10000);
    thread.wait();
    QTest::qWait(50);
    QCOMPARE(done.count(), 1);
    QCOMPARE(doc.renders.loadAcquire(), 1);
    QVERIFY(!thread.isRunning());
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
    thread.setDocument(&doc);
    int handled = 0;
    bool inOrder = true;
    QEventLoop loop;
    QTimer stall;
    stall.setSingleShot(true);
    stall.setInterval(5000);
    connect(&stall, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(&thread, &BVRRenderThread::renderDone, &loop, [&] {
        stall.start();
        ++handled;
        inOrder = inOrder && doc.lastPage == handled;
        QVERIFY(!thread.isRunning());
        if (handled == Renders) {
            loop.quit();
            return;
        }
        thread.setPage(handled + 1);
        thread.start();
    });
    thread.setPage(1);
    thread.start();
    stall.start();
    loop.exec();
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
        thread->setDocument(&doc);
        thread->setPage(1);
        QEventLoop loop;
        connect(thread, &BVRRenderThread::renderDone, &loop, [&] {
            delete thread;
            loop.quit();
        });
        thread->start();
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
    thread.setDocument(&doc);
    thread.setPage(1);
    thread.start();
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 10000);
    QCOMPARE(doc.getCurrentPage().size(), QSize(300, 400));

    doc.setTextOnly(true);
    thread.setPage(2);
    thread.start();
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 2, 10000);
    QVERIFY(doc.getText().contains(QLatin1String("rendered in the background")));
}

QTEST_MAIN(TestRenderThread)
#include "tst_renderthread.moc"
