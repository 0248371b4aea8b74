// The main window: opening documents (at start-up, from the open command, after
// the deferred password prompt), their sessions, and closing.

#include "bvrMainWindow.h"

#include "BVRAbstractDocument.h"
#include "BVRAppLog.h"
#include "BVRDeferredMessage.h"
#include "BVRDocumentFactory.h"
#include "BVRImageContainer.h"
#include "BVRLanguage.h"
#include "BVROpenFileDialog.h"
#include "BVRPrompt.h"
#include "BVRQuitSignals.h"
#include "BVRRenderCycle.h"
#include "BVRScreen.h"
#include "BVRSettings.h"
#include "BVRStartupGuard.h"
#include "BVRStartupOpening.h"
#include "BVRStartup.h"
#include "BVRTextEdit.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QPointer>

void bvrMainWindow::openAtStartup(BVRSettings &settings, const BVRSession &lastSession,
                                  bool lastSessionUsable)
{
    // The document being opened is marked until its first page is shown, so that a
    // crash on the way does not repeat at every start: the last session's document
    // whose opening never finished is not opened again by itself.
    const QString unfinished = BVRStartupGuard::takeUnfinished();
    if (!g_startupFile.isEmpty()) {
        startupOpening->guard(g_startupFile);
        const BVRSession session = settings.getSessionForFile(g_startupFile);
        loadDocument(g_startupFile, session, true);
        if (document && document->isValid() && !startupOpening->isPasswordPending()) {
            resizeToSession(session);
            // A start-up file always opens at the top of its first page.
            currentPage = 1;
            scrollPoint = QPoint(0, 0);
            updatePageSync();
        }
    } else if (lastSessionUsable && lastSession.file == unfinished) {
        qCWarning(bvrAppLog) << "not reopening" << lastSession.file << "by itself: the last start ended while opening it";
        settings.forgetLastSession();
    } else if (lastSessionUsable) {
        startupOpening->guard(lastSession.file);
        resizeToSession(lastSession);
        loadDocument(lastSession.file, lastSession, true);
        if (!startupOpening->isPasswordPending()) {
            if (lastSession.fitToWidth)
                pageToWidthSync();
            else
                updatePageSync();
        }
    }
    if (!startupOpening->isPasswordPending())
        startupOpening->finish();
    if (viewMode == ViewModeNone)
        resize(BVRScreen::size());
}

void bvrMainWindow::resizeToSession(const BVRSession &session)
{
    const QSize size = session.windowSizeWithin(BVRScreen::size());
    if (!size.isEmpty())
        resize(size);
}

void bvrMainWindow::onOpenButtonClicked()
{
    stopKineticScrolling();
    QString startFolder;
    {
        BVRSettings settings;
        startFolder = settings.getLastOpenDir();
    }
    auto *dialog = new BVROpenFileDialog(this);
    dialog->setWindowTitle(languageData->text(BVRTextId::OpenFileTitle));
    // Filters first: each call lists the folder again, and the start folder is the one
    // that may be large.
    dialog->setNameFilters(BVRDocumentFormat::nameFilters());
    dialog->setPath(startFolder);
    dialog->exec();
    const QString path = dialog->getSelectedFile();
    delete dialog;
    // A null path: the browser was cancelled. A window that closed meanwhile has
    // saved its session and opens nothing more.
    if (!path.isNull() && isVisible())
        openDocument(path);
}

void bvrMainWindow::openDocument(const QString &chosenPath)
{
    if (chosenPath.isEmpty())
        return;
    // The old document stays untouched until its render has been shown; the file is
    // opened whichever document that leaves open.
    if (renderCycle->defer([this, chosenPath]() { openDocument(chosenPath); }, BVRRenderCycle::AnyDocument))
        return;
    const QString path = QFileInfo(chosenPath).absoluteFilePath();
    if (document && document->getDocumentPath() == path) {
        showInfoMessage(languageData->text(BVRTextId::FileAlreadyOpened));
        return;
    }
    BVRSession session;
    {
        BVRSettings settings;
        settings.setLastOpenDir(QFileInfo(path).absolutePath());
        session = settings.getSessionForFile(path);
    }
    loadDocument(path, session, false);
    gotoPage(currentPage, scrollPoint);
}

