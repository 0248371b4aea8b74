#ifndef BVRORIENTATION_H
#define BVRORIENTATION_H

class QWidget;

// Window orientation as a handset applies it: locked to portrait, locked to
// landscape, or following the device. Desktop Qt has no such attributes, so the
// mode is recorded on the window, where the shell and tests can read it back.
class BVROrientation
{
public:
    enum Mode { LockPortrait = 0, LockLandscape = 1, Automatic = 2 };

    static void setMode(QWidget *window, Mode mode);
    // Automatic for a window whose orientation was never set.
    static Mode mode(const QWidget *window);
};

#endif // BVRORIENTATION_H
