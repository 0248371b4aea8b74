#include "BVRSettings.h"

#include "BVREncodings.h"
#include "BVRSettingsFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const char kVersion[] = "2.1.2";
const QString kGlobal = QStringLiteral("Global");

// Every session key, in the order they are written.
const char kFileKey[] = "file";
const char kPageKey[] = "page";
const char kZoomTextKey[] = "zoom-text";
const char kZoomGraphicKey[] = "zoom-graphic";
const char kFitKey[] = "fit-to-width";
const char kPositionKey[] = "position";
const char kSizeKey[] = "size";
const char kAngleKey[] = "angle";

// Values come from a file the user can edit: an angle must be a finite multiple of
// 90 within one turn each way before anything converts or applies it.
double validAngle(const QVariant &value)
{
    bool ok = false;
    const double angle = value.toDouble(&ok);
    if (!ok || !std::isfinite(angle) || angle < -270 || angle > 270 || std::fmod(angle, 90.0) != 0)
        return 0;
    return angle;
}

int nonNegativeInt(const QVariant &value, int fallback)
{
    // Read wide: QVariant's own conversion to int cuts a larger number to its low bits.
    bool ok = false;
    const qlonglong v = value.toLongLong(&ok);
    return ok && v >= 0 && v <= std::numeric_limits<int>::max() ? int(v) : fallback;
}

bool fontFamilyInstalled(const QString &family)
{
    // The font database needs a GUI application; without one nothing can be checked.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return true;
    return QFontDatabase().families().contains(family);
}

// Settings files whose conversion or clean-up could not be written this run.
QSet<QString> &unwritable()
{
    static QSet<QString> files;
    return files;
}

void readSession(QSettings &settings, const QString &group, BVRSession *session)
{
    const BVRSession defaults;
    settings.beginGroup(group);
    session->file = settings.value(kFileKey, QString()).toString();
    session->page = nonNegativeInt(settings.value(kPageKey, defaults.page), defaults.page);
    session->zoomText = nonNegativeInt(settings.value(kZoomTextKey, defaults.zoomText), defaults.zoomText);
    session->zoomGraphic = nonNegativeInt(settings.value(kZoomGraphicKey, defaults.zoomGraphic), defaults.zoomGraphic);
    session->fitToWidth = settings.value(kFitKey, defaults.fitToWidth).toBool();
    session->position = settings.value(kPositionKey, defaults.position).toPoint();
    session->size = settings.value(kSizeKey, defaults.size).toSize();
    session->angle = validAngle(settings.value(kAngleKey, defaults.angle));
    settings.endGroup();
}

// What a save stores for a session: each key with its value, in the order written.
QVector<QPair<QString, QVariant>> sessionValues(const BVRSession &session)
{
    const QString group = BVRSettings::getSessionGroup(session.file) + QLatin1Char('/');
    return { { group + kFileKey, session.file },
             { group + kPageKey, session.page },
             { group + kZoomTextKey, session.zoomText },
             { group + kZoomGraphicKey, session.zoomGraphic },
             { group + kFitKey, session.fitToWidth },
             { group + kPositionKey, session.position },
             { group + kSizeKey, session.size },
             { group + kAngleKey, session.angle },
             { QStringLiteral("Global/last-session"), BVRSettings::getSessionGroup(session.file) } };
}

void writeSession(QSettings &out, const BVRSession &session)
{
    for (const auto &value : sessionValues(session))
        out.setValue(value.first, value.second);
}

// Whether in holds value under key, in the text a save would write for it: a save of
// what is stored already is left undone.
bool holds(QSettings &in, const QString &key, const QVariant &value)
{
    const QVariant stored = in.value(key);
    if (!stored.isValid())
        return false;
    // QSettings reads a point or a size back as one, and every other value as text.
    if (value.userType() == QMetaType::QPoint || value.userType() == QMetaType::QSize)
        return stored == value;
    return stored.userType() == QMetaType::QString && stored.toString() == value.toString();
}

const QString kOldGroup = QStringLiteral("LastSession");
const QString kOldZoomKey = QStringLiteral("Global/zoom");

// Converts the older layouts; true when anything changed.
bool migrate(QSettings &io)
{
    bool changed = false;
    // The oldest layout kept one zoom for everything in "Global/zoom". It becomes the
    // old single session's zooms where that session has none, and is then dropped.
    if (io.contains(kOldZoomKey)) {
        const int oldZoom = nonNegativeInt(io.value(kOldZoomKey, 100), 100);
        if (BVRSettingsSnapshot::holdsGroup(io, kOldGroup)) {
            io.beginGroup(kOldGroup);
            if (!io.contains(kZoomTextKey))
                io.setValue(kZoomTextKey, oldZoom);
            if (!io.contains(kZoomGraphicKey))
                io.setValue(kZoomGraphicKey, oldZoom);
            io.endGroup();
        }
        io.remove(kOldZoomKey);
        changed = true;
    }

    if (BVRSettingsSnapshot::holdsGroup(io, kOldGroup)) {
        BVRSession session;
        readSession(io, kOldGroup, &session);
        io.remove(kOldGroup);
        if (!session.file.isEmpty())
            writeSession(io, session);
        changed = true;
    }
    return changed;
}

} // namespace

