#include "BVRImageContainer.h"
#include "BVRKineticScroller.h"
#include "BVRLanguage.h"
#include "ViewTestUtil.h"

#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace ViewTest;

namespace {

QPixmap solidPage(const QSize &size, const QColor &color)
{
    QPixmap pixmap(size);
    pixmap.fill(color);
    return pixmap;
}

// A page whose every pixel tells where it came from: red = x / 8, green = y / 8.
QPixmap codedPage(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = qRgb((x / 8) % 256, (y / 8) % 256, 128);
    }
    return QPixmap::fromImage(image);
}

class PaintCounter : public QObject
{
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

} // namespace

class TestImageContainer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void scrollPointClamps();
    void narrowPageIsCentred();
    void maxScrollPoint();
    void overlayBars_data();
    void overlayBars();
    void pinchCrop_data();
    void pinchCrop();
    void pinchSteps();
    void pinchCapsFactor();
    void shrinkPreviewUsesRealWidth();
    void startScreen();
    void previewPainting();
    void dragScrollsPage();
    void realPinchGesture();
    void oneFingerTouchScrolls();
    void touchDoubleTap();
    void destroyedMidFlick();

private:
    QWidget *parent = nullptr;
    BVRImageContainer *view = nullptr;
};

void TestImageContainer::init()
{
    parent = new QWidget;
    parent->resize(480, 640);
    view = new BVRImageContainer(parent);
    view->setGeometry(0, 0, 480, 640);
}

void TestImageContainer::cleanup()
{
    delete parent;
    parent = nullptr;
}

void TestImageContainer::scrollPointClamps()
{
    parent->show();
    QVERIFY(QTest::qWaitForWindowExposed(parent));
    PaintCounter counter;
    view->installEventFilter(&counter);
    view->setScrollPoint(QPoint(50, 50)); // no page: nothing
    QCOMPARE(view->getScrollPoint(), QPoint(0, 0));

    view->setImage(solidPage(QSize(1000, 3000), Qt::white));
    view->setScrollPoint(QPoint(-5, 10000));
    QCOMPARE(view->getScrollPoint(), QPoint(0, 2360));
    const int paints = counter.paints;
    QVERIFY(paints >= 2); // setImage and the scroll repaint at once
    view->setScrollPoint(QPoint(0, 2360));
    QCOMPARE(counter.paints, paints);

    // A smaller view clamps again.
    view->resize(480, 800);
    QCOMPARE(view->getScrollPoint(), QPoint(0, 2200));
    view->setImage(solidPage(QSize(600, 600), Qt::white));
    QCOMPARE(view->getScrollPoint(), QPoint(0, 0));
}

void TestImageContainer::narrowPageIsCentred()
{
    view->setBackgroundColor(Qt::blue);
    view->setImage(solidPage(QSize(300, 200), Qt::red));
    QCOMPARE(view->getMaxScrollPoint(), QPoint(0, 0));
    view->setScrollPoint(QPoint(40, 40));
    QCOMPARE(view->getScrollPoint(), QPoint(0, 0));
    const QImage shot = view->grab().toImage();
    QCOMPARE(shot.pixelColor(89, 300), QColor(Qt::blue));
    QCOMPARE(shot.pixelColor(90, 300), QColor(Qt::red));
    QCOMPARE(shot.pixelColor(389, 300), QColor(Qt::red));
    QCOMPARE(shot.pixelColor(390, 300), QColor(Qt::blue));
    QCOMPARE(shot.pixelColor(200, 219), QColor(Qt::blue));
    QCOMPARE(shot.pixelColor(200, 220), QColor(Qt::red));
    QCOMPARE(shot.pixelColor(200, 419), QColor(Qt::red));
    QCOMPARE(shot.pixelColor(200, 420), QColor(Qt::blue));

    // A page wider than the view but shorter is scrolled sideways and centred vertically.
    view->setImage(codedPage(QSize(1000, 200)));
    view->setScrollPoint(QPoint(400, 0));
    const QImage wide = view->grab().toImage();
    QCOMPARE(wide.pixelColor(0, 219), QColor(Qt::blue));
    QCOMPARE(qRed(wide.pixel(0, 220)), 400 / 8);
    QCOMPARE(qRed(wide.pixel(479, 220)), 879 / 8);
}

