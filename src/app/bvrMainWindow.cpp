#include "bvrMainWindow.h"

#include "BVRAbstractDocument.h"
#include "BVRAnimationLabel.h"
#include "BVRDocumentFactory.h"
#include "BVRImageContainer.h"
#include "BVRInfoMessageBox.h"
#include "BVRInputDialog.h"
#include "BVRKineticScroller.h"
#include "BVRLanguage.h"
#include "BVROrientation.h"
#include "BVRRenderThread.h"
#include "BVRScreen.h"
#include "BVRSettings.h"
#include "BVRStartup.h"
#include "BVRTextEdit.h"
#include "ResourceSet.h"
#include "ScaleButtonResource.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QResizeEvent>
#include <QSplashScreen>
#include <QTimerEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <limits>

namespace {

// The dark bar gradient shared by the buttons and labels.
#define BVR_BAR_GRADIENT                                                                      \
    "qlineargradient(spread:pad, x1:0.5, y1:0, x2:0.5, y2:1, stop:0 rgb(80, 80, 80),"        \
    " stop:0.25 rgb(65, 65, 65), stop:0.5 rgb(45, 45, 45), stop:0.75 rgb(20, 20, 20),"       \
    " stop:1 rgba(0, 0, 0, 255))"

const char kMainStyle[] =
    "QPushButton { background-color: " BVR_BAR_GRADIENT "; color: rgb(255, 255, 255);"
    " font-size: 14px; border: none; }"
    "QPushButton:pressed:hover { background-color: rgb(0, 140, 205); }"
    "QToolButton { background-color: " BVR_BAR_GRADIENT "; color: rgb(255, 255, 255);"
    " font-size: 14px; border: 1px solid rgba(130, 130, 130, 255); border-radius: 4px; }"
    "QToolButton:pressed:hover { background-color: rgb(0, 140, 205); }"
    "QMenu { background-color: rgba(0, 0, 0, 200); border: 1px solid black; }"
    "QMenu::item { color: rgba(255, 255, 255, 255); font-size: 10px; height: 12px; }"
    "QMenu::item:selected { background-color: rgb(0, 140, 205); }"
    "QTextEdit { background-color: white; color: black; }";

const char kLabelStyle[] =
    "QLabel { background-color: " BVR_BAR_GRADIENT "; color: rgb(255, 255, 255); font-size: 22px; }";

#undef BVR_BAR_GRADIENT

const char kTopBarLine[] = "border-bottom: 1px solid rgba(20, 20, 20, 255);";

const QColor kBackground(121, 121, 121);
const QColor kInvertedBackground(30, 30, 30);

constexpr int kPasswordDelayMs = 100;

QIcon barIcon(const QString &name, bool withDisabled)
{
    QIcon icon;
    icon.addFile(QStringLiteral(":/icons/icons/") + name + QStringLiteral(".png"), QSize(),
                 QIcon::Normal, QIcon::Off);
    if (withDisabled)
        icon.addFile(QStringLiteral(":/icons/icons/") + name + QStringLiteral("-disabled.png"), QSize(),
                     QIcon::Disabled, QIcon::Off);
    return icon;
}

} // namespace

namespace Ui {

// The designer form of the window: only an empty central widget; the bars and
// views are placed by hand.
class BVRMainWindow
{
public:
    QWidget *centralWidget;
    QVBoxLayout *verticalLayout;

    void setupUi(QMainWindow *window)
    {
        if (window->objectName().isEmpty())
            window->setObjectName(QStringLiteral("BVRMainWindow"));
        window->resize(304, 405);
        window->setContextMenuPolicy(Qt::NoContextMenu);
        window->setStyleSheet(QLatin1String(kMainStyle));
        centralWidget = new QWidget(window);
        centralWidget->setObjectName(QStringLiteral("centralWidget"));
        verticalLayout = new QVBoxLayout(centralWidget);
        verticalLayout->setSpacing(0);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setContentsMargins(0, 0, 0, 0);
        window->setCentralWidget(centralWidget);
        window->setWindowTitle(QCoreApplication::translate("BVRMainWindow", "BVR Viewer"));
        QMetaObject::connectSlotsByName(window);
    }
};

} // namespace Ui

