#ifndef BVRDIRITEM_H
#define BVRDIRITEM_H

#include <QString>

// One row of the file browser: a folder or a document, or ".." for the way up.
struct BVRDirItem
{
    QString name; // as listed; ".." for the parent folder
    QString path; // absolute path of the entry
    bool isDir = false; // folders and ".."
};

#endif // BVRDIRITEM_H
