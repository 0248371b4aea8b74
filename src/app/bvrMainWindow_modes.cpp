// The main window: which page view shows (image, text, start screen), inverted
// colours, full screen with its restore button, and the event filter that sees
// every event of the program: volume and arrow keys here, presses in
// bvrMainWindow_panels.cpp.

#include "bvrMainWindow.h"

#include "BVRAbstractDocument.h"
#include "BVRImageContainer.h"
#include "BVRKineticScroller.h"
#include "BVRModalLoop.h"
#include "BVRRenderCycle.h"
#include "BVRSettings.h"
#include "BVRStyleSheet.h"
#include "BVRTextEdit.h"
#include "ResourceSet.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace {
const QColor kBackground(121, 121, 121);
const QColor kInvertedBackground(30, 30, 30);
}

void bvrMainWindow::setViewMode(ViewMode mode)
{
    if (mode == ViewModeImage) {
        // The text stays on screen, frozen, until the page image arrives.
        if (viewMode == ViewModeText)
            freezeIntoPreview(textEdit);
        textEdit->hide();
        imageContainer->setStartScreen(false);
        imageContainer->show();
    } else if (mode == ViewModeText) {
        imageContainer->hide();
        imageContainer->setPreviewMode(false);
        imageContainer->clearPreview();
        textEdit->show();
    } else {
        documentButton->setEnabled(false);
        imageContainer->setStartScreen(true);
        imageContainer->show();
        textEdit->hide();
        pageLabel->clear();
        zoomLabel->clear();
    }
    viewMode = mode;
    layoutPageView();
    // Painted at once, without running other events: a render's result or a
    // close arriving in the middle of a switch would find the window half done.
    if (isVisible())
        repaint();
}

void bvrMainWindow::restorePreferredViewMode(const BVRSettings &settings)
{
    if (!textDocument)
        return;
    const ViewMode wanted = settings.isWordWrap() ? ViewModeText : ViewModeImage;
    if (wanted != viewMode)
        setViewMode(wanted);
    textDocument = false;
}

void bvrMainWindow::setInvertedColors(bool inverted, bool rerender)
{
    invertedColors = inverted;
    textEdit->setStyleSheet(BVRStyleSheet::load(inverted ? QStringLiteral("textview-inverted")
                                                         : QStringLiteral("textview-normal")));
    if (viewMode != ViewModeImage) {
        if (document)
            document->setInvertedColors(inverted);
        applyBackgroundColor();
        return;
    }
    if (!document || !document->isValid())
        return;
    if (rerender
        && renderCycle->defer([this, inverted]() { setInvertedColors(inverted, true); }, renderCycle->opening()))
        return;
    document->setInvertedColors(inverted);
    if (rerender)
        gotoPage(currentPage, imageContainer->getScrollPoint());
    applyBackgroundColor();
}

void bvrMainWindow::applyBackgroundColor()
{
    imageContainer->setBackgroundColor(invertedColors ? kInvertedBackground : kBackground);
}

void bvrMainWindow::toggleFullscreenMode()
{
    if (!fullscreenMode)
        return;
    fullscreenToggleButton->setVisible(!fullscreenToggleButton->isVisible());
    setBarsVisible(!fullscreenToggleButton->isVisible());
    layoutPageView();
}

void bvrMainWindow::fullscreenToggleClicked()
{
    toggleFullscreenMode();
}

void bvrMainWindow::stopKineticScrolling()
{
    if (viewMode == ViewModeImage)
        imageContainer->getKineticScroller()->stopScrolling();
    else if (viewMode == ViewModeText)
        textEdit->getKineticScroller()->stopScrolling();
}

bool bvrMainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // While a prompt or a box waits for its answer, what lies behind it is not acted
    // on: a command run inside its loop would change the window under the code that
    // waits for the answer.
    if (BVRModalLoop::blocks(watched, event))
        return true;
    const bool waiting = BVRModalLoop::activeDialog() != nullptr;
    switch (event->type()) {
    case QEvent::ApplicationActivate:
        resourceSet->acquire();
        break;
    case QEvent::ApplicationDeactivate:
        resourceSet->release();
        break;
    case QEvent::MouseButtonPress:
        if (!waiting)
            handlePress(watched, static_cast<QMouseEvent *>(event));
        return false;
    case QEvent::KeyPress:
        // A key reaches the window first and then the focus widget and its parents,
        // each delivery seen here: acting on the window's alone acts once per press.
        if (viewMode != ViewModeNone && watched->isWindowType() && !waiting)
            handleKey(static_cast<QKeyEvent *>(event)->key());
        return false;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

void bvrMainWindow::handleKey(int key)
{
    const QPoint p = viewMode == ViewModeImage ? imageContainer->getScrollPoint()
                                               : textEdit->getScrollPosition();
    QPoint target = p;
    switch (key) {
    case Qt::Key_VolumeUp:
        onPrevButtonClicked();
        return;
    case Qt::Key_VolumeDown:
        onNextButtonClicked();
        return;
    case Qt::Key_Up:
        target.ry() -= 10;
        break;
    case Qt::Key_Down:
        target.ry() += 10;
        break;
    case Qt::Key_Left:
        target.rx() -= 10;
        break;
    case Qt::Key_Right:
        target.rx() += 10;
        break;
    default:
        return;
    }
    if (viewMode == ViewModeImage)
        imageContainer->setScrollPoint(target);
    else if (key == Qt::Key_Up || key == Qt::Key_Down)
        textEdit->setScrollPoint(target);
}