BVRSettings::BVRSettings(QObject *parent)
    : QObject(parent), snapshot(getFilePath())
{
    const QString home = QDir::homePath();
    const QString fallbackFont = QStringLiteral("Sans Serif");

    const QString dir = home + QStringLiteral("/.bvrviewer");
    if (!QDir().exists(dir))
        QDir().mkpath(dir);

    BVRSettingsFile::removeLeftovers(getFilePath());

    // A snapshot is only ever taken of a file that has been migrated.
    const bool snapshotCurrent = snapshot.settings() != nullptr;
    bool written = !snapshotCurrent && migrateOldSettings();

    QSettings &in = readerFor(kGlobal);
    in.beginGroup(kGlobal);
    loadLastDoc = in.value(QStringLiteral("load-last-doc"), true).toBool();
    fullscreenMode = in.value(QStringLiteral("fullscreen-mode"), false).toBool();
    wordWrap = in.value(QStringLiteral("word-wrap"), false).toBool();
    textModeNoted = in.value(QStringLiteral("text-mode-noted"), false).toBool();
    invertedColors = in.value(QStringLiteral("inverted-colors"), false).toBool();
    lastOpenDir = in.value(QStringLiteral("last-open-dir"), QStringLiteral("C:")).toString();
    newsShown = in.value(QStringLiteral("news-shown-version"), QStringLiteral("1.0.0")).toString()
        == QLatin1String(kVersion);
    fontFamily = in.value(QStringLiteral("font-family"), QStringLiteral("Nokia Sans S60")).toString();
    textEncoding = in.value(QStringLiteral("text-encoding"), QStringLiteral("UTF-8")).toString();
    in.endGroup();

    // An empty path would name the current folder, which always exists.
    if (lastOpenDir.isEmpty() || !QDir(lastOpenDir).exists())
        lastOpenDir = home;
    if (!fontFamilyInstalled(fontFamily))
        fontFamily = fallbackFont;
    if (!getSupportedEncodings().contains(textEncoding))
        textEncoding = QStringLiteral("UTF-8");

    written = cleanOldSessions() || written;
    // Every write takes a new snapshot of its own.
    if (!snapshotCurrent && !written)
        BVRSettingsSnapshot::take(getFilePath());
}

BVRSettings::~BVRSettings() = default;

QString BVRSettings::getFilePath()
{
    return QDir::homePath() + QStringLiteral("/.bvrviewer/config.ini");
}

QSettings &BVRSettings::readerFor(const QString &group)
{
    if (snapshot.covers(group))
        return *snapshot.settings();
    std::shared_ptr<QSettings> &read = groupsRead[group];
    if (!read)
        read = BVRSettingsFile::readGroup(getFilePath(), group);
    return *read;
}

bool BVRSettings::change(const QStringList &groups, const std::function<bool(QSettings &)> &edit)
{
    const bool saved = BVRSettingsFile::update(getFilePath(), groups, edit);
    // Later reads see what the change left, which the snapshot taken before it may not.
    groupsRead.clear();
    snapshot.drop();
    return saved;
}

void BVRSettings::storeGlobal(const QString &key, const QVariant &v)
{
    // The preferences dialog stores all six at every close, and a write rewrites every
    // stored session: a value the file already holds, in the same text, is left alone.
    const QString fullKey = kGlobal + QLatin1Char('/') + key;
    if (holds(readerFor(kGlobal), fullKey, v))
        return;
    change({ kGlobal }, [&](QSettings &io) {
        if (holds(io, fullKey, v))
            return false;
        io.setValue(fullKey, v);
        return true;
    });
}
void BVRSettings::setLoadLastDoc(bool on)
{
    loadLastDoc = on;
    storeGlobal(QStringLiteral("load-last-doc"), on);
}

void BVRSettings::setFullscreenMode(bool on)
{
    fullscreenMode = on;
    storeGlobal(QStringLiteral("fullscreen-mode"), on);
}

void BVRSettings::setWordWrap(bool on)
{
    wordWrap = on;
    storeGlobal(QStringLiteral("word-wrap"), on);
}

void BVRSettings::setInvertedColors(bool on)
{
    invertedColors = on;
    storeGlobal(QStringLiteral("inverted-colors"), on);
}

void BVRSettings::setTextModeNoted()
{
    textModeNoted = true;
    storeGlobal(QStringLiteral("text-mode-noted"), true);
}

