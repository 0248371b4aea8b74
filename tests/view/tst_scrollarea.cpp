#include "BVRScrollArea.h"
#include "ViewTestUtil.h"

#include <QLabel>
#include <QScrollBar>
#include <QtTest>

using namespace ViewTest;

class TestScrollArea : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void construction();
    void verticalThreshold();
    void axesEngageIndependently();
    void releaseEndsDrag();
    void barsLayout();

private:
    QWidget *parent = nullptr;
    BVRScrollArea *area = nullptr;
    QLabel *label = nullptr;
};

void TestScrollArea::init()
{
    parent = new QWidget;
    parent->resize(480, 640);
    area = new BVRScrollArea(parent);
    area->setGeometry(0, 0, 480, 640);
    // A label takes no presses, so they reach the area as on the real panels.
    label = new QLabel(QStringLiteral("content"));
    label->setMinimumSize(480, 2000);
    area->setWidget(label);
    parent->show();
    QVERIFY(QTest::qWaitForWindowExposed(parent));
}

void TestScrollArea::cleanup()
{
    delete parent;
    parent = nullptr;
}

void TestScrollArea::construction()
{
    QCOMPARE(area->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(area->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QVERIFY(area->widgetResizable());
    QCOMPARE(area->frameShape(), QFrame::NoFrame);
    QCOMPARE(area->alignment(), Qt::AlignCenter);
    QCOMPARE(area->verticalScrollBar()->maximum(), 2000 - 640);
}

void TestScrollArea::verticalThreshold()
{
    QScrollBar *v = area->verticalScrollBar();
    v->setValue(500);
    press(label, QPoint(100, 800));
    move(label, QPoint(100, 775)); // 25 px: nothing
    QCOMPARE(v->value(), 500);
    QVERIFY(area->verticalOverlayBar()->isHidden());
    // 26 px: the content jumps by the whole travel (the label moves with it, so
    // later points are given in the area's frame through the label's new place).
    move(label, QPoint(100, 774));
    QCOMPARE(v->value(), 526);
    QVERIFY(!area->verticalOverlayBar()->isHidden());
    QCOMPARE(area->verticalOverlayBar()->value(), 526);
    // Then every pixel: finger at area y 800 - 500 - 27 = 273.
    move(area->viewport(), QPoint(100, 273));
    QCOMPARE(v->value(), 527);
    move(area->viewport(), QPoint(100, 373));
    QCOMPARE(v->value(), 427);
}

void TestScrollArea::axesEngageIndependently()
{
    QScrollBar *v = area->verticalScrollBar();
    QScrollBar *h = area->horizontalScrollBar();
    v->setValue(300);
    press(area->viewport(), QPoint(200, 200));
    // A mostly horizontal drag: the content only overflows vertically, so it shows
    // the vertical bar and changes nothing.
    move(area->viewport(), QPoint(240, 210));
    QVERIFY(!area->verticalOverlayBar()->isHidden());
    QVERIFY(area->horizontalOverlayBar()->isHidden());
    QCOMPARE(v->value(), 300);
    QCOMPARE(h->value(), 0);
    move(area->viewport(), QPoint(260, 240)); // y now 40 away: engages
    QCOMPARE(v->value(), 260);
}

void TestScrollArea::releaseEndsDrag()
{
    QScrollBar *v = area->verticalScrollBar();
    v->setValue(300);
    press(area->viewport(), QPoint(200, 200));
    move(area->viewport(), QPoint(200, 150));
    QCOMPARE(v->value(), 350);
    release(area->viewport(), QPoint(200, 150));
    QVERIFY(area->verticalOverlayBar()->isHidden());
    // A new press must pass the threshold again.
    press(area->viewport(), QPoint(200, 150));
    move(area->viewport(), QPoint(200, 130));
    QCOMPARE(v->value(), 350);
}

void TestScrollArea::barsLayout()
{
    label->setMinimumSize(1000, 2000);
    area->resize(480, 640);
    area->showOverlayBars();
    QCOMPARE(area->horizontalOverlayBar()->geometry(), QRect(0, 630, 470, 10));
    QCOMPARE(area->verticalOverlayBar()->geometry(), QRect(470, 0, 10, 630));
    QVERIFY(!area->horizontalOverlayBar()->isHidden());
    area->hideOverlayBars();
    area->resize(400, 500);
    QCOMPARE(area->horizontalOverlayBar()->geometry(), QRect(0, 490, 390, 10));
    QVERIFY(area->horizontalOverlayBar()->isHidden());
}

QTEST_MAIN(TestScrollArea)
#include "tst_scrollarea.moc"
