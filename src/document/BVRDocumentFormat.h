#ifndef BVRDOCUMENTFORMAT_H
#define BVRDOCUMENTFORMAT_H

#include <QString>
#include <QStringList>

// The formats the reader opens and the file suffixes that name them: one table, read
// both by the choice of the document class and by the file browser's list.
class BVRDocumentFormat
{
public:
    enum Kind { Unsupported = 0, Pdf, DjVu, Tiff, Text };

    // By the file's suffix (the part after the last dot), ignoring case.
    static Kind kindOf(const QString &path);
    // "*.SUFFIX" for each suffix that opens, in the table's order.
    static QStringList nameFilters();
};

#endif // BVRDOCUMENTFORMAT_H