void TestImageContainer::maxScrollPoint()
{
    view->setImage(solidPage(QSize(1000, 3000), Qt::white));
    QCOMPARE(view->getMaxScrollPoint(), QPoint(520, 2360));
    view->setPreviewMode(true);
    QCOMPARE(view->getMaxScrollPoint(), QPoint(0, 0));
    view->setPreviewMode(false);
    view->clearImage();
    QCOMPARE(view->getMaxScrollPoint(), QPoint(0, 0));
    view->setImage(solidPage(QSize(2000, 700), Qt::white));
    QCOMPARE(view->getMaxScrollPoint(), QPoint(1520, 60));
    view->setStartScreen(true); // drops the page
    QCOMPARE(view->getMaxScrollPoint(), QPoint(0, 0));
}

void TestImageContainer::overlayBars_data()
{
    QTest::addColumn<QSize>("page");
    QTest::addColumn<bool>("horizontal");
    QTest::addColumn<bool>("vertical");
    QTest::newRow("exactly as large") << QSize(480, 640) << false << false;
    QTest::newRow("one pixel wider") << QSize(481, 640) << true << false;
    QTest::newRow("one pixel taller") << QSize(480, 641) << false << true;
    QTest::newRow("both") << QSize(1000, 3000) << true << true;
}

void TestImageContainer::overlayBars()
{
    QFETCH(QSize, page);
    QFETCH(bool, horizontal);
    QFETCH(bool, vertical);
    parent->show();
    QVERIFY(QTest::qWaitForWindowExposed(parent));
    view->setImage(solidPage(page, Qt::white));
    QScrollBar *h = view->horizontalOverlayBar();
    QScrollBar *v = view->verticalOverlayBar();
    QVERIFY(h->isHidden() && v->isHidden());

    // A drag starts the scroll: the bars show for the overflowing directions.
    view->getKineticScroller()->setManualTicks(true);
    press(view, QPoint(200, 300));
    move(view, QPoint(240, 340));
    QCOMPARE(!h->isHidden(), horizontal);
    QCOMPARE(!v->isHidden(), vertical);
    QCOMPARE(h->geometry(), QRect(5, 630, 465, 10));
    QCOMPARE(v->geometry(), QRect(470, 5, 10, 625));
    QCOMPARE(h->maximum(), qMax(0, page.width() - 480));
    QCOMPARE(v->pageStep(), 640);

    view->getKineticScroller()->stopScrolling();
    QVERIFY(h->isHidden() && v->isHidden());
    // A resize lays them out again but leaves them hidden.
    view->resize(400, 500);
    QCOMPARE(h->geometry(), QRect(5, 490, 385, 10));
    QCOMPARE(v->geometry(), QRect(390, 5, 10, 485));
    QVERIFY(h->isHidden() && v->isHidden());
}

