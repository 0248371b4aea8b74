#ifndef BVRSETTINGSSNAPSHOT_H
#define BVRSETTINGSSNAPSHOT_H

#include <QSettings>
#include <QStringList>
#include <QString>

#include <memory>

// What a start reads from the settings file, kept beside it in a small file of the
// same format: the group "Global" and the last session's group, with a digest of the
// settings file they were copied from. Reading it spares a start parsing every stored
// session; it counts only while the settings file holds the bytes it was taken from.
class BVRSettingsSnapshot
{
public:
    // Opens the snapshot of the settings file at configPath, if it matches the file.
    explicit BVRSettingsSnapshot(const QString &configPath);
    ~BVRSettingsSnapshot();

    // The snapshot's contents while it matches the settings file; otherwise null.
    QSettings *settings() const { return snapshot.get(); }
    // Whether the snapshot answers for that top-level group as the settings file would:
    // "Global" and the group the last session names, held or known to be missing.
    bool covers(const QString &group) const;
    // Stops answering: the settings file has been written since.
    void drop() { snapshot.reset(); }

    // Takes a new snapshot of the settings file at configPath as it is now, whose bytes
    // have that digest (worked out here when empty). The groups of it that known holds,
    // knownGroups, are taken from there; where none can be written the old snapshot is
    // removed.
    static void take(const QString &configPath, const QByteArray &digest = QByteArray(), QSettings *known = nullptr,
                     const QStringList &knownGroups = QStringList());
    // Whether a top-level group of that name holds anything.
    static bool holdsGroup(QSettings &settings, const QString &group);
    // The snapshot file that belongs to a settings file.
    static QString pathFor(const QString &configPath);

private:
    std::unique_ptr<QSettings> snapshot;
    QString sessionGroup;
};

#endif // BVRSETTINGSSNAPSHOT_H
