#ifndef FUZZFILEINPUT_H
#define FUZZFILEINPUT_H

// For fuzz targets whose documents open a path: a headless GUI application (page
// images are pixmaps) and the input written to a file of this process's own.

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <cstdint>

#include <unistd.h>

inline void fuzzStartGui()
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = { name, nullptr };
    new QGuiApplication(argc, argv);
}

// Writes the bytes to the input file ending in `suffix` and returns its path, or an
// empty string when it could not be written.
inline QString fuzzWriteInput(const uint8_t *data, size_t size, const QString &suffix)
{
    const QString path = QDir::temp().filePath(QStringLiteral("fuzz_input_%1%2").arg(getpid()).arg(suffix));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || f.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
        return QString();
    return path;
}

#endif // FUZZFILEINPUT_H
