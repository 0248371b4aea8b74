/*
 * Runs a dialog's nested event loop and keeps a global stack of the dialogs whose loops are
 * running. exec calls begin, which refuses to start while the application is closing down or the
 * covered window is hidden. It then calls run, which watches the window for hides, pushes the
 * dialog, blocks in the QEventLoop and pops it afterwards. quit marks the question answered.
 * activeDialog and blocks read the stack to tell whether input is aimed outside the innermost
 * dialog.
 */
#include "BVRModalLoop.h"

#include <QCoreApplication>
#include <QEvent>
#include <QList>
#include <QWidget>

namespace {
// The dialogs whose loops run, innermost last.
QList<QPointer<QWidget>> g_running;
}

BVRModalLoop::BVRModalLoop(QWidget *dialog)
    : QObject(dialog), dialog(dialog)
{
}

bool BVRModalLoop::begin()
{
    window = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    if (QCoreApplication::closingDown() || (window && !window->isVisible()))
        return false;
    // Reset on each start, so a second exec does not report the quit of the first.
    answered = false;
    dialog->setVisible(true);
    return true;
}

bool BVRModalLoop::run()
{
    if (window)
        window->installEventFilter(this);
    g_running.append(dialog);
    // Nested loops push and pop in strict order; a dialog deleted meanwhile leaves a null QPointer
    // behind.
    loop.exec();
    g_running.removeOne(dialog);
    if (window)
        window->removeEventFilter(this);
    return answered;
}

void BVRModalLoop::quit()
{
    answered = true;
    loop.quit();
}

bool BVRModalLoop::eventFilter(QObject *watched, QEvent *event)
{
    // A hide the window system makes (a minimised window) leaves the question open.
    if (watched == window && event->type() == QEvent::Hide && !event->spontaneous())
        loop.quit();
    return false;
}

QWidget *BVRModalLoop::activeDialog()
{
    // Searches from the innermost end and skips dialogs already destroyed.
    for (int i = g_running.size() - 1; i >= 0; --i) {
        if (g_running.at(i))
            return g_running.at(i);
    }
    return nullptr;
}

bool BVRModalLoop::blocks(QObject *receiver, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::Gesture:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
        break;
    default:
        return false;
    }
    QWidget *active = activeDialog();
    if (!active || !receiver->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(receiver);
    // The active dialog and every widget inside it pass; any other widget's input is blocked.
    return widget != active && !active->isAncestorOf(widget);
}
