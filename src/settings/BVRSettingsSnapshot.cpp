#include "BVRSettingsSnapshot.h"

#include "BVRSettingsLog.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>
#include <sys/stat.h>

namespace {

const QString kGlobal = QStringLiteral("Global");
const QString kDigestKey = QStringLiteral("config-digest");
const QString kSessionKey = QStringLiteral("session");

struct FileStamp
{
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    timespec modified{};
    timespec changed{};

    bool operator==(const FileStamp &o) const
    {
        return device == o.device && inode == o.inode && size == o.size
            && modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec
            && changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
    }
};

bool stampOf(const QString &path, FileStamp *stamp)
{
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    stamp->device = info.st_dev;
    stamp->inode = info.st_ino;
    stamp->size = info.st_size;
    stamp->modified = info.st_mtim;
    stamp->changed = info.st_ctim;
    return true;
}

// The digest of a file's bytes; empty when it cannot be read. A start makes several
// settings objects, so the last digest is kept and reused while the file's status is
// unchanged. File times are coarse, so a file changed within a second before the digest
// was taken could change again without its status showing it: then it is read again.
QByteArray digestOf(const QString &path)
{
    static QString lastPath;
    static FileStamp lastStamp;
    static qint64 lastTakenAt = 0;
    static QByteArray lastDigest;

    FileStamp stamp;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    if (!stampOf(path, &stamp))
        return QByteArray();
    if (path == lastPath && stamp == lastStamp && stamp.changed.tv_sec < lastTakenAt - 1)
        return lastDigest;

    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha1);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return QByteArray();
    lastPath = path;
    lastStamp = stamp;
    lastTakenAt = now;
    lastDigest = hash.result().toHex();
    return lastDigest;
}

void copyGroup(QSettings &from, QSettings &to, const QString &group)
{
    from.beginGroup(group);
    to.beginGroup(group);
    const QStringList keys = from.allKeys();
    for (const QString &key : keys)
        to.setValue(key, from.value(key));
    to.endGroup();
    from.endGroup();
}

} // namespace

BVRSettingsSnapshot::BVRSettingsSnapshot(const QString &configPath)
{
    const QString path = pathFor(configPath);
    if (!QFile::exists(path))
        return;
    const QByteArray digest = digestOf(configPath);
    if (digest.isEmpty())
        return;
    auto settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    if (settings->value(kDigestKey).toByteArray() != digest)
        return;
    sessionGroup = settings->value(kSessionKey).toString();
    snapshot = std::move(settings);
}

BVRSettingsSnapshot::~BVRSettingsSnapshot() = default;

QString BVRSettingsSnapshot::pathFor(const QString &configPath)
{
    return QFileInfo(configPath).absolutePath() + QStringLiteral("/startup.ini");
}

bool BVRSettingsSnapshot::holdsGroup(QSettings &settings, const QString &group)
{
    // Asked inside the group, QSettings parses only that group's section of the file;
    // the top-level list of groups would parse every stored session.
    settings.beginGroup(group);
    const bool found = !settings.allKeys().isEmpty();
    settings.endGroup();
    return found;
}

bool BVRSettingsSnapshot::covers(const QString &group) const
{
    return snapshot && (group == kGlobal || group == sessionGroup);
}

void BVRSettingsSnapshot::take(QSettings &config)
{
    const QString path = pathFor(config.fileName());
    // QSettings keeps values it could not write, and a copy of them under the digest of
    // the unchanged file would be believed by every later start: after a failed write
    // there is no copy, and starts read the file itself.
    config.sync();
    if (config.status() != QSettings::NoError) {
        qCWarning(bvrSettingsLog) << "could not save" << config.fileName();
        QFile::remove(path);
        return;
    }
    const QByteArray digest = digestOf(config.fileName());
    if (digest.isEmpty()) {
        QFile::remove(path);
        return;
    }

    // Written beside it and renamed over it, so that the name itself is replaced: a
    // link put in its place is never written through.
    QTemporaryFile temp(path + QStringLiteral(".XXXXXX"));
    if (!temp.open())
        return;
    temp.close();
    {
        QSettings snapshot(temp.fileName(), QSettings::IniFormat);
        copyGroup(config, snapshot, kGlobal);
        const QString session = config.value(kGlobal + QStringLiteral("/last-session")).toString();
        if (!session.isEmpty() && session != kGlobal && holdsGroup(config, session))
            copyGroup(config, snapshot, session);
        snapshot.setValue(kSessionKey, session);
        snapshot.setValue(kDigestKey, QString::fromLatin1(digest));
        snapshot.sync();
        if (snapshot.status() != QSettings::NoError) {
            QFile::remove(path);
            return;
        }
    }
    if (std::rename(QFile::encodeName(temp.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        QFile::remove(path);
}
