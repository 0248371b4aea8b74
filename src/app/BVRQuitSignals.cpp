#include "BVRQuitSignals.h"

#include "BVRAppLog.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

int g_pipe[2] = { -1, -1 };
constexpr int Signals[] = { SIGTERM, SIGINT, SIGHUP };

extern "C" void onQuitSignal(int signal)
{
    // Only what is safe in a handler: one write, errno left as it was.
    const int savedErrno = errno;
    const char byte = char(signal);
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    errno = savedErrno;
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

    struct sigaction action = {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : Signals)
        sigaction(signal, &action, nullptr);
}

BVRQuitSignals::~BVRQuitSignals()
{
    if (g_pipe[0] < 0)
        return;
    for (int signal : Signals)
        std::signal(signal, SIG_DFL);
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

void BVRQuitSignals::readPipe()
{
    char bytes[64];
    bool received = false;
    while (::read(g_pipe[0], bytes, sizeof bytes) > 0)
        received = true;
    if (received)
        emit quitRequested();
}
