// The main window: its side of the one asynchronous render cycle through which
// every change of the shown page goes (BVRRenderCycle keeps the protocol), and page
// navigation (buttons, double taps, the prompt).

#include "bvrMainWindow.h"

#include "BVRAbstractDocument.h"
#include "BVRAnimationLabel.h"
#include "BVRAppLog.h"
#include "BVRBars.h"
#include "BVRImageContainer.h"
#include "BVRLanguage.h"
#include "BVRPrompt.h"
#include "BVRQuitSignals.h"
#include "BVRRenderCycle.h"
#include "BVRStartupOpening.h"
#include "BVRTextEdit.h"

#include <QLabel>
#include <QPushButton>

void bvrMainWindow::gotoPage(int page, const QPoint &point)
{
    if (!document || page < 1 || page > pageCount)
        return;
    if (renderCycle->isInFlight())
        return;
    currentPage = page;
    scrollPoint = point;
    updatePage();
}

void bvrMainWindow::updatePage()
{
    if (currentPage < 1 || !document || renderCycle->isInFlight())
        return;

    // No render is in flight, so the thread is free; were it not, the window would
    // wait for an end that never comes: the page stays as it is instead.
    if (!renderCycle->start(document, currentPage)) {
        qCWarning(bvrAppLog) << "page" << currentPage << "not rendered: an earlier render has not ended";
        return;
    }

    animationLabel->setFixedSize(size());
    animationLabel->show();
    animationLabel->start();

    // The old page stays on screen, frozen, under the spinner.
    if (!imageContainer->isPreviewMode() && !imageContainer->isStartScreen())
        freezeIntoPreview(imageContainer);
    imageContainer->clearImage();
    lockOrientation();
}

void bvrMainWindow::freezeIntoPreview(QWidget *view)
{
    QPixmap snapshot(view->size());
    view->render(&snapshot, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    imageContainer->setPreviewPixmap(snapshot);
    imageContainer->setPreviewMode(true);
}

void bvrMainWindow::updatePageAfterRender(int render)
{
    // Only the end of the render that is in flight counts, never a stray notification.
    if (!renderCycle->isRenderOver(render))
        return;
    showRenderResult();
    renderCycle->runKeptCommands();
}

bool bvrMainWindow::isRenderInFlight() const
{
    return renderCycle->isInFlight();
}

bool bvrMainWindow::stopRendering(int waitMs)
{
    renderCycle->stop();
    return renderCycle->waitForThread(waitMs);
}

void bvrMainWindow::updatePageSync()
{
    if (currentPage < 1 || !document || renderCycle->isInFlight())
        return;
    // Only a quit signal reaches the process while the library holds the GUI thread,
    // and it cannot store anything; nothing is to be stored before the first page
    // at start-up shows.
    BVRQuitSignals::setGuiThreadRendering(true);
    renderCycle->renderInGuiThread(document, currentPage);
    BVRQuitSignals::setGuiThreadRendering(false);
    showRenderResult();
}

void bvrMainWindow::showRenderResult()
{
    const bool textPath = viewMode != ViewModeImage || (pendingModeSwitch && pendingViewMode != ViewModeImage);
    if (textPath) {
        // Document text is shown as written, never interpreted as markup.
        textEdit->setPlainText(document->getText());
    } else {
        const QPixmap page = document->getCurrentPage();
        imageContainer->setImage(page);
        // A page the document could not draw says so in its place.
        if (page.isNull())
            imageContainer->setMessage(languageData->text(BVRTextId::PageNotShown));
        imageContainer->setScrollPoint(scrollPoint);
        imageContainer->setPreviewMode(false);
        imageContainer->clearPreview();
    }
    animationLabel->stop();
    animationLabel->hide();
    imageContainer->setStartScreen(false);
    layoutPageView();
    pageLabel->setText(QStringLiteral("%1/%2").arg(currentPage).arg(pageCount));
    BVRBars::fitText(pageLabel);
    documentButton->setEnabled(!textPath);
    setOrientation(OrientationAuto);
    if (pendingModeSwitch) {
        setViewMode(pendingViewMode);
        pendingModeSwitch = false;
    }
    updateZoomButtons();
    updateNavigationButtons();
    const int zoom = document->getZoom();
    if (zoom > 0)
        imageContainer->setMaxZoomFactor(static_cast<double>(document->getMaxZoom()) / zoom);
    renderCycle->shown(document);
    startupOpening->finish();
}

void bvrMainWindow::updateNavigationButtons()
{
    if (!document) {
        prevButton->setEnabled(false);
        nextButton->setEnabled(false);
        return;
    }
    nextButton->setEnabled(currentPage != pageCount);
    if (currentPage > 1)
        prevButton->setEnabled(true);
    else if (currentPage == 1)
        prevButton->setEnabled(false);
}

QPoint bvrMainWindow::getPageChangeScrollPoint() const
{
    if (viewMode == ViewModeText)
        return QPoint(0, 0);
    const QPoint p = imageContainer->getScrollPoint();
    const QPoint m = imageContainer->getMaxScrollPoint();
    if (p.x() != 0 && p.x() != m.x())
        return QPoint(p.x(), 0);
    return QPoint(0, 0);
}

void bvrMainWindow::onPrevButtonClicked()
{
    stopKineticScrolling();
    if (renderCycle->isInFlight() || currentPage == 1)
        return;
    gotoPage(currentPage - 1, getPageChangeScrollPoint());
}

void bvrMainWindow::onNextButtonClicked()
{
    stopKineticScrolling();
    if (renderCycle->isInFlight() || currentPage >= pageCount)
        return;
    gotoPage(currentPage + 1, getPageChangeScrollPoint());
}

void bvrMainWindow::handleDoubleClick(QPoint pos)
{
    if (!document || renderCycle->isInFlight())
        return;
    const int w = width();
    if (pos.x() > 2 * w / 3) {
        onNextButtonClicked();
    } else if (pos.x() < w / 3) {
        onPrevButtonClicked();
    } else if (viewMode == ViewModeImage) {
        // The middle third toggles between fit-to-width and the zoom used before.
        if (document->isZoomToWidth()) {
            document->setZoom(savedZoom);
            gotoPage(currentPage, imageContainer->getScrollPoint());
        } else {
            savedZoom = document->getZoom();
            pageToWidth();
        }
    }
}

void bvrMainWindow::showPageSelectDialog()
{
    if (!document)
        return;
    // The count the document gave when it opened: the prompt may open while a
    // render runs, and the document is not to be asked then.
    const QString prompt = languageData->text(BVRTextId::PageNumberLabel)
                               .arg(QStringLiteral("1-") + QString::number(pageCount));
    const int asked = renderCycle->opening();
    const int shownPage = renderCycle->view().page;
    const int n = BVRPrompt::number(this, prompt, shownPage < 1 ? 1 : shownPage);
    if (n <= 0)
        return;
    // The prompt ran an event loop, and a render that was running when it opened may
    // still run: the page is one of the document it was asked for, if that is still
    // open, and counts once that render is shown.
    const auto go = [this, n]() { gotoPage(qMax(1, qMin(n, pageCount)), getPageChangeScrollPoint()); };
    if (!renderCycle->defer(go, asked))
        go();
}