void BVRSettings::setNewsShown()
{
    newsShown = true;
    storeGlobal(QStringLiteral("news-shown-version"), getVersion());
}

void BVRSettings::setLastOpenDir(const QString &dir)
{
    lastOpenDir = dir;
    storeGlobal(QStringLiteral("last-open-dir"), dir);
}

void BVRSettings::setFontFamily(const QString &family)
{
    fontFamily = family;
    storeGlobal(QStringLiteral("font-family"), family);
}

void BVRSettings::setTextEncoding(const QString &name)
{
    textEncoding = name;
    storeGlobal(QStringLiteral("text-encoding"), name);
}

QString BVRSettings::getVersion()
{
    return QString::fromLatin1(kVersion);
}

QStringList BVRSettings::getSupportedEncodings()
{
    return BVREncodings::names();
}

QString BVRSettings::getSessionGroup(const QString &path)
{
    QString group = path;
    group.replace(QLatin1Char(':'), QLatin1Char('_'));
    group.replace(QLatin1Char('/'), QLatin1Char('_'));
    return group;
}

BVRSession BVRSettings::readStoredSession(const QString &group)
{
    BVRSession session;
    if (group.isEmpty())
        return session;
    QSettings &in = readerFor(group);
    if (BVRSettingsSnapshot::holdsGroup(in, group))
        readSession(in, group, &session);
    return session;
}

BVRSession BVRSettings::getSessionForFile(const QString &path)
{
    return readStoredSession(getSessionGroup(path));
}

BVRSession BVRSettings::getLastSession()
{
    const QString group = readerFor(kGlobal).value(QStringLiteral("Global/last-session"), QString()).toString();
    if (group == kGlobal)
        return BVRSession();
    return readStoredSession(group);
}

void BVRSettings::saveSession(const BVRSession *session)
{
    // A session without a file has no group of its own; writing it would land in
    // the top-level section and clear the last-session marker.
    if (!session || session->file.isEmpty())
        return;
    // A close that changed nothing writes nothing, not even the scratch file a save
    // edits its groups in.
    const QString group = getSessionGroup(session->file);
    const auto values = sessionValues(*session);
    if (std::all_of(values.begin(), values.end(), [this, &group](const QPair<QString, QVariant> &value) {
            return holds(readerFor(value.first.startsWith(kGlobal + QLatin1Char('/')) ? kGlobal : group), value.first,
                         value.second);
        }))
        return;
    change({ kGlobal, group }, [session](QSettings &io) {
        writeSession(io, *session);
        return true;
    });
}

void BVRSettings::forgetLastSession()
{
    const QString key = QStringLiteral("Global/last-session");
    change({ kGlobal }, [&key](QSettings &io) {
        if (!io.contains(key))
            return false;
        io.remove(key);
        return true;
    });
}

bool BVRSettings::migrateOldSettings()
{
    const QString path = getFilePath();
    if (unwritable().contains(path)
        || !(readerFor(kGlobal).contains(kOldZoomKey) || BVRSettingsSnapshot::holdsGroup(readerFor(kOldGroup), kOldGroup)))
        return false;
    bool converted = false;
    if (!change({}, [&converted](QSettings &io) { return converted = migrate(io); }))
        unwritable().insert(path);
    return converted;
}

bool BVRSettings::cleanOldSessions()
{
    const QString cleanKey = QStringLiteral("Global/last-config-clean");
    const QDateTime now = QDateTime::currentDateTime();
    const auto due = [&now](const QVariant &stored) {
        // A new file starts the clock; otherwise it would never be cleaned.
        if (!stored.isValid())
            return true;
        const QDateTime lastClean = stored.toDateTime();
        return !lastClean.isValid() || lastClean.daysTo(now) >= 30;
    };
    const QString path = getFilePath();
    const QVariant lastClean = readerFor(kGlobal).value(cleanKey);
    if (unwritable().contains(path) || !due(lastClean))
        return false;

    bool cleaned = false;
    // Starting the clock changes one key; a clean-up rewrites the file whole.
    const bool saved = change(lastClean.isValid() ? QStringList() : QStringList(kGlobal), [&](QSettings &io) {
        const QVariant stored = io.value(cleanKey);
        if (!due(stored))
            return false;
        if (stored.isValid()) {
            const QStringList groups = io.childGroups();
            for (const QString &group : groups) {
                if (group == kGlobal || group.isEmpty())
                    continue;
                const QString file = io.value(group + QLatin1Char('/') + QLatin1String(kFileKey), QString()).toString();
                if (!QFile::exists(file))
                    io.remove(group);
            }
        }
        io.setValue(cleanKey, now);
        return cleaned = true;
    });
    if (!saved)
        unwritable().insert(path);
    return cleaned;
}
