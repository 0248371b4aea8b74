// The main window: construction, the bars and the restore button, the layout of
// every child for any window size, and the orientation.

#include "bvrMainWindow.h"

#include "BVRAnimationLabel.h"
#include "BVRBars.h"
#include "BVRDeferredMessage.h"
#include "BVRDocumentMenu.h"
#include "BVRImageContainer.h"
#include "BVRLanguage.h"
#include "BVROrientation.h"
#include "BVRPanels.h"
#include "BVRRenderCycle.h"
#include "BVRRenderThread.h"
#include "BVRScreen.h"
#include "BVRSettings.h"
#include "BVRStartupOpening.h"
#include "BVRStyleSheet.h"
#include "BVRTextEdit.h"
#include "BVRToolFrame.h"
#include "ResourceSet.h"
#include "ScaleButtonResource.h"
#include "ui_bvrMainWindow.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

// Builds every child in stacking order and opens the start-up document or the last session. It
// then applies the stored full-screen, colour and font settings. Messages met along the way wait
// in messages until the release at the end.
bvrMainWindow::bvrMainWindow(QWidget *parent)
    : QMainWindow(parent), ui(new Ui::BVRMainWindow)
{
    // Holds the orientation to the screen's current one while the window is built.
    // setOrientation(OrientationAuto) near the end lets it follow the device.
    lockOrientation();
    ui->setupUi(this);
    BVRStyleSheet::apply(this);
    languageData = BVRLanguage::getInstance()->getLanguageData();
    // Created before anything that may report, so every message raised during construction waits
    // for release() at the end.
    messages = new BVRDeferredMessage(this);
    startupOpening = new BVRStartupOpening(this);
    // Fires at most once for each deferPassword call, and only after no splash screen shows.
    connect(startupOpening, &BVRStartupOpening::passwordDue, this, &bvrMainWindow::askStartupPassword);

    imageContainer = new BVRImageContainer(this);
    imageContainer->setObjectName(QStringLiteral("imageContainer"));
    connect(imageContainer, &BVRImageContainer::pinchZoomRequested, this, &bvrMainWindow::onPinchZoomRequest);

    BVRSettings settings;
    // Stays ViewModeNone until a document sets a mode. layoutPageView places the image container
    // for it, as it does in image mode.
    viewMode = ViewModeNone;
    invertedColors = settings.isInvertedColors();
    const BVRSession lastSession = settings.getLastSession();
    // The last session counts only when its file still exists and the user wants the last document
    // reopened. openAtStartup gets both the session and this verdict.
    const bool lastSessionUsable = QFile::exists(lastSession.file) && settings.isLoadLastDoc();

    textEdit = new BVRTextEdit(this);
    textEdit->setObjectName(QStringLiteral("textEdit"));
    textEdit->setFrameStyle(0);
    // Hidden until text mode is chosen, so the image container is the view shown first.
    textEdit->hide();
    connect(textEdit, &BVRTextEdit::zoomUpdated, this, &bvrMainWindow::updateZoomButtons);

    imageContainer->setStartScreen(true);

    renderThread = new BVRRenderThread(this);
    renderThread->setObjectName(QStringLiteral("renderThread"));
    // The cycle wraps the thread and tracks the render in flight and the commands kept during it.
    // renderDone still goes straight to updatePageAfterRender.
    renderCycle = new BVRRenderCycle(renderThread, this);
    connect(renderThread, &BVRRenderThread::renderDone, this, &bvrMainWindow::updatePageAfterRender);

    // Created in stacking order: each child lies above those created before it,
    // so the panels slide out from behind the bars.
    createPanels();
    createBars();
    createFullscreenButton();
    animationLabel = new BVRAnimationLabel(this);
    animationLabel->setObjectName(QStringLiteral("animationLabel"));

    // Opening runs once every child exists, and before the full-screen, colour and font settings
    // below are applied.
    openAtStartup(settings, lastSession, lastSessionUsable);

    fullscreenMode = settings.isFullscreenMode();
    // In full-screen mode the bars hide and only the restore button at the bottom-right corner
    // shows; outside it the reverse holds.
    setBarsVisible(!fullscreenMode);
    fullscreenToggleButton->setVisible(fullscreenMode);
    // Passes false for rerender, so only the colours are set here and no render starts for them.
    setInvertedColors(invertedColors, false);

    connectPageViews();

    // Covers every widget of the application that exists at this point; widgets made later keep
    // their default policy.
    const QList<QWidget *> widgets = QApplication::allWidgets();
    for (QWidget *widget : widgets)
        widget->setContextMenuPolicy(Qt::NoContextMenu);

    // Held for the window's whole life, and released and deleted in the destructor.
    resourceSet = new ResourcePolicy::ResourceSet(QStringLiteral("player"));
    resourceSet->addResourceObject(new ResourcePolicy::ScaleButtonResource);
    resourceSet->acquire();

    // An application-wide filter: eventFilter sees events for every object in the program, not
    // only this window's children.
    qApp->installEventFilter(this);

    setOrientation(OrientationAuto);

    QFont font = textEdit->font();
    font.setFamily(settings.getFontFamily());
    textEdit->setFont(font);

    // Laid out once with the final mode and bar visibility; every later size comes through
    // resizeEvent.
    layoutPageView();
    showNewsOnce(settings);

    messages->release();
}

