/*
 * Tests the rules that BVRAbstractDocument applies to every document: its starting state, stepping
 * the zoom in and out, clamping a set zoom, the minimum-zoom rule, the fit-to-width flag, rotation
 * and the encoding fallback. FakeDocument has fixed zoom limits and no pages, so only the shared
 * code is exercised. forceZoom writes the inherited zoom field directly, so a case can start from
 * an off-step value or one below the minimum. Each data-driven test reads its rows from the
 * matching _data table by column name.
 */
#include "BVRAbstractDocument.h"
#include "BVRLanguage.h"

#include <QtTest>

namespace {

// A document with fixed zoom limits and no pages, to drive the shared rules.
class FakeDocument : public BVRAbstractDocument
{
public:
    // valid is what isValid reports; the "invalid document" row checks that zoom steps then leave
    // the zoom and the fit flag as they were.
    FakeDocument(int min, int max, bool valid = true)
        : BVRAbstractDocument(QStringLiteral("/fake.pdf"), nullptr), min(min), max(max), valid(valid)
    {
    }
    int getNumberOfPages() override { return 0; }
    void renderPage(int) override {}
    QPixmap getCurrentPage() override { return QPixmap(); }
    bool isValid() override { return valid; }
    int getMaxZoom() override { return max; }
    int getMinZoom() override { return min; }

    // Skips setZoom, which would clamp the value and drop fit to width, so values such as 110 or
    // 20 can be set as they are.
    void forceZoom(int z) { zoom = z; }

    int min;
    int max;
    bool valid;
};

} // namespace

class TestAbstractDocument : public QObject
{
    Q_OBJECT

private slots:
    void initialState();
    void zoomSteps_data();
    void zoomSteps();
    void setZoomClamps_data();
    void setZoomClamps();
    void minimumZoomRule_data();
    void minimumZoomRule();
    void zoomToWidth();
    void rotation();
    void encoding();
    void defaultTextIsNoTextData();
};

void TestAbstractDocument::initialState()
{
    FakeDocument d(25, 400);
    QCOMPARE(d.getDocumentPath(), QStringLiteral("/fake.pdf"));
    QCOMPARE(d.getZoom(), 100);
    QCOMPARE(d.isZoomToWidth(), false);
    QCOMPARE(d.isTextOnly(), false);
    QCOMPARE(d.getLastError(), int(BVRAbstractDocument::NoError));
    QCOMPARE(d.getEncoding(), QStringLiteral("UTF-8"));
    QCOMPARE(d.getRotation(), 0);
    QCOMPARE(d.getZoomStep(), 25);
}

void TestAbstractDocument::zoomSteps_data()
{
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("start");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("fit");
    QTest::addColumn<int>("in");
    QTest::addColumn<bool>("fitAfterIn");
    QTest::addColumn<int>("out");
    QTest::addColumn<bool>("fitAfterOut");

    // Stepping moves to the next or previous multiple of 25: from 110, in gives 125 and out gives
    // 100. A step that changes the zoom clears fit to width, and one that changes nothing keeps
    // it.
    QTest::newRow("off-step 110") << 25 << 400 << 110 << true << true << 125 << false << 100 << false;
    QTest::newRow("on-step 100") << 25 << 400 << 100 << true << true << 125 << false << 75 << false;
    // Stepping in from 640 would reach 650, but the maximum of 647 caps it; out still goes to 625.
    QTest::newRow("capped at max") << 25 << 647 << 640 << true << true << 647 << false << 625 << false;
    QTest::newRow("at max: in changes nothing") << 25 << 647 << 647 << true << true << 647 << true << 625 << false;
    QTest::newRow("at min: out changes nothing") << 25 << 400 << 25 << true << true << 50 << false << 25 << true;
    // Out from 40 would reach 25, but the minimum of 30 raises it to 30.
    QTest::newRow("floored at min") << 30 << 400 << 40 << true << false << 50 << false << 30 << false;
    // A fit may lie under the minimum; stepping out of it does not enlarge the page.
    QTest::newRow("fitted under min: out changes nothing") << 25 << 400 << 20 << true << true << 25 << false << 20
                                                           << true;
    // Both steps return the start value unchanged and keep fit to width on.
    QTest::newRow("invalid document") << 25 << 400 << 110 << false << true << 110 << true << 110 << true;
}

void TestAbstractDocument::zoomSteps()
{
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(int, start);
    QFETCH(bool, valid);
    QFETCH(bool, fit);

    FakeDocument in(min, max, valid);
    in.forceZoom(start);
    // A width of 360 turns fit to width on and -1 turns it off. Separate documents make zoomIn and
    // zoomOut start from the same state.
    in.zoomToWidth(fit ? 360 : -1);
    QTEST(in.zoomIn(), "in");
    QTEST(in.isZoomToWidth(), "fitAfterIn");

    FakeDocument out(min, max, valid);
    out.forceZoom(start);
    out.zoomToWidth(fit ? 360 : -1);
    QTEST(out.zoomOut(), "out");
    QTEST(out.isZoomToWidth(), "fitAfterOut");
}

