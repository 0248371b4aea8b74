#ifndef BVRSETTINGSSECTIONS_H
#define BVRSETTINGSSECTIONS_H

#include <QByteArray>
#include <QString>

// Finds one top-level group in the bytes of a settings file in Qt's INI format without
// parsing the others: the file is split into lines and sections where QSettings splits
// it (quotes and escaped line breaks included), and a section header is decoded only as
// far as it takes to tell it from the group's name.
class BVRSettingsSections
{
public:
    // The bytes of a settings file that holds, of data, the sections that may hold the
    // top-level group `group`, each whole with its header, in their order. QSettings reads
    // that group from them as it reads it from the whole of data (asked for the group
    // first, as a new QSettings object is). A header whose escapes QSettings reads in a
    // way of its own counts as possibly the group's. Empty when no section may be.
    static QByteArray extract(const QByteArray &data, const QString &group);
};

#endif // BVRSETTINGSSECTIONS_H
