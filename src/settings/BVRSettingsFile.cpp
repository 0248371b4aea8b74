#include "BVRSettingsFile.h"

#include "BVRSaveFailure.h"
#include "BVRSettingsLeftovers.h"
#include "BVRSettingsLock.h"
#include "BVRSettingsLog.h"
#include "BVRSettingsSections.h"
#include "BVRSettingsSnapshot.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What the start-up copy is checked against; the copy records its digest in hex.
constexpr QCryptographicHash::Algorithm DigestAlgorithm = QCryptographicHash::Sha1;

// A file of ours: removed when this goes out of scope, unless it was renamed away.
struct OwnFile
{
    OwnFile() = default;
    ~OwnFile()
    {
        if (!name.isEmpty())
            QFile::remove(name);
    }
    Q_DISABLE_COPY(OwnFile)

    QString name;
};

// A new empty file beside path, under a name that is ours until it is removed. The
// names share one form, which is how the leftovers of a killed save are known.
QString newFileBeside(const QString &path, QString *error)
{
    QTemporaryFile file(path + QStringLiteral(".XXXXXX.tmp"));
    file.setAutoRemove(false);
    if (!file.open()) {
        *error = file.errorString();
        return QString();
    }
    return file.fileName();
}

bool renameOver(const QString &from, const QString &to, QString *error)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    *error = qt_error_string(errno);
    return false;
}

QString removedMeanwhile(const QString &name)
{
    return QStringLiteral("%1, the name the file was read under for this save, was removed meanwhile").arg(name);
}

// The settings file as it is now, under a name of our own and parsed from there. It is
// only ever replaced, never written in place, so a second link to it keeps the bytes that
// were read without writing them again; a file system without links gets a copy.
struct Fresh
{
    OwnFile file;
    // The stamp of the file that was read: one changed meanwhile is read again.
    BVRSettingsFile::Stamp stamp;
    // The stamp of our name for it (no size when nothing was there to read).
    BVRSettingsFile::Stamp own;
    // Declared last, so gone before the file is removed.
    std::shared_ptr<QSettings> settings;

    // Whether our name still holds what was read: another program may have removed it.
    // QSettings reads it again before it writes, and would then write only the changes.
    bool stillThere() const
    {
        BVRSettingsFile::Stamp now;
        return own.size < 0 || (BVRSettingsFile::stampOf(file.name, &now) && now.sameBytes(own));
    }
};

// Copies target to name; a missing target gives no file and a stamp without size.
bool copyTo(const QString &target, const QString &name, Fresh *fresh, QString *error)
{
    if (!BVRSettingsFile::stampOf(target, &fresh->stamp)) {
        if (errno != ENOENT) {
            *error = qt_error_string(errno);
            return false;
        }
        fresh->stamp = BVRSettingsFile::Stamp();
        return true;
    }
    QFile in(target);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = in.errorString();
        return false;
    }
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError) {
        *error = in.errorString();
        return false;
    }
    QFile out(name);
    errno = 0;
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.flush()) {
        *error = BVRSaveFailure::reason(target, bytes.size(), errno);
        return false;
    }
    // QSettings gives the file it writes the permissions of the one it replaces.
    out.setPermissions(in.permissions());
    return BVRSettingsFile::stampOf(name, &fresh->own);
}

bool openFresh(const QString &target, Fresh *fresh, QString *error)
{
    const QByteArray from = QFile::encodeName(target);
    for (int attempt = 0;; ++attempt) {
        fresh->file.name = newFileBeside(target, error);
        if (fresh->file.name.isEmpty())
            return false;
        const QByteArray own = QFile::encodeName(fresh->file.name);
        ::unlink(own.constData());
        if (::link(from.constData(), own.constData()) == 0) {
            BVRSettingsFile::stampOf(fresh->file.name, &fresh->stamp);
            fresh->own = fresh->stamp;
            break;
        }
        // Nothing there yet: QSettings makes the file as it makes any new one.
        if (errno == ENOENT) {
            fresh->stamp = fresh->own = BVRSettingsFile::Stamp();
            break;
        }
        // The name was taken between its removal and the link.
        if (errno == EEXIST && attempt < 3) {
            fresh->file.name.clear();
            continue;
        }
        // No links here (EPERM, EXDEV, ENOTSUP, EMLINK, ...).
        if (!copyTo(target, fresh->file.name, fresh, error))
            return false;
        break;
    }
    fresh->settings = std::make_shared<QSettings>(fresh->file.name, QSettings::IniFormat);
    if (!fresh->stillThere()) {
        *error = removedMeanwhile(fresh->file.name);
        return false;
    }
    return true;
}

