/*
 * Tests the busy spinner without waiting on real time for most cases. Each test finds the label's
 * own timer id through the event dispatcher and sends timer events with that id by hand, so each
 * frame step happens at a known point. It checks frame stepping and wrap-around, that foreign and
 * late ticks are ignored, that a real timer also advances frames, where the frame is drawn
 * (compared pixel for pixel), that a stopped label draws nothing, and that a deleted running label
 * leaves no timer.
 */
#include "BVRAnimationLabel.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QTimerEvent>
#include <QtTest>

// The busy spinner: its frame sequence under timer ticks and where it draws.
class TestAnimationLabel : public QObject
{
    Q_OBJECT

private:
    // Asks the thread's event dispatcher which timers are registered on the object; an empty list
    // means the label runs no timer.
    static QList<int> timerIds(QObject *object)
    {
        QList<int> ids;
        const auto timers = QAbstractEventDispatcher::instance()->registeredTimers(object);
        for (const auto &info : timers)
            ids.append(info.timerId);
        return ids;
    }

    // sendEvent delivers synchronously, so the label has handled the tick by the time this
    // returns.
    static void tick(QObject *label, int timerId)
    {
        QTimerEvent event(timerId);
        QCoreApplication::sendEvent(label, &event);
    }

    // Rendering onto a transparent image makes any pixel the label does not paint compare equal to
    // a transparent fill.
    static QImage renderOf(QWidget *widget)
    {
        QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }

    // A null pixmap means the frame resource is absent, so pixel checks cannot run.
    static bool framesBuiltIn() { return !QPixmap(BVRAnimationLabel::framePath(1)).isNull(); }

private slots:
    void startsHiddenAndStopped()
    {
        BVRAnimationLabel label;
        QVERIFY(!label.isVisible());
        QVERIFY(!label.isRunning());
        QCOMPARE(label.alignment(), Qt::AlignCenter);
        QVERIFY(timerIds(&label).isEmpty());
    }

    void ticksCycleThroughTenFramesWithOneTimer()
    {
        BVRAnimationLabel label;
        label.start();
        label.start(); // a second start neither restarts nor adds a timer
        const QList<int> ids = timerIds(&label);
        QCOMPARE(ids.size(), 1);
        const int id = ids.first();
        QCOMPARE(label.getCurrentFrame(), 0);

        tick(&label, id + 1000); // another timer's tick is ignored
        QCOMPARE(label.getCurrentFrame(), 0);

        // Starting at frame 0, the ticks walk frames 1 up to FrameCount - 1 one per tick.
        for (int expected = 1; expected < BVRAnimationLabel::FrameCount; ++expected) {
            tick(&label, id);
            QCOMPARE(label.getCurrentFrame(), expected);
        }
        tick(&label, id); // the tenth frame wraps to the first
        QCOMPARE(label.getCurrentFrame(), 0);

        tick(&label, id);
        tick(&label, id);
        // Two ticks after the wrap put the label on frame 2; starting again while running keeps
        // that frame.
        label.start();
        QCOMPARE(label.getCurrentFrame(), 2);

        label.stop();
        QVERIFY(!label.isRunning());
        QVERIFY(timerIds(&label).isEmpty());
        tick(&label, id); // a stopped label ignores late ticks
        QCOMPARE(label.getCurrentFrame(), 2);
        // Stopping a label that is already stopped must be harmless.
        label.stop();

        label.start(); // a new run starts at the first frame
        QCOMPARE(label.getCurrentFrame(), 0);
    }

    void realTimerAdvancesFrames()
    {
        BVRAnimationLabel label;
        label.resize(100, 100);
        label.show();
        label.start();
        QTRY_COMPARE_WITH_TIMEOUT(label.getCurrentFrame(), 2, 5000);
    }

    void drawPosition_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("origin");
        // The 64x64 frame is centred, with fractions dropped: (481 - 64) / 2 = 208.5 gives 208,
        // and (800 - 64) / 2 = 368. A label smaller than a frame gives negative offsets: (32 - 64)
        // / 2 = -16 and (20 - 64) / 2 = -22.
        QTest::newRow("481x800") << QSize(481, 800) << QPoint(208, 368);
        QTest::newRow("480x854") << QSize(480, 854) << QPoint(208, 395);
        QTest::newRow("smaller than a frame") << QSize(32, 20) << QPoint(-16, -22);
    }

    void drawPosition()
    {
        if (!framesBuiltIn())
            QSKIP("the spinner frames are not built into this binary");
        QFETCH(QSize, size);
        QFETCH(QPoint, origin);
        const QPixmap frame(BVRAnimationLabel::framePath(1));
        // The expected origins in the data rows hold only for a 64x64 frame.
        QCOMPARE(frame.size(), QSize(64, 64));

        BVRAnimationLabel label;
        label.setFixedSize(size);
        label.start();
        QCOMPARE(label.getFramePosition(), QPointF(origin));

        QImage expected(size, QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::transparent);
        {
            QPainter painter(&expected);
            painter.drawPixmap(origin, frame);
        }
        // The render must be exactly the first frame at the origin and nothing else.
        QCOMPARE(renderOf(&label), expected);
    }

    void stoppedLabelDrawsNothing()
    {
        BVRAnimationLabel label;
        label.setFixedSize(200, 200);
        label.show();
        label.start();
        label.stop();
        QImage empty(label.size(), QImage::Format_ARGB32_Premultiplied);
        empty.fill(Qt::transparent);
        QCOMPARE(renderOf(&label), empty);
    }

    // A label deleted while it runs leaves no timer behind, so no tick can reach freed
    // memory (the sanitizer pass sees frames that were not freed).
    void destroyedWhileRunning()
    {
        auto *label = new BVRAnimationLabel;
        label->resize(100, 100);
        label->show();
        label->start();
        QVERIFY(!timerIds(label).isEmpty());
        QObject *gone = label;
        delete label;
        // The address is used only to ask the dispatcher whether timers are still registered for
        // that object.
        QVERIFY(QAbstractEventDispatcher::instance()->registeredTimers(gone).isEmpty());
    }
};

QTEST_MAIN(TestAnimationLabel)
#include "tst_animationlabel.moc"
