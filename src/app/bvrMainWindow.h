#ifndef BVRMAINWINDOW_H
#define BVRMAINWINDOW_H

#include "BVRSession.h"

#include <QMainWindow>
#include <QPoint>
#include <QPointer>

#include <optional>

class BVRAboutDialog;
class BVRAbstractDocument;
class BVRAnimationLabel;
class BVRDeferredMessage;
class BVRImageContainer;
struct BVRLanguageData;
class BVRNewsDialog;
class BVRPanels;
class BVRPreferences;
class BVRRenderCycle;
class BVRRenderThread;
class BVRSettings;
class BVRStartupOpening;
class BVRTextEdit;
class QLabel;
class QMouseEvent;
class QPushButton;
class QToolButton;

namespace ResourcePolicy {
class ResourceSet;
}

namespace Ui {
class BVRMainWindow;
}

// The reader's only top-level window and its controller: it owns the page views,
// the bars, the busy spinner, the render thread and the open document, opens
// documents and restores their sessions, and drives the one asynchronous render
// cycle through which every change of the shown page goes.
//
// A render is in flight from the start of the render thread until its result has
// been handled; meanwhile the document is neither changed nor deleted, nor asked
// anything. Page turns are ignored during a render; a command that must change the
// document (a zoom, rotation, fit-to-width, preferences, opening another document,
// one that arrives from behind a dialog) is kept and carried out once the result
// has been shown, so the GUI thread never waits for a render. Closing the window
// takes the session, stops the render in flight without waiting for it, hides the
// window and then stores the session.
//
// The implementation is split by concern:
//   bvrMainWindow.cpp            construction, layout, orientation
//   bvrMainWindow_render.cpp     starting a render, showing its result, page navigation
//   bvrMainWindow_documents.cpp  opening documents, sessions, closing
//   bvrMainWindow_zoom.cpp       zoom, rotation and fit-to-width
//   bvrMainWindow_modes.cpp      view modes, colours, full screen, the event filter
//   bvrMainWindow_panels.cpp     the panel commands (BVRPanels slides them) and presses
//   bvrMainWindow_dialogs.cpp    preferences, about and what's new
// The render protocol itself (what is in flight, the kept commands, the view of the
// last render) is BVRRenderCycle's, in BVRRenderCycle.cpp.
class bvrMainWindow : public QMainWindow
{
    Q_OBJECT

public:
    enum ViewMode { ViewModeImage = 0, ViewModeText = 1, ViewModeNone = 2 };
    enum OrientationMode { OrientationLockPortrait = 0, OrientationLockLandscape = 1, OrientationAuto = 2 };

    explicit bvrMainWindow(QWidget *parent = nullptr);
    ~bvrMainWindow() override;

    // Puts the last session's scroll position back once the window has its final
    // (full-screen) size; nothing for a start-up file.
    void restoreScrollPosition();

    // Opens a chosen file the way the open command does: a file that is already
    // open is reported, any other becomes the open document at its stored place.
    void openDocument(const QString &path);

    ViewMode getViewMode() const { return viewMode; }
    int getCurrentPage() const { return currentPage; }
    int getPageCount() const { return pageCount; }
    BVRAbstractDocument *getDocument() const { return document; }
    bool isRenderInFlight() const;
    // Asks a render in flight to stop and gives the render thread up to waitMs to let
    // go of the document; false when it is still inside the library then. Once the
    // window has closed, its session is stored and nothing more needs the render.
    bool stopRendering(int waitMs);
    ResourcePolicy::ResourceSet *getResourceSet() const { return resourceSet; }

    static bool isPortrait();

public slots:
    void pageToWidth();
    void updatePage();
    void updatePageAfterRender(int render);
    void onNextButtonClicked();
    void onPrevButtonClicked();
    void handleDoubleClick(QPoint pos);
    void updatePreferences();
    void rotatePageLeft();
    void rotatePageRight();

private slots:
    void onOpenButtonClicked();
    void onAdvancedButtonClicked();
    void onZoomOutButtonClicked();
    void onZoomInButtonClicked();
    void showPageSelectDialog();
    void showZoomToDialog();
    void toggleFullscreenMode();
    void fullscreenToggleClicked();
    void onPinchZoomRequest(double zoomFactor, QPoint scrollPoint);
    void onDocumentButtonClicked();
    void updateZoomButtons();
    void showAboutDialog();
    void showPreferencesDialog();
    // The password of the document opened at start-up, asked once the window shows.
    void askStartupPassword();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // bvrMainWindow.cpp
    void createBars();
    void createPanels();
    void createFullscreenButton();
    void connectPageViews();
    void setBarsVisible(bool visible);
    void layoutPageView();
    void layoutTopBar();
    void layoutBottomBar();
    void layoutFullscreenButton();
    void setOrientation(OrientationMode mode);
    void lockOrientation();

