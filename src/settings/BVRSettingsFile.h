#ifndef BVRSETTINGSFILE_H
#define BVRSETTINGSFILE_H

#include <QByteArray>
#include <QIODevice>
#include <QSettings>
#include <QString>
#include <QStringList>

#include <ctime>
#include <functional>
#include <memory>
#include <sys/types.h>

// The settings file on disk, in Qt's INI format; a link is followed to its target.
// - A read parses only the sections of the groups it wants (BVRSettingsSections), as
//   QSettings reads them from the whole file.
// - A change is read-modify-write under the lock QSettings takes beside the file. It
//   replaces only the sections of the groups it changes, with what QSettings writes for
//   them, keeps every other byte, and writes nothing when no byte changes. The new file
//   is written beside the old one, flushed, read back, compared with the bytes meant and
//   renamed over it; on any failure the old file keeps its bytes.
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

        // The same file, its bytes and status unchanged.
        bool operator==(const Stamp &o) const;
    };
    // The stamp of what is at path, links followed; false when nothing is there.
    static bool stampOf(const QString &path, Stamp *stamp);
    // Where a settings file's bytes are: path, or the file its links lead to.
    static QString targetOf(const QString &path);
    // The digest a start-up copy keeps of the settings file's bytes: of all that the device
    // gives (empty when it cannot be read).
    static QByteArray digest(QIODevice *device);

    // Changes the top-level groups `groups` of the file at path: edit gets them as they
    // are now, under the lock, and returns whether it changed anything. With no groups
    // named, edit gets the whole file, which is then rewritten whole by QSettings (lines
    // that are not settings text are dropped, and the log says so). A start-up copy is
    // taken of what was written. False, with the reason logged once, when the file could
    // not be read or written; the file then keeps its bytes.
    static bool update(const QString &path, const QStringList &groups, const std::function<bool(QSettings &)> &edit);
    // The top-level groups `groups` of the settings file open in `file`, parsed alone;
    // null when it could not be read. Never written through.
    static std::shared_ptr<QSettings> readGroups(QIODevice *file, const QStringList &groups);
    // The top-level group `group` of the file at path as it is now (empty when there is
    // no file or it cannot be read).
    static std::shared_ptr<QSettings> readGroup(const QString &path, const QString &group);
    // Writes a settings file of our own (not the user's) whole: fill gives it its values.
    // False with the reason in *error.
    static bool writeWhole(const QString &path, const std::function<void(QSettings &)> &fill, QString *error);
    // Removes, once per run, what saves killed before they ended left beside path
    // (BVRSettingsLeftovers).
    static void removeLeftovers(const QString &path);
};

#endif // BVRSETTINGSFILE_H
