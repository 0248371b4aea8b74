#include "BVRDeferredMessage.h"

#include "BVRInfoMessageBox.h"
#include "BVRLanguage.h"
#include "BVRModalLoop.h"

#include <QApplication>
#include <QSplashScreen>
#include <QTimerEvent>
#include <QWidget>

namespace {
constexpr int kRetryMs = 100;
}

BVRDeferredMessage::BVRDeferredMessage(QWidget *window)
    : QObject(window)
{
}

QWidget *BVRDeferredMessage::window() const
{
    return static_cast<QWidget *>(parent());
}

void BVRDeferredMessage::show(const QString &text)
{
    if (held) {
        kept = text;
        return;
    }
    const BVRLanguageData *languageData = BVRLanguage::getInstance()->getLanguageData();
    auto *box = new BVRInfoMessageBox(window(), languageData->text(BVRTextId::InfoTitle), text);
    box->exec();
    delete box;
}

void BVRDeferredMessage::release()
{
    held = false;
    // The timer fires only once the event loop runs.
    if (!kept.isEmpty())
        timerId = startTimer(kRetryMs);
}

bool BVRDeferredMessage::splashScreenShown()
{
    // The splash closes once the window is exposed, and that wait runs events,
    // timers included.
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (QWidget *topLevel : windows) {
        if (qobject_cast<QSplashScreen *>(topLevel) && topLevel->isVisible())
            return true;
    }
    return false;
}

void BVRDeferredMessage::timerEvent(QTimerEvent *event)
{
    // Not inside another box's or prompt's loop either.
    if (event->timerId() != timerId || splashScreenShown() || BVRModalLoop::activeDialog())
        return; // the timer fires again
    killTimer(timerId);
    timerId = -1;
    const QString text = kept;
    kept.clear();
    show(text);
}
