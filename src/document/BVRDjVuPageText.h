#ifndef BVRDJVUPAGETEXT_H
#define BVRDJVUPAGETEXT_H

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>


#include <functional>

#include <sys/types.h>

// The library's s-expression (its miniexp_t), declared so that only the document
// library sees its header.
struct miniexp_s;

// The hidden text of a DjVu document's pages as plain text. DjVuLibre's hidden-text
// decoder can crash on a crafted file, so the reader has it read by a helper process
// of its own ("bvrviewer-pagetext", installed beside the program), started at the
// first page asked for and kept for the next ones: a crash or a hang there costs that
// page its text, never the reader. A request that fails is made once more to a new
// helper, since the old one may have been ended from outside before it.
class BVRDjVuPageText
{
public:
    // How long the helper may take for one page, its start included.
    static constexpr int TimeLimitMs = 10000;
    static const char HelperName[];
    // Whether the reader is to give up the read under way; asked again and again while
    // it waits for the helper.
    using StopCheck = std::function<bool()>;

    explicit BVRDjVuPageText(const QString &path);
    ~BVRDjVuPageText();
    BVRDjVuPageText(const BVRDjVuPageText &) = delete;
    BVRDjVuPageText &operator=(const BVRDjVuPageText &) = delete;

    // The text of a 1-based page; false when the helper could not read it, crashed or
    // ran out of time, or when stopped says so first: the helper is then ended, and the
    // next read starts a new one.
    bool read(int page, QString *text, const StopCheck &stopped = StopCheck());

    // The same read done in this process, for those who must reach the library itself.
    static bool readHere(const QString &path, int page, QString *text);
    // The helper's work: answers the requests that arrive on the standard input.
    static int serve();
    // The page's zone tree flattened and joined into plain text (before reflow):
    // words apart by a blank, lines and paragraphs by a line feed, pages by a line
    // feed and a form feed. Any depth of nesting is walked without recursion.
    static QString extractText(miniexp_s *pageText);
    // Kills every helper running, for an end of the process that deletes no document
    // (one that does not wait for a library): a helper stuck on a page would live on
    // without its reader. One being started meanwhile is waited for (moments) and
    // killed, and none starts after. Safe in a signal handler.
    static void killHelpers();
    // Where the helper is: beside the running program, else where the build put it.
    // Asked in the GUI thread only: the application's folder is not to be read from
    // the render thread, where pages are read.
    static QString helperPath();

    // For tests that hold the reader at the moments a forced end must still find a
    // helper by: just after one has been started, and just before one is ended.
    enum class Moment { Started, Ending };
    using MomentHook = void (*)(Moment);
    static void setMomentHook(MomentHook hook);
    // Whether a forced end has begun to kill the helpers; safe in any thread.
    static bool killingHelpers();

private:
    bool start(QDeadlineTimer deadline, const StopCheck &stopped);
    // One request to the helper, started when there is none; on failure it is stopped.
    bool request(int page, QDeadlineTimer deadline, const StopCheck &stopped, QByteArray *answer);
    void stop();

    QString path;
    // The helper's absolute path, found when the document opens.
    QByteArray program;
    int channel = -1;
    pid_t helper = -1;
    QByteArray received;
};

#endif // BVRDJVUPAGETEXT_H