bvrMainWindow::bvrMainWindow(QWidget *parent)
    : QMainWindow(parent), ui(new Ui::BVRMainWindow)
{
    lockOrientation();
    ui->setupUi(this);
    languageData = BVRLanguage::getInstance()->getLanguageData();

    imageContainer = new BVRImageContainer(this);
    imageContainer->setObjectName(QStringLiteral("imageContainer"));
    connect(imageContainer, &BVRImageContainer::pinchZoomRequested, this, &bvrMainWindow::onPinchZoomRequest);

    BVRSettings settings;
    viewMode = ViewModeNone;
    invertedColors = settings.isInvertedColors();
    const BVRSession lastSession = settings.getLastSession();
    const bool lastSessionUsable = QFile::exists(lastSession.file) && settings.isLoadLastDoc();

    textEdit = new BVRTextEdit(this);
    textEdit->setObjectName(QStringLiteral("textEdit"));
    textEdit->setFrameStyle(0);
    textEdit->hide();
    connect(textEdit, &BVRTextEdit::zoomUpdated, this, &bvrMainWindow::updateZoomButtons);

    imageContainer->setStartScreen(true);

    // The tool frame is created here, between the views and the render thread,
    // once it exists.

    renderThread = new BVRRenderThread(this);
    renderThread->setObjectName(QStringLiteral("renderThread"));
    // Counted in the render thread before the queued notification is posted, so
    // the slot can tell the end of the running render from a stray signal.
    connect(renderThread, &BVRRenderThread::renderDone, this,
            [this]() { rendersDone.fetchAndAddOrdered(1); }, Qt::DirectConnection);
    connect(renderThread, &BVRRenderThread::renderDone, this, &bvrMainWindow::updatePageAfterRender);

    // The document menu is created here, below the bars, once it exists.

    createBars();

    fullscreenToggleButton = new QToolButton(this);
    fullscreenToggleButton->setObjectName(QStringLiteral("fullscreenToggleButton"));
    fullscreenToggleButton->resize(BarHeight, BarHeight);
    fullscreenToggleButton->hide();
    fullscreenToggleButton->setIcon(QIcon(QStringLiteral(":/icons/icons/uparrow.png")));
    fullscreenToggleButton->setIconSize(QSize(BarHeight, BarHeight));
    fullscreenToggleButton->setStyleSheet(QStringLiteral("border: none; background: none;"));
    connect(fullscreenToggleButton, &QToolButton::clicked, this, &bvrMainWindow::fullscreenToggleClicked);

    animationLabel = new BVRAnimationLabel(this);
    animationLabel->setObjectName(QStringLiteral("animationLabel"));

    openAtStartup(settings, lastSession, lastSessionUsable);

    fullscreenMode = settings.isFullscreenMode();
    setBarsVisible(!fullscreenMode);
    fullscreenToggleButton->setVisible(fullscreenMode);
    setInvertedColors(invertedColors, false);

    connect(imageContainer, &BVRImageContainer::doubleClicked, this, &bvrMainWindow::handleDoubleClick);
    connect(imageContainer, &BVRImageContainer::prevPageRequest, this, &bvrMainWindow::onPrevButtonClicked);
    connect(imageContainer, &BVRImageContainer::nextPageRequest, this, &bvrMainWindow::onNextButtonClicked);
    connect(textEdit, &BVRTextEdit::prevPageRequest, this, &bvrMainWindow::onPrevButtonClicked);
    connect(textEdit, &BVRTextEdit::nextPageRequest, this, &bvrMainWindow::onNextButtonClicked);
    connect(textEdit, &BVRTextEdit::doubleClicked, this, &bvrMainWindow::handleDoubleClick);

    imageContainer->installEventFilter(this);
    textEdit->installEventFilter(this);

    const QList<QWidget *> widgets = QApplication::allWidgets();
    for (QWidget *widget : widgets)
        widget->setContextMenuPolicy(Qt::NoContextMenu);

    resourceSet = new ResourcePolicy::ResourceSet(QStringLiteral("player"));
    resourceSet->addResourceObject(new ResourcePolicy::ScaleButtonResource);
    resourceSet->acquire();

    qApp->installEventFilter(this);

    setOrientation(OrientationAuto);

    // The slide animations of the tool frame and the document menu are created
    // here once the panels exist.

    QFont font = textEdit->font();
    font.setFamily(settings.getFontFamily());
    textEdit->setFont(font);

    // Qt re-styles the children for a new sheet only once the window itself is
    // polished; children polished before (by the first render) would keep the old
    // rules.
    ensurePolished();
    setStyleSheet(styleSheet() + QLatin1String(kLabelStyle));
    layoutPageView();

    // The what's-new box is shown from here once it exists.

    constructing = false;
    if (!deferredMessage.isEmpty())
        messageTimerId = startTimer(kPasswordDelayMs);
}

