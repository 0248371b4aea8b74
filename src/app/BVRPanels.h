#ifndef BVRPANELS_H
#define BVRPANELS_H

#include <QObject>

class BVRDocumentMenu;
class BVRToolFrame;
class QPoint;
class QPropertyAnimation;
class QRect;
class QWidget;

// The two panels that slide out from behind the bars: the tool frame up from the
// bottom bar, the document menu down from the top bar. Both are children of the
// window, created hidden before the bars so that the bars lie above them.
class BVRPanels : public QObject
{
    Q_OBJECT

public:
    explicit BVRPanels(QWidget *window);

    BVRToolFrame *getToolFrame() const { return toolFrame; }
    BVRDocumentMenu *getDocumentMenu() const { return documentMenu; }

    // Slides the tool frame in to rest on the bottom bar, or, when it shows, back
    // behind it. With notifyAway, the slide out ends in toolFrameAway(); a slide in
    // cancels any such notice.
    void slideToolFrame(bool notifyAway);
    void slideDocumentMenu();

    // For the window's new size: a slide under way ends where it was going, the tool
    // frame takes the window's width and at most the room between the bars, and a
    // shown panel docks on its bar.
    void layout();

    // What a press at windowPos does to the panels: one outside the menu and the
    // document button (at documentButton) hides the menu at once. Returns false for
    // the second pass of a press that markPressHandled() claimed.
    bool takePress(const QPoint &windowPos, const QRect &documentButton);
    void markPressHandled() { ignoreNextPress = true; }

signals:
    void toolFrameAway();

private slots:
    void onToolFrameSlideFinished();

private:
    bool slide(QWidget *panel, QPropertyAnimation *animation, const QPoint &shown, const QPoint &away);

    QWidget *window;
    BVRToolFrame *toolFrame;
    BVRDocumentMenu *documentMenu;
    QPropertyAnimation *toolFrameAnimation;
    QPropertyAnimation *documentMenuAnimation;
    bool ignoreNextPress = false;
    bool awayNotice = false;
};

#endif // BVRPANELS_H
