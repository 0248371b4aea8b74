#include "BVRDjVuPageText.h"

#include "BVRDocumentLog.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <libdjvu/ddjvuapi.h>
#include <libdjvu/miniexp.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

const char BVRDjVuPageText::HelperName[] = "bvrviewer-pagetext";

namespace {

constexpr int LevelCount = 7;
// No page's text comes near this; a longer message means a broken helper.
constexpr qint64 MessageLimit = qint64(256) << 20;
// How often a wait for the helper looks whether the reader is to stop: a stop is asked
// for without a word to this wait, from another thread or a signal handler.
constexpr int StopLookMs = 20;

// The helpers running, read by killHelpers() in a signal handler: lock-free slots,
// each a pid, Starting or 0. One helper runs for each open DjVu document. A helper is
// in its slot from before it exists until it has been killed.
constexpr int HelperSlots = 16;
static_assert(ATOMIC_INT_LOCK_FREE == 2, "a signal handler reads the helpers");
std::atomic<pid_t> g_helpers[HelperSlots];
// A slot held for a helper being started, whose pid is not known yet.
constexpr pid_t Starting = -1;
// What takeSlot() gives when no slot is free, or when the helpers are being killed.
constexpr int NoSlot = -1;
constexpr int Killing = -2;
// How long killHelpers() waits for the pid of a helper being started: no handler can
// hold up the thread that starts it, so it comes within moments.
constexpr long StartingWaitMs = 2000;
std::atomic<bool> g_killing{false};
std::atomic<BVRDjVuPageText::MomentHook> g_momentHook{nullptr};

void atMoment(BVRDjVuPageText::Moment moment)
{
    if (const BVRDjVuPageText::MomentHook hook = g_momentHook.load())
        hook(moment);
}

// Holds a slot for a helper about to be started. Killing once killHelpers() has begun:
// it may have looked at the slots already, so none is to be started.
int takeSlot()
{
    for (int i = 0; i < HelperSlots; ++i) {
        pid_t free = 0;
        if (!g_helpers[i].compare_exchange_strong(free, Starting))
            continue;
        if (g_killing.load()) {
            g_helpers[i].store(0);
            return Killing;
        }
        return i;
    }
    qCWarning(bvrDocumentLog) << "more page text helpers than" << HelperSlots
                              << "at once: a forced end may leave one running";
    return g_killing.load() ? Killing : NoSlot;
}

void forgetHelper(pid_t pid)
{
    for (std::atomic<pid_t> &slot : g_helpers) {
        pid_t held = pid;
        if (slot.compare_exchange_strong(held, 0))
            return;
    }
}

// Zone levels, outermost first; a string's separator depends on the lowest level
// crossed since the previous string.
int zoneLevel(miniexp_t type)
{
    static const char *const names[LevelCount] = {"page", "column", "region", "para",
                                                  "line", "word", "char"};
    for (int level = 0; level < LevelCount; ++level) {
        if (type == miniexp_symbol(names[level]))
            return level;
    }
    return LevelCount - 1;
}

QString separatorFor(int level)
{
    if (level == 0)
        return QStringLiteral("\n\f");
    if (level <= 4)
        return QStringLiteral("\n");
    if (level == 5)
        return QStringLiteral(" ");
    return QString();
}

// A zone counts when it is a list headed by a symbol whose four coordinates (x-min,
// y-min, x-max, y-max) form a rectangle; *content is then what follows them.
bool readZone(miniexp_t zone, miniexp_t *content)
{
    if (!miniexp_consp(zone) || !miniexp_symbolp(miniexp_car(zone)))
        return false;
    miniexp_t list = miniexp_cdr(zone);
    int c[4];
    for (int &value : c) {
        if (!miniexp_consp(list) || !miniexp_numberp(miniexp_car(list)))
            return false;
        value = miniexp_to_int(miniexp_car(list));
        list = miniexp_cdr(list);
    }
    if (c[2] < c[0] || c[3] < c[1])
        return false;
    *content = list;
    return true;
}

// One open document of the library, for reading page texts.
class TextSource
{
public:
    // fileName: the name's bytes as the file system holds them (QFile::encodeName).
    explicit TextSource(const QByteArray &fileName)
    {
        context = ddjvu_context_create("bvrreader");
        if (!context)
            return;
        document = ddjvu_document_create_by_filename(context, fileName.constData(), 0);
        if (!document)
            return;
        while (!ddjvu_document_decoding_done(document))
            pumpMessages();
        if (ddjvu_document_decoding_error(document)) {
            ddjvu_document_release(document);
            document = nullptr;
        }
    }
    ~TextSource()
    {
        if (document)
            ddjvu_document_release(document);
        if (context)
            ddjvu_context_release(context);
    }

