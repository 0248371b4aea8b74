/*
 * Animates the spinner with a widget timer. start resets to the first frame and starts the timer.
 * Each tick repaints the current frame, then advances it, wrapping after the last. stop kills the
 * timer, so painting falls back to the plain label. The frame pixmaps are loaded once on the heap
 * and deleted in the destructor.
 */
#include "BVRAnimationLabel.h"

#include "BVRStyleSheet.h"

#include <QPainter>
#include <QPixmap>
#include <QTimerEvent>

BVRAnimationLabel::BVRAnimationLabel(QWidget *parent)
    : QLabel(parent)
{
    loadFrames();
    BVRStyleSheet::apply(this);
}

BVRAnimationLabel::~BVRAnimationLabel()
{
    if (running)
        stop();
    while (!frames.isEmpty())
        delete frames.takeFirst();
}

QString BVRAnimationLabel::framePath(int n)
{
    return QStringLiteral(":/icons/icons/spinner-") + QString::number(n) + QStringLiteral(".png");
}

void BVRAnimationLabel::loadFrames()
{
    // Hidden from the start; the owner decides when it shows.
    setVisible(false);
    setAlignment(Qt::AlignCenter);
    for (int n = 1; n <= FrameCount; ++n)
        frames.append(new QPixmap(framePath(n)));
}

void BVRAnimationLabel::start()
{
    if (running)
        return;
    currentFrame = 0;
    running = true;
    timerId = startTimer(FramePeriodMs);
}

void BVRAnimationLabel::stop()
{
    if (!running)
        return;
    running = false;
    killTimer(timerId);
}

void BVRAnimationLabel::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != timerId || !running)
        return;
    // repaint draws synchronously before the index moves, so each tick shows the frame chosen on
    // the previous tick.
    repaint();
    // With ten frames the index runs 0 to 9, then back to 0.
    currentFrame = currentFrame < frames.size() - 1 ? currentFrame + 1 : 0;
}

QPointF BVRAnimationLabel::getFramePosition() const
{
    // value() yields null for an index out of range, so with no frames the position is the label's
    // centre.
    const QPixmap *frame = frames.value(currentFrame);
    const int w = frame ? frame->width() : 0;
    const int h = frame ? frame->height() : 0;
    return QPointF(width() / 2 - w / 2, height() / 2 - h / 2);
}

void BVRAnimationLabel::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    if (!running)
        return;
    QPainter painter(this);
    painter.drawPixmap(getFramePosition(), *frames.at(currentFrame));
}