struct Written
{
    OwnFile file;
    QByteArray digest;
    std::shared_ptr<QSettings> settings;
};

// Writes what settings holds into its file, then reads the result afresh under a new
// name and checks that it holds every key: Qt 5 reports neither a failed last write of
// a file nor a file cut short. A whole file ends with a line break, and one cut at a
// line break lacks at least its last key. The file written is to replace target, and
// takes about sizeHint bytes.
bool writeChecked(std::shared_ptr<QSettings> settings, OwnFile *file, const QString &target, qint64 sizeHint,
                  Written *written, QString *error)
{
    const int expected = settings->allKeys().size();
    errno = 0;
    settings->sync();
    const int syncErrno = errno;
    const QSettings::Status status = settings->status();
    // A file of many sessions is held more than once for a while: what was written is
    // let go before what is read back is parsed.
    settings.reset();
    if (status == QSettings::AccessError) {
        *error = BVRSaveFailure::reason(target, sizeHint, syncErrno);
        return false;
    }
    written->file.name = newFileBeside(target, error);
    if (written->file.name.isEmpty() || !renameOver(file->name, written->file.name, error))
        return false;
    QFile in(written->file.name);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = in.errorString();
        return false;
    }
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError) {
        *error = in.errorString();
        return false;
    }
    if (::fsync(in.handle()) != 0) {
        *error = qt_error_string(errno);
        return false;
    }
    in.close();
    written->settings = std::make_shared<QSettings>(written->file.name, QSettings::IniFormat);
    const bool whole = written->settings->status() == QSettings::NoError
        && written->settings->allKeys().size() == expected
        && (bytes.isEmpty() ? expected == 0 : bytes.endsWith('\n'));
    if (!whole) {
        written->settings.reset();
        QFile::remove(written->file.name);
        *error = BVRSaveFailure::reason(target, qMax(sizeHint, qint64(bytes.size())), syncErrno);
        return false;
    }
    written->digest = BVRSettingsFile::digest(bytes);
    return true;
}

// The parse that reads share while the file is unchanged.
struct Current
{
    QString target;
    BVRSettingsFile::Stamp stamp;
    std::shared_ptr<QSettings> settings;

    // Whether this is a parse of target as it is now (stamped `now`). A file rewritten in
    // place at the same size within the same tick of its time still shows in its status time.
    bool holds(const QString &target, const BVRSettingsFile::Stamp &now) const
    {
        return settings && this->target == target && stamp == now;
    }
};

Current &current()
{
    static Current held;
    return held;
}

void remember(const QString &target, const BVRSettingsFile::Stamp &stamp,
              const std::shared_ptr<QSettings> &settings)
{
    static bool dropAtExit = false;
    if (!dropAtExit && QCoreApplication::instance()) {
        // Gone with the application, before the statics QSettings relies on.
        qAddPostRoutine([] { current() = Current(); });
        dropAtExit = true;
    }
    current() = Current{ target, stamp, settings };
}

#ifdef Q_OS_LINUX
// QSettings over bytes held in memory, in an anonymous file read through its name in
// /proc, which no other object shares while this one lives. QSettings keeps what it read
// under a name after its object is gone, and takes a file of the same size and time as
// unchanged: each such file gets a time of its own.
std::shared_ptr<QSettings> settingsInMemory(const QByteArray &bytes)
{
    const int fd = ::memfd_create("bvr-settings", MFD_CLOEXEC);
    if (fd < 0)
        return nullptr;
    static std::atomic<long> made{ 0 };
    const long tick = ++made;
    const timespec times[2] = { { tick, 0 }, { tick, 0 } };
    for (qint64 done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno != EINTR) {
            ::close(fd);
            return nullptr;
        }
        done += qMax<ssize_t>(n, 0);
    }
    if (::futimens(fd, times) != 0) {
        ::close(fd);
        return nullptr;
    }
    // QSettings takes a name where nothing is as an empty file.
    const QString name = QStringLiteral("/proc/self/fd/%1").arg(fd);
    if (!QFileInfo::exists(name)) {
        ::close(fd);
        return nullptr;
    }
    std::shared_ptr<QSettings> settings(new QSettings(name, QSettings::IniFormat), [fd](QSettings *gone) {
        delete gone;
        ::close(fd);
    });
    return settings->status() == QSettings::AccessError ? nullptr : settings;
}
#endif

void warnNotSaved(const QString &target, const QString &reason)
{
    qCWarning(bvrSettingsLog).noquote() << "could not save" << target + QStringLiteral(":") << reason;
}

} // namespace

