// The main window: the zoom buttons and label, the finished pinch, the zoom-to
// prompt, rotation and fit-to-width. The document holds every zoom to its
// limits. A command that changes the document while a render is in flight (one
// can come from behind a prompt) is carried out once that render has been shown.

#include "bvrMainWindow.h"

#include "BVRAbstractDocument.h"
#include "BVRImageContainer.h"
#include "BVRLanguage.h"
#include "BVRPrompt.h"
#include "BVRRenderCycle.h"
#include "BVRScreen.h"
#include "BVRTextEdit.h"

#include <QLabel>
#include <QPushButton>
#include <cmath>
#include <limits>

void bvrMainWindow::onZoomInButtonClicked()
{
    zoomByButton(true);
}

void bvrMainWindow::onZoomOutButtonClicked()
{
    zoomByButton(false);
}

void bvrMainWindow::zoomByButton(bool in)
{
    stopKineticScrolling();
    if (!document)
        return;
    if (viewMode == ViewModeImage) {
        if (renderCycle->defer([this, in]() { zoomByButton(in); }, renderCycle->opening()))
            return;
        if (in)
            document->zoomIn();
        else
            document->zoomOut();
        gotoPage(currentPage, imageContainer->getScrollPoint());
    } else if (viewMode == ViewModeText) {
        if (in)
            textEdit->zoomIn(1);
        else
            textEdit->zoomOut(1);
        updateZoomButtons();
    }
}

void bvrMainWindow::onPinchZoomRequest(double zoomFactor, QPoint point)
{
    // The view keeps its pinch preview until a render starts or the preview is
    // dropped here.
    if (!document)
        return;
    if (renderCycle->defer([this, zoomFactor, point]() { onPinchZoomRequest(zoomFactor, point); },
                           renderCycle->opening()))
        return;
    const int zoom = document->getZoom();
    const bool accepted = (zoom != document->getMaxZoom() || zoomFactor < 1.0)
        && std::fabs(zoomFactor - 1.0) > std::numeric_limits<double>::epsilon();
    if (!accepted) {
        imageContainer->setPreviewMode(false);
        imageContainer->clearPreview();
        return;
    }
    scrollPoint = point;
    // The view caps the factor at the document's maximum over its zoom.
    document->setZoom(static_cast<int>(zoom * zoomFactor));
    updatePage();
}

void bvrMainWindow::showZoomToDialog()
{
    if (!document)
        return;
    // The zoom the window knows: a render may run behind the prompt's menu, and the
    // document is not asked then.
    const int asked = renderCycle->opening();
    const int n = BVRPrompt::number(this, languageData->text(BVRTextId::ZoomToLabel), renderCycle->view().zoom);
    if (n <= 0)
        return;
    // The prompt ran an event loop, and a render may still run: the zoom is for the
    // document it was asked for, if that is still the one shown as an image.
    const auto apply = [this, n]() {
        if (viewMode != ViewModeImage)
            return;
        document->setZoom(n);
        gotoPage(currentPage, imageContainer->getScrollPoint());
    };
    if (!renderCycle->defer(apply, asked))
        apply();
}

void bvrMainWindow::rotatePageLeft()
{
    rotatePage(false);
}

void bvrMainWindow::rotatePageRight()
{
    rotatePage(true);
}

void bvrMainWindow::rotatePage(bool right)
{
    if (!document)
        return;
    if (renderCycle->defer([this, right]() { rotatePage(right); }, renderCycle->opening()))
        return;
    // A quarter turn; the direction on screen is the document's (a TIFF page
    // turns the other way), and fit-to-width stays on.
    if (right)
        document->rotateRight();
    else
        document->rotateLeft();
    updatePage();
}

void bvrMainWindow::updateZoomButtons()
{
    if (!document) {
        zoomOutButton->setEnabled(false);
        zoomInButton->setEnabled(false);
        return;
    }
    int z = 100;
    int lo = 0;
    int hi = 100;
    if (viewMode == ViewModeImage) {
        z = document->getZoom();
        lo = document->getMinZoom();
        hi = document->getMaxZoom();
    } else if (viewMode == ViewModeText) {
        z = textEdit->getZoom();
        lo = BVRTextEdit::MinZoom;
        hi = BVRTextEdit::MaxZoom;
    }
    // A fit to the width may lie under the minimum.
    zoomOutButton->setEnabled(viewMode != ViewModeNone && z > lo);
    zoomInButton->setEnabled(z < hi);
    zoomLabel->setText(QString::number(z) + QStringLiteral("%"));
}

void bvrMainWindow::pageToWidth()
{
    if (!document)
        return;
    if (renderCycle->defer([this]() { pageToWidth(); }, renderCycle->opening()))
        return;
    document->zoomToWidth(fitWidth());
    updatePage();
}

void bvrMainWindow::pageToWidthSync()
{
    if (!document)
        return;
    document->zoomToWidth(fitWidth());
    updatePageSync();
}

// The width a page is fitted to. While the window is built it still has the size of
// its form or of a stored session; it is first shown over the whole screen.
int bvrMainWindow::fitWidth() const
{
    return isVisible() ? width() : BVRScreen::size().width();
}