    bool read(int page, QString *text)
    {
        if (!document || page < 1 || page > ddjvu_document_get_pagenum(document))
            return false;
        miniexp_t expression;
        while ((expression = ddjvu_document_get_pagetext(document, page - 1, nullptr)) == miniexp_dummy)
            pumpMessages();
        *text = BVRDjVuPageText::extractText(expression);
        ddjvu_miniexp_release(document, expression);
        return true;
    }

private:
    void pumpMessages()
    {
        ddjvu_message_wait(context);
        while (ddjvu_message_peek(context))
            ddjvu_message_pop(context);
    }

    ddjvu_context_t *context = nullptr;
    ddjvu_document_t *document = nullptr;
};

// Messages between the reader and the helper: the length in decimal, a line feed and
// the bytes. The reader sends the document's file name (its bytes on disk), then one page number per
// request; the helper answers each with "+" and the page's text (UTF-8), or "-".
// False when the deadline passes or the caller is to stop first.
bool waitFor(int fd, short events, QDeadlineTimer deadline, const BVRDjVuPageText::StopCheck &stopped)
{
    pollfd p = {fd, events, 0};
    for (;;) {
        if (stopped && stopped())
            return false;
        const qint64 left = deadline.remainingTime();
        int timeout = left < 0 ? -1 : int(std::min<qint64>(left, 1 << 30));
        if (stopped && (timeout < 0 || timeout > StopLookMs))
            timeout = StopLookMs;
        const int ready = poll(&p, 1, timeout);
        if (ready > 0)
            return true;
        if ((ready < 0 && errno != EINTR) || (ready == 0 && deadline.hasExpired()))
            return false;
    }
}

bool sendMessage(int fd, const QByteArray &bytes, QDeadlineTimer deadline,
                 const BVRDjVuPageText::StopCheck &stopped = {})
{
    const QByteArray message = QByteArray::number(bytes.size()) + '\n' + bytes;
    qint64 sent = 0;
    while (sent < message.size()) {
        if (!waitFor(fd, POLLOUT, deadline, stopped))
            return false;
        // Never SIGPIPE: a helper that has died is a failed read, not a reason to end.
        const ssize_t n = send(fd, message.constData() + sent, size_t(message.size() - sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

bool receiveMessage(int fd, QByteArray *buffer, QByteArray *message, QDeadlineTimer deadline,
                    const BVRDjVuPageText::StopCheck &stopped = {})
{
    for (;;) {
        const int end = buffer->indexOf('\n');
        if (end >= 0) {
            bool ok = false;
            const qint64 length = buffer->left(end).toLongLong(&ok);
            if (!ok || length < 0 || length > MessageLimit)
                return false;
            if (buffer->size() - end - 1 >= length) {
                *message = buffer->mid(end + 1, int(length));
                buffer->remove(0, end + 1 + int(length));
                return true;
            }
        } else if (buffer->size() > 20) {
            return false;
        }
        if (!waitFor(fd, POLLIN, deadline, stopped))
            return false;
        char chunk[65536];
        const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        buffer->append(chunk, int(n));
    }
}

} // namespace

BVRDjVuPageText::BVRDjVuPageText(const QString &path)
    : path(path), program(QFile::encodeName(QFileInfo(helperPath()).absoluteFilePath()))
{
}

BVRDjVuPageText::~BVRDjVuPageText()
{
    stop();
}

QString BVRDjVuPageText::extractText(miniexp_s *pageText)
{
    // A zone whose content starts with a string contributes that string; any other
    // zone is entered, and when all it holds has been walked its level counts as
    // crossed.
    struct Open
    {
        miniexp_t type;
        miniexp_t rest;
    };
    std::vector<Open> open;
    QString text;
    int pending = LevelCount - 1;
    const auto visit = [&](miniexp_t zone) {
        miniexp_t content;
        if (!readZone(zone, &content))
            return;
        const miniexp_t first = miniexp_consp(content) ? miniexp_car(content) : miniexp_nil;
        if (miniexp_stringp(first)) {
            if (!text.isEmpty())
                text += separatorFor(pending);
            text += QString::fromUtf8(miniexp_to_str(first));
            pending = zoneLevel(miniexp_car(zone));
        } else {
            open.push_back({miniexp_car(zone), content});
        }
    };
    visit(pageText);
    while (!open.empty()) {
        const miniexp_t rest = open.back().rest;
        if (miniexp_consp(rest)) {
            open.back().rest = miniexp_cdr(rest);
            visit(miniexp_car(rest));
        } else {
            pending = std::min(pending, zoneLevel(open.back().type));
            open.pop_back();
        }
    }
    return text;
}

bool BVRDjVuPageText::readHere(const QString &path, int page, QString *text)
{
    return TextSource(QFile::encodeName(path)).read(page, text);
}

int BVRDjVuPageText::serve()
{
    QByteArray buffer;
    QByteArray message;
    if (!receiveMessage(STDIN_FILENO, &buffer, &message, QDeadlineTimer::Forever))
        return 1;
    TextSource source(message);
    while (receiveMessage(STDIN_FILENO, &buffer, &message, QDeadlineTimer::Forever)) {
        QString text;
        const QByteArray answer = source.read(message.toInt(), &text) ? '+' + text.toUtf8() : QByteArray("-");
        if (!sendMessage(STDOUT_FILENO, answer, QDeadlineTimer::Forever))
            return 1;
    }
    return 0;
}

QString BVRDjVuPageText::helperPath()
{
    if (QCoreApplication::instance()) {
        const QFileInfo beside(QCoreApplication::applicationDirPath() + QLatin1Char('/')
                               + QLatin1String(HelperName));
        if (beside.isExecutable())
            return beside.filePath();
    }
    return QStringLiteral(BVR_PAGETEXT_HELPER);
}

void BVRDjVuPageText::setMomentHook(MomentHook hook)
{
    g_momentHook.store(hook);
}

bool BVRDjVuPageText::killingHelpers()
{
    return g_killing.load();
}

void BVRDjVuPageText::killHelpers()
{
    g_killing.store(true);
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long long giveUpMs = now.tv_sec * 1000LL + now.tv_nsec / 1000000 + StartingWaitMs;
    for (std::atomic<pid_t> &slot : g_helpers) {
        pid_t pid;
        while ((pid = slot.load()) == Starting) {
            clock_gettime(CLOCK_MONOTONIC, &now);
            if (now.tv_sec * 1000LL + now.tv_nsec / 1000000 > giveUpMs)
                break;
            const timespec pause = {0, 1000000};
            nanosleep(&pause, nullptr);
        }
        if (pid > 0)
            kill(pid, SIGKILL);
    }
}

bool BVRDjVuPageText::start(QDeadlineTimer deadline, const StopCheck &stopped)
{
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return false;
    // The helper's end becomes its standard input and output; its diagnostics go
    // nowhere. posix_spawn does not copy this process's memory as fork would.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    char *argv[] = {program.data(), nullptr};
    // The helper is on the list from before it exists, so that a forced end finds it
    // at any moment: one that comes while its pid is not known yet waits for it, and no
    // handler may run in this thread meanwhile. The helper starts with the mask as it was.
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setsigmask(&attributes, &before);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    const int slot = takeSlot();
    int failed = ECANCELED;
    if (slot != Killing) {
        failed = posix_spawn(&helper, program.constData(), &actions, &attributes, argv, environ);
        if (!failed)
            atMoment(Moment::Started);
    }
    if (slot >= 0)
        g_helpers[slot].store(failed ? 0 : helper);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    channel = ends[0];
    if (failed) {
        helper = -1;
        stop();
        return false;
    }
    return sendMessage(channel, QFile::encodeName(path), deadline, stopped);
}

void BVRDjVuPageText::stop()
{
    if (channel >= 0) {
        close(channel);
        channel = -1;
    }
    if (helper > 0) {
        // Killed while still on the list, so that a forced end meanwhile finds it, and
        // forgotten before it is reaped, after which its pid may be another process's.
        atMoment(Moment::Ending);
        kill(helper, SIGKILL);
        forgetHelper(helper);
        while (waitpid(helper, nullptr, 0) < 0 && errno == EINTR) {
        }
        helper = -1;
    }
    received.clear();
}

bool BVRDjVuPageText::request(int page, QDeadlineTimer deadline, const StopCheck &stopped, QByteArray *answer)
{
    // A stop ends the helper too: it might answer the page given up later, out of turn,
    // or stay stuck on it.
    if ((channel < 0 && !start(deadline, stopped))
        || !sendMessage(channel, QByteArray::number(page), deadline, stopped)
        || !receiveMessage(channel, &received, answer, deadline, stopped) || answer->isEmpty()) {
        stop();
        return false;
    }
    return true;
}

bool BVRDjVuPageText::read(int page, QString *text, const StopCheck &stopped)
{
    const QDeadlineTimer deadline(TimeLimitMs);
    const auto givenUp = [&stopped] { return stopped && stopped(); };
    QByteArray answer;
    // A helper that was ended from outside (killed, out of memory) fails the request
    // that finds it gone: a new one is asked once more, within the same time limit.
    bool answered = request(page, deadline, stopped, &answer);
    if (!answered && !deadline.hasExpired() && !givenUp()) {
        qCWarning(bvrDocumentLog) << "the page text helper failed on page" << page << "of" << path
                                  << "and is replaced by a new one";
        answered = request(page, deadline, stopped, &answer);
    }
    if (!answered) {
        // A read given up is no fault of the helper's.
        if (deadline.hasExpired() && !givenUp())
            qCWarning(bvrDocumentLog) << "the page text helper gave no text for page" << page << "of" << path
                                      << "within" << TimeLimitMs << "ms and was ended";
        return false;
    }
    if (answer.at(0) != '+')
        return false;
    *text = QString::fromUtf8(answer.constData() + 1, answer.size() - 1);
    return true;
}
