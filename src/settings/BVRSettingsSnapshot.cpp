#include "BVRSettingsSnapshot.h"

#include "BVRSettingsFile.h"
#include "BVRSettingsLog.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kGlobal = QStringLiteral("Global");
const QString kDigestKey = QStringLiteral("config-digest");
const QString kSessionKey = QStringLiteral("session");

// The digest of a file's bytes; empty when it cannot be read. A start makes several
// settings objects, so the last digest is kept and reused while the file's status is
// unchanged. File times are coarse, so a file changed within a second before the digest
// was taken could change again without its status showing it: then it is read again.
QByteArray digestOf(const QString &path)
{
    static QString lastPath;
    static BVRSettingsFile::Stamp lastStamp;
    static qint64 lastTakenAt = 0;
    static QByteArray lastDigest;

    BVRSettingsFile::Stamp stamp;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    if (!BVRSettingsFile::stampOf(path, &stamp))
        return QByteArray();
    if (path == lastPath && stamp == lastStamp && stamp.changed.tv_sec < lastTakenAt - 1)
        return lastDigest;

    QFile file(path);
    const QByteArray digest = file.open(QIODevice::ReadOnly) ? BVRSettingsFile::digest(&file) : QByteArray();
    if (digest.isEmpty())
        return QByteArray();
    lastPath = path;
    lastStamp = stamp;
    lastTakenAt = now;
    lastDigest = digest;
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

void BVRSettingsSnapshot::take(const QString &configPath, const QByteArray &digest, QSettings *known,
                               const QStringList &knownGroups)
{
    QFile file(BVRSettingsFile::targetOf(configPath));
    QIODevice *config = file.open(QIODevice::ReadOnly) ? &file : nullptr;
    // "Global" and the last session's group, from known where it holds them.
    QSettings *from = known;
    std::shared_ptr<QSettings> read;
    const auto readNow = [&](const QStringList &groups) {
        read = config ? BVRSettingsFile::readGroups(config, groups) : nullptr;
        from = read.get();
    };
    if (!knownGroups.contains(kGlobal))
        readNow({ kGlobal });
    const QString session = from ? from->value(kGlobal + QStringLiteral("/last-session")).toString() : QString();
    if (from && !session.isEmpty() && session != kGlobal && !knownGroups.contains(session))
        readNow({ kGlobal, session });
    QString error = QStringLiteral("the settings file cannot be read");
    const QByteArray configDigest = digest.isEmpty() && config && config->seek(0) ? BVRSettingsFile::digest(config) : digest;
    // Written beside its name and renamed over it, so that the name itself is replaced:
    // a link put in its place is never written through.
    const bool written = from && !configDigest.isEmpty() && BVRSettingsFile::writeWhole(pathFor(configPath), [&](QSettings &snapshot) {
        copyGroup(*from, snapshot, kGlobal);
        if (!session.isEmpty() && session != kGlobal && holdsGroup(*from, session))
            copyGroup(*from, snapshot, session);
        snapshot.setValue(kSessionKey, session);
        snapshot.setValue(kDigestKey, QString::fromLatin1(configDigest));
    }, &error);
    if (!written) {
        // An older snapshot could still be taken for the file's bytes; without one,
        // starts read the settings file itself.
        qCDebug(bvrSettingsLog) << "no start-up copy:" << error;
        QFile::remove(pathFor(configPath));
    }
}
