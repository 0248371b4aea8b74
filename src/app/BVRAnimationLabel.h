#ifndef BVRANIMATIONLABEL_H
#define BVRANIMATIONLABEL_H

#include <QLabel>
#include <QList>
#include <QPointF>

class QPixmap;

// The busy spinner laid over the window while a page renders. While running it
// draws one of ten frame images centred in its area and steps to the next one
// every 120 ms; stopped, it draws nothing. Sizing and visibility are the owner's.
class BVRAnimationLabel : public QLabel
{
    Q_OBJECT

public:
    static constexpr int FrameCount = 10;
    static constexpr int FramePeriodMs = 120;

    explicit BVRAnimationLabel(QWidget *parent = nullptr);
    ~BVRAnimationLabel() override;

    bool isRunning() const { return running; }
    int getCurrentFrame() const { return currentFrame; }
    // Where the current frame's top-left corner is drawn for the label's size.
    QPointF getFramePosition() const;
    // The resource path of frame number n (1 to 10).
    static QString framePath(int n);

public slots:
    void start();
    void stop();

protected:
    void timerEvent(QTimerEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void loadFrames();

    QList<QPixmap *> frames;
    int currentFrame = 0;
    bool running = false;
    int timerId = 0;
};

#endif // BVRANIMATIONLABEL_H