void TestAbstractDocument::setZoomClamps_data()
{
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("request");
    QTest::addColumn<int>("expected");
    QTest::newRow("above max") << 25 << 647 << 1000 << 647;
    QTest::newRow("below min") << 25 << 647 << 10 << 25;
    QTest::newRow("inside") << 25 << 647 << 333 << 333;
    // When min lies above max, a request of 1000 ends at 400 and a request of 300 ends at 500.
    QTest::newRow("min above max, above") << 500 << 400 << 1000 << 400;
    QTest::newRow("min above max, inside") << 500 << 400 << 300 << 500;
}

void TestAbstractDocument::setZoomClamps()
{
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(int, request);
    FakeDocument d(min, max);
    d.zoomToWidth(360);
    d.setZoom(request);
    QTEST(d.getZoom(), "expected");
    // Setting a zoom always drops fit to width, even when the request was clamped.
    QCOMPARE(d.isZoomToWidth(), false);
}

void TestAbstractDocument::minimumZoomRule_data()
{
    QTest::addColumn<int>("max");
    QTest::addColumn<bool>("overBudget");
    QTest::addColumn<int>("min");
    // Over budget, the minimum is max itself. The other rows fit a tenth of max, rounded down and
    // capped at 25: 162 gives 16 and 260 gives 25.
    QTest::newRow("over budget at 100") << 92 << true << 92;
    QTest::newRow("max 260") << 260 << false << 25;
    QTest::newRow("max 259") << 259 << false << 25;
    QTest::newRow("max 100") << 100 << false << 10;
    QTest::newRow("max 647") << 647 << false << 25;
    QTest::newRow("max 162") << 162 << false << 16;
}

void TestAbstractDocument::minimumZoomRule()
{
    QFETCH(int, max);
    QFETCH(bool, overBudget);
    QTEST(BVRAbstractDocument::minimumZoomFor(max, overBudget), "min");
}

void TestAbstractDocument::zoomToWidth()
{
    FakeDocument d(25, 400);
    d.zoomToWidth(0);
    QVERIFY(d.isZoomToWidth());
    d.zoomToWidth(-1);
    QVERIFY(!d.isZoomToWidth());
    // The zoom itself only changes at the next image render.
    d.zoomToWidth(480);
    QCOMPARE(d.getZoom(), 100);
}

void TestAbstractDocument::rotation()
{
    FakeDocument d(25, 400);
    QList<int> left;
    // Four turns in either direction come back to 0, and left turns count in negative degrees.
    for (int i = 0; i < 4; ++i) {
        d.rotateLeft();
        left << d.getRotation();
    }
    QCOMPARE(left, (QList<int>{ -90, -180, -270, 0 }));
    QList<int> right;
    for (int i = 0; i < 4; ++i) {
        d.rotateRight();
        right << d.getRotation();
    }
    QCOMPARE(right, (QList<int>{ 90, 180, 270, 0 }));
    d.setRotation(90);
    d.rotateLeft();
    QCOMPARE(d.getRotation(), 0);
    // setRotation reduces by whole turns and keeps the sign: -450 gives -90, and 360 and 720 give
    // 0.
    d.setRotation(-450);
    QCOMPARE(d.getRotation(), -90);
    d.setRotation(270);
    QCOMPARE(d.getRotation(), 270);
    d.setRotation(360);
    QCOMPARE(d.getRotation(), 0);
    d.setRotation(720);
    QCOMPARE(d.getRotation(), 0);
}

void TestAbstractDocument::encoding()
{
    FakeDocument d(25, 400);
    // An unknown name is refused and the encoding stays UTF-8.
    d.setEncoding(QStringLiteral("no-such-encoding"));
    QCOMPARE(d.getEncoding(), QStringLiteral("UTF-8"));
    d.setEncoding(QStringLiteral("KOI8-R"));
    QCOMPARE(d.getEncoding(), QStringLiteral("KOI8-R"));
    // Names that only the reader's own codecs serve are accepted too.
    d.setEncoding(QStringLiteral("WINSAMI2"));
    QCOMPARE(d.getEncoding(), QStringLiteral("WINSAMI2"));
}

void TestAbstractDocument::defaultTextIsNoTextData()
{
    FakeDocument d(25, 400);
    QCOMPARE(d.getText(), BVRLanguage::getInstance()->getLanguageData()->text(BVRTextId::NoTextData));
    // The non-empty check keeps the comparison above from passing on two empty strings.
    QVERIFY(!d.getText().isEmpty());
}

QTEST_MAIN(TestAbstractDocument)
#include "tst_abstractdocument.moc"
