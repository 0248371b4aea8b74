#ifndef BVRTOOLFRAME_H
#define BVRTOOLFRAME_H

#include <QFrame>
#include <QList>

class BVRScrollArea;
class QGridLayout;
class QToolButton;

// The panel that slides up from behind the bottom bar: Preferences, Go to page,
// About and Exit as large icon buttons. It only asks the window to act; a command
// hides the panel at once, except Exit, which closes the window.
class BVRToolFrame : public QFrame
{
    Q_OBJECT

public:
    explicit BVRToolFrame(QWidget *parent);
    ~BVRToolFrame() override;

    // Takes the window's width; a button text wider than its column is broken into
    // lines between words, and the buttons grow to the tallest one's height.
    void fitToWidth(int width);
    QSize sizeHint() const override;

signals:
    void gotoRequested();
    void aboutRequested();
    void preferencesRequested();

public slots:
    void onExitClicked();
    void onPrefsClicked();
    void onGotoClicked();
    void onAboutClicked();

private:
    struct Button
    {
        QToolButton *button;
        QString text; // whole, on one line
    };

    BVRScrollArea *scrollArea;
    QGridLayout *grid;
    QList<Button> buttons;
};

#endif // BVRTOOLFRAME_H
