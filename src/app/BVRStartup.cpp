#include "BVRStartup.h"

#include <QFileInfo>
#include <QtGlobal>

QString g_startupFile;

QString bvrStartupFileFromArguments(const QStringList &arguments)
{
    if (arguments.size() < 2 || arguments.at(1).isEmpty())
        return QString();
    // The path becomes the session key and the last-session file, so it must not
    // depend on the folder the program was started from.
    return QFileInfo(arguments.at(1)).absoluteFilePath();
}

void bvrSkipUnusedOpenGL()
{
    if (qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
}
