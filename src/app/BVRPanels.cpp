/*
 * Owns the tool frame and the document menu and moves each with one reusable QPropertyAnimation on
 * its pos. slide() picks the direction from visibility: a hidden panel is shown and slides in, and
 * a visible one slides out and hides when its animation finishes. The window calls layout() after
 * a resize and takePress() for each press. A tool-frame slide out may end in toolFrameAway()
 * through awayNotice.
 */
#include "BVRPanels.h"

#include "BVRBars.h"
#include "BVRDocumentMenu.h"
#include "BVRToolFrame.h"

#include <QPropertyAnimation>
#include <QRect>

namespace {
QPropertyAnimation *makeSlide(QWidget *panel, int duration, QObject *owner)
{
    auto *animation = new QPropertyAnimation(panel, "pos", owner);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->setDuration(duration);
    return animation;
}
}

BVRPanels::BVRPanels(QWidget *owner)
    : QObject(owner)
    , window(owner)
    , toolFrame(new BVRToolFrame(owner))
    , documentMenu(new BVRDocumentMenu(owner))
{
    toolFrame->setObjectName(QStringLiteral("toolFrame"));
    toolFrame->hide();
    documentMenu->setObjectName(QStringLiteral("documentMenu"));
    documentMenu->hide();
    // Parks the menu just behind the top bar, its bottom edge on the bar's lower edge, so the
    // first slide in starts there; for example, a bar 60 high and a menu 200 high give y = -140.
    documentMenu->move(0, BVRBars::Height - documentMenu->height());

    toolFrameAnimation = makeSlide(toolFrame, 200, this);
    documentMenuAnimation = makeSlide(documentMenu, 150, this);
}

bool BVRPanels::slide(QWidget *panel, QPropertyAnimation *animation, const QPoint &shown, const QPoint &away)
{
    // A slide stopped half way emits no finished(): the panel stays visible and
    // the next slide starts from where it stands.
    if (animation->state() == QAbstractAnimation::Running)
        animation->stop();
    animation->setStartValue(panel->pos());
    if (panel->isHidden()) {
        // A slide in must not end by hiding the panel, so the hide that an earlier slide out
        // connected is removed first.
        disconnect(animation, &QAbstractAnimation::finished, panel, &QWidget::hide);
        animation->setEndValue(shown);
        panel->show();
        animation->start();
        // The result tells the caller the direction: false for a slide in, true for a slide out.
        return false;
    }
    animation->setEndValue(away);
    // Made once however often the slide-out restarts.
    connect(animation, &QAbstractAnimation::finished, panel, &QWidget::hide, Qt::UniqueConnection);
    animation->start();
    return true;
}

void BVRPanels::slideToolFrame(bool notifyAway)
{
    const int barTop = window->height() - BVRBars::Height;
    const QPoint shown(0, barTop - toolFrame->height());
    if (!slide(toolFrame, toolFrameAnimation, shown, QPoint(0, barTop))) {
        // A slide in clears the notice, so a slide out that was turned back never emits
        // toolFrameAway().
        awayNotice = false;
        return;
    }
    if (notifyAway)
        awayNotice = true;
    // After the frame's own hiding, which the slide out connected first.
    connect(toolFrameAnimation, &QAbstractAnimation::finished, this, &BVRPanels::onToolFrameSlideFinished,
            Qt::UniqueConnection);
}

void BVRPanels::onToolFrameSlideFinished()
{
    // Only a slide out ends with the notice set: a slide in clears it.
    if (awayNotice)
        emit toolFrameAway();
}

void BVRPanels::slideDocumentMenu()
{
    slide(documentMenu, documentMenuAnimation, QPoint(0, BVRBars::Height),
          QPoint(0, BVRBars::Height - documentMenu->height()));
}

void BVRPanels::layout()
{
    for (QPropertyAnimation *animation : { toolFrameAnimation, documentMenuAnimation }) {
        // Jumping a running slide to its duration sets its end value and finishes it, so
        // finished() hides a panel that was sliding out before the positions below are set.
        if (animation->state() == QAbstractAnimation::Running)
            animation->setCurrentTime(animation->duration());
    }
    const int barTop = window->height() - BVRBars::Height;
    toolFrame->fitToWidth(window->width());
    // For example, a window 800 high with bars 60 high lets the frame grow to 680 at most.
    toolFrame->setMaximumHeight(window->height() - 2 * BVRBars::Height);
    toolFrame->adjustSize();
    // A hidden frame is parked right behind the bottom bar, where its next slide in starts.
    toolFrame->move(0, toolFrame->isVisible() ? barTop - toolFrame->height() : barTop);
    if (documentMenu->isVisible())
        documentMenu->move(0, BVRBars::Height);
}

bool BVRPanels::takePress(const QPoint &windowPos, const QRect &documentButton)
{
    if (ignoreNextPress) {
        ignoreNextPress = false;
        return false;
    }
    if (documentMenu->isVisible()) {
        // This rectangle is where a shown menu rests rather than where it stands now, so a press
        // during a slide is judged against the docked place.
        const QRect docked(0, BVRBars::Height, documentMenu->width(), documentMenu->height());
        if (!docked.contains(windowPos) && !documentButton.contains(windowPos))
            documentMenu->hide();
    }
    return true;
}
