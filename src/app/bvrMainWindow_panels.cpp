// The main window: the two sliding panels (the tool frame over the bottom bar,
// the document menu under the top bar) and what a press anywhere does to them
// and to the bars of full-screen mode.

#include "bvrMainWindow.h"

#include "BVRImageContainer.h"
#include "BVRPanels.h"
#include "BVRTextEdit.h"
#include "BVRToolFrame.h"

#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>

void bvrMainWindow::onAdvancedButtonClicked()
{
    stopKineticScrolling();
    // Full screen with the bars shown: they hide again once the frame is away.
    panels->slideToolFrame(fullscreenMode && fullscreenToggleButton->isHidden());
}

void bvrMainWindow::onDocumentButtonClicked()
{
    stopKineticScrolling();
    panels->slideDocumentMenu();
}

void bvrMainWindow::handlePress(QObject *watched, QMouseEvent *event)
{
    // A press outside the menu and its button hides the menu at once and still
    // goes on to what it hit.
    if (!panels->takePress(mapFromGlobal(event->globalPos()), documentButton->geometry()))
        return;
    if (watched != imageContainer && watched != textEdit->viewport())
        return;
    // A press on the page: it closes the tool frame, or hides the bars that the
    // restore button brought back; the page's own handling still sees it, and
    // the second pass of the same press through the view's filter does nothing.
    if (panels->getToolFrame()->isVisible()) {
        onAdvancedButtonClicked();
        panels->markPressHandled();
    } else if (fullscreenMode && fullscreenToggleButton->isHidden()) {
        toggleFullscreenMode();
        panels->markPressHandled();
    }
}
