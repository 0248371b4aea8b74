#ifndef BVRLANGUAGEDATA_H
#define BVRLANGUAGEDATA_H

#include "BVRTextId.h"

#include <QString>

// One language's block of user-visible texts, indexed by text id.
struct BVRLanguageData
{
    QString texts[BVRTextIdCount];

    const QString &text(BVRTextId id) const { return texts[static_cast<int>(id)]; }
    const QString &operator[](BVRTextId id) const { return text(id); }
};

#endif // BVRLANGUAGEDATA_H
