#ifndef BVRSETTINGS_H
#define BVRSETTINGS_H

#include "BVRSession.h"

#include <QSettings>
#include <QStringList>

// The reader's settings file, ~/.bvrviewer/config.ini: global preferences in the
// group "Global" and one group per document session. Objects are short-lived:
// each construction reads the file afresh and each setter writes through at once.
class BVRSettings : public QSettings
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
    void storeGlobal(const QString &key, const QVariant &value);
    // Whether a top-level group of that name holds anything.
    bool hasGroup(const QString &group);
    void readSession(const QString &group, BVRSession *session);
    void writeSessionGroup(const BVRSession &session);
    void migrateOldSettings();
    void cleanOldSessions();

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
