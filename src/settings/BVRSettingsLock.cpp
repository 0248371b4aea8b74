#include "BVRSettingsLock.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <sys/stat.h>

namespace {

// How long a save waits for another process's save of the same file while that process
// lives. A save of 20,000 sessions takes well under a second, but several seconds on a
// loaded machine, and a reader stopped (SIGSTOP) resumes where it was: the bound is only
// for a reader that never goes on.
const int kWaitMs = 60000;

// A holder creates the lock file and flocks it at once after; a lock file seen unchanged
// and without an flock for this long has no holder.
const int kGraceMs = 500;

// One lock file, told from a later one made under the same name.
struct LockFileId
{
    dev_t device = 0;
    ino_t inode = 0;
    timespec changed{};

    static LockFileId of(const QString &path)
    {
        LockFileId id;
        struct stat status;
        if (::stat(QFile::encodeName(path).constData(), &status) == 0) {
            id.device = status.st_dev;
            id.inode = status.st_ino;
            id.changed = status.st_ctim;
        }
        return id;
    }
    bool operator==(const LockFileId &o) const
    {
        return device == o.device && inode == o.inode && changed.tv_sec == o.changed.tv_sec
            && changed.tv_nsec == o.changed.tv_nsec;
    }
};

} // namespace

BVRSettingsLock::BVRSettingsLock(const QString &path) : fileName(path + QStringLiteral(".lock")), lock(fileName)
{
    // Whether a lock is left over shows in its flock, not in its age: a save may take long
    // on a loaded machine, and a stopped reader goes on where it was.
    lock.setStaleLockTime(0);
}

bool BVRSettingsLock::take(QString *error)
{
    QElapsedTimer waited;
    waited.start();
    // The lock file found in the way, and how long it has been there unchanged.
    LockFileId inTheWay;
    QElapsedTimer unchangedFor;
    for (int pause = 5;; pause = qMin(pause * 2, 100)) {
        if (lock.tryLock(0))
            return true;
        // Where no lock can be made (a read-only folder, a full disk) no other process
        // can make one either; the write itself shows whether it can be done.
        if (lock.error() != QLockFile::LockFailedError)
            return true;
        const LockFileId found = LockFileId::of(fileName);
        if (!unchangedFor.isValid() || !(found == inTheWay)) {
            inTheWay = found;
            unchangedFor.start();
        } else if (unchangedFor.elapsed() >= kGraceMs && lock.removeStaleLockFile()) {
            // Qt removes only a lock file that no process has flocked.
            continue;
        }
        if (waited.elapsed() >= kWaitMs) {
            qint64 pid = 0;
            QString host, application;
            lock.getLockInfo(&pid, &host, &application);
            *error = QStringLiteral("process %1 kept it locked for %2 s").arg(pid).arg(kWaitMs / 1000);
            return false;
        }
        QThread::msleep(pause);
    }
}
