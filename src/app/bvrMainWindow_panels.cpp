// The main window: the two sliding panels (the tool frame over the bottom bar,
// the document menu under the top bar) and what a press anywhere does to them
// and to the bars of full-screen mode.

#include "bvrMainWindow.h"

#include "BVRDocumentMenu.h"
#include "BVRImageContainer.h"
#include "BVRTextEdit.h"
#include "BVRToolFrame.h"

#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QToolButton>

bool bvrMainWindow::slidePanel(QWidget *panel, QPropertyAnimation *animation, const QPoint &shown,
                               const QPoint &away)
{
    // A slide stopped half way emits no finished(): the panel stays visible and
    // the next slide starts from where it stands.
    if (animation->state() == QAbstractAnimation::Running)
        animation->stop();
    animation->setStartValue(panel->pos());
    if (panel->isHidden()) {
        disconnect(animation, &QAbstractAnimation::finished, panel, &QWidget::hide);
        animation->setEndValue(shown);
        panel->show();
        animation->start();
        return false;
    }
    animation->setEndValue(away);
    // Made once however often the slide-out restarts.
    connect(animation, &QAbstractAnimation::finished, panel, &QWidget::hide, Qt::UniqueConnection);
    animation->start();
    return true;
}

void bvrMainWindow::onAdvancedButtonClicked()
{
    stopKineticScrolling();
    const QPoint shown(0, height() - toolFrame->height() - prevButton->height());
    const QPoint away(0, prevButton->y());
    if (!slidePanel(toolFrame, toolFrameAnimation, shown, away)) {
        disconnect(toolFrameAnimation, &QAbstractAnimation::finished, this, &bvrMainWindow::toggleFullscreenMode);
        return;
    }
    // Full screen with the bars shown: they hide again once the frame is away.
    if (fullscreenMode && fullscreenToggleButton->isHidden())
        connect(toolFrameAnimation, &QAbstractAnimation::finished, this, &bvrMainWindow::toggleFullscreenMode,
                Qt::UniqueConnection);
}

void bvrMainWindow::onDocumentButtonClicked()
{
    stopKineticScrolling();
    slidePanel(documentMenu, documentMenuAnimation, QPoint(0, documentButton->height()),
               QPoint(0, documentButton->height() - documentMenu->height()));
}

void bvrMainWindow::handlePress(QObject *watched, QMouseEvent *event)
{
    if (ignoreNextPress) {
        ignoreNextPress = false;
        return;
    }
    // A press outside the menu and its button hides the menu at once and still
    // goes on to what it hit.
    if (documentMenu->isVisible()) {
        const QPoint p = mapFromGlobal(event->globalPos());
        const QRect docked(0, documentButton->height(), documentMenu->width(), documentMenu->height());
        if (!docked.contains(p) && !documentButton->geometry().contains(p))
            documentMenu->hide();
    }
    if (watched != imageContainer && watched != textEdit->viewport())
        return;
    // A press on the page: it closes the tool frame, or hides the bars that the
    // restore button brought back; the page's own handling still sees it, and
    // the second pass of the same press through the view's filter does nothing.
    if (toolFrame->isVisible()) {
        onAdvancedButtonClicked();
        ignoreNextPress = true;
    } else if (fullscreenMode && fullscreenToggleButton->isHidden()) {
        toggleFullscreenMode();
        ignoreNextPress = true;
    }
}