bvrMainWindow::~bvrMainWindow()
{
    // The thread object and the document go with the window; neither may be
    // destroyed while a render runs.
    renderThread->wait();
    qApp->removeEventFilter(this);
    if (resourceSet) {
        resourceSet->release();
        delete resourceSet;
    }
    delete ui;
}

void bvrMainWindow::createBars()
{
    struct BarButton
    {
        QPushButton **field;
        const char *name;
        const char *icon;
        bool withDisabled;
        int iconSize;
        bool topBar;
        bool enabled;
    };

    auto makeLabel = [this](const char *name) {
        auto *label = new QLabel(this);
        label->setObjectName(QLatin1String(name));
        label->setMinimumSize(0, BarHeight);
        label->setStyleSheet(QLatin1String(kTopBarLine));
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignCenter);
        return label;
    };
    auto makeButton = [this](const BarButton &b) {
        auto *button = new QPushButton(this);
        button->setObjectName(QLatin1String(b.name));
        button->setMinimumSize(0, BarHeight);
        button->setIcon(barIcon(QLatin1String(b.icon), b.withDisabled));
        button->setIconSize(QSize(b.iconSize, b.iconSize));
        button->setEnabled(b.enabled);
        if (b.topBar)
            button->setStyleSheet(QLatin1String(kTopBarLine));
        *b.field = button;
    };

    // Created in stacking order: later widgets lie above earlier ones.
    makeButton({ &documentButton, "documentButton", "document", true, 32, true, false });
    pageLabel = makeLabel("pageLabel");
    zoomLabel = makeLabel("zoomLabel");
    makeButton({ &zoomOutButton, "zoomOutButton", "zoom-out", true, 24, true, false });
    makeButton({ &zoomInButton, "zoomInButton", "zoom-in", true, 24, true, false });
    makeButton({ &prevButton, "prevButton", "back", true, 32, false, false });
    makeButton({ &nextButton, "nextButton", "next", true, 32, false, false });
    makeButton({ &openButton, "openButton", "open", false, 32, false, true });
    makeButton({ &advancedButton, "advancedButton", "bvrlogo", false, 48, false, true });
    advancedButton->setCheckable(true);

    connect(prevButton, &QPushButton::clicked, this, &bvrMainWindow::onPrevButtonClicked);
    connect(nextButton, &QPushButton::clicked, this, &bvrMainWindow::onNextButtonClicked);
    // The open, advanced and document buttons are connected to the file browser,
    // the tool frame and the document menu once those exist.
    connect(zoomInButton, &QPushButton::clicked, this, &bvrMainWindow::onZoomInButtonClicked);
    connect(zoomOutButton, &QPushButton::clicked, this, &bvrMainWindow::onZoomOutButtonClicked);
}

// ---------------------------------------------------------------------------
// Opening documents and sessions

void bvrMainWindow::openAtStartup(BVRSettings &settings, const BVRSession &lastSession,
                                  bool lastSessionUsable)
{
    if (!g_startupFile.isEmpty()) {
        const BVRSession session = settings.getSessionForFile(g_startupFile);
        loadDocument(g_startupFile, session, true);
        if (document && document->isValid() && !passwordPending) {
            resizeToSession(session.size);
            // A start-up file always opens at the top of its first page.
            currentPage = 1;
            scrollPoint = QPoint(0, 0);
            updatePageSync();
        }
    } else if (lastSessionUsable) {
        resizeToSession(lastSession.size);
        loadDocument(lastSession.file, lastSession, true);
        if (!passwordPending) {
            if (lastSession.fitToWidth)
                pageToWidthSync();
            else
                updatePageSync();
        }
    }
    if (viewMode == ViewModeNone)
        resize(BVRScreen::size());
}

void bvrMainWindow::resizeToSession(const QSize &size)
{
    // The stored size comes from a file the user may edit.
    if (size.width() > 0 && size.height() > 0)
        resize(size.boundedTo(BVRScreen::size()));
}