void TestImageContainer::pinchCrop_data()
{
    QTest::addColumn<QSize>("page");
    QTest::addColumn<QPoint>("scroll");
    QTest::addColumn<double>("factor");
    QTest::addColumn<QSize>("scaled");
    QTest::addColumn<QRect>("source");
    QTest::addColumn<bool>("fromScaled");
    QTest::addColumn<QSize>("target");
    QTest::addColumn<QPoint>("scrollPoint");

    const QSize view(480, 640);
    Q_UNUSED(view)
    // Unchanged factor: the visible part as it is.
    QTest::newRow("factor 1") << QSize(1000, 3000) << QPoint(100, 200) << 1.0 << QSize()
                              << QRect(100, 200, 480, 640) << false << QSize(480, 640) << QPoint(100, 200);
    // Zooming in shows the middle of the visible part, enlarged.
    // (The edges are rounded outwards, so the preview comes out slightly larger.)
    QTest::newRow("factor 2 in the middle") << QSize(1000, 3000) << QPoint(100, 200) << 2.0 << QSize()
                                            << QRect(219, 359, 242, 322) << false << QSize(484, 644)
                                            << QPoint(438, 718);
    // Zooming out at the left edge: the crop is moved right to keep the view filled.
    QTest::newRow("0.5 at the left edge") << QSize(2000, 3000) << QPoint(0, 1000) << 0.5 << QSize()
                                          << QRect(0, 680, 960, 1280) << false << QSize(480, 640)
                                          << QPoint(0, 340);
    // ... and moved left at the right edge.
    QTest::newRow("0.5 at the right edge") << QSize(2000, 3000) << QPoint(1520, 1000) << 0.5 << QSize()
                                           << QRect(1040, 680, 960, 1280) << false << QSize(480, 640)
                                           << QPoint(520, 340);
    // With the width-scaled copy the shrink is cut from it (k = 2000 / 480).
    QTest::newRow("0.5 from the scaled copy") << QSize(2000, 3000) << QPoint(0, 1000) << 0.5
                                              << QSize(480, 720) << QRect(0, 163, 231, 308) << true
                                              << QSize(481, 641) << QPoint(0, 339);
    // A page that no longer covers the view shrinks out of the page itself, clipped.
    QTest::newRow("0.1 shrinks the whole page") << QSize(1000, 3000) << QPoint(0, 0) << 0.1
                                                << QSize(480, 1440) << QRect(0, 0, 1000, 3000) << false
                                                << QSize(100, 300) << QPoint(0, 0);
    // Factors out of range are held to the minimum and maximum.
    QTest::newRow("0 is held to the minimum") << QSize(1000, 3000) << QPoint(0, 0) << 0.0 << QSize()
                                              << QRect(0, 0, 1000, 3000) << false << QSize(50, 150)
                                              << QPoint(0, 0);
    QTest::newRow("negative") << QSize(1000, 3000) << QPoint(0, 0) << -3.0 << QSize()
                              << QRect(0, 0, 1000, 3000) << false << QSize(50, 150) << QPoint(0, 0);
    QTest::newRow("infinity is held to the maximum")
        << QSize(1000, 3000) << QPoint(0, 0) << std::numeric_limits<double>::infinity() << QSize()
        << QRect(227, 303, 26, 34) << false << QSize(520, 680) << QPoint(4540, 6060);
    QTest::newRow("NaN gives nothing") << QSize(1000, 3000) << QPoint(7, 9)
                                       << std::numeric_limits<double>::quiet_NaN() << QSize() << QRect()
                                       << false << QSize() << QPoint(7, 9);
    QTest::newRow("empty page") << QSize(0, 0) << QPoint(0, 0) << 0.5 << QSize() << QRect() << false
                                << QSize() << QPoint(0, 0);
}

void TestImageContainer::pinchCrop()
{
    QFETCH(QSize, page);
    QFETCH(QPoint, scroll);
    QFETCH(double, factor);
    QFETCH(QSize, scaled);
    QFETCH(QRect, source);
    QFETCH(bool, fromScaled);
    QFETCH(QSize, target);
    QFETCH(QPoint, scrollPoint);
    const auto crop = BVRImageContainer::pinchCrop(page, QSize(480, 640), scroll, factor, scaled);
    QCOMPARE(crop.source, source);
    QCOMPARE(crop.fromScaled, fromScaled);
    QCOMPARE(crop.target, target);
    QCOMPARE(crop.scrollPoint, scrollPoint);
}

