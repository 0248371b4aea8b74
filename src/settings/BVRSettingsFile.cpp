#include "BVRSettingsFile.h"

#include "BVRSaveFailure.h"
#include "BVRSettingsLeftovers.h"
#include "BVRSettingsLock.h"
#include "BVRSettingsLog.h"
#include "BVRSettingsSections.h"
#include "BVRSettingsSnapshot.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What the start-up copy is checked against; the copy records its digest in hex.
constexpr QCryptographicHash::Algorithm DigestAlgorithm = QCryptographicHash::Sha1;

const char kByteOrderMark[] = "\xef\xbb\xbf";

// A file of ours: removed when this goes out of scope, unless it was renamed away.
struct OwnFile
{
    ~OwnFile() { if (!name.isEmpty()) QFile::remove(name); }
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
    QFile file;
    // QSettings takes a name where nothing is as an empty file.
    const QString name = QStringLiteral("/proc/self/fd/%1").arg(fd);
    if (!file.open(fd, QIODevice::WriteOnly, QFile::DontCloseHandle) || file.write(bytes) != bytes.size()
        || !file.flush() || ::futimens(fd, times) != 0 || !QFileInfo::exists(name)) {
        ::close(fd);
        return nullptr;
    }
    std::shared_ptr<QSettings> settings(new QSettings(name, QSettings::IniFormat), [fd](QSettings *gone) {
        delete gone;
        ::close(fd);
    });
    return settings->status() == QSettings::AccessError ? nullptr : settings;
}

// Whether QSettings reads a section, alone, as holding the top-level group: the scanner
// leaves to it the names with escapes of QSettings' own.
bool isGroup(const QByteArray &section, bool marked, const QString &group)
{
    const auto settings = settingsInMemory((marked ? QByteArray(kByteOrderMark) : QByteArray()) + section);
    const QStringList keys = settings ? settings->allKeys() : QStringList();
    const QString prefix = group + QLatin1Char('/');
    return !keys.isEmpty()
        && std::all_of(keys.begin(), keys.end(), [&prefix](const QString &key) { return key.startsWith(prefix); });
}

// Some top-level groups of a settings file: where their sections are, and their bytes.
struct Groups
{
    // Of the sections that may hold each group, those that do.
    BVRSettingsSections::Found found;
    // Their bytes by where they start, and all of them as a settings file of their own.
    QMap<qint64, QByteArray> sections;
    QByteArray kept;
};

bool findGroups(QIODevice *file, const QStringList &groups, Groups *read)
{
    if (!file->seek(0) || !BVRSettingsSections::find(file, groups, &read->found))
        return false;
    for (int group = 0; group < groups.size(); ++group) {
        auto &sections = read->found.sections[group];
        for (auto it = sections.begin(); it != sections.end();) {
            const QByteArray bytes = file->seek(it->from) ? file->read(it->to - it->from) : QByteArray();
            if (bytes.size() != it->to - it->from)
                return false;
            const bool held = isGroup(bytes, read->found.marked, groups.at(group));
            if (held)
                read->sections.insert(it->from, bytes);
            it = held ? it + 1 : sections.erase(it);
        }
    }
    // In the file's order: only its last section may end inside a line.
    for (const QByteArray &bytes : qAsConst(read->sections))
        read->kept += bytes;
    if (read->found.marked && !read->kept.isEmpty())
        read->kept.prepend(kByteOrderMark);
    return true;
}

// The values of a group.
QVariantMap valuesOf(QSettings &settings, const QString &group)
{
    QVariantMap values;
    settings.beginGroup(group);
    for (const QString &key : settings.allKeys())
        values.insert(key, settings.value(key));
    settings.endGroup();
    return values;
}

// What QSettings writes for `initial` changed by edit (true when it changed anything), in
// a file of ours beside target: not in memory, where QSettings would keep the changes it
// cannot write for the next file of that name. Qt 5 reports neither a failed last write
// nor a file cut short: the write's errno tells the one, the final line break the other.
bool writtenByQSettings(const QString &target, const QByteArray &initial, const std::function<bool(QSettings &)> &edit,
                        bool *changed, QSettings::Status *status, QByteArray *text, QString *error)
{
    OwnFile file;
    file.name = newFileBeside(target, error);
    if (file.name.isEmpty())
        return false;
    QFile out(file.name);
    errno = 0;
    if (!out.open(QIODevice::WriteOnly) || out.write(initial) != initial.size() || !out.flush()) {
        *error = BVRSaveFailure::reason(target, initial.size(), errno);
        return false;
    }
    out.close();
    int syncErrno;
    {
        QSettings settings(file.name, QSettings::IniFormat);
        *changed = edit(settings);
        if (!*changed)
            return true;
        errno = 0;
        settings.sync();
        syncErrno = errno;
        *status = settings.status();
    }
    QFile in(file.name);
    const bool read = in.open(QIODevice::ReadOnly) && !(*text = in.readAll()).isNull() && in.error() == QFile::NoError;
    const bool failed = syncErrno == ENOSPC || syncErrno == EDQUOT || syncErrno == EFBIG || syncErrno == EIO;
    if (*status == QSettings::AccessError || failed || !read
        || !(text->isEmpty() || text->endsWith('\n'))) {
        *error = BVRSaveFailure::reason(target, initial.size() + 64 * 1024, syncErrno);
        return false;
    }
    // QSettings writes what it read after the mark in UTF-8, but without the mark.
    if (initial.startsWith(kByteOrderMark) && !text->startsWith(kByteOrderMark))
        text->prepend(kByteOrderMark);
    return true;
}

