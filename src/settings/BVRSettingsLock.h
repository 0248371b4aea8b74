#ifndef BVRSETTINGSLOCK_H
#define BVRSETTINGSLOCK_H

#include <QLockFile>
#include <QString>

// The lock of a read-modify-write of a settings file: PATH.lock, the lock QSettings takes
// beside a file while it writes it. A live holder keeps an flock on the lock file for as
// long as it holds it (QLockFile does so), so a lock file without one is left over: by a
// holder that ended, by a power cut before its contents reached the disk, or by a process
// on another machine sharing the folder.
class BVRSettingsLock
{
public:
    explicit BVRSettingsLock(const QString &path);

    // Takes the lock. A lock file that no process holds is taken over at once; a live
    // holder, even a stopped one, is waited for, at most a minute, after which this gives
    // up with the reason in error. Where no lock can be made at all (a read-only folder,
    // a full disk) no other process can make one either, and this returns true.
    bool take(QString *error);

private:
    const QString fileName;
    QLockFile lock;
};

#endif // BVRSETTINGSLOCK_H