void TestImageContainer::pinchSteps()
{
    QSignalSpy requested(view, &BVRImageContainer::pinchZoomRequested);
    // Without a page a pinch does nothing.
    view->startPinch();
    QVERIFY(!view->isPreviewMode());
    view->finishPinch();
    QCOMPARE(requested.count(), 0);

    view->setImage(codedPage(QSize(1000, 3000)));
    view->setMaxZoomFactor(4.0);
    view->startPinch();
    QVERIFY(view->isPreviewMode());
    QVERIFY(!view->getKineticScroller()->isEnabled());
    QCOMPARE(view->getPreviewPixmap().size(), QSize(480, 640)); // the snapshot
    view->updatePinchPreview(1.04); // less than 0.05 away: no new preview
    QCOMPARE(view->getZoomFactor(), 1.0);
    view->finishPinch();
    QCOMPARE(requested.count(), 1);
    QCOMPARE(requested.at(0).at(0).toDouble(), 1.0);
    QVERIFY(view->getKineticScroller()->isEnabled());
    QVERIFY(view->isPreviewMode()); // the main window decides what follows

    view->setPreviewMode(false);
    view->startPinch();
    view->updatePinchPreview(2.0);
    QCOMPARE(view->getZoomFactor(), 2.0);
    QCOMPARE(view->getPreviewPixmap().size(), QSize(484, 644));
    // The preview shows the middle of the page part: page x 119 at view x 0.
    QCOMPARE(qRed(view->getPreviewPixmap().toImage().pixel(0, 0)), 119 / 8);
    view->updatePinchPreview(std::numeric_limits<double>::quiet_NaN()); // ignored
    QCOMPARE(view->getZoomFactor(), 2.0);
    view->cancelPinch();
    QVERIFY(!view->isPreviewMode());
    QVERIFY(view->getKineticScroller()->isEnabled());
    QCOMPARE(requested.count(), 1);
}

void TestImageContainer::pinchCapsFactor()
{
    QSignalSpy requested(view, &BVRImageContainer::pinchZoomRequested);
    view->setImage(codedPage(QSize(1000, 3000)));
    view->setMaxZoomFactor(1.5);
    view->startPinch();
    view->updatePinchPreview(2.0);
    view->finishPinch();
    QCOMPARE(requested.count(), 1);
    QCOMPARE(requested.at(0).at(0).toDouble(), 1.5);

    view->startPinch();
    view->updatePinchPreview(0.0);
    view->finishPinch();
    const double f = requested.at(1).at(0).toDouble();
    QVERIFY(std::isfinite(f) && f > 0.0);
}

void TestImageContainer::shrinkPreviewUsesRealWidth()
{
    // The page arrives before the view has a size; the shrink preview must still be
    // made for the width the view has when the pinch starts.
    view->resize(0, 0);
    view->setImage(codedPage(QSize(2000, 3000)));
    view->resize(480, 640);
    view->setScrollPoint(QPoint(0, 1000));
    view->startPinch();
    view->updatePinchPreview(0.5);
    const QPixmap preview = view->getPreviewPixmap();
    QVERIFY(qAbs(preview.width() - 480) <= 1);
    QVERIFY(qAbs(preview.height() - 640) <= 1);
    QCOMPARE(view->getPinchScrollPoint(), QPoint(0, 339));
    // Shown at half size: preview x 240 shows page x 480 or near it.
    QVERIFY(qAbs(qRed(preview.toImage().pixel(240, 0)) - 480 / 8) <= 1);
}

void TestImageContainer::startScreen()
{
    view->setBackgroundColor(Qt::red);
    view->setImage(solidPage(QSize(1000, 1000), Qt::green));
    view->setStartScreen(true);
    QVERIFY(view->isStartScreen());
    QVERIFY(!view->hasImage());
    const QImage shot = view->grab().toImage();
    int white = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            QVERIFY2(c.red() == c.green() && c.green() == c.blue(), "start screen is black and white");
            white += c.value() > 200;
        }
    }
    QVERIFY(white > 500); // the title and the tips
    view->setStartScreen(false);
    QVERIFY(!view->isStartScreen());

    // The bands for a landscape screen of 854 x 480: text inside, nothing above the title.
    const QImage land = BVRImageContainer::paintStartScreen(QSize(854, 480)).toImage();
    auto rowHasInk = [&land](int y) {
        for (int x = 0; x < land.width(); ++x)
            if (qGray(land.pixel(x, y)) > 128)
                return true;
        return false;
    };
    for (int y = 0; y < 53; ++y)
        QVERIFY2(!rowHasInk(y), qPrintable(QString::number(y)));
    bool titleInk = false;
    for (int y = 53; y < 93; ++y)
        titleInk = titleInk || rowHasInk(y);
    QVERIFY(titleInk);
}