bvrMainWindow::~bvrMainWindow()
{
    // The thread object and the document go with the window; neither may be
    // destroyed while a render runs.
    renderThread->wait();
    // The application filter goes before the children are destroyed, so eventFilter is not called
    // during teardown.
    qApp->removeEventFilter(this);
    if (resourceSet) {
        resourceSet->release();
        delete resourceSet;
    }
    delete ui;
}

// Keeps the widgets BVRBars made as fields, since the layout and setBarsVisible address them one
// by one, and wires each button to its slot.
void bvrMainWindow::createBars()
{
    const BVRBars::TopBar top = BVRBars::createTopBar(this);
    documentButton = top.documentButton;
    pageLabel = top.pageLabel;
    zoomLabel = top.zoomLabel;
    zoomOutButton = top.zoomOutButton;
    zoomInButton = top.zoomInButton;

    const BVRBars::BottomBar bottom = BVRBars::createBottomBar(this);
    prevButton = bottom.prevButton;
    nextButton = bottom.nextButton;
    openButton = bottom.openButton;
    advancedButton = bottom.advancedButton;

    connect(prevButton, &QPushButton::clicked, this, &bvrMainWindow::onPrevButtonClicked);
    connect(nextButton, &QPushButton::clicked, this, &bvrMainWindow::onNextButtonClicked);
    connect(openButton, &QPushButton::clicked, this, &bvrMainWindow::onOpenButtonClicked);
    connect(zoomInButton, &QPushButton::clicked, this, &bvrMainWindow::onZoomInButtonClicked);
    connect(zoomOutButton, &QPushButton::clicked, this, &bvrMainWindow::onZoomOutButtonClicked);
    connect(advancedButton, &QPushButton::clicked, this, &bvrMainWindow::onAdvancedButtonClicked);
    connect(documentButton, &QPushButton::clicked, this, &bvrMainWindow::onDocumentButtonClicked);
}

// The tool frame's requests open the dialogs, and toolFrameAway toggles full-screen mode. The
// document menu's commands go to fit-to-width, rotation and the zoom dialog.
void bvrMainWindow::createPanels()
{
    panels = new BVRPanels(this);
    BVRToolFrame *toolFrame = panels->getToolFrame();
    connect(toolFrame, &BVRToolFrame::gotoRequested, this, &bvrMainWindow::showPageSelectDialog);
    connect(toolFrame, &BVRToolFrame::preferencesRequested, this, &bvrMainWindow::showPreferencesDialog);
    connect(toolFrame, &BVRToolFrame::aboutRequested, this, &bvrMainWindow::showAboutDialog);
    connect(panels, &BVRPanels::toolFrameAway, this, &bvrMainWindow::toggleFullscreenMode);

    BVRDocumentMenu *documentMenu = panels->getDocumentMenu();
    connect(documentMenu, &BVRDocumentMenu::fitToWidthRequested, this, &bvrMainWindow::pageToWidth);
    connect(documentMenu, &BVRDocumentMenu::rotateLeftRequested, this, &bvrMainWindow::rotatePageLeft);
    connect(documentMenu, &BVRDocumentMenu::rotateRightRequested, this, &bvrMainWindow::rotatePageRight);
    connect(documentMenu, &BVRDocumentMenu::zoomToRequested, this, &bvrMainWindow::showZoomToDialog);
}

void bvrMainWindow::createFullscreenButton()
{
    fullscreenToggleButton = new QToolButton(this);
    fullscreenToggleButton->setObjectName(QStringLiteral("fullscreenToggleButton"));
    // A square one bar high, placed at the window's bottom-right corner by layoutFullscreenButton.
    fullscreenToggleButton->resize(BVRBars::Height, BVRBars::Height);
    fullscreenToggleButton->hide();
    fullscreenToggleButton->setIcon(QIcon(QStringLiteral(":/icons/icons/uparrow.png")));
    fullscreenToggleButton->setIconSize(QSize(BVRBars::Height, BVRBars::Height));
    connect(fullscreenToggleButton, &QToolButton::clicked, this, &bvrMainWindow::fullscreenToggleClicked);
}