// The new bytes of a file: its old bytes, with ranges of them replaced.
struct Replacement
{
    qint64 from;
    qint64 to;
    QByteArray text;
};

// Gives the new file's bytes to `take` in pieces, in order; false when `take` or a read
// of the old file failed.
bool emitBytes(QIODevice *old, qint64 size, const QVector<Replacement> &replacements,
               const std::function<bool(const char *, qint64)> &take)
{
    QByteArray piece(64 * 1024, Qt::Uninitialized);
    const auto copy = [&](qint64 from, qint64 to) {
        if (from < to && !old->seek(from))
            return false;
        for (qint64 at = from; at < to;) {
            const qint64 got = old->read(piece.data(), qMin<qint64>(piece.size(), to - at));
            if (got <= 0 || !take(piece.constData(), got))
                return false;
            at += got;
        }
        return true;
    };
    qint64 at = 0;
    for (const Replacement &r : replacements) {
        if (!copy(at, r.from) || (!r.text.isEmpty() && !take(r.text.constData(), r.text.size())))
            return false;
        at = r.to;
    }
    return copy(at, size);
}

// A file replaced by its new bytes: written beside it, flushed to the disk, read back and
// compared with what was meant, then renamed over it. *digest gets the new bytes' digest.
bool replace(const QString &target, QIODevice *old, qint64 oldSize, const QVector<Replacement> &replacements,
             QByteArray *digest, QString *error)
{
    qint64 size = oldSize;
    for (const Replacement &r : replacements)
        size += r.text.size() - (r.to - r.from);
    OwnFile file;
    file.name = newFileBeside(target, error);
    if (file.name.isEmpty())
        return false;
    QFile out(file.name);
    if (!out.open(QIODevice::WriteOnly)) {
        *error = out.errorString();
        return false;
    }
    QCryptographicHash hash(DigestAlgorithm);
    errno = 0;
    // The file keeps its permissions; a new one is the user's alone.
    const bool written = (!QFileInfo::exists(target) || out.setPermissions(QFileInfo(target).permissions()))
        && emitBytes(old, oldSize, replacements, [&](const char *data, qint64 n) {
               hash.addData(data, int(n));
               return out.write(data, n) == n;
           })
        && out.flush() && ::fsync(out.handle()) == 0;
    const int writeErrno = errno;
    out.close();
    QFile back(file.name);
    QByteArray piece;
    const bool same = written && back.open(QIODevice::ReadOnly)
        && emitBytes(old, oldSize, replacements, [&](const char *data, qint64 n) {
               piece = back.read(n);
               return piece.size() == n && std::memcmp(piece.constData(), data, size_t(n)) == 0;
           })
        && back.read(1).isEmpty();
    if (!same) {
        *error = BVRSaveFailure::reason(target, size, writeErrno);
        return false;
    }
    *digest = hash.result().toHex();
    if (std::rename(QFile::encodeName(file.name).constData(), QFile::encodeName(target).constData()) != 0) {
        *error = qt_error_string(errno);
        return false;
    }
    file.name.clear();
    return true;
}

// The new bytes for the groups whose values changed from `kept` to `text`: each group's
// sections replaced by what QSettings wrote for it in text, in place of the first, or
// after the last line when it had none; with no groups, the whole file replaced by text.
// Nothing when that gives the same bytes.
bool spliceChanges(const QStringList &groups, const Groups &read, const QByteArray &text,
                   QVector<Replacement> *replacements, QString *error)
{
    // Rewritten whole.
    if (groups.isEmpty()) {
        if (text != read.kept)
            replacements->append({ 0, read.kept.size(), text });
        return true;
    }
    const auto before = settingsInMemory(read.kept), after = settingsInMemory(text);
    QStringList changed;
    for (const QString &group : groups) {
        if (!before || !after || valuesOf(*before, group) != valuesOf(*after, group))
            changed << group;
    }
    BVRSettingsSections::Found written;
    QBuffer buffer;
    buffer.setData(text);
    if (!buffer.open(QIODevice::ReadOnly) || !BVRSettingsSections::find(&buffer, changed, &written)) {
        *error = QStringLiteral("no file in memory");
        return false;
    }

    const BVRSettingsSections::Found &found = read.found;
    QByteArray appended;
    bool sameBytes = true;
    for (int i = 0; i < changed.size(); ++i) {
        QByteArray section;
        if (!written.sections.at(i).isEmpty()) {
            const auto &mine = written.sections.at(i).first();
            section = text.mid(int(mine.from), int(mine.to - mine.from));
            while (section.endsWith('\n'))
                section.chop(1);
            section += '\n';
        }
        // None where there is no file yet.
        const auto sections = found.sections.value(groups.indexOf(changed.at(i)));
        if (sections.isEmpty()) {
            if (!appended.isEmpty() && !section.isEmpty())
                appended += '\n';
            appended += section;
            sameBytes = sameBytes && section.isEmpty();
            continue;
        }
        for (int s = 0; s < sections.size(); ++s) {
            // A blank line before the next section, as QSettings parts them.
            const QByteArray replacement = s > 0 ? QByteArray() : sections.at(s).to < found.size ? section + '\n' : section;
            sameBytes = sameBytes && replacement == read.sections.value(sections.at(s).from);
            replacements->append({ sections.at(s).from, sections.at(s).to, replacement });
        }
    }
    if (sameBytes) {
        replacements->clear();
        return true;
    }
    std::sort(replacements->begin(), replacements->end(),
              [](const Replacement &a, const Replacement &b) { return a.from < b.from; });
    if (!appended.isEmpty()) {
        // The old last line ends first, unless it was replaced; a blank line parts sections.
        const bool lastReplaced = !replacements->isEmpty() && replacements->last().to == found.size;
        QByteArray lead = lastReplaced ? QByteArray() : found.ending;
        if (found.size > 0 || !replacements->isEmpty())
            lead += '\n';
        replacements->append({ found.size, found.size, lead + appended });
    }
    return true;
}

} // namespace

