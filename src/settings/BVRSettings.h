#ifndef BVRSETTINGS_H
#define BVRSETTINGS_H

#include "BVRSession.h"
#include "BVRSettingsSnapshot.h"

#include <QHash>
#include <QObject>
#include <QSettings>
#include <QStringList>

#include <functional>
#include <memory>

// The reader's settings file, ~/.bvrviewer/config.ini: global preferences in the
// group "Global" and one group per document session. Objects are short-lived:
// each construction reads the file afresh and each setter writes through at once.
// What a start needs (the preferences and the last session) is read from a snapshot
// kept beside the file while it matches; any other group is found in the file and
// parsed alone, and a change replaces only the groups it changes (BVRSettingsFile).
class BVRSettings : public QObject
{
    Q_OBJECT

public:
    explicit BVRSettings(QObject *parent = nullptr);
    ~BVRSettings() override;

    bool isLoadLastDoc() const { return loadLastDoc; }
    bool isFullscreenMode() const { return fullscreenMode; }
    bool isWordWrap() const { return wordWrap; }
    bool isTextModeNoted() const { return textModeNoted; }
    bool isInvertedColors() const { return invertedColors; }
    bool isNewsShown() const { return newsShown; }
    QString getLastOpenDir() const { return lastOpenDir; }
    QString getFontFamily() const { return fontFamily; }
    QString getTextEncoding() const { return textEncoding; }

    void setLoadLastDoc(bool on);
    void setFullscreenMode(bool on);
    void setWordWrap(bool on);
    void setInvertedColors(bool on);
    void setTextModeNoted();
    void setNewsShown();
    void setLastOpenDir(const QString &dir);
    void setFontFamily(const QString &family);
    void setTextEncoding(const QString &name);

    BVRSession getSessionForFile(const QString &path);
    BVRSession getLastSession();
    void saveSession(const BVRSession *session);
    // No document is reopened at the next start; every stored session stays.
    void forgetLastSession();

    static QString getVersion();
    static QStringList getSupportedEncodings();
    // The settings file of the current home directory.
    static QString getFilePath();
    // The group name that holds the session of a path.
    static QString getSessionGroup(const QString &path);

private:
    // A top-level group: from the snapshot while it answers for it, else from the file.
    QSettings &readerFor(const QString &group);
    // Changes groups of the file, or with none named all of it (BVRSettingsFile::update);
    // later reads of this object see the result.
    bool change(const QStringList &groups, const std::function<bool(QSettings &)> &edit);
    void storeGlobal(const QString &key, const QVariant &value);
    BVRSession readStoredSession(const QString &group);
    // Conversion and clean-up write only when due; true when they wrote. After a failed
    // write neither is tried again this run: a file that cannot be written would
    // otherwise be tried, and logged, at every construction.
    bool migrateOldSettings();
    bool cleanOldSessions();

    BVRSettingsSnapshot snapshot;
    QHash<QString, std::shared_ptr<QSettings>> groupsRead;

    bool loadLastDoc = true;
    bool fullscreenMode = false;
    bool wordWrap = false;
    bool textModeNoted = false;
    bool invertedColors = false;
    bool newsShown = false;
    QString lastOpenDir;
    QString fontFamily;
    QString textEncoding;
};

#endif // BVRSETTINGS_H
