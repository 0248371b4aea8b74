#ifndef BVRSETTINGSSECTIONS_H
#define BVRSETTINGSSECTIONS_H

#include <QByteArray>
#include <QIODevice>
#include <QStringList>
#include <QVector>

// Finds top-level groups in the bytes of a settings file in Qt's INI format without
// parsing the others: the file is split into lines and sections where QSettings splits
// it (quotes and escaped line breaks included), and a section header is decoded only as
// far as it takes to tell it from a group's name.
class BVRSettingsSections
{
public:
    // A section: from its header's first byte to the next header or the file's end.
    struct Section
    {
        qint64 from;
        qint64 to;
    };
    struct Found
    {
        // For each group, the sections that may hold it, in file order: QSettings reads the
        // group from them as from the whole file (asked for the group first, as a new
        // QSettings object is). A header whose escapes QSettings reads in a way of its own
        // counts as possibly the group's.
        QVector<QVector<Section>> sections;
        bool marked = false; // The file starts with a byte-order mark.
        QByteArray ending; // What ends its last line, so that text put after it starts a line.
        qint64 size = 0;
    };

    // Reads the settings file open in `file` (from its current position, its start) and
    // finds where the top-level groups `groups` may lie. False when it could not be read.
    static bool find(QIODevice *file, const QStringList &groups, Found *found);
};

#endif // BVRSETTINGSSECTIONS_H
