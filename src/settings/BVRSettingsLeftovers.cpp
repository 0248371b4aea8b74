#include "BVRSettingsLeftovers.h"

#include "BVRSettingsFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <QSet>

void BVRSettingsLeftovers::remove(const QString &path)
{
    // Every settings object asks; once a run is enough.
    static QSet<QString> asked;
    if (asked.contains(path))
        return;
    asked.insert(path);
    static QSet<QString> swept;
    const QString target = BVRSettingsFile::targetOf(path);
    BVRSettingsFile::Stamp config;
    const bool configThere = BVRSettingsFile::stampOf(target, &config);
    const QDateTime minuteAgo = QDateTime::currentDateTime().addSecs(-60);
    QStringList found;
    const auto look = [&](const QString &folder, const QRegularExpression &leftover) {
        if (swept.contains(folder))
            return;
        swept.insert(folder);
        const QFileInfoList entries =
            QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
        for (const QFileInfo &entry : entries) {
            // Younger ones may belong to a save in progress.
            if (!leftover.match(entry.fileName()).hasMatch() || entry.lastModified() >= minuteAgo)
                continue;
            // A second name of the settings file is a read in progress, with the file's
            // time; it takes no room of its own.
            BVRSettingsFile::Stamp stamp;
            if (configThere && BVRSettingsFile::stampOf(entry.filePath(), &stamp) && stamp.device == config.device
                && stamp.inode == config.inode)
                continue;
            found << entry.filePath();
        }
    };
    // The name of a file of ours, or of the lock or new file that QSettings makes beside it.
    const QString ours = QStringLiteral("\\.[A-Za-z0-9]{6}\\.tmp(\\.lock|\\.[A-Za-z0-9]{6})?$");
    // What earlier versions left of the start-up copy and the start mark.
    const QString older = QStringLiteral("^(startup\\.ini|opening)\\.[A-Za-z0-9]{6}(\\.lock|\\.[A-Za-z0-9]{6})?$");
    // Our own folder holds nothing of the user's; beside the target of a link, only what
    // a save of that file leaves goes.
    look(QFileInfo(path).absolutePath(), QRegularExpression(QStringLiteral("^.+") + ours + QLatin1Char('|') + older));
    look(QFileInfo(target).absolutePath(),
         QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(QFileInfo(target).fileName()) + ours));
    if (found.isEmpty())
        return;
    // A save holds the lock while its files are there; one that was stopped a while
    // (SIGSTOP) finds them again when it goes on.
    QLockFile lock(path + QStringLiteral(".lock"));
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0) && lock.error() == QLockFile::LockFailedError)
        return;
    for (const QString &name : found)
        QFile::remove(name);
}
