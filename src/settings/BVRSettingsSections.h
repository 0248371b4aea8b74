#ifndef BVRSETTINGSSECTIONS_H
#define BVRSETTINGSSECTIONS_H

#include <QByteArray>
#include <QIODevice>
#include <QString>

// Finds one top-level group in the bytes of a settings file in Qt's INI format without
// parsing the others: the file is split into lines and sections where QSettings splits
// it (quotes and escaped line breaks included), and a section header is decoded only as
// far as it takes to tell it from the group's name.
class BVRSettingsSections
{
public:
    // Reads the settings file open in `file` (at its start, able to seek) and gives in
    // *kept a settings file that holds, of it, the sections that may hold the top-level
    // group `group`, each whole with its header, in their order. QSettings reads that
    // group from them as it reads it from the whole file (asked for the group first, as
    // a new QSettings object is). A header whose escapes QSettings reads in a way of its
    // own counts as possibly the group's. *kept is empty when no section may be. False
    // when the file could not be read.
    static bool extract(QIODevice *file, const QString &group, QByteArray *kept);
};

#endif // BVRSETTINGSSECTIONS_H
