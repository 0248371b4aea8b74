#ifndef WINDOWTESTWORLD_H
#define WINDOWTESTWORLD_H

#include "BVRAnimationLabel.h"
#include "BVRImageContainer.h"
#include "BVRLanguage.h"
#include "BVRScreen.h"
#include "BVRSettings.h"
#include "BVRStartup.h"
#include "FakeDocument.h"
#include "SettingsTestHome.h"
#include "ShellTestHelpers.h"
#include "bvrMainWindow.h"

#include <QDir>
#include <QFile>
#include <QThread>
#include <QtTest>
#include <chrono>
#include <memory>
#include <thread>

// What the main-window tests share: a fake home with fake documents, the window
// built and shown the way start-up does it, and a few looks into it.

// One test's world: a fake home, fake documents in it and the start-up file.
struct World
{
    // The what's-new box of a first start would lie over the window.
    World() { home.write({ { QStringLiteral("Global/news-shown-version"), BVRSettings::getVersion() } }); }

    SettingsTestHome home;
    FakeDocuments fakes;
    std::shared_ptr<FakeStats> stats = std::make_shared<FakeStats>();

    QString fake(const QString &name, int pages = 5, bool locked = false)
    {
        QDir().mkpath(home.path() + QStringLiteral("/docs"));
        const QString path = home.path() + QStringLiteral("/docs/") + name;
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        FakeConfig config;
        config.pages = pages;
        config.locked = locked;
        config.stats = stats;
        fakes.add(path, config);
        return path;
    }

    void storeSession(const BVRSession &session)
    {
        BVRSettings settings;
        settings.saveSession(&session);
    }

    BVRSession storedSession(const QString &path)
    {
        BVRSettings settings;
        return settings.getSessionForFile(path);
    }
};

// Shows the window over the whole (test) screen; the headless platform's own
// full-screen size would override the screen size that the test chose.
inline void showOnScreen(QWidget *window)
{
    window->setGeometry(BVRScreen::geometry());
    window->show();
}

// Builds and shows the window the way start-up does.
inline std::unique_ptr<bvrMainWindow> startWindow(const QString &startupFile = QString())
{
    g_startupFile = startupFile;
    auto window = std::make_unique<bvrMainWindow>();
    showOnScreen(window.get());
    window->restoreScrollPosition();
    return window;
}

inline BVRImageContainer *imageView(bvrMainWindow *w)
{
    return child<BVRImageContainer>(w, "imageContainer");
}

inline BVRAnimationLabel *spinner(bvrMainWindow *w)
{
    return child<BVRAnimationLabel>(w, "animationLabel");
}

inline bool idle(bvrMainWindow *w)
{
    return !w->isRenderInFlight() && !spinner(w)->isVisible() && !spinner(w)->isRunning();
}

// Idle, with the render thread ended and what it posted delivered (it posts its
// end-of-render notification before it ends): nothing a past render set off is
// still to come. Waits for the thread; false when the window is then not idle.
inline bool settled(bvrMainWindow *w)
{
    auto *thread = w->findChild<QThread *>(QStringLiteral("renderThread"));
    if (!thread || !QTest::qWaitFor([thread]() { return !thread->isRunning(); }))
        return false;
    QCoreApplication::processEvents();
    return idle(w);
}

// Counts the events of one type that reach an object (for the application, every
// object): something to wait for in place of a time.
struct EventCounter : QObject
{
    EventCounter(QObject *watched, QEvent::Type type) : type(type) { watched->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == type)
            ++count;
        return false;
    }
    QEvent::Type type;
    int count = 0;
};

// Releases the blocked render from another thread after a while, as a render
// that takes its time would end.
struct DelayedRelease
{
    explicit DelayedRelease(FakeStats *stats)
        : thread([stats]() {
              std::this_thread::sleep_for(std::chrono::milliseconds(200));
              stats->gate.release();
          })
    {
    }
    ~DelayedRelease() { thread.join(); }
    std::thread thread;
};


#endif // WINDOWTESTWORLD_H
