/*
 * Keeps the crash-guard mark and the deferred password prompt of the document opened at start-up.
 * guard and finish bracket the mark through BVRStartupGuard. deferPassword starts a 100 ms timer
 * that keeps firing while a splash screen shows, then stops itself and emits passwordDue once.
 */
#include "BVRStartupOpening.h"

#include "BVRDeferredMessage.h"
#include "BVRQuitSignals.h"
#include "BVRStartupGuard.h"

#include <QTimerEvent>

namespace {
constexpr int kPasswordDelayMs = 100;
}

BVRStartupOpening::BVRStartupOpening(QObject *parent)
    : QObject(parent)
{
}

void BVRStartupOpening::guard(const QString &path)
{
    guarded = true;
    BVRStartupGuard::begin(path);
}

void BVRStartupOpening::finish()
{
    // A quit signal leaves guarded set, so the mark outlives this start. A second finish, or one
    // without guard, does nothing.
    if (!guarded || BVRQuitSignals::received())
        return;
    guarded = false;
    BVRStartupGuard::end();
}

void BVRStartupOpening::deferPassword()
{
    passwordPending = true;
    passwordTimerId = startTimer(kPasswordDelayMs);
}

void BVRStartupOpening::timerEvent(QTimerEvent *event)
{
    if (!passwordPending || event->timerId() != passwordTimerId)
        return;
    if (BVRDeferredMessage::splashScreenShown())
        return; // the timer fires again
    passwordPending = false;
    // Killed before the prompt's loop runs, so the timer cannot fire behind it.
    killTimer(passwordTimerId);
    passwordTimerId = -1;
    emit passwordDue();
}
