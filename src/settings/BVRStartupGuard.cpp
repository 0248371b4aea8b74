#include "BVRStartupGuard.h"

#include "BVRSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString BVRStartupGuard::markPath()
{
    return QFileInfo(BVRSettings::getFilePath()).absolutePath() + QStringLiteral("/opening");
}

QString BVRStartupGuard::takeUnfinished()
{
    QFile mark(markPath());
    if (!mark.open(QIODevice::ReadOnly))
        return QString();
    // The name's bytes, as it is held on disk: it need not be UTF-8.
    const QString path = QFile::decodeName(mark.readAll());
    mark.close();
    mark.remove();
    return path;
}

void BVRStartupGuard::begin(const QString &path)
{
    QDir().mkpath(QFileInfo(markPath()).absolutePath());
    QFile mark(markPath());
    if (mark.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        mark.write(QFile::encodeName(path));
        // Written through before the library gets the file: a crash may follow.
        mark.flush();
    }
}

void BVRStartupGuard::end()
{
    QFile::remove(markPath());
}
