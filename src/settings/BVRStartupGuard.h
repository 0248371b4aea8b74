#ifndef BVRSTARTUPGUARD_H
#define BVRSTARTUPGUARD_H

#include <QString>

// Keeps a crash at start from repeating at every start. While the reader opens a
// document at start and shows its first page, a small file beside the settings
// ("opening") names that document; it is removed once the page is shown. If the
// reader ends abnormally in between, the next start finds the name.
class BVRStartupGuard
{
public:
    // The document whose opening at the last start never finished, or empty; the
    // mark is gone afterwards.
    static QString takeUnfinished();
    static void begin(const QString &path);
    static void end();

private:
    static QString markPath();
};

#endif // BVRSTARTUPGUARD_H
