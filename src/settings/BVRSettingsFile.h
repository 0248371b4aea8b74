#ifndef BVRSETTINGSFILE_H
#define BVRSETTINGSFILE_H

#include <QByteArray>
#include <QIODevice>
#include <QSettings>
#include <QString>

#include <ctime>
#include <functional>
#include <memory>
#include <sys/types.h>

// The settings file on disk, read and replaced only whole, through QSettings in Qt's
// INI format. A file that is a link is followed: its target is read and replaced.
// - A read parses the file as it is at that moment, from a name of its own (a second link
//   to it, a copy only where the file system has no links): QSettings' own cache takes a
//   file of unchanged size and time as unchanged, and notes the size and time after
//   reading. One parse serves every reader while the file is unchanged.
// - A change is read-modify-write under a lock beside the file (the lock QSettings
//   itself takes there), so that two readers saving at once each keep the other's change.
//   A save waits for another's as long as the process that holds the lock lives.
// - The new file is written beside the old one, checked against what was meant to be
//   written and renamed over it: Qt 5 renames a file whose last write failed (a full
//   disk) as if it were whole, so a failed write would otherwise empty the old file.
class BVRSettingsFile
{
public:
    // What stat() tells of a file: enough to see that it was replaced or rewritten.
    struct Stamp
    {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = -1;
        timespec modified{};
        timespec changed{};

        // The same file with the same size and time of change of its bytes.
        bool sameBytes(const Stamp &o) const;
        // ...and its status unchanged as well.
        bool operator==(const Stamp &o) const;
    };
    // The stamp of what is at path, links followed; false when nothing is there.
    static bool stampOf(const QString &path, Stamp *stamp);
    // Where a settings file's bytes are: path, or the file its links lead to.
    static QString targetOf(const QString &path);
    // The digest a start-up copy keeps of the settings file's bytes, or of all that the
    // device gives (empty when it cannot be read).
    static QByteArray digest(const QByteArray &bytes);
    static QByteArray digest(QIODevice *device);

    // Changes the file at path: edit gets its contents as they are now, under the lock,
    // and returns whether it changed anything; only then is the file written, and the
    // start-up copy taken of what was written. False, with the reason logged once,
    // when the file could not be read or written; the file then keeps its bytes.
    static bool update(const QString &path, const std::function<bool(QSettings &)> &edit);
    // The file's contents as they are now, and the stamp of the file they were read from.
    // Never written through.
    static std::shared_ptr<QSettings> read(const QString &path, Stamp *stamp = nullptr);
    // The contents of the file as they are now, for reading its top-level group `group`
    // alone: the file's parse while one is held of it unchanged, else a parse of that
    // group's sections only (BVRSettingsSections), kept in memory. Null where no such
    // parse can be made; the file is then to be read whole. Never written through.
    static std::shared_ptr<QSettings> readGroup(const QString &path, const QString &group);
    // Writes a settings file of our own (not the user's) whole: fill gives it its values,
    // then it is checked and renamed over path. False with the reason in *error.
    static bool writeWhole(const QString &path, const std::function<void(QSettings &)> &fill,
                           QString *error);
    // Removes, once per run, what saves killed before they ended left beside path
    // (BVRSettingsLeftovers).
    static void removeLeftovers(const QString &path);
};

#endif // BVRSETTINGSFILE_H