void TestImageContainer::previewPainting()
{
    view->setBackgroundColor(Qt::blue);
    view->setImage(solidPage(QSize(1000, 1000), Qt::green));
    view->setPreviewMode(true);
    // A null preview paints only the background.
    QCOMPARE(view->grab().toImage().pixelColor(240, 320), QColor(Qt::blue));
    // A small preview is centred; a large one is squeezed into the view.
    view->setPreviewPixmap(solidPage(QSize(100, 50), Qt::red));
    QImage shot = view->grab().toImage();
    QCOMPARE(shot.pixelColor(189, 320), QColor(Qt::blue));
    QCOMPARE(shot.pixelColor(190, 295), QColor(Qt::red));
    QCOMPARE(shot.pixelColor(289, 344), QColor(Qt::red));
    QCOMPARE(shot.pixelColor(290, 344), QColor(Qt::blue));
    view->setPreviewPixmap(solidPage(QSize(2000, 2000), Qt::red));
    shot = view->grab().toImage();
    QCOMPARE(shot.pixelColor(0, 0), QColor(Qt::red));
    QCOMPARE(shot.pixelColor(479, 639), QColor(Qt::red));
    view->clearPreview();
    view->setPreviewMode(false);
    QCOMPARE(view->grab().toImage().pixelColor(240, 320), QColor(Qt::green));
}

void TestImageContainer::dragScrollsPage()
{
    QSignalSpy next(view, &BVRImageContainer::nextPageRequest);
    QSignalSpy prev(view, &BVRImageContainer::prevPageRequest);
    QSignalSpy doubles(view, &BVRImageContainer::doubleClicked);
    BVRKineticScroller *scroller = view->getKineticScroller();
    scroller->setManualTicks(true);
    view->setImage(codedPage(QSize(1000, 3000)));
    press(view, QPoint(300, 400));
    move(view, QPoint(300, 300));
    scroller->tick();
    QCOMPARE(view->getScrollPoint(), QPoint(0, 100));
    QCOMPARE(view->verticalOverlayBar()->value(), 100);
    QVERIFY(!view->verticalOverlayBar()->isHidden());
    // The painted picture follows: view row 0 shows page row 100.
    QCOMPARE(qGreen(view->grab().toImage().pixel(0, 0)), 100 / 8);
    release(view, QPoint(300, 300));
    scroller->stopScrolling();
    QVERIFY(view->verticalOverlayBar()->isHidden());

    // A quick swipe to the right at the left edge asks for the previous page.
    press(view, QPoint(100, 300));
    for (int x = 140; x <= 300; x += 40)
        move(view, QPoint(x, 300));
    release(view, QPoint(300, 300));
    QCOMPARE(prev.count(), 1);
    QCOMPARE(next.count(), 0);

    press(view, QPoint(100, 100));
    release(view, QPoint(100, 100));
    doubleClick(view, QPoint(102, 100));
    release(view, QPoint(102, 100));
    QCOMPARE(doubles.count(), 1);
    QCOMPARE(doubles.at(0).at(0).toPoint(), QPoint(102, 100));
}

