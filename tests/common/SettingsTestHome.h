#ifndef SETTINGSTESTHOME_H
#define SETTINGSTESTHOME_H

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

// A temporary home folder for one test case; QDir::homePath() follows $HOME.
class SettingsTestHome
{
public:
    SettingsTestHome() : oldHome(qgetenv("HOME"))
    {
        qputenv("HOME", dir.path().toLocal8Bit());
    }
    ~SettingsTestHome() { qputenv("HOME", oldHome); }

    QString path() const { return dir.path(); }
    QString configPath() const { return dir.path() + QStringLiteral("/.bvrviewer/config.ini"); }

    // Writes raw values into the settings file, as an older version or a user would.
    void write(const QVariantMap &values) const
    {
        QDir().mkpath(dir.path() + QStringLiteral("/.bvrviewer"));
        QSettings raw(configPath(), QSettings::IniFormat);
        for (auto it = values.begin(); it != values.end(); ++it)
            raw.setValue(it.key(), it.value());
        raw.sync();
    }
    QVariant read(const QString &key) const
    {
        QSettings raw(configPath(), QSettings::IniFormat);
        return raw.value(key);
    }
    QStringList groups() const
    {
        QSettings raw(configPath(), QSettings::IniFormat);
        return raw.childGroups();
    }
    QByteArray fileBytes() const
    {
        QFile f(configPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    QTemporaryDir dir;
    QByteArray oldHome;
};

#endif // SETTINGSTESTHOME_H
