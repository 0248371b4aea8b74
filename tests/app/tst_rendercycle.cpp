#include "BVRRenderCycle.h"
#include "BVRRenderThread.h"
#include "FakeDocument.h"

#include <QtTest>
#include <thread>

// The render cycle alone, with a fake document and a client that does what the
// window does: it shows the result of each real end, then runs the kept commands.
namespace {

struct Client : QObject
{
    // first: the client's connection to the thread is made before the cycle exists,
    // and the thread waits until the client has handled each end.
    explicit Client(bool first = false)
        : early(first ? connect(&thread, &BVRRenderThread::renderDone, this, &Client::ended,
                                Qt::BlockingQueuedConnection)
                      : QMetaObject::Connection())
    {
        if (!first)
            connect(&thread, &BVRRenderThread::renderDone, this, &Client::ended);
    }
    // A test that failed does not wait for a blocked page to give up.
    ~Client() override { cycle.stop(); }

    bool render(int page) { return cycle.start(&doc, page); }
    void ended(int render)
    {
        lastEnd = render;
        if (!cycle.isRenderOver(render)) {
            ++strays;
            return;
        }
        show();
        cycle.runKeptCommands();
    }
    // The page shown, 0 for a render that left nothing.
    void show()
    {
        const int page = doc.getCurrentPage().isNull() ? 0 : cycle.view().page;
        shown << page;
        log << QStringLiteral("shown %1").arg(page);
        cycle.shown(&doc);
    }
    // A kept command for the document now open that only notes that it ran.
    void keep(const QString &name, int forDocument)
    {
        QVERIFY(cycle.defer([this, name]() { log << name; }, forDocument));
    }

    std::shared_ptr<FakeStats> stats = std::make_shared<FakeStats>();
    FakeDocument doc{ QStringLiteral("fake.pdf"), nullptr, FakeConfig{ 5, false, stats } };
    BVRRenderThread thread;
    QMetaObject::Connection early;
    BVRRenderCycle cycle{ &thread, nullptr };
    QList<int> shown;
    QStringList log;
    int strays = 0;
    // The number the last notification carried.
    int lastEnd = 0;
};

// Starts a render of the page that stays inside the document until released or stopped.
void startBlocked(Client &c, int page)
{
    c.stats->blockNext = true;
    QVERIFY(c.render(page));
    QTRY_VERIFY(c.stats->rendering);
}

} // namespace

class TestRenderCycle : public QObject
{
    Q_OBJECT

private slots:
    // A notification that is not the end of the render in flight shows nothing and
    // leaves the render in flight.
    void strayEndIsIgnored_data()
    {
        QTest::addColumn<QString>("when");
        QTest::newRow("with no render started") << "idle";
        QTest::newRow("while the page renders") << "during";
        QTest::newRow("a second time for one end") << "again";
    }
    void strayEndIsIgnored()
    {
        QFETCH(QString, when);
        Client c;
        if (when == QLatin1String("idle")) {
            c.ended(0);
            QCOMPARE(c.strays, 1);
            QVERIFY(c.shown.isEmpty());
            QVERIFY(!c.cycle.isInFlight());
            return;
        }
        startBlocked(c, 2);
        if (when == QLatin1String("during")) {
            c.ended(0);
            QCOMPARE(c.strays, 1);
            QVERIFY(c.cycle.isInFlight());
        }
        c.stats->gate.release();
        QTRY_COMPARE(c.shown, QList<int>{ 2 });
        if (when == QLatin1String("again"))
            c.ended(c.lastEnd);
        QCOMPARE(c.strays, 1);
        QCOMPARE(c.shown, QList<int>{ 2 });
        QCOMPARE(int(c.stats->fetches), 1);
        QVERIFY(!c.cycle.isInFlight());
    }