void TestImageContainer::touchDoubleTap()
{
    // Two taps of one finger through Qt's own touch-to-mouse synthesis and double
    // click detection: reported once, with the second tap's position.
    QSignalSpy doubles(view, &BVRImageContainer::doubleClicked);
    view->setImage(codedPage(QSize(1000, 3000)));
    parent->show();
    QVERIFY(QTest::qWaitForWindowExposed(parent));
    QTouchDevice *device = QTest::createTouchDevice();
    for (const QPoint &p : {QPoint(300, 200), QPoint(304, 203)}) {
        QTest::touchEvent(parent, device).press(0, p, parent);
        QTest::touchEvent(parent, device).release(0, p, parent);
    }
    QCOMPARE(doubles.count(), 1);
    QCOMPARE(doubles.at(0).at(0).toPoint(), QPoint(304, 203));
    QVERIFY(!view->getKineticScroller()->isPressed());
}

void TestImageContainer::realPinchGesture()
{
    // A child view, as in the main window: a top-level one would see every touch
    // twice and compound the factor.
    QSignalSpy requested(view, &BVRImageContainer::pinchZoomRequested);
    view->setImage(codedPage(QSize(1000, 3000)));
    view->setMaxZoomFactor(4.0);
    parent->show();
    QVERIFY(QTest::qWaitForWindowExposed(parent));

    QTouchDevice *device = QTest::createTouchDevice();
    QTest::touchEvent(parent, device).press(0, QPoint(200, 300), parent).press(1, QPoint(280, 300), parent);
    for (int step = 1; step <= 8; ++step) {
        QTest::touchEvent(parent, device)
            .move(0, QPoint(200 - 10 * step, 300), parent)
            .move(1, QPoint(280 + 10 * step, 300), parent);
    }
    QVERIFY(view->isPreviewMode());
    QVERIFY(view->getZoomFactor() > 1.5);
    QTest::touchEvent(parent, device).release(0, QPoint(120, 300), parent).release(1, QPoint(360, 300), parent);
    QCOMPARE(requested.count(), 1);
    // The recogniser starts from the first two-finger move (distance 100) and ends at
    // 240: 2.4 (compounded twice it would be 5.76, capped to 4).
    QVERIFY(qAbs(requested.at(0).at(0).toDouble() - 2.4) < 0.05);
    QVERIFY(view->getKineticScroller()->isEnabled());
    // The synthesised mouse press did not move the page.
    QCOMPARE(view->getScrollPoint(), QPoint(0, 0));
}

void TestImageContainer::oneFingerTouchScrolls()
{
    // The view leaves touches unaccepted, so Qt turns one finger into the mouse
    // events that the scroller works on.
    BVRKineticScroller *scroller = view->getKineticScroller();
    scroller->setManualTicks(true);
    view->setImage(codedPage(QSize(1000, 3000)));
    parent->show();
    QVERIFY(QTest::qWaitForWindowExposed(parent));
    QTouchDevice *device = QTest::createTouchDevice();
    QTest::touchEvent(parent, device).press(0, QPoint(300, 500), parent);
    QTest::touchEvent(parent, device).move(0, QPoint(300, 450), parent);
    QTest::touchEvent(parent, device).move(0, QPoint(300, 300), parent);
    QVERIFY(scroller->isRunning());
    scroller->tick();
    QCOMPARE(view->getScrollPoint(), QPoint(0, 200));
    QTest::touchEvent(parent, device).release(0, QPoint(300, 300), parent);
    QVERIFY(!scroller->isPressed());
}

void TestImageContainer::destroyedMidFlick()
{
    BVRKineticScroller *scroller = view->getKineticScroller();
    view->setImage(codedPage(QSize(1000, 3000)));
    parent->show();
    QVERIFY(QTest::qWaitForWindowExposed(parent));
    press(view, QPoint(300, 500));
    move(view, QPoint(300, 450));
    QTest::qWait(30);
    move(view, QPoint(300, 100));
    QTest::qWait(30);
    release(view, QPoint(300, 100));
    QVERIFY(scroller->isRunning());
    const QPointer<BVRKineticScroller> alive(scroller);
    delete view; // must not touch the deleted overlay bars (a fault under ASan)
    view = nullptr;
    QVERIFY(alive.isNull()); // the scroller went with the view: no tick comes after
}

QTEST_MAIN(TestImageContainer)
#include "tst_imagecontainer.moc"