void bvrMainWindow::loadDocument(const QString &path, const BVRSession &session, bool atStartup)
{
    // Every caller comes here with no render in flight: the old document goes now.
    Q_ASSERT(!renderCycle->isInFlight());
    BVRSettings settings;
    saveSession();

    delete document;
    document = nullptr;
    renderCycle->newOpening();
    // Nothing of the old document may steer commands that arrive while the new
    // one asks for its password or reports its failure.
    currentPage = 0;
    pageCount = 0;

    if (viewMode == ViewModeNone) {
        viewMode = settings.isWordWrap() ? ViewModeText : ViewModeImage;
        setViewMode(viewMode);
    }

    const BVRDocumentFormat::Kind kind = BVRDocumentFormat::kindOf(path);
    if (kind == BVRDocumentFormat::Unsupported) {
        // The browser lists only what opens; a start-up file of another kind (or a
        // folder) is named by the user, who is told that it did not open.
        if (atStartup) {
            failOpen(BVRAbstractDocument::OpenError);
            return;
        }
        if (viewMode != ViewModeNone)
            setViewMode(ViewModeNone);
        updateNavigationButtons();
        updateZoomButtons();
        return;
    }
    // Only a regular file is handed to a document: a folder or a pipe named like
    // a document must not reach a reader that would block on it.
    if (!QFileInfo(path).isFile()) {
        failOpen(BVRAbstractDocument::OpenError);
        return;
    }

    // The library may hold the GUI thread for long here (a damaged file repaired, a
    // document's information waited for): a quit signal must still end the reader.
    BVRQuitSignals::setGuiThreadRendering(true);
    document = BVRDocumentFactory::create(kind, path, this);
    BVRQuitSignals::setGuiThreadRendering(false);
    if (kind == BVRDocumentFormat::Text) {
        textDocument = true;
        if (viewMode != ViewModeText)
            setViewMode(ViewModeText);
    } else {
        restorePreferredViewMode(settings);
    }

    textEdit->resetZoom();
    textEdit->clear();

    document->setTextOnly(viewMode == ViewModeText);
    document->setEncoding(settings.getTextEncoding());
    document->setInvertedColors(invertedColors);

    if (!document->isValid() && document->getLastError() == BVRAbstractDocument::EncryptedError) {
        if (atStartup) {
            startupOpening->deferPassword();
            return;
        }
        const QPointer<BVRAbstractDocument> asking = document;
        const QString password = BVRPrompt::password(this, languageData->text(BVRTextId::EnterPassword));
        // The prompt ran an event loop: an opening that took the window meanwhile
        // has settled it, and this one ends here.
        if (!asking || asking != document)
            return;
        // Whatever the field holds is tried, also after Cancel.
        BVRQuitSignals::setGuiThreadRendering(true);
        document->setPassword(password);
        BVRQuitSignals::setGuiThreadRendering(false);
    }

    if (document->isValid() && document->getNumberOfPages() > 0) {
        pageCount = document->getNumberOfPages();
        if (!applySession(session)) {
            currentPage = 1;
            scrollPoint = QPoint(0, 0);
        }
        renderCycle->keepView(document, currentPage);
        return;
    }
    // A document without pages has nothing to show: it fails like a broken file.
    failOpen(document->getLastError());
}

bool bvrMainWindow::applySession(const BVRSession &session)
{
    if (session.file != document->getDocumentPath())
        return false;
    currentPage = session.pageWithin(pageCount);
    // The settings read only a finite quarter turn from -270 to 270 from the file.
    document->setRotation(static_cast<int>(session.angle));
    if (session.fitToWidth)
        document->zoomToWidth(fitWidth());
    else
        document->setZoom(session.zoomGraphic);

    const int steps = session.textZoomSteps(document->getZoomStep(), BVRTextEdit::MinZoom, BVRTextEdit::MaxZoom);
    if (steps > 0)
        textEdit->zoomIn(steps);
    else if (steps < 0)
        textEdit->zoomOut(-steps);
    if (viewMode == ViewModeText)
        updateZoomButtons();
    scrollPoint = session.position;
    return true;
}

