#include "BVRQuitSignals.h"

#include "BVRAbstractDocument.h"
#include "BVRAppLog.h"
#include "BVRDjVuPageText.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace {

int g_pipe[2] = { -1, -1 };
constexpr int Signals[] = { SIGTERM, SIGINT, SIGHUP };
constexpr int SignalCount = int(sizeof Signals / sizeof Signals[0]);
// The signals caught, and what each did before, given back at the end.
bool g_caught[SignalCount] = {};
struct sigaction g_before[SignalCount];

// Touched by the handlers: lock-free atomics only.
static_assert(ATOMIC_BOOL_LOCK_FREE == 2, "the handlers may only touch lock-free atomics");
std::atomic<bool> g_received{ false };
std::atomic<bool> g_guiThreadRendering{ false };
std::atomic<bool> g_savingAfterClose{ false };
std::atomic<bool> g_deadlineArmed{ false };
std::atomic<bool> g_deadlinePassed{ false };
// Fires SIGALRM once the grace after a quit signal is over.
timer_t g_deadline;
bool g_deadlineMade = false;

// Safe in a handler: an exchange and a system call.
void armDeadline()
{
    if (!g_deadlineMade || g_deadlineArmed.exchange(true))
        return;
    itimerspec grace = {};
    grace.it_value.tv_sec = BVRQuitSignals::GraceMs / 1000;
    grace.it_value.tv_nsec = long(BVRQuitSignals::GraceMs % 1000) * 1000000L;
    timer_settime(g_deadline, 0, &grace, nullptr);
}

// The GUI thread cannot handle a quit signal: the library holds it, or the save of a
// closed window does.
bool guiThreadHeld()
{
    return g_guiThreadRendering.load() || g_savingAfterClose.load();
}

extern "C" void onDeadline(int)
{
    g_deadlinePassed.store(true);
    // Nothing else is left to do in order.
    if (guiThreadHeld())
        BVRQuitSignals::endNow(0);
}

extern "C" void onQuitSignal(int signal)
{
    // Only what is safe in a handler: atomic stores, one write, a timer armed, errno
    // left as it was.
    const int savedErrno = errno;
    g_received.store(true);
    BVRAbstractDocument::stopAllRenders();
    const char byte = char(signal);
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    if (guiThreadHeld()) {
        if (g_deadlinePassed.load())
            BVRQuitSignals::endNow(0);
        armDeadline();
    }
    errno = savedErrno;
}

bool ignored(const struct sigaction &action)
{
    return !(action.sa_flags & SA_SIGINFO) && action.sa_handler == SIG_IGN;
}

} // namespace

BVRQuitSignals::BVRQuitSignals(QObject *parent)
    : QObject(parent)
{
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        qCWarning(bvrAppLog) << "no pipe for quit signals (the session is not saved when a signal ends the reader):"
                             << std::strerror(errno);
        g_pipe[0] = g_pipe[1] = -1;
        return;
    }
    notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    notifier->setEnabled(false);
    connect(notifier, &QSocketNotifier::activated, this, &BVRQuitSignals::readPipe);

    sigevent expiry = {};
    expiry.sigev_notify = SIGEV_SIGNAL;
    expiry.sigev_signo = SIGALRM;
    g_deadlineMade = timer_create(CLOCK_MONOTONIC, &expiry, &g_deadline) == 0;
    if (!g_deadlineMade)
        qCWarning(bvrAppLog) << "no timer for quit signals (a signal waits for the first page):" << std::strerror(errno);

    struct sigaction action = {};
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    action.sa_handler = onDeadline;
    sigaction(SIGALRM, &action, nullptr);
    action.sa_handler = onQuitSignal;
    for (int i = 0; i < SignalCount; ++i) {
        // Whoever started the reader ignoring it wants it to go on without it.
        g_caught[i] = sigaction(Signals[i], nullptr, &g_before[i]) == 0 && !ignored(g_before[i]);
        if (g_caught[i])
            sigaction(Signals[i], &action, nullptr);
    }
}

BVRQuitSignals::~BVRQuitSignals()
{
    if (g_pipe[0] < 0)
        return;
    for (int i = 0; i < SignalCount; ++i) {
        if (g_caught[i])
            sigaction(Signals[i], &g_before[i], nullptr);
        g_caught[i] = false;
    }
    if (g_deadlineMade) {
        timer_delete(g_deadline);
        g_deadlineMade = false;
    }
    std::signal(SIGALRM, SIG_DFL);
    delete notifier;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void BVRQuitSignals::listen()
{
    if (notifier)
        notifier->setEnabled(true);
}

bool BVRQuitSignals::received()
{
    return g_received.load();
}

void BVRQuitSignals::setGuiThreadRendering(bool rendering)
{
    g_guiThreadRendering.store(rendering);
    if (!rendering || !g_received.load())
        return;
    // A signal that came before the GUI thread went in has not been handled, nor will
    // be while the library holds it: it gets the same grace from here, or none where
    // the grace of an earlier stay is over.
    if (g_deadlinePassed.load())
        endNow(0);
    armDeadline();
}

void BVRQuitSignals::setSavingAfterClose(bool saving)
{
    // Only a signal that comes from now on counts: one before may be what closed the window.
    g_savingAfterClose.store(saving);
}

void BVRQuitSignals::endNow(int code)
{
    BVRDjVuPageText::killHelpers();
    ::_exit(code);
}

void BVRQuitSignals::readPipe()
{
    char bytes[64];
    bool received = false;
    while (::read(g_pipe[0], bytes, sizeof bytes) > 0)
        received = true;
    if (received)
        emit quitRequested();
}
