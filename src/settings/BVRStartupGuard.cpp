#include "BVRStartupGuard.h"

#include "BVRSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>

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
    const QString mark = markPath();
    QDir().mkpath(QFileInfo(mark).absolutePath());
    // Written beside its name and renamed over it, so that a link put in its place is
    // replaced, never written through; written out before the library gets the file,
    // as a crash may follow.
    QTemporaryFile written(mark + QStringLiteral(".XXXXXX"));
    if (!written.open() || written.write(QFile::encodeName(path)) < 0 || !written.flush())
        return;
    std::rename(QFile::encodeName(written.fileName()).constData(), QFile::encodeName(mark).constData());
}

void BVRStartupGuard::end()
{
    QFile::remove(markPath());
}