bool BVRSettingsFile::Stamp::sameBytes(const Stamp &o) const
{
    return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec
        && modified.tv_nsec == o.modified.tv_nsec;
}

bool BVRSettingsFile::Stamp::operator==(const Stamp &o) const
{
    return sameBytes(o) && changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
}

bool BVRSettingsFile::stampOf(const QString &path, Stamp *stamp)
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

QString BVRSettingsFile::targetOf(const QString &path)
{
    QString target = path;
    // A loop of links has no target: the name itself is then replaced.
    for (int depth = 0; depth < 40; ++depth) {
        const QFileInfo info(target);
        if (!info.isSymLink())
            return target;
        target = info.symLinkTarget();
    }
    return path;
}

QByteArray BVRSettingsFile::digest(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, DigestAlgorithm).toHex();
}

QByteArray BVRSettingsFile::digest(QIODevice *device)
{
    QCryptographicHash hash(DigestAlgorithm);
    return hash.addData(device) ? hash.result().toHex() : QByteArray();
}

bool BVRSettingsFile::update(const QString &path, const std::function<bool(QSettings &)> &edit)
{
    const QString target = targetOf(path);
    QString error;
    BVRSettingsLock lock(path);
    Fresh fresh;
    // What reads shared is read again after the change, and a parse of many sessions is
    // large: it goes first.
    remember(QString(), Stamp(), nullptr);
    if (!lock.take(&error) || !openFresh(target, &fresh, &error)) {
        warnNotSaved(target, error);
        return false;
    }
    if (!edit(*fresh.settings)) {
        remember(target, fresh.stamp, fresh.settings);
        return true;
    }

    const QFileInfo old(target);
    const bool formatError = fresh.settings->status() == QSettings::FormatError;
    Written written;
    // QSettings leaves a file alone that its owner made read-only; so does a save.
    if (old.exists() && !old.isWritable())
        error = qt_error_string(EACCES);
    else if (!fresh.stillThere())
        error = removedMeanwhile(fresh.file.name);
    else if (writeChecked(std::move(fresh.settings), &fresh.file, target, old.size(), &written, &error)
             && renameOver(written.file.name, target, &error)) {
        if (formatError)
            qCWarning(bvrSettingsLog).noquote()
                << "saved" << target << "without the parts of it that are not settings text";
        Stamp stamp;
        stampOf(target, &stamp);
        remember(target, stamp, written.settings);
        BVRSettingsSnapshot::take(*written.settings, written.digest, path);
        return true;
    }
    warnNotSaved(target, error);
    return false;
}

std::shared_ptr<QSettings> BVRSettingsFile::read(const QString &path, Stamp *stamp)
{
    const QString target = targetOf(path);
    Stamp now;
    stampOf(target, &now);
    const Current &held = current();
    if (!held.holds(target, now)) {
        Fresh fresh;
        QString error;
        if (openFresh(target, &fresh, &error)) {
            remember(target, fresh.stamp, fresh.settings);
        } else {
            // No file of ours can be made beside it (a read-only folder, a full disk):
            // QSettings reads the file itself.
            remember(target, now, std::make_shared<QSettings>(target, QSettings::IniFormat));
        }
    }
    if (stamp)
        *stamp = held.stamp;
    return held.settings;
}

std::shared_ptr<QSettings> BVRSettingsFile::readGroup(const QString &path, const QString &group)
{
    const QString target = targetOf(path);
    Stamp now;
    const bool there = stampOf(target, &now);
    const int statErrno = errno;
    const Current &held = current();
    if (held.holds(target, now))
        return held.settings;
#ifdef Q_OS_LINUX
    if (!there && statErrno != ENOENT)
        return nullptr;
    QByteArray sections;
    if (there) {
        QFile file(target);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)
            || !BVRSettingsSections::extract(&file, group, &sections))
            return nullptr;
    }
    return settingsInMemory(sections);
#else
    Q_UNUSED(there)
    Q_UNUSED(statErrno)
    Q_UNUSED(group)
    return nullptr;
#endif
}

bool BVRSettingsFile::writeWhole(const QString &path, const std::function<void(QSettings &)> &fill, QString *error)
{
    OwnFile file;
    file.name = newFileBeside(path, error);
    if (file.name.isEmpty())
        return false;
    Written written;
    auto settings = std::make_shared<QSettings>(file.name, QSettings::IniFormat);
    fill(*settings);
    return writeChecked(std::move(settings), &file, path, 0, &written, error)
        && renameOver(written.file.name, path, error);
}

void BVRSettingsFile::removeLeftovers(const QString &path)
{
    BVRSettingsLeftovers::remove(path);
}