// Both page views send page turns and double-clicks to the same slots, so navigation works the
// same in image and text mode.
void bvrMainWindow::connectPageViews()
{
    connect(imageContainer, &BVRImageContainer::doubleClicked, this, &bvrMainWindow::handleDoubleClick);
    connect(imageContainer, &BVRImageContainer::prevPageRequest, this, &bvrMainWindow::onPrevButtonClicked);
    connect(imageContainer, &BVRImageContainer::nextPageRequest, this, &bvrMainWindow::onNextButtonClicked);
    connect(textEdit, &BVRTextEdit::prevPageRequest, this, &bvrMainWindow::onPrevButtonClicked);
    connect(textEdit, &BVRTextEdit::nextPageRequest, this, &bvrMainWindow::onNextButtonClicked);
    connect(textEdit, &BVRTextEdit::doubleClicked, this, &bvrMainWindow::handleDoubleClick);

    imageContainer->installEventFilter(this);
    textEdit->installEventFilter(this);
}

bool bvrMainWindow::isPortrait()
{
    return BVRScreen::isPortrait();
}

void bvrMainWindow::setOrientation(OrientationMode mode)
{
    // The cast passes the number on unchanged, so OrientationMode's values must match
    // BVROrientation::Mode's in order.
    BVROrientation::setMode(this, static_cast<BVROrientation::Mode>(mode));
}

void bvrMainWindow::lockOrientation()
{
    BVROrientation::setMode(this, isPortrait() ? BVROrientation::LockPortrait : BVROrientation::LockLandscape);
}

void bvrMainWindow::setBarsVisible(bool visible)
{
    // Every bar widget but the restore button, whose visibility the callers set themselves.
    QWidget *const bars[] = { pageLabel, zoomLabel, zoomInButton, zoomOutButton, documentButton,
                              prevButton, nextButton, openButton, advancedButton };
    for (QWidget *bar : bars)
        bar->setVisible(visible);
}

void bvrMainWindow::layoutPageView()
{
    QWidget *view = viewMode == ViewModeText ? static_cast<QWidget *>(textEdit)
                                             : static_cast<QWidget *>(imageContainer);
    // Bars brought back over a full-screen page lie over its image; the text view stays
    // between them, or its first and last lines could never be scrolled out from under.
    const bool wholeWindow = fullscreenMode && (viewMode != ViewModeText || prevButton->isHidden());
    // E.g. full screen in text mode with the bars brought back: prevButton shows, so the text view
    // fits between the bars. With the bars hidden, or in image mode, the view takes the whole
    // window.
    if (wholeWindow) {
        view->setFixedSize(width(), height());
        view->move(0, 0);
    } else {
        // qMax keeps the height at zero rather than negative in a window less than two bars high.
        view->setFixedSize(width(), qMax(0, height() - 2 * BVRBars::Height));
        view->move(0, BVRBars::Height);
    }
}

void bvrMainWindow::layoutTopBar()
{
    BVRBars::layout(BVRBars::TopBar{ documentButton, pageLabel, zoomLabel, zoomOutButton, zoomInButton },
                    width());
    // Runs after the bar's layout, so the page text is fitted to the label's new width.
    BVRBars::fitText(pageLabel);
}

void bvrMainWindow::layoutBottomBar()
{
    // The bottom bar takes the whole size, not only the width, since it is placed against the
    // window's bottom edge.
    BVRBars::layout(BVRBars::BottomBar{ prevButton, nextButton, openButton, advancedButton }, size());
}

void bvrMainWindow::layoutFullscreenButton()
{
    // Pinned to the bottom-right corner again at every resize.
    fullscreenToggleButton->move(width() - fullscreenToggleButton->width(),
                                 height() - fullscreenToggleButton->height());
}

void bvrMainWindow::resizeEvent(QResizeEvent *)
{
    // A slide under way would end where the old size put it: it ends now, so a
    // panel sliding in is docked and one sliding out is hidden.
    panels->layout();
    // The page view first, then both bars and the restore button, so each child is placed for the
    // new size.
    layoutPageView();
    layoutTopBar();
    layoutBottomBar();
    layoutFullscreenButton();
    // The spinner of a render in flight keeps covering the whole window.
    if (animationLabel->isVisible())
        animationLabel->setFixedSize(size());
}
