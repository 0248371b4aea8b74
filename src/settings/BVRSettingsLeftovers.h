#ifndef BVRSETTINGSLEFTOVERS_H
#define BVRSETTINGSLEFTOVERS_H

#include <QString>

// What saves of the settings file leave behind when they are killed before they end:
// the private names a read or a save makes beside the file (BVRSettingsFile), and the
// lock and new file QSettings makes beside those. Nothing else removes them, so the
// first settings object of a run sweeps them away.
class BVRSettingsLeftovers
{
public:
    // Removes, once per run, such files in the folder of path (and of its target): those
    // older than a minute, unless a save holds the lock meanwhile.
    static void remove(const QString &path);
};

#endif // BVRSETTINGSLEFTOVERS_H
