#include "BVRSaveFailure.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/statvfs.h>
#include <unistd.h>

QString BVRSaveFailure::reason(const QString &target, qint64 size, int writeErrno)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(target).absolutePath());
    if (::access(folder.constData(), W_OK) != 0)
        return qt_error_string(errno);
    // Of the folder itself: a disk mounted there is the one written to.
    struct statvfs disk;
    if (::statvfs(folder.constData(), &disk) == 0) {
        // Room for the bytes and for the blocks that say where they lie.
        const qint64 room = qint64(disk.f_bavail) * qint64(disk.f_frsize);
        if (room < size + 64 * 1024 || (disk.f_files > 0 && disk.f_favail == 0))
            return qt_error_string(ENOSPC);
    }
    switch (writeErrno) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
    case EIO:
    case EROFS:
    case EACCES:
    case EPERM:
        return qt_error_string(writeErrno);
    default:
        return QStringLiteral("the file written came out incomplete");
    }
}
