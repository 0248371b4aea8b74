#ifndef SHELLTESTHELPERS_H
#define SHELLTESTHELPERS_H

#include "BVRInputPanel.h"
#include "BVRLanguage.h"
#include "BVRTreeView.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

// The text the current language gives id.
inline QString text(BVRTextId id)
{
    return BVRLanguage::getInstance()->getLanguageData()->text(id);
}

template <typename T> inline T *child(QWidget *parent, const char *name)
{
    return parent->findChild<T *>(QLatin1String(name));
}

// A tap on widget (at pos, else its centre) sent to its top-level window as a touch
// screen's press and release arrive, so that whatever lies over the widget gets it.
inline void tap(QWidget *window, QWidget *widget, QPoint pos = QPoint(-1, -1))
{
    if (pos.x() < 0)
        pos = widget->rect().center();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, widget->mapTo(window, pos));
}

// A tap on the named row of a touch list (the browser's, the list selector's), scrolled
// into view first, through the window. False when no row has that name.
inline bool tapRow(QWidget *window, BVRTreeView *view, const QString &name)
{
    const QModelIndexList hits =
        view->model()->match(view->model()->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchExactly);
    if (hits.isEmpty())
        return false;
    view->scrollTo(hits.first());
    tap(window, view->viewport(), view->visualRect(hits.first()).center());
    return true;
}

// Records what a dialog asked of the on-screen keyboard.
class FakeInputPanel : public BVRInputPanel
{
public:
    FakeInputPanel() { BVRInputPanel::setInstance(this); }
    ~FakeInputPanel() override { BVRInputPanel::setInstance(nullptr); }

    bool isAvailable() const override { return available; }
    void show(QWidget *focusWidget) override
    {
        ++shows;
        open = true;
        if (focusWidget)
            focusWidget->setAttribute(Qt::WA_InputMethodEnabled, true);
    }
    void hide() override
    {
        ++hides;
        open = false;
    }
    void reset() override { ++resets; }

    bool available = true;
    bool open = false;
    int shows = 0;
    int hides = 0;
    int resets = 0;
};

// The pending action of whenOpen: *handle tells whether it ran. Destroying the
// handle cancels an action that has not run, so that it cannot fire later into
// a finished test case.
class WhenOpenHandle
{
public:
    WhenOpenHandle(QTimer *timer, std::shared_ptr<bool> ran) : timer(timer), ranFlag(std::move(ran)) {}
    WhenOpenHandle(const WhenOpenHandle &) = delete;
    WhenOpenHandle &operator=(const WhenOpenHandle &) = delete;
    ~WhenOpenHandle() { delete timer.data(); }
    bool operator*() const { return *ranFlag; }

private:
    QPointer<QTimer> timer;
    std::shared_ptr<bool> ranFlag;
};

// Runs action once the event loop turns and a visible widget of type T, a child of
// parent, exists: the way to act inside a dialog's nested event loop. Polls every
// 10 ms and gives up after timeoutMs.
template <typename T>
WhenOpenHandle whenOpen(QWidget *parent, std::function<void(T *)> action, int timeoutMs = 5000)
{
    auto ran = std::make_shared<bool>(false);
    auto *timer = new QTimer(parent);
    auto waited = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, parent, [=]() {
        *waited += 10;
        const auto candidates = parent->findChildren<T *>();
        for (T *candidate : candidates) {
            if (candidate->isVisible()) {
                timer->stop();
                *ran = true;
                action(candidate);
                return;
            }
        }
        if (*waited >= timeoutMs)
            timer->stop();
    });
    timer->start(10);
    return WhenOpenHandle(timer, ran);
}

#endif // SHELLTESTHELPERS_H
