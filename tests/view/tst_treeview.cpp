/*
 * Checks how BVRTreeView and its kinetic scroller turn presses and releases on the viewport into
 * selection, clicks and per-pixel scrolling. A proxy style is installed once for the whole run.
 * init() then builds a 100-row model in a shown 480 by 640 tree with manual scroller ticks, and
 * cleanup() deletes the parent and with it the tree and model. Signal spies count clicked,
 * doubleClicked and activated signals. flushPosted() runs after each release, before counting, so
 * that events posted during the release have been handled.
 */
#include "BVRKineticScroller.h"
#include "BVRProxyStyle.h"
#include "BVRTreeView.h"
#include "ViewTestUtil.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QtTest>

using namespace ViewTest;

class TestTreeView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void tapSelectsAtPressAndClicksAtRelease();
    void dragScrollsWithoutClick();
    void doubleTapClicksOnce();
    void tapOnEmptySpot();

private:
    // Returns the centre of a row's cell in viewport coordinates, which is where press() and
    // move() deliver their events.
    QPoint rowCentre(int row) const;

    QWidget *parent = nullptr;
    BVRTreeView *tree = nullptr;
    QStandardItemModel *model = nullptr;
};

void TestTreeView::initTestCase()
{
    QApplication::setStyle(new BVRProxyStyle);
}

void TestTreeView::init()
{
    parent = new QWidget;
    parent->resize(480, 640);
    model = new QStandardItemModel(parent);
    for (int i = 0; i < 100; ++i)
        model->appendRow(new QStandardItem(QStringLiteral("Row %1").arg(i)));
    tree = new BVRTreeView(parent);
    tree->setGeometry(0, 0, 480, 640);
    tree->setModel(model);
    tree->setHeaderHidden(true);
    tree->getKineticScroller()->setManualTicks(true);
    parent->show();
    QVERIFY(QTest::qWaitForWindowExposed(parent));
}

void TestTreeView::cleanup()
{
    delete parent;
    parent = nullptr;
}

QPoint TestTreeView::rowCentre(int row) const
{
    return tree->visualRect(model->index(row, 0)).center();
}

void TestTreeView::tapSelectsAtPressAndClicksAtRelease()
{
    QCOMPARE(tree->verticalScrollMode(), QAbstractItemView::ScrollPerPixel);
    QSignalSpy clicked(tree, &QAbstractItemView::clicked);
    QWidget *viewport = tree->viewport();
    const QPoint p = rowCentre(3);
    // The selection and current index change at the press itself, while clicked waits for the
    // release.
    press(viewport, p);
    QCOMPARE(tree->currentIndex().row(), 3);
    QVERIFY(tree->selectionModel()->isSelected(model->index(3, 0)));
    QCOMPARE(clicked.count(), 0);
    release(viewport, p);
    flushPosted();
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.at(0).at(0).toModelIndex().row(), 3);
}

void TestTreeView::dragScrollsWithoutClick()
{
    QSignalSpy clicked(tree, &QAbstractItemView::clicked);
    QWidget *viewport = tree->viewport();
    BVRKineticScroller *scroller = tree->getKineticScroller();
    const QPoint p = rowCentre(5);
    press(viewport, p);
    // A 13 px step comes first, then 100 px in all. After one tick the bar value equals the finger
    // travel, because the view scrolls per pixel.
    move(viewport, p - QPoint(0, 13));
    move(viewport, p - QPoint(0, 100));
    scroller->tick();
    QCOMPARE(tree->verticalScrollBar()->value(), 100); // per pixel
    release(viewport, p - QPoint(0, 100));
    scroller->stopScrolling();
    flushPosted();
    QCOMPARE(clicked.count(), 0);
    // The press had already made row 5 current, and the drag neither clicks nor moves it.
    QCOMPARE(tree->currentIndex().row(), 5);
}

void TestTreeView::doubleTapClicksOnce()
{
    QSignalSpy clicked(tree, &QAbstractItemView::clicked);
    QSignalSpy doubles(tree, &QAbstractItemView::doubleClicked);
    QSignalSpy activated(tree, &QAbstractItemView::activated);
    QWidget *viewport = tree->viewport();
    const QPoint p = rowCentre(2);
    press(viewport, p);
    release(viewport, p);
    flushPosted();
    // The second tap arrives as a double-click event. It must produce no further click, no
    // doubleClicked and no activated.
    doubleClick(viewport, p);
    release(viewport, p);
    flushPosted();
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(doubles.count(), 0);
    QCOMPARE(activated.count(), 0);
}

void TestTreeView::tapOnEmptySpot()
{
    // Only rows 0 to 2 remain, so y 600 falls below the last row.
    model->removeRows(3, 97);
    tree->setCurrentIndex(model->index(1, 0));
    const QPoint below(100, 600);
    QVERIFY(!tree->indexAt(below).isValid());
    press(tree->viewport(), below);
    // A press on empty space clears the current index that was set just above.
    QVERIFY(!tree->currentIndex().isValid());
    release(tree->viewport(), below);
    flushPosted();
}

QTEST_MAIN(TestTreeView)
#include "tst_treeview.moc"
