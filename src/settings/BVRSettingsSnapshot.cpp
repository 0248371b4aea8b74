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

void BVRSettingsSnapshot::take(QSettings &config, const QByteArray &digest, const QString &configPath)
{
    const QString path = pathFor(configPath);
    QString error = QStringLiteral("the settings file cannot be read");
    // Written beside its name and renamed over it, so that the name itself is replaced:
    // a link put in its place is never written through.
    const bool written = !digest.isEmpty() && BVRSettingsFile::writeWhole(path, [&](QSettings &snapshot) {
        copyGroup(config, snapshot, kGlobal);
        const QString session = config.value(kGlobal + QStringLiteral("/last-session")).toString();
        if (!session.isEmpty() && session != kGlobal && holdsGroup(config, session))
            copyGroup(config, snapshot, session);
        snapshot.setValue(kSessionKey, session);
        snapshot.setValue(kDigestKey, QString::fromLatin1(digest));
    }, &error);
    if (!written) {
        // An older snapshot could still be taken for the file's bytes; without one,
        // starts read the settings file itself.
        qCDebug(bvrSettingsLog) << "no start-up copy:" << error;
        QFile::remove(path);
    }
}

void BVRSettingsSnapshot::retake(const QString &configPath)
{
    BVRSettingsFile::Stamp parsed, now;
    const std::shared_ptr<QSettings> config = BVRSettingsFile::read(configPath, &parsed);
    const QByteArray digest = digestOf(configPath);
    // The digest describes the bytes that were parsed only while the file is the same.
    if (!BVRSettingsFile::stampOf(configPath, &now) || !now.sameBytes(parsed))
        return;
    take(*config, digest, configPath);
}