bool BVRSettingsFile::Stamp::operator==(const Stamp &o) const
{
    return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec
        && modified.tv_nsec == o.modified.tv_nsec && changed.tv_sec == o.changed.tv_sec
        && changed.tv_nsec == o.changed.tv_nsec;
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

QByteArray BVRSettingsFile::digest(QIODevice *device)
{
    QCryptographicHash hash(DigestAlgorithm);
    return hash.addData(device) ? hash.result().toHex() : QByteArray();
}

bool BVRSettingsFile::update(const QString &path, const QStringList &groups,
                             const std::function<bool(QSettings &)> &edit)
{
    const QString target = targetOf(path);
    QString error;
    BVRSettingsLock lock(path);
    QFile old(target);
    Groups read;
    bool changed = false;
    QSettings::Status status = QSettings::NoError;
    QByteArray text, newDigest;
    QVector<Replacement> replacements;
    if (!lock.take(&error)) {
    } else if (!old.open(QIODevice::ReadOnly) && old.exists()) {
        error = old.errorString();
    } else if (old.isOpen() && !(groups.isEmpty() ? !(read.kept = old.readAll()).isNull() && old.error() == QFile::NoError
                                                   : findGroups(&old, groups, &read))) {
        error = QStringLiteral("the file could not be read");
    } else if (!writtenByQSettings(target, read.kept, edit, &changed, &status, &text, &error)
               || (changed && !spliceChanges(groups, read, text, &replacements, &error))) {
    } else if (replacements.isEmpty()) {
        return true;
    } else if (old.isOpen() && !QFileInfo(target).isWritable()) {
        // QSettings leaves a file alone that its owner made read-only; so does a save.
        error = qt_error_string(EACCES);
    } else if (replace(target, &old, old.isOpen() ? old.size() : 0, replacements, &newDigest, &error)) {
        if (status == QSettings::FormatError && groups.isEmpty())
            qCWarning(bvrSettingsLog).noquote()
                << "saved" << target << "without the parts of it that are not settings text";
        const auto known = settingsInMemory(text);
        BVRSettingsSnapshot::take(path, newDigest, known.get(), known ? groups : QStringList());
        return true;
    }
    qCWarning(bvrSettingsLog).noquote() << "could not save" << target + QStringLiteral(":") << error;
    return false;
}

std::shared_ptr<QSettings> BVRSettingsFile::readGroups(QIODevice *file, const QStringList &groups)
{
    Groups read;
    return findGroups(file, groups, &read) ? settingsInMemory(read.kept) : nullptr;
}

std::shared_ptr<QSettings> BVRSettingsFile::readGroup(const QString &path, const QString &group)
{
    const QString target = targetOf(path);
    QFile file(target);
    // A file that cannot be read holds nothing; where no file can be held in memory,
    // QSettings reads the whole file.
    const auto read = file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) ? readGroups(&file, { group })
                                                                             : settingsInMemory(QByteArray());
    return read ? read : std::make_shared<QSettings>(target, QSettings::IniFormat);
}

bool BVRSettingsFile::writeWhole(const QString &path, const std::function<void(QSettings &)> &fill, QString *error)
{
    QByteArray text, digest;
    bool changed;
    QSettings::Status status;
    QBuffer nothing;
    const auto filled = [&fill](QSettings &settings) {
        fill(settings);
        return true;
    };
    return writtenByQSettings(path, QByteArray(), filled, &changed, &status, &text, error)
        && nothing.open(QIODevice::ReadOnly) && replace(path, &nothing, 0, { { 0, 0, text } }, &digest, error);
}

void BVRSettingsFile::removeLeftovers(const QString &path)
{
    BVRSettingsLeftovers::remove(path);
}
