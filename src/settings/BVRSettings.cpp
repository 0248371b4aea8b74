#include "BVRSettings.h"

#include "BVREncodings.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPointer>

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

// QSettings shares one parsed copy of a file among the objects open on it and, when a
// new one is opened, reads the file again only if it has changed on disk; but once the
// last object on a large file is gone, it drops the parsed copy. This object keeps the
// copy alive for the whole run, so the short-lived settings objects read a file of many
// sessions once instead of at every construction.
void keepFileOpen(const QString &path)
{
    static QPointer<QSettings> keeper;
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || (keeper && keeper->fileName() == path))
        return;
    delete keeper;
    keeper = new QSettings(path, QSettings::IniFormat, app);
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

} // namespace

BVRSettings::BVRSettings(QObject *parent)
    : QObject(parent), snapshot(getFilePath())
{
    const QString home = QDir::homePath();
    const QString fallbackFont = QStringLiteral("Sans Serif");

    const QString dir = home + QStringLiteral("/.bvrviewer");
    if (!QDir().exists(dir))
        QDir().mkpath(dir);

    // A snapshot is only ever taken of a file that has been migrated.
    snapshotCurrent = snapshot.settings() != nullptr;
    if (!snapshotCurrent)
        migrateOldSettings();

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

    cleanOldSessions();
    if (!snapshotCurrent)
        BVRSettingsSnapshot::take(config());
}

BVRSettings::~BVRSettings() = default;

QString BVRSettings::getFilePath()
{
    return QDir::homePath() + QStringLiteral("/.bvrviewer/config.ini");
}

QSettings &BVRSettings::config()
{
    if (!file) {
        file = std::make_unique<QSettings>(getFilePath(), QSettings::IniFormat);
        keepFileOpen(file->fileName());
    }
    return *file;
}

QSettings &BVRSettings::readerFor(const QString &group)
{
    if (!file && snapshot.covers(group))
        return *snapshot.settings();
    return config();
}

void BVRSettings::commit()
{
    BVRSettingsSnapshot::take(config());
    snapshotCurrent = true;
}

void BVRSettings::storeGlobal(const QString &key, const QVariant &v)
{
    // The preferences dialog stores all six at every close, and a write rewrites every
    // stored session: a value the file already holds, in the same text, is left alone.
    const QVariant stored = readerFor(kGlobal).value(kGlobal + QLatin1Char('/') + key);
    if (stored.isValid() && stored.toString() == v.toString())
        return;
    config().beginGroup(kGlobal);
    config().setValue(key, v);
    config().endGroup();
    commit();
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

void BVRSettings::writeSessionGroup(const BVRSession &session)
{
    QSettings &out = config();
    const QString group = getSessionGroup(session.file);
    out.beginGroup(group);
    out.setValue(kFileKey, session.file);
    out.setValue(kPageKey, session.page);
    out.setValue(kZoomTextKey, session.zoomText);
    out.setValue(kZoomGraphicKey, session.zoomGraphic);
    out.setValue(kFitKey, session.fitToWidth);
    out.setValue(kPositionKey, session.position);
    out.setValue(kSizeKey, session.size);
    out.setValue(kAngleKey, session.angle);
    out.endGroup();
    out.setValue(QStringLiteral("Global/last-session"), group);
}

void BVRSettings::saveSession(const BVRSession *session)
{
    // A session without a file has no group of its own; writing it would land in
    // the top-level section and clear the last-session marker.
    if (!session || session->file.isEmpty())
        return;
    writeSessionGroup(*session);
    commit();
}

void BVRSettings::forgetLastSession()
{
    config().remove(QStringLiteral("Global/last-session"));
    commit();
}

void BVRSettings::migrateOldSettings()
{
    QSettings &io = config();
    const QString oldGroup = QStringLiteral("LastSession");
    const QString oldZoomKey = QStringLiteral("Global/zoom");
    bool changed = false;

    // The oldest layout kept one zoom for everything in "Global/zoom". It becomes the
    // old single session's zooms where that session has none, and is then dropped.
    if (io.contains(oldZoomKey)) {
        const int oldZoom = nonNegativeInt(io.value(oldZoomKey, 100), 100);
        if (BVRSettingsSnapshot::holdsGroup(io, oldGroup)) {
            io.beginGroup(oldGroup);
            if (!io.contains(kZoomTextKey))
                io.setValue(kZoomTextKey, oldZoom);
            if (!io.contains(kZoomGraphicKey))
                io.setValue(kZoomGraphicKey, oldZoom);
            io.endGroup();
        }
        io.remove(oldZoomKey);
        changed = true;
    }

    if (BVRSettingsSnapshot::holdsGroup(io, oldGroup)) {
        BVRSession session;
        readSession(io, oldGroup, &session);
        io.remove(oldGroup);
        if (!session.file.isEmpty())
            writeSessionGroup(session);
        changed = true;
    }

    if (changed)
        commit();
}

void BVRSettings::cleanOldSessions()
{
    const QString cleanKey = QStringLiteral("Global/last-config-clean");
    const QDateTime now = QDateTime::currentDateTime();
    const QVariant stored = readerFor(kGlobal).value(cleanKey);
    if (!stored.isValid()) {
        // Start the clock on a new file; otherwise it would never be cleaned.
        config().setValue(cleanKey, now);
        commit();
        return;
    }
    const QDateTime lastClean = stored.toDateTime();
    if (lastClean.isValid() && lastClean.daysTo(now) < 30)
        return;

    QSettings &io = config();
    const QStringList groups = io.childGroups();
    for (const QString &group : groups) {
        if (group == kGlobal || group.isEmpty())
            continue;
        const QString file = io.value(group + QLatin1Char('/') + QLatin1String(kFileKey), QString()).toString();
        if (!QFile::exists(file))
            io.remove(group);
    }
    io.setValue(cleanKey, now);
    commit();
}
