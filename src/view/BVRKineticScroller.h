#ifndef BVRKINETICSCROLLER_H
#define BVRKINETICSCROLLER_H

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPoint>

#include <functional>

class IScrollable;
class QMouseEvent;

// Turns the mouse events of a scrollable surface into drag and flick scrolling, tap
// replays, double-tap reports and page-turn requests, paced by one 20 ms timer in the
// GUI thread. It drives the surface only through IScrollable and does not own it.
class BVRKineticScroller : public QObject
{
    Q_OBJECT

public:
    // Milliseconds on a monotonic clock.
    using Clock = std::function<qint64()>;

    struct ScrollSample
    {
        qint64 time; // of the move event, on the scroller's clock
        QPoint point; // the move event's position
    };

    static constexpr int TickInterval = 20;
    static constexpr int MaxSamples = 5;
    static constexpr int MaxFlickSpeed = 320;
    static constexpr int EdgeSlack = 9;
    static constexpr int DoubleTapTime = 400;
    static constexpr int DoubleTapDistance = 29;

    explicit BVRKineticScroller(QObject *parent = nullptr);
    ~BVRKineticScroller() override;

    void setScrollable(IScrollable *scrollable);
    IScrollable *getScrollable() const { return scrollable; }

    // Stops any drag or flick and always emits scrollStopped().
    void stopScrolling();
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled; }

    bool isPressed() const { return pressed; }
    bool isRunning() const { return running; }
    QPoint getVelocity() const { return velocity; }

    // Test hooks: a replacement clock (also restarts the double-tap timing), and
    // manual ticking, in which running scrolls start no real timer and advance only
    // through tick().
    void setClock(const Clock &clock);
    void setManualTicks(bool manual);
    void tick();

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void scrollStarted();
    void scrollChanged();
    void scrollStopped();
    void doubleClicked(QPoint pos);
    void prevPageRequest();
    void nextPageRequest();
    void firstClick(QPoint pos);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    bool handlePress(QMouseEvent *event);
    bool handleMove(QMouseEvent *event);
    bool handleRelease(QObject *watched, QMouseEvent *event);
    bool handleDoubleClick(QMouseEvent *event);
    void replayTap(QObject *watched, QMouseEvent *release);
    bool isPageFlick(int &dx) const;
    void dragTick();
    void flickTick();
    void startScrollTimer();
    void stopScrollTimer();
    qint64 now() const;
    QPoint cursorPos() const;

    IScrollable *scrollable = nullptr;
    bool pressed = false;
    bool running = false;
    int passThrough = 0;
    QPoint velocity;
    QPoint lastFingerPos;
    QPoint lastSamplePos;
    int timerId = 0;
    bool movingX = false;
    bool movingY = false;
    bool atLeftEdge = false;
    bool atRightEdge = false;
    bool enabled = true;
    QList<ScrollSample> samples;
    qint64 lastClickTime = 0;
    QPoint lastClickPos;

    // The cursor as the last mouse event reported it, in screen coordinates: the
    // ticks read it instead of asking the window system.
    QPoint cursorGlobalPos;

    Clock clock;
    QElapsedTimer monotonic;
    bool manualTicks = false;
};

#endif // BVRKINETICSCROLLER_H
