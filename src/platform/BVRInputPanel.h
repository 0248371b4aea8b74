#ifndef BVRINPUTPANEL_H
#define BVRINPUTPANEL_H

class QWidget;

// The on-screen keyboard. The default goes through the application's input
// method; tests install a double to see what a dialog asked of the keyboard.
class BVRInputPanel
{
public:
    virtual ~BVRInputPanel();

    // False where the platform has no input method to talk to.
    virtual bool isAvailable() const;
    // Opens the keyboard for the widget that has the focus.
    virtual void show(QWidget *focusWidget);
    virtual void hide();
    virtual void reset();

    static BVRInputPanel *instance();
    // Replaces the panel (not owned); null restores the default.
    static void setInstance(BVRInputPanel *panel);
};

#endif // BVRINPUTPANEL_H
