#ifndef BVRSTARTUP_H
#define BVRSTARTUP_H

#include <QString>
#include <QStringList>

#include <memory>

class QImage;
class QPixmap;
class QSize;
class QSplashScreen;

// The document path named on the command line, empty when none; written once by
// main before the main window exists, read-only afterwards.
extern QString g_startupFile;

// The start-up file from the arguments Qt left over (program name first): the
// first remaining argument made absolute, or empty when there is none.
QString bvrStartupFileFromArguments(const QStringList &arguments);

// The splash picture made to fill a screen of the given size: scaled to fit it whole,
// its proportions kept, centred, and its edges drawn on across the rest of the screen.
QPixmap bvrSplashPixmap(const QImage &picture, const QSize &screen);

// The splash screen with the loading text of the user's language, shown full screen
// and raised, as start-up shows it while the main window is built.
std::unique_ptr<QSplashScreen> bvrShowSplash();

// The reader's whole run, as main makes it: the application, the splash screen while
// the main window is built, the window full screen and the event loop. Returns the
// process's exit code.
int bvrRunReader(int &argc, char **argv);

// Keeps Qt from loading an OpenGL integration (and the GL driver stack behind it) that
// a widget program never uses, unless the user chose one. Call before the application
// object exists.
void bvrSkipUnusedOpenGL();

#endif // BVRSTARTUP_H