    // The end of the render in flight is told from a stray one whatever the order in
    // which the cycle and its client were connected to the thread.
    void realEndWhateverTheOrderOfConnections()
    {
        Client c(true);
        QVERIFY(c.render(2));
        QTRY_COMPARE(c.shown, QList<int>{ 2 });
        QCOMPARE(c.strays, 0);
        QVERIFY(!c.cycle.isInFlight());
        QVERIFY(c.render(3));
        QTRY_COMPARE(c.shown, (QList<int>{ 2, 3 }));
        QCOMPARE(c.strays, 0);
    }

    // A start refused because the thread still renders changes nothing: the view
    // stays that of the page last shown, and the end of that other render is a stray.
    void refusedStartKeepsTheView()
    {
        Client c;
        c.doc.zoomIn();
        QVERIFY(c.render(2));
        QTRY_COMPARE(c.shown, QList<int>{ 2 });
        const BVRRenderCycle::View shown = c.cycle.view();

        c.stats->blockNext = true;
        QVERIFY(c.thread.startRender(&c.doc, 5));
        QTRY_VERIFY(c.stats->rendering);
        c.doc.zoomIn();
        QVERIFY(!c.render(4));
        QVERIFY(!c.cycle.isInFlight());
        QCOMPARE(c.cycle.view().page, 2);
        QCOMPARE(c.cycle.view().zoom, shown.zoom);

        c.stats->gate.release();
        QTRY_COMPARE(c.strays, 1);
        QCOMPARE(c.shown, QList<int>{ 2 });
        QCOMPARE(c.cycle.view().page, 2);
    }

    // Stops come from another thread all the while documents are rendered and
    // deleted: each render ends, drawn or stopped, and none touches a document gone.
    void stopsFromAnotherThreadWhileDocumentsComeAndGo()
    {
        auto stats = std::make_shared<FakeStats>();
        BVRRenderThread thread;
        BVRRenderCycle cycle(&thread, nullptr);
        bool ended = false;
        connect(&thread, &BVRRenderThread::renderDone, &cycle,
                [&](int render) { ended = cycle.isRenderOver(render); });
        std::atomic<bool> over{ false };
        std::thread stopper([&cycle, &over]() {
            while (!over.load())
                cycle.stop();
        });
        const auto join = qScopeGuard([&]() {
            over.store(true);
            stopper.join();
        });
        for (int round = 1; round <= 200; ++round) {
            auto doc = std::make_unique<FakeDocument>(QStringLiteral("fake.pdf"), nullptr,
                                                      FakeConfig{ 5, false, stats });
            ended = false;
            QVERIFY(cycle.start(doc.get(), 1 + round % 5));
            QVERIFY(QTest::qWaitFor([&ended]() { return ended; }, 10000));
            doc->getCurrentPage();
            cycle.shown(doc.get());
        }
        QCOMPARE(stats->renders + stats->stops, 200);
    }

    // Commands kept during a render run once it has been shown, in the order given;
    // one that starts a render keeps the rest waiting for that one.
    void keptCommandsRunInOrder()
    {
        Client c;
        startBlocked(c, 1);
        QVERIFY(c.cycle.defer([&c]() {
            c.log << QStringLiteral("A");
            QVERIFY(c.render(2));
        }, c.cycle.opening()));
        c.keep(QStringLiteral("B"), c.cycle.opening());
        c.keep(QStringLiteral("C"), BVRRenderCycle::AnyDocument);
        QCOMPARE(c.log, QStringList());

        c.stats->gate.release();
        QTRY_COMPARE(c.log.size(), 5);
        QCOMPARE(c.log, (QStringList{ "shown 1", "A", "shown 2", "B", "C" }));
        QCOMPARE(int(c.stats->callsDuringRender), 0);
        // Nothing is kept once no render is in flight.
        QVERIFY(!c.cycle.defer([]() {}, c.cycle.opening()));
    }

