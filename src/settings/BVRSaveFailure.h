#ifndef BVRSAVEFAILURE_H
#define BVRSAVEFAILURE_H

#include <QString>

// Why a save of the settings file failed, in words for the log. Qt reports only that a
// write failed (QSettings) or nothing at all (a write cut short), so the reason is found
// afterwards from the folder and its disk, without writing anything more there.
class BVRSaveFailure
{
public:
    // Why a file of about `size` bytes could not be written beside target: a folder that
    // cannot be written to, too little room left on its disk, or else what the failed
    // write itself said (writeErrno, the errno it left).
    static QString reason(const QString &target, qint64 size, int writeErrno);
};

#endif // BVRSAVEFAILURE_H
