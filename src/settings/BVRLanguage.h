#ifndef BVRLANGUAGE_H
#define BVRLANGUAGE_H

#include "BVRLanguageData.h"

#include <QLocale>

// Chooses the user-interface language once per process from the system locale and
// hands out that language's block of the built-in text table.
class BVRLanguage
{
public:
    enum Block { English = 0, Russian = 1, Hindi = 2, Italian = 3, Portuguese = 4, Spanish = 5 };
    static constexpr int BlockCount = 6;

    static BVRLanguage *getInstance();
    const BVRLanguageData *getLanguageData() const;
    int getBlockIndex() const { return blockIndex; }

    // The block a locale language maps to; only the language counts, never the country.
    static int blockIndexFor(QLocale::Language language);
    // Direct access to any block, for code that must show every language.
    static const BVRLanguageData *blockAt(int index);

private:
    BVRLanguage();
    BVRLanguage(const BVRLanguage &) = delete;
    BVRLanguage &operator=(const BVRLanguage &) = delete;

    int blockIndex;
};

#endif // BVRLANGUAGE_H