void bvrMainWindow::openDocument(const QString &chosenPath)
{
    if (chosenPath.isEmpty())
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
    finishRenderInFlight();
    BVRSettings settings;
    saveSession();

    delete document;
    document = nullptr;
    // Nothing of the old document may steer commands that arrive while the new
    // one asks for its password or reports its failure.
    currentPage = 0;
    pageCount = 0;

    if (viewMode == ViewModeNone) {
        viewMode = settings.isWordWrap() ? ViewModeText : ViewModeImage;
        setViewMode(viewMode);
    }

    const BVRDocumentFactory::Kind kind = BVRDocumentFactory::kindOf(path);
    if (kind == BVRDocumentFactory::Unsupported) {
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

    document = BVRDocumentFactory::create(kind, path, this);
    if (kind == BVRDocumentFactory::Text) {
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
            passwordPending = true;
            passwordTimerId = startTimer(kPasswordDelayMs);
            return;
        }
        auto *dialog = new BVRInputDialog(this);
        dialog->setWindowTitle(QStringLiteral("InputDialog"));
        dialog->setInputType(BVRInputDialog::InputTypeText);
        dialog->setPasswordMode(true);
        dialog->setText(QString());
        dialog->setPrompt(languageData->text(BVRTextId::EnterPassword));
        dialog->resize(size());
        dialog->exec();
        const QString password = dialog->getText();
        delete dialog;
        // Whatever the field holds is tried, also after Cancel.
        document->setPassword(password);
    }

    if (document->isValid() && document->getNumberOfPages() > 0) {
        pageCount = document->getNumberOfPages();
        if (!applySession(session)) {
            currentPage = 1;
            scrollPoint = QPoint(0, 0);
        }
        return;
    }
    // A document without pages has nothing to show: it fails like a broken file.
    failOpen(document->getLastError());
}

bool bvrMainWindow::applySession(const BVRSession &session)
{
    if (session.file != document->getDocumentPath())
        return false;
    // A page outside the document (the file changed since) opens the first page.
    currentPage = (session.page >= 1 && session.page <= pageCount) ? session.page : 1;
    // The settings read only a finite quarter turn from -270 to 270 from the file.
    document->setRotation(static_cast<int>(session.angle));
    if (session.fitToWidth)
        document->zoomToWidth(width());
    else
        document->setZoom(session.zoomGraphic);

    int z = qBound(int(BVRTextEdit::MinZoom), session.zoomText, int(BVRTextEdit::MaxZoom));
    int step = document->getZoomStep();
    if (step <= 0)
        step = 25;
    if (z > 100) {
        if (z % step != 0)
            z = (z / step + 1) * step;
        textEdit->zoomIn((z - 100) / step);
    } else if (z < 100) {
        if (z % step != 0)
            z = (z / step) * step;
        textEdit->zoomOut((100 - z) / step);
    }
    if (viewMode == ViewModeText)
        updateZoomButtons();
    scrollPoint = session.position;
    return true;
}

void bvrMainWindow::failOpen(int error)
{
    // The document goes before the message: while the box waits, nothing may
    // reach a document that failed to open.
    delete document;
    document = nullptr;
    currentPage = 0;
    pageCount = 0;
    if (viewMode != ViewModeNone)
        setViewMode(ViewModeNone);
    updateNavigationButtons();
    updateZoomButtons();
    showInfoMessage(languageData->text(error == BVRAbstractDocument::EncryptedError
                                           ? BVRTextId::ErrorEncrypted
                                           : BVRTextId::ErrorOpen));
}

void bvrMainWindow::showInfoMessage(const QString &text)
{
    if (constructing) {
        // Before the event loop runs the box would wait behind the splash screen.
        deferredMessage = text;
        return;
    }
    auto *box = new BVRInfoMessageBox(this, languageData->text(BVRTextId::InfoTitle), text);
    box->resize(size());
    box->exec();
    delete box;
}

// True while a splash screen is up: it stays on top of everything, and a box or
// prompt opened under it could never be answered. The splash closes once the
// window is exposed, and that wait runs events, timers included.
static bool splashScreenShown()
{
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (qobject_cast<QSplashScreen *>(window) && window->isVisible())
            return true;
    }
    return false;
}