void bvrMainWindow::failOpen(int error)
{
    // The document goes before the message: while the box waits, nothing may
    // reach a document that failed to open. The start screen follows the box.
    delete document;
    document = nullptr;
    currentPage = 0;
    pageCount = 0;
    showInfoMessage(languageData->text(error == BVRAbstractDocument::EncryptedError
                                           ? BVRTextId::ErrorEncrypted
                                           : BVRTextId::ErrorOpen));
    // The box ran an event loop: a document opened meanwhile stays as it is.
    if (document)
        return;
    if (viewMode != ViewModeNone)
        setViewMode(ViewModeNone);
    updateNavigationButtons();
    updateZoomButtons();
}

void bvrMainWindow::showInfoMessage(const QString &text)
{
    messages->show(text);
}

void bvrMainWindow::askStartupPassword()
{
    // Not while a page renders: the opening deletes the document.
    if (renderCycle->isInFlight()) {
        startupOpening->deferPassword();
        return;
    }
    QString file;
    BVRSession session;
    {
        BVRSettings settings;
        if (!g_startupFile.isEmpty()) {
            file = g_startupFile;
            session = settings.getSessionForFile(g_startupFile);
        } else {
            session = settings.getLastSession();
            file = session.file;
        }
    }
    applyBackgroundColor();
    loadDocument(file, session, false);
    if (document && !g_startupFile.isEmpty()) {
        currentPage = 1;
        scrollPoint = QPoint(0, 0);
    }
    gotoPage(currentPage, scrollPoint);
    // Without a render to wait for, the opening has ended here.
    if (!renderCycle->isInFlight())
        startupOpening->finish();
}

std::optional<BVRSession> bvrMainWindow::sessionShown()
{
    // Until the first page at start-up shows, the start has shown nothing: a start
    // ended before it leaves every stored place and the last session as they were.
    if (startupOpening->isUnderWay() || !document)
        return std::nullopt;
    // A document still waiting for its password (or otherwise not open) has no
    // place worth keeping; saving it would overwrite the stored one. A document
    // being rendered is not asked: it opened, or it would have no pages.
    const bool rendering = renderCycle->isInFlight();
    if (pageCount < 1 || currentPage < 1 || (!rendering && !document->isValid()))
        return std::nullopt;
    if (!rendering)
        renderCycle->keepView(document, currentPage);

    // A page on its way, or one whose render was stopped, is stored where it was to
    // be shown.
    QPoint position;
    if (viewMode == ViewModeImage)
        position = rendering || !imageContainer->hasImage() ? scrollPoint : imageContainer->getScrollPoint();
    else if (viewMode == ViewModeText)
        position = rendering ? scrollPoint : textEdit->getScrollPosition();

    const BVRRenderCycle::View &view = renderCycle->view();
    return BVRSession(document->getDocumentPath(), view.page, textEdit->getZoom(), view.zoom, view.fitToWidth,
                      position, size(), view.rotation);
}

void bvrMainWindow::storeSession(const BVRSession &session)
{
    BVRSettings settings;
    if (settings.isLoadLastDoc())
        settings.saveSession(&session);
}

void bvrMainWindow::saveSession()
{
    if (const std::optional<BVRSession> session = sessionShown())
        storeSession(*session);
}

void bvrMainWindow::closeEvent(QCloseEvent *event)
{
    // Commands given meanwhile are not carried out any more. The session is taken
    // first, from what the window knows, and a render in flight is stopped rather
    // than waited for: the document and the thread stay until it has ended.
    renderCycle->dropKeptCommands();
    const std::optional<BVRSession> session = sessionShown();
    renderCycle->stop();
    // The save may wait for another reader's (a minute at most): the window leaves the
    // screen first (hiding sends the unmap to the display server at once), and the
    // event loop ends only once the save is done. From the moment the window is gone a
    // quit signal no longer waits for the save.
    BVRQuitSignals::setSavingAfterClose(true);
    hide();
    event->accept();
    if (session)
        storeSession(*session);
    BVRQuitSignals::setSavingAfterClose(false);
}

void bvrMainWindow::restoreScrollPosition()
{
    if (!document || !g_startupFile.isEmpty())
        return;
    BVRSettings settings;
    const BVRSession last = settings.getLastSession();
    if (!document->isValid() || !settings.isLoadLastDoc())
        return;
    if (viewMode == ViewModeImage)
        imageContainer->setScrollPoint(last.position);
    else if (viewMode == ViewModeText)
        textEdit->setScrollPoint(last.position);
}
