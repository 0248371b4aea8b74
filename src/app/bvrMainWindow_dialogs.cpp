// The main window's touch dialogs: the what's-new box once per version, the about
// and preferences dialogs, and the preferences applied when the dialog closes.

#include "bvrMainWindow.h"

#include "BVRAboutDialog.h"
#include "BVRAbstractDocument.h"
#include "BVRImageContainer.h"
#include "BVRLanguage.h"
#include "BVRNewsDialog.h"
#include "BVRPreferences.h"
#include "BVRQuitSignals.h"
#include "BVRRenderCycle.h"
#include "BVRSettings.h"
#include "BVRTextEdit.h"

#include <QPushButton>
#include <QToolButton>

namespace {

// Lays a touch dialog over the window. Close closes it, and a closed dialog deletes
// itself once the signal that asked for it has returned.
void showOverWindow(BVRTouchDialog *dialog)
{
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &BVRTouchDialog::closeRequested, dialog, &QWidget::close);
    dialog->show();
}

// One of each at a time; one that was closed is on its way out.
bool isOpen(QWidget *dialog)
{
    return dialog && !dialog->isHidden();
}

} // namespace

void bvrMainWindow::showNewsOnce(BVRSettings &settings)
{
    // A quit signal stopped the first page: the window never shows, nor does the box.
    if (settings.isNewsShown() || BVRQuitSignals::received())
        return;
    newsDialog = new BVRNewsDialog(this);
    showOverWindow(newsDialog);
    // Counted as shown once it is up, whether or not it is ever closed.
    settings.setNewsShown();
}

void bvrMainWindow::updatePreferences()
{
    BVRSettings settings;

    // The window's own looks change at once.
    if (settings.isFullscreenMode() != fullscreenMode) {
        fullscreenMode = settings.isFullscreenMode();
        if (fullscreenMode) {
            toggleFullscreenMode();
        } else {
            // Back to the normal state whatever the bars showed.
            fullscreenToggleButton->hide();
            setBarsVisible(true);
        }
        layoutPageView();
    }
    if (textEdit->fontFamily() != settings.getFontFamily()) {
        QFont font = textEdit->font();
        font.setFamily(settings.getFontFamily());
        textEdit->setFont(font);
    }

    const bool wantText = settings.isWordWrap();
    if (!textDocument && wantText && !settings.isTextModeNoted()) {
        settings.setTextModeNoted();
        showInfoMessage(languageData->text(BVRTextId::TextModeNote));
    }

    // The document changes wait for a render in flight (a page turn from behind the
    // dialog or the note) and all go into one render, for whichever document is open
    // then: they are the window's preferences.
    if (!renderCycle->defer([this]() { applyDocumentPreferences(); }, BVRRenderCycle::AnyDocument))
        applyDocumentPreferences();
}

// Colours, encoding and text mode as stored when this runs: preferences changed
// twice during one render are applied once.
void bvrMainWindow::applyDocumentPreferences()
{
    BVRSettings settings;
    const bool wantText = settings.isWordWrap();
    const bool invert = settings.isInvertedColors() != invertedColors;
    if (!invert && !document)
        return;
    const ViewMode wantedMode = wantText ? ViewModeText : ViewModeImage;
    auto modeChanges = [&]() { return document && !textDocument && wantedMode != viewMode; };
    auto encodingChanges = [&]() { return document && document->getEncoding() != settings.getTextEncoding(); };
    bool render = false;
    QPoint point;
    if (invert) {
        // In image mode the page renders again where it stands; the text view and
        // the start screen change by their looks alone.
        render = viewMode == ViewModeImage && document && document->isValid();
        if (render)
            point = imageContainer->getScrollPoint();
        setInvertedColors(settings.isInvertedColors(), false);
    }
    if (encodingChanges()) {
        document->setEncoding(settings.getTextEncoding());
        render = render || viewMode == ViewModeText;
    }
    if (modeChanges()) {
        document->setTextOnly(wantText);
        if (wantText) {
            pendingViewMode = ViewModeText;
            pendingModeSwitch = true;
        } else {
            setViewMode(ViewModeImage);
        }
        render = true;
    }
    if (render)
        gotoPage(currentPage, point);
}

void bvrMainWindow::showAboutDialog()
{
    if (isOpen(aboutDialog))
        return;
    aboutDialog = new BVRAboutDialog(this);
    showOverWindow(aboutDialog);
}

void bvrMainWindow::showPreferencesDialog()
{
    if (isOpen(preferencesDialog))
        return;
    preferencesDialog = new BVRPreferences(this);
    // The dialog stores its values on Close before these run: apply, then close.
    connect(preferencesDialog, &BVRPreferences::preferencesUpdated, this, &bvrMainWindow::updatePreferences);
    showOverWindow(preferencesDialog);
}
