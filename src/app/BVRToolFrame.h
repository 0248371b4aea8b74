#ifndef BVRTOOLFRAME_H
#define BVRTOOLFRAME_H

#include <QFrame>

// The panel that slides up from behind the bottom bar: Preferences, Go to page,
// About and Exit as large icon buttons. It only asks the window to act; a command
// hides the panel at once, except Exit, which closes the window.
class BVRToolFrame : public QFrame
{
    Q_OBJECT

public:
    explicit BVRToolFrame(QWidget *parent);
    ~BVRToolFrame() override;

signals:
    void gotoRequested();
    void aboutRequested();
    void preferencesRequested();

public slots:
    void onExitClicked();
    void onPrefsClicked();
    void onGotoClicked();
    void onAboutClicked();
};

#endif // BVRTOOLFRAME_H
