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
    const QString path = QString::fromUtf8(mark.readAll());
    mark.close();
    mark.remove();
    return path;
}

void BVRStartupGuard::begin(const QString &path)
{
    QDir().mkpath(QFileInfo(markPath()).absolutePath());
    QFile mark(markPath());
    if (mark.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        mark.write(path.toUtf8());
        // Written through before the library gets the file: a crash may follow.
        mark.flush();
    }
}

void BVRStartupGuard::end()
{
    QFile::remove(markPath());
}
