/*
 * Qt Test cases for the platform layer: orientation modes kept per widget, a resource set's
 * acquire and release state with its signals, a screen size override with full-screen showing, and
 * the input panel singleton swapped for a recording double. The screen override and the panel
 * instance are process-wide, so each test that sets them resets them before it ends.
 */
#include "BVRInputPanel.h"
#include "BVROrientation.h"
#include "BVRScreen.h"
#include "ResourceSet.h"
#include "ScaleButtonResource.h"

#include <QSignalSpy>
#include <QWidget>
#include <QtTest>

class TestPlatform : public QObject
{
    Q_OBJECT

private slots:
    void orientationIsRecordedPerWindow();
    void resourceSetState();
    void screenOverrideAndFullScreen();
    void inputPanelDouble();
};

void TestPlatform::orientationIsRecordedPerWindow()
{
    QWidget a;
    QWidget b;
    // A widget that was never given a mode reads as Automatic.
    QCOMPARE(BVROrientation::mode(&a), BVROrientation::Automatic);
    BVROrientation::setMode(&a, BVROrientation::LockLandscape);
    BVROrientation::setMode(&b, BVROrientation::LockPortrait);
    QCOMPARE(BVROrientation::mode(&a), BVROrientation::LockLandscape);
    QCOMPARE(BVROrientation::mode(&b), BVROrientation::LockPortrait);
    BVROrientation::setMode(&a, BVROrientation::Automatic);
    QCOMPARE(BVROrientation::mode(&a), BVROrientation::Automatic);
}

void TestPlatform::resourceSetState()
{
    ResourcePolicy::ResourceSet set(QStringLiteral("player"));
    set.addResourceObject(new ResourcePolicy::ScaleButtonResource);
    QCOMPARE(set.applicationClass(), QStringLiteral("player"));
    QCOMPARE(set.resources().size(), 1);
    QSignalSpy granted(&set, &ResourcePolicy::ResourceSet::resourcesGranted);
    QSignalSpy released(&set, &ResourcePolicy::ResourceSet::resourcesReleased);
    QVERIFY(!set.isAcquired());
    set.acquire();
    // The second acquire changes nothing: resourcesGranted must still have fired only once.
    set.acquire();
    QVERIFY(set.isAcquired());
    QCOMPARE(granted.count(), 1);
    set.release();
    QVERIFY(!set.isAcquired());
    QCOMPARE(released.count(), 1);
}

void TestPlatform::screenOverrideAndFullScreen()
{
    BVRScreen::setOverrideSize(QSize(480, 854));
    QVERIFY(BVRScreen::isPortrait());
    QWidget w;
    BVRScreen::showFullScreen(&w);
    // The size is right at once, before any window manager could answer.
    QCOMPARE(w.size(), QSize(480, 854));
    BVRScreen::setOverrideSize(QSize(854, 480));
    QVERIFY(!BVRScreen::isPortrait());
    // An empty QSize clears the override; after that, size() must still report a valid size.
    BVRScreen::setOverrideSize(QSize());
    QVERIFY(BVRScreen::size().isValid());
}

namespace {
// Records the name of each call in order, so the test can tell which calls reached it through
// instance().
class RecordingPanel : public BVRInputPanel
{
public:
    bool isAvailable() const override { return true; }
    void show(QWidget *) override { calls << "show"; }
    void hide() override { calls << "hide"; }
    void reset() override { calls << "reset"; }
    QStringList calls;
};
} // namespace

void TestPlatform::inputPanelDouble()
{
    BVRInputPanel *real = BVRInputPanel::instance();
    // The double lives on the stack, so it must be unset before it goes out of scope.
    RecordingPanel panel;
    BVRInputPanel::setInstance(&panel);
    BVRInputPanel::instance()->show(nullptr);
    BVRInputPanel::instance()->hide();
    QCOMPARE(panel.calls, (QStringList{ "show", "hide" }));
    // Passing nullptr brings back the instance saved in real before the swap.
    BVRInputPanel::setInstance(nullptr);
    QCOMPARE(BVRInputPanel::instance(), real);
}

QTEST_MAIN(TestPlatform)
#include "tst_platform.moc"
