#ifndef HOSTILEDJVU_H
#define HOSTILEDJVU_H

// DjVu files whose hidden text crashes DjVuLibre's text decoder, made at run time:
// one page of 100 x 100 pixels with an INFO chunk and a TXTz chunk (hidden text,
// compressed with the library's `bzz` tool from djvulibre-bin).

#include "DjVuFixtures.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

namespace HostileDjVu {

inline QByteArray bigEndian(quint32 value, int bytes)
{
    QByteArray out(4, '\0');
    qToBigEndian(value, out.data());
    return out.right(bytes);
}

// The hidden text as the library stores it: the text's length and bytes, the zone
// format's version, then `depth` zones of type "page", each the only child of the one
// before, every one covering the page and the whole text.
inline QByteArray nestedZones(int depth)
{
    QByteArray raw = bigEndian(1, 3) + "x" + '\x01';
    for (int level = 0; level < depth; ++level) {
        raw += '\x01';
        for (quint16 v : {0x8000, 0x8000, 0x8001, 0x8001, 0x8000})
            raw += bigEndian(v, 2);
        raw += bigEndian(1, 3) + bigEndian(level + 1 < depth ? 1 : 0, 3);
    }
    return raw;
}

// A one-page document whose TXTz chunk is `text` compressed with bzz; empty on failure.
inline QByteArray pageWithText(const QByteArray &text)
{
    QTemporaryDir dir;
    QFile raw(dir.filePath("text"));
    if (!raw.open(QIODevice::WriteOnly) || raw.write(text) != text.size())
        return QByteArray();
    raw.close();
    if (!DjVuFixtures::run(dir.path(), QStringLiteral("bzz"), {QStringLiteral("-e"), QStringLiteral("text"),
                                                               QStringLiteral("text.bzz")}).isEmpty())
        return QByteArray();
    QFile packed(dir.filePath("text.bzz"));
    if (!packed.open(QIODevice::ReadOnly))
        return QByteArray();
    return DjVuFixtures::infoOnlyPage(100, 100, 100, DjVuFixtures::chunk("TXTz", packed.readAll()));
}

// Zones nested 60,000 deep: the library's decoder recurses once per level.
inline QByteArray deeplyNested()
{
    return pageWithText(nestedZones(60000));
}

// 136 bytes whose hidden text makes the decoder dereference a null pointer.
inline QByteArray nullDereference()
{
    return QByteArray::fromBase64(
        "QVQmVEZPUk0AAAB8REpWVUlORk8AAAAKACgAGBgAZAAWAVNqYnoAAAAHg2m1XYakRwBUWFR6AAAATv//UP////////8AAP///wb/"
        "//////////8UVNrFUHva/TiDD61W029jIWcdTxK9buD+G83cDcID/rNSuI0uV/371fYekhoj7G2367NFBw==");
}

// The rows of a data-driven test over both files: a column "bytes" with the file.
inline void addRows()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("null dereference in the decoder") << nullDereference();
    QTest::newRow("zones nested 60,000 deep") << deeplyNested();
}

} // namespace HostileDjVu

#endif // HOSTILEDJVU_H
