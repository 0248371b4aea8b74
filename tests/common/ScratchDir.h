#ifndef SCRATCHDIR_H
#define SCRATCHDIR_H

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

// A temporary folder that hands out fresh file names and writes fixture files.
class ScratchDir
{
public:
    bool isValid() const { return dir.isValid(); }

    // A new, unused path ending in `suffix` (for example ".tif").
    QString newPath(const QString &suffix) { return dir.filePath(QStringLiteral("f%1%2").arg(++serial).arg(suffix)); }

    QString filePath(const QString &name) const { return dir.filePath(name); }
    QString path() const { return dir.path(); }

    // Writes `bytes` to a new file and returns its path.
    QString write(const QByteArray &bytes, const QString &suffix)
    {
        const QString path = newPath(suffix);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
        return path;
    }

private:
    QTemporaryDir dir;
    int serial = 0;
};

#endif // SCRATCHDIR_H