    // A kept command that waits in a nested loop, while the render it started ends
    // there, finishes before the next kept command runs; one kept meanwhile follows.
    void commandWaitingInANestedLoop()
    {
        Client c;
        startBlocked(c, 1);
        QVERIFY(c.cycle.defer([&c]() {
            c.log << QStringLiteral("A begins");
            QVERIFY(c.render(2));
            c.keep(QStringLiteral("C"), c.cycle.opening());
            QVERIFY(QTest::qWaitFor([&c]() { return c.shown.contains(2); }, 10000));
            c.log << QStringLiteral("A ends");
        }, c.cycle.opening()));
        c.keep(QStringLiteral("B"), c.cycle.opening());

        c.stats->gate.release();
        QTRY_COMPARE(c.log.size(), 6);
        QCOMPARE(c.log, (QStringList{ "shown 1", "A begins", "shown 2", "A ends", "B", "C" }));
    }

    // A command given for the open document is dropped once another has been opened,
    // whether that happened while it was kept or before it was given.
    void commandForAnotherDocumentIsDropped()
    {
        Client c;
        const int first = c.cycle.opening();
        startBlocked(c, 1);
        QVERIFY(c.cycle.defer([&c]() {
            c.cycle.newOpening();
            c.log << QStringLiteral("opened");
        }, BVRRenderCycle::AnyDocument));
        c.keep(QStringLiteral("for the first"), first);
        c.keep(QStringLiteral("for any"), BVRRenderCycle::AnyDocument);

        c.stats->gate.release();
        QTRY_COMPARE(c.log.size(), 3);
        QCOMPARE(c.log, (QStringList{ "shown 1", "opened", "for any" }));
        QVERIFY(c.cycle.defer([&c]() { c.log << QStringLiteral("late"); }, first));
        QCOMPARE(c.log.size(), 3);
    }

    // The view is the document's as a render starts and as its result shows (a fit to
    // the width sets the zoom in the render), and nothing is known after an opening.
    void viewOfTheLastRender()
    {
        Client c;
        c.doc.setRotation(90);
        c.doc.zoomToWidth(480);
        QVERIFY(c.render(3));
        const BVRRenderCycle::View started = c.cycle.view();
        QCOMPARE(started.page, 3);
        QCOMPARE(started.zoom, 100);
        QVERIFY(started.fitToWidth);
        QCOMPARE(started.rotation, 90);
        QTRY_COMPARE(c.shown, QList<int>{ 3 });
        QCOMPARE(c.cycle.view().zoom, 80); // 480 of 600 pixels
        QCOMPARE(c.cycle.view().page, 3);

        c.cycle.newOpening();
        QCOMPARE(c.cycle.view().page, 0);
        QCOMPARE(c.cycle.view().zoom, 100);
        QVERIFY(!c.cycle.view().fitToWidth);
        QCOMPARE(c.cycle.view().rotation, 0);
    }

    // A stop asked from another thread while the page is inside the document ends
    // the render without a result; it ends as any other, and the next render draws,
    // in either thread.
    void stopInsideTheLibrary_data()
    {
        QTest::addColumn<bool>("nextInGuiThread");
        QTest::newRow("next render in the render thread") << false;
        QTest::newRow("next render in the GUI thread") << true;
    }
    void stopInsideTheLibrary()
    {
        QFETCH(bool, nextInGuiThread);
        Client c;
        startBlocked(c, 3);
        std::thread stopper([&c]() { c.cycle.stop(); });
        stopper.join();
        QTRY_COMPARE(c.shown, QList<int>{ 0 });
        QCOMPARE(int(c.stats->stops), 1);
        QCOMPARE(int(c.stats->renders), 0);
        QVERIFY(!c.cycle.isInFlight());
        // A stop with nothing in flight reaches no render.
        c.cycle.stop();

        if (nextInGuiThread) {
            c.cycle.renderInGuiThread(&c.doc, 4);
            c.show();
        } else {
            QVERIFY(c.render(4));
        }
        QTRY_COMPARE(c.shown, (QList<int>{ 0, 4 }));
        QCOMPARE(int(c.stats->stops), 1);
        QCOMPARE(int(c.stats->renders), 1);
    }
};

QTEST_MAIN(TestRenderCycle)
#include "tst_rendercycle.moc"