void bvrMainWindow::timerEvent(QTimerEvent *event)
{
    if ((event->timerId() == messageTimerId || event->timerId() == passwordTimerId) && splashScreenShown())
        return; // the timer fires again
    if (event->timerId() == messageTimerId) {
        killTimer(messageTimerId);
        messageTimerId = -1;
        const QString text = deferredMessage;
        deferredMessage.clear();
        showInfoMessage(text);
        return;
    }
    if (!passwordPending || event->timerId() != passwordTimerId)
        return;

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
    imageContainer->setBackgroundColor(invertedColors ? kInvertedBackground : kBackground);
    passwordPending = false;
    // Killed before the prompt's loop runs, so the timer cannot fire behind it.
    killTimer(passwordTimerId);
    passwordTimerId = -1;
    loadDocument(file, session, false);
    if (document && !g_startupFile.isEmpty()) {
        currentPage = 1;
        scrollPoint = QPoint(0, 0);
    }
    gotoPage(currentPage, scrollPoint);
}

void bvrMainWindow::saveSession()
{
    BVRSettings settings;
    if (!settings.isLoadLastDoc() || !document)
        return;
    // A document still waiting for its password (or otherwise not open) has no
    // place worth keeping; saving it would overwrite the stored one.
    if (!document->isValid() || currentPage < 1)
        return;

    QPoint position;
    if (viewMode == ViewModeImage)
        position = imageContainer->getScrollPoint();
    else if (viewMode == ViewModeText)
        position = textEdit->getScrollPosition();

    const BVRSession session(document->getDocumentPath(), currentPage, textEdit->getZoom(),
                             document->getZoom(), document->isZoomToWidth(), position, size(),
                             document->getRotation());
    settings.saveSession(&session);
}

void bvrMainWindow::closeEvent(QCloseEvent *event)
{
    finishRenderInFlight();
    saveSession();
    event->accept();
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

// ---------------------------------------------------------------------------
// The render cycle and page navigation

void bvrMainWindow::gotoPage(int page, const QPoint &point)
{
    if (!document || page < 1 || page > pageCount)
        return;
    if (renderInFlight)
        return;
    currentPage = page;
    scrollPoint = point;
    updatePage();
}

void bvrMainWindow::updatePage()
{
    if (currentPage < 1 || !document || renderInFlight)
        return;

    animationLabel->setFixedSize(size());
    animationLabel->show();
    animationLabel->start();

    if (!imageContainer->isPreviewMode() && !imageContainer->isStartScreen()) {
        QPixmap snapshot(imageContainer->size());
        imageContainer->render(&snapshot, QPoint(), QRegion(),
                               QWidget::DrawWindowBackground | QWidget::DrawChildren);
        imageContainer->setPreviewPixmap(snapshot);
        imageContainer->setPreviewMode(true);
    }
    imageContainer->clearImage();
    lockOrientation();

    renderThread->setDocument(document);
    renderThread->setPage(currentPage);
    renderInFlight = true;
    ++rendersStarted;
    renderThread->start(QThread::InheritPriority);
}

void bvrMainWindow::updatePageAfterRender()
{
    // Only the end of the render that is in flight counts: a notification left
    // over from a render that was already finished by hand is dropped.
    if (!renderInFlight || rendersDone.loadAcquire() < rendersStarted)
        return;
    showRenderResult();
}

void bvrMainWindow::finishRenderInFlight()
{
    if (!renderInFlight)
        return;
    renderThread->wait();
    showRenderResult();
}

void bvrMainWindow::updatePageSync()
{
    if (currentPage < 1 || !document || renderInFlight)
        return;
    document->renderPage(currentPage);
    renderInFlight = true;
    showRenderResult();
}

void bvrMainWindow::showRenderResult()
{
    const bool textPath = viewMode != ViewModeImage
        || (pendingModeSwitch && pendingViewMode != ViewModeImage);
    if (textPath) {
        // Document text is shown as written, never interpreted as markup.
        textEdit->setPlainText(document->getText());
    } else {
        imageContainer->setImage(document->getCurrentPage());
        imageContainer->setScrollPoint(scrollPoint);
        imageContainer->setPreviewMode(false);
        imageContainer->clearPreview();
    }
    animationLabel->stop();
    animationLabel->hide();
    imageContainer->setStartScreen(false);
    layoutPageView();
    pageLabel->setText(QStringLiteral("%1/%2").arg(currentPage).arg(pageCount));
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
    renderInFlight = false;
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
    if (renderInFlight || currentPage == 1)
        return;
    gotoPage(currentPage - 1, getPageChangeScrollPoint());
}

void bvrMainWindow::onNextButtonClicked()
{
    stopKineticScrolling();
    if (renderInFlight || currentPage >= pageCount)
        return;
    gotoPage(currentPage + 1, getPageChangeScrollPoint());
}

void bvrMainWindow::handleDoubleClick(QPoint pos)
{
    if (!document || renderInFlight)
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
    auto *dialog = new BVRInputDialog(this);
    dialog->setWindowTitle(QStringLiteral("InputDialog"));
    dialog->setInputType(BVRInputDialog::InputTypeNumber);
    dialog->setPasswordMode(false);
    dialog->setText(QString::number(currentPage < 1 ? 1 : currentPage));
    dialog->setPrompt(prompt);
    dialog->resize(size());
    dialog->exec();

    bool ok = false;
    int n = -1;
    if (dialog->getResult() == BVRInputDialog::ResultOk && !dialog->getText().isEmpty())
        n = dialog->getText().toInt(&ok, 10);
    delete dialog;
    if (!ok || n <= 0)
        return;
    // A volume key behind the prompt may have started a render; the page asked
    // for still counts once that render is shown.
    finishRenderInFlight();
    const int target = qMax(1, qMin(n, pageCount));
    gotoPage(target, getPageChangeScrollPoint());
}

// ---------------------------------------------------------------------------
// Zoom buttons and fit-to-width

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
        finishRenderInFlight();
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
    finishRenderInFlight();
    const int zoom = document->getZoom();
    const bool accepted = (zoom != document->getMaxZoom() || zoomFactor < 1.0)
        && std::fabs(zoomFactor - 1.0) > std::numeric_limits<double>::epsilon();
    if (!accepted) {
        imageContainer->setPreviewMode(false);
        imageContainer->clearPreview();
        return;
    }
    scrollPoint = point;
    document->setZoom(static_cast<int>(qBound(0.0, zoom * zoomFactor, double(document->getMaxZoom()))));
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
    zoomOutButton->setEnabled(viewMode != ViewModeNone && z != lo);
    zoomInButton->setEnabled(z != hi);
    zoomLabel->setText(QString::number(z) + QStringLiteral("%"));
}

