/*
 * Keeps the interface texts as one UTF-8 array per language, turns each into a block of QStrings
 * during static initialisation, and lets BVRLanguage pick a block. The singleton fixes its block
 * index once, from the system locale's language at first use; getLanguageData then returns that
 * block, while blockAt hands out any block by index after a range check. The order of kTable must
 * match the Block enum, since enum values index it directly.
 */
#include "BVRLanguage.h"

#include <array>

namespace {

// The texts of one block, indexed by text id; ids 10 and 33 are unused and empty.
using TextConstants = std::array<const char *, BVRTextIdCount>;

// clang-format off
const TextConstants kEnglish = {
    /* 0 */ "Info",
    /* 1 */ "Couldn't open document! Seems that document has unsupported encryption version.",
    /* 2 */ "Couldn't open document!",
    /* 3 */ "Open file",
    /* 4 */ "All supported files",
    /* 5 */ "PDF files",
    /* 6 */ "DjVu files",
    /* 7 */ "Text files",
    /* 8 */ "TIFF files",
    /* 9 */ "You are using text mode the first time. Note that document formatting may be differ than in original one, no images displayed and page can be empty if there is no text in the document. Also text may not be displayed properly if appropriate language is not supported by phone.",
    /* 10 */ "",
    /* 11 */ "Zoom to %:",
    /* 12 */ "Page number (%1):",
    /* 13 */ "File is already opened!",
    /* 14 */ "No text data available for this page",
    /* 15 */ "Enter password:",
    /* 16 */ "Cancel",
    /* 17 */ "Preferences",
    /* 18 */ "Go to page",
    /* 19 */ "About",
    /* 20 */ "Exit",
    /* 21 */ "Fit to Width",
    /* 22 */ "Zoom to %",
    /* 23 */ "Rotate Left",
    /* 24 */ "Rotate Right",
    /* 25 */ "Publisher:",
    /* 26 */ "Pinecrest Apps",
    /* 27 */ "Developer:",
    /* 28 */ "Ivan Sorokin,\n2011-2013",
    /* 29 */ "Contacts:",
    /* 30 */ "Used icons:",
    /* 31 */ "If you liked BVR Reader, please leave a feedback  in Nokia store on application's page.",
    /* 32 */ "Find on Facebook!",
    /* 33 */ "",
    /* 34 */ "Loading...",
    /* 35 */ "What's new",
    /* 36 */ "Welcome to",
    /* 37 */ "New in this version:",
    /* 38 */ "\u25CF add Brazil Portuguese and Spanish languages;",
    /* 39 */ "\u25CF fix TIFF handling when pages count was less by one.",
    /* 40 */ "Save last document's position",
    /* 41 */ "Fullscreen mode",
    /* 42 */ "Use text mode (column view)",
    /* 43 */ "Inverted colors",
    /* 44 */ "Text mode font:",
    /* 45 */ "Text encoding:",
    /* 46 */ "Select font",
    /* 47 */ "Select encoding",
    /* 48 */ "Close",
    /* 49 */ "Tips & Tricks",
    /* 50 */ "Use pinch zoom and Volume Up/Down keys to navigate through pages",
    /* 51 */ "Double tap on right or left side of the screen to go next or previous page",
    /* 52 */ "Double tap center of the screen to fit page to width",
    /* 53 */ "Continue to scroll page on the edge to go next or previous",
};

const TextConstants kRussian = kEnglish;
const TextConstants kHindi = kEnglish;
const TextConstants kItalian = kEnglish;
const TextConstants kPortuguese = kEnglish;
const TextConstants kSpanish = kEnglish;
// clang-format on

BVRLanguageData makeBlock(const TextConstants &constants)
{
    // Reads each constant as UTF-8; the unused ids 10 and 33 become empty strings.
    BVRLanguageData block;
    for (int id = 0; id < BVRTextIdCount; ++id)
        block.texts[id] = QString::fromUtf8(constants[id]);
    return block;
}

// Filled during static initialisation, before main, and read-only afterwards.
const BVRLanguageData kTable[BVRLanguage::BlockCount] = {
    makeBlock(kEnglish),    makeBlock(kRussian), makeBlock(kHindi),
    makeBlock(kItalian),    makeBlock(kPortuguese), makeBlock(kSpanish),
};

} // namespace

// The system locale is read only here, so a locale change while the program runs does not switch
// the language.
BVRLanguage::BVRLanguage()
    : blockIndex(blockIndexFor(QLocale::system().language()))
{
}

// The instance is never deleted; a function-local static is initialised once, even when first
// callers race.
BVRLanguage *BVRLanguage::getInstance()
{
    // Created by the first caller and kept for the whole run.
    static BVRLanguage *instance = new BVRLanguage;
    return instance;
}

const BVRLanguageData *BVRLanguage::getLanguageData() const
{
    // blockIndex comes only from blockIndexFor, which returns enum values below BlockCount, so
    // this index needs no check.
    return &kTable[blockIndex];
}

int BVRLanguage::blockIndexFor(QLocale::Language language)
{
    // For example QLocale::Portuguese gives 4 whatever the country; a language not listed, such as
    // German, gives English (0).
    switch (language) {
    case QLocale::Spanish: return Spanish;
    case QLocale::Portuguese: return Portuguese;
    case QLocale::Italian: return Italian;
    case QLocale::Hindi: return Hindi;
    case QLocale::Russian: return Russian;
    default: return English;
    }
}

const BVRLanguageData *BVRLanguage::blockAt(int index)
{
    // An index such as 6 or -1 yields null rather than reading past kTable, so callers must check
    // the result.
    if (index < 0 || index >= BlockCount)
        return nullptr;
    return &kTable[index];
}