    // bvrMainWindow_documents.cpp
    void openAtStartup(BVRSettings &settings, const BVRSession &lastSession, bool lastSessionUsable);
    void loadDocument(const QString &path, const BVRSession &session, bool atStartup);
    bool applySession(const BVRSession &session);
    void failOpen(int error);
    // The open document's session as the window shows it; none while nothing is worth
    // keeping. Asks nothing that may wait.
    std::optional<BVRSession> sessionShown();
    // Stores a session unless the user chose not to reopen documents; may wait for
    // another reader's save.
    static void storeSession(const BVRSession &session);
    void saveSession();
    void showInfoMessage(const QString &text);
    void resizeToSession(const BVRSession &session);

    // bvrMainWindow_render.cpp
    void gotoPage(int page, const QPoint &scrollPoint);
    void updatePageSync();
    void showRenderResult();
    void freezeIntoPreview(QWidget *view);
    void updateNavigationButtons();
    QPoint getPageChangeScrollPoint() const;

    // bvrMainWindow_zoom.cpp
    void pageToWidthSync();
    int fitWidth() const;
    void zoomByButton(bool in);
    void rotatePage(bool right);

    // bvrMainWindow_modes.cpp
    void setViewMode(ViewMode mode);
    void restorePreferredViewMode(const BVRSettings &settings);
    void setInvertedColors(bool inverted, bool rerender);
    void applyBackgroundColor();
    void stopKineticScrolling();
    void handleKey(int key);

    // bvrMainWindow_dialogs.cpp
    void showNewsOnce(BVRSettings &settings);
    void applyDocumentPreferences();
    // bvrMainWindow_panels.cpp
    void handlePress(QObject *watched, QMouseEvent *event);

    ResourcePolicy::ResourceSet *resourceSet = nullptr;
    Ui::BVRMainWindow *ui = nullptr;
    QPushButton *prevButton = nullptr;
    QPushButton *nextButton = nullptr;
    QPushButton *openButton = nullptr;
    QPushButton *advancedButton = nullptr;
    QPushButton *documentButton = nullptr;
    QPushButton *zoomInButton = nullptr;
    QPushButton *zoomOutButton = nullptr;
    QLabel *pageLabel = nullptr;
    QLabel *zoomLabel = nullptr;
    ViewMode viewMode = ViewModeNone;
    // Text mode chosen in the preferences: the view switches once the page's text
    // has been rendered.
    ViewMode pendingViewMode = ViewModeNone;
    bool pendingModeSwitch = false;
    BVRAbstractDocument *document = nullptr;
    BVRRenderThread *renderThread = nullptr;
    BVRAnimationLabel *animationLabel = nullptr;
    BVRImageContainer *imageContainer = nullptr;
    BVRTextEdit *textEdit = nullptr;
    BVRPanels *panels = nullptr;
    const BVRLanguageData *languageData = nullptr;
    QPoint scrollPoint;
    QToolButton *fullscreenToggleButton = nullptr;
    QPointer<BVRAboutDialog> aboutDialog;
    QPointer<BVRPreferences> preferencesDialog;
    QPointer<BVRNewsDialog> newsDialog;
    int currentPage = 0;
    int pageCount = 0;
    int savedZoom = 100;
    bool fullscreenMode = false;
    bool invertedColors = false;
    bool textDocument = false;

    // Messages met while the window is being built wait until it can be seen.
    BVRDeferredMessage *messages = nullptr;
    // The opening at start-up until its first page shows: crash guard and password.
    BVRStartupOpening *startupOpening = nullptr;

    // The render in flight, the commands kept meanwhile and the view of the last
    // render or opening: the session and the prompts read the view from here, since
    // the document is not asked during a render.
    BVRRenderCycle *renderCycle = nullptr;
};

#endif // BVRMAINWINDOW_H