void bvrMainWindow::pageToWidth()
{
    if (!document)
        return;
    finishRenderInFlight();
    document->zoomToWidth(width());
    updatePage();
}

void bvrMainWindow::pageToWidthSync()
{
    if (!document)
        return;
    document->zoomToWidth(width());
    updatePageSync();
}

// ---------------------------------------------------------------------------
// View modes, colours, full screen and keys

void bvrMainWindow::setViewMode(ViewMode mode)
{
    if (mode == ViewModeImage) {
        if (viewMode == ViewModeText) {
            QPixmap frozen(textEdit->size());
            textEdit->render(&frozen, QPoint(), QRegion(),
                             QWidget::DrawWindowBackground | QWidget::DrawChildren);
            imageContainer->setPreviewPixmap(frozen);
            imageContainer->setPreviewMode(true);
        }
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
    const QColor color = inverted ? kInvertedBackground : kBackground;
    invertedColors = inverted;
    textEdit->setStyleSheet(inverted
                                ? QStringLiteral("QTextEdit {background-color: \"black\"; color: \"white\"}")
                                : QStringLiteral("QTextEdit {background-color: \"white\"; color: \"black\"}"));
    if (viewMode != ViewModeImage) {
        if (document)
            document->setInvertedColors(inverted);
        imageContainer->setBackgroundColor(color);
        return;
    }
    if (!document || !document->isValid())
        return;
    if (rerender)
        finishRenderInFlight();
    document->setInvertedColors(inverted);
    if (rerender)
        gotoPage(currentPage, imageContainer->getScrollPoint());
    imageContainer->setBackgroundColor(color);
}

void bvrMainWindow::toggleFullscreenMode()
{
    if (!fullscreenMode)
        return;
    fullscreenToggleButton->setVisible(!fullscreenToggleButton->isVisible());
    setBarsVisible(!fullscreenToggleButton->isVisible());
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
    switch (event->type()) {
    case QEvent::ApplicationActivate:
        resourceSet->acquire();
        break;
    case QEvent::ApplicationDeactivate:
        resourceSet->release();
        break;
    case QEvent::MouseButtonPress:
        if (ignoreNextPress) {
            ignoreNextPress = false;
            return false;
        }
        // Closing the tool frame and the document menu by a press joins this
        // once the panels exist.
        if (watched == imageContainer || watched == textEdit->viewport()) {
            if (fullscreenMode && !fullscreenToggleButton->isVisible()) {
                toggleFullscreenMode();
                ignoreNextPress = true;
            }
        }
        return false;
    case QEvent::KeyPress: {
        if (viewMode == ViewModeNone)
            break;
        const QPoint p = viewMode == ViewModeImage
            ? imageContainer->getScrollPoint()
            : textEdit->getScrollPosition();
        auto setPoint = [this](const QPoint &point) {
            if (viewMode == ViewModeImage)
                imageContainer->setScrollPoint(point);
            else
                textEdit->setScrollPoint(point);
        };
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_VolumeUp:
            onPrevButtonClicked();
            break;
        case Qt::Key_VolumeDown:
            onNextButtonClicked();
            break;
        case Qt::Key_Up:
            setPoint(QPoint(p.x(), p.y() - 10));
            break;
        case Qt::Key_Down:
            setPoint(QPoint(p.x(), p.y() + 10));
            break;
        case Qt::Key_Left:
            if (viewMode == ViewModeImage)
                setPoint(QPoint(p.x() - 10, p.y()));
            break;
        case Qt::Key_Right:
            if (viewMode == ViewModeImage)
                setPoint(QPoint(p.x() + 10, p.y()));
            break;
        default:
            break;
        }
        return false;
    }
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// Layout and orientation

bool bvrMainWindow::isPortrait()
{
    return BVRScreen::isPortrait();
}

void bvrMainWindow::setOrientation(OrientationMode mode)
{
    BVROrientation::setMode(this, static_cast<BVROrientation::Mode>(mode));
}

void bvrMainWindow::lockOrientation()
{
    BVROrientation::setMode(this, isPortrait() ? BVROrientation::LockPortrait : BVROrientation::LockLandscape);
}

void bvrMainWindow::setBarsVisible(bool visible)
{
    QWidget *const bars[] = { pageLabel, zoomLabel, zoomInButton, zoomOutButton, documentButton,
                              prevButton, nextButton, openButton, advancedButton };
    for (QWidget *bar : bars)
        bar->setVisible(visible);
}

void bvrMainWindow::layoutPageView()
{
    QWidget *view = viewMode == ViewModeText ? static_cast<QWidget *>(textEdit)
                                             : static_cast<QWidget *>(imageContainer);
    if (fullscreenMode) {
        view->setFixedSize(width(), height());
        view->move(0, 0);
    } else {
        view->setFixedSize(width(), qMax(0, height() - 2 * BarHeight));
        view->move(0, BarHeight);
    }
}

void bvrMainWindow::layoutTopBar()
{
    const int w = width();
    const int a = w / 7;
    documentButton->setFixedSize(a, BarHeight);
    zoomOutButton->setFixedSize(a, BarHeight);
    zoomInButton->setFixedSize(a, BarHeight);
    pageLabel->setFixedSize(2 * a, BarHeight);
    zoomLabel->setFixedSize(w - 5 * a, BarHeight);
    documentButton->move(0, 0);
    pageLabel->move(documentButton->geometry().right() + 1, 0);
    zoomLabel->move(pageLabel->geometry().right() + 1, 0);
    zoomOutButton->move(zoomLabel->geometry().right() + 1, 0);
    zoomInButton->move(zoomOutButton->geometry().right() + 1, 0);
}

void bvrMainWindow::layoutBottomBar()
{
    const int w = width();
    const int a = w / 4;
    const int y = height() - BarHeight;
    prevButton->setFixedSize(a, BarHeight);
    nextButton->setFixedSize(a, BarHeight);
    openButton->setFixedSize(a, BarHeight);
    advancedButton->setFixedSize(w - 3 * a, BarHeight);
    prevButton->move(0, y);
    nextButton->move(prevButton->geometry().right() + 1, y);
    openButton->move(nextButton->geometry().right() + 1, y);
    advancedButton->move(openButton->geometry().right() + 1, y);
}

void bvrMainWindow::layoutFullscreenButton()
{
    fullscreenToggleButton->move(width() - fullscreenToggleButton->width(),
                                 height() - fullscreenToggleButton->height());
}

void bvrMainWindow::resizeEvent(QResizeEvent *)
{
    // The dialogs that follow the window's size and the panels join here once
    // they exist.
    layoutPageView();
    layoutTopBar();
    layoutBottomBar();
    layoutFullscreenButton();
}
