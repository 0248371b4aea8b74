// The reader's own start-up (bvrRunReader) with two test documents put in place of the
// real classes, for tests that watch what happens to the process:
// - a document whose name starts with "abort" ends the process abnormally while it opens;
// - one whose name starts with "slow-close" takes a second to open, and a close request
//   for the window arrives meanwhile, as from the window system or a signal;
// - one whose name starts with "stopping" draws its first page for 20 s unless it is
//   stopped, as a DjVu or TIFF page that the library gives up when asked;
// - one whose name starts with "holding" never lets go of its first page, stopped or not,
//   as a page whose one large step the library does not interrupt;
// - one whose name starts with "hang" never finishes opening, as a damaged file the
//   library repairs for ever.
// Those three write "drawing" or "opening" to the standard output as they begin to hold
// the reader.
// Every other file opens as in the reader. With BVR_CLOSE_WHEN_RUNNING in the
// environment the window is closed as soon as the event loop runs, so that a start
// that comes up shows as a normal exit. With BVR_TERM the process sends itself SIGTERM
// once the event loop runs, at the moment the value names:
// - "due": at once, then it holds the GUI thread a while, so that a message box held
//   back during start-up is due in the same pass of the event loop as the signal;
// - "open-after": at once, with a tap on the open button that arrives as the window
//   hides, queued before the request to quit that the closing makes;
// - "browser": once the open button has brought up the file browser.
// With BVR_PAGE_ON the reader turns one page on once its document is shown, and then
// writes "ready" to its standard output; with BVR_OPEN as well, it then opens the
// document that names, as the open command does.
// With BVR_TURN_THEN the next page is asked for once the event loop runs, and once it
// renders (a PDF page: once the library draws it) the reader is ended ("term": SIGTERM,
// "close": the window is closed); the line "ending" on the standard output comes just before.
// With BVR_HOLD_HELPER ("started" or "ending") a page read in the render thread is held
// at that moment of a page-text helper's life (just started, or about to be ended): the
// reader writes "held" to its standard output, sends itself SIGTERM and goes on only
// once the forced end that follows has begun to kill the helpers.
// With BVR_DRAW_LOG naming a file, a PDF page writes "drawing N" to it as it goes to the
// library and "back N" once the library has handed it back, drawn or given up.

#include "BVRDjVuPageText.h"
#include "BVRPopplerDocument.h"
#include "BVRStartup.h"
#include "FakeDocument.h"
#include "bvrMainWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

QWidget *mainWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->inherits("bvrMainWindow") && widget->isVisible())
            return widget;
    }
    return nullptr;
}

// The page of a PDF that the library is drawing, 0 when none.
std::atomic<int> g_pageInLibrary{0};

// A PDF that tells when its pages go to the library and when they come back.
class WatchedPdf : public BVRPopplerDocument
{
public:
    using BVRPopplerDocument::BVRPopplerDocument;

protected:
    QImage drawPage(int page, int zoom) override
    {
        log("drawing", page);
        g_pageInLibrary.store(page);
        QImage image = BVRPopplerDocument::drawPage(page, zoom);
        g_pageInLibrary.store(0);
        log("back", page);
        return image;
    }

private:
    static void log(const char *what, int page)
    {
        const QString path = qEnvironmentVariable("BVR_DRAW_LOG");
        if (path.isEmpty())
            return;
        QFile file(path);
        if (file.open(QIODevice::Append))
            file.write(QByteArray(what) + ' ' + QByteArray::number(page) + '\n');
    }
};

void tapOpenButton(QWidget *window)
{
    window->findChild<QAbstractButton *>(QStringLiteral("openButton"))->click();
}

// Queues a tap on the open button when the window hides.
class TapWhenHidden : public QObject
{
public:
    explicit TapWhenHidden(QWidget *window) : QObject(window) { window->installEventFilter(this); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Hide) {
            auto *window = static_cast<QWidget *>(watched);
            QMetaObject::invokeMethod(window, [window] { tapOpenButton(window); }, Qt::QueuedConnection);
        }
        return false;
    }
};

void installTermination()
{
    const QByteArray when = qgetenv("BVR_TERM");
    if (when.isEmpty())
        return;
    auto *poll = new QTimer(QCoreApplication::instance());
    QObject::connect(poll, &QTimer::timeout, [poll, when] {
        if (QThread::currentThread()->loopLevel() == 0 || !mainWindow())
            return;
        if (when == "browser") {
            // One tap, from the event loop, not from inside this timer.
            if (!poll->property("tapped").toBool()) {
                poll->setProperty("tapped", true);
                QTimer::singleShot(0, [] { tapOpenButton(mainWindow()); });
                return;
            }
            auto *browser = mainWindow()->findChild<QWidget *>(QStringLiteral("BVROpenFileDialog"));
            if (!browser || !browser->isVisible())
                return;
        } else if (when == "open-after") {
            new TapWhenHidden(mainWindow());
        }
        poll->stop();
        ::kill(::getpid(), SIGTERM);
        if (when == "due")
            QThread::msleep(150);
    });
    poll->start(5);
}

void installPageOn()
{
    if (!qEnvironmentVariableIsSet("BVR_PAGE_ON"))
        return;
    auto *poll = new QTimer(QCoreApplication::instance());
    QObject::connect(poll, &QTimer::timeout, [poll] {
        auto *window = qobject_cast<bvrMainWindow *>(mainWindow());
        if (QThread::currentThread()->loopLevel() == 0 || !window || !window->getDocument()
            || window->isRenderInFlight())
            return;
        if (window->getCurrentPage() == 1) {
            window->findChild<QAbstractButton *>(QStringLiteral("nextButton"))->click();
            return;
        }
        poll->stop();
        std::printf("ready\n");
        std::fflush(stdout);
        const QString open = qEnvironmentVariable("BVR_OPEN");
        if (!open.isEmpty())
            QTimer::singleShot(0, window, [window, open] { window->openDocument(open); });
    });
    poll->start(5);
}

void installPageTurnThenEnd()
{
    const QByteArray how = qgetenv("BVR_TURN_THEN");
    if (how.isEmpty())
        return;
    auto *poll = new QTimer(QCoreApplication::instance());
    QObject::connect(poll, &QTimer::timeout, [poll, how] {
        auto *window = qobject_cast<bvrMainWindow *>(mainWindow());
        if (QThread::currentThread()->loopLevel() == 0 || !window)
            return;
        if (!window->isRenderInFlight()) {
            window->findChild<QAbstractButton *>(QStringLiteral("nextButton"))->click();
            return;
        }
        // The page asked for has gone to the library; only a PDF tells when.
        if (dynamic_cast<WatchedPdf *>(window->getDocument()) && g_pageInLibrary.load() == 0)
            return;
        poll->stop();
        std::fputs("ending\n", stdout);
        std::fflush(stdout);
        if (how == "close")
            window->close();
        else
            ::kill(::getpid(), SIGTERM);
    });
    poll->start(5);
}

void announce(const char *line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

void holdHelperAt(BVRDjVuPageText::Moment moment)
{
    static std::atomic<bool> held{false};
    const QByteArray at = qgetenv("BVR_HOLD_HELPER");
    const BVRDjVuPageText::Moment wanted =
        at == "ending" ? BVRDjVuPageText::Moment::Ending : BVRDjVuPageText::Moment::Started;
    // Pages read while the window is built come first, in the GUI thread.
    if (moment != wanted || QThread::currentThread() == QCoreApplication::instance()->thread()
        || held.exchange(true))
        return;
    announce("held");
    ::kill(::getpid(), SIGTERM);
    while (!BVRDjVuPageText::killingHelpers())
        QThread::msleep(1);
}

// A page that takes long: given up when asked (the base's gate, never opened), or not.
class SlowPageDocument : public FakeDocument
{
public:
    SlowPageDocument(const QString &path, QObject *parent, const FakeConfig &config, bool holds)
        : FakeDocument(path, parent, config), holds(holds)
    {
        config.stats->blockNext = !holds;
    }
    void renderPage(int page) override
    {
        announce("drawing");
        // A page the library never lets go of: only an end that does not wait for
        // it ends the reader.
        while (holds)
            QThread::sleep(1);
        FakeDocument::renderPage(page);
    }

private:
    const bool holds;
};

void installTestDocuments()
{
    BVRDocumentFactory::setOverride([](BVRDocumentFactory::Kind kind, const QString &path,
                                       QObject *parent) -> BVRAbstractDocument * {
        const QString name = QFileInfo(path).fileName();
        if (name.startsWith(QLatin1String("abort")))
            std::abort();
        if (name.startsWith(QLatin1String("hang"))) {
            announce("opening");
            for (;;)
                QThread::sleep(1);
        }
        FakeConfig config;
        config.stats = std::make_shared<FakeStats>();
        if (name.startsWith(QLatin1String("stopping")) || name.startsWith(QLatin1String("holding")))
            return new SlowPageDocument(path, parent, config, name.startsWith(QLatin1String("holding")));
        if (!name.startsWith(QLatin1String("slow-close")))
            return kind == BVRDocumentFormat::Pdf ? new WatchedPdf(path, parent) : nullptr;
        QThread::msleep(1000);
        QMetaObject::invokeMethod(parent, "close", Qt::QueuedConnection);
        return new FakeDocument(path, parent, config);
    });

    if (qEnvironmentVariableIsSet("BVR_HOLD_HELPER"))
        BVRDjVuPageText::setMomentHook(holdHelperAt);
    installTermination();
    installPageOn();
    installPageTurnThenEnd();
    if (!qEnvironmentVariableIsSet("BVR_CLOSE_WHEN_RUNNING"))
        return;
    auto *poll = new QTimer(QCoreApplication::instance());
    QObject::connect(poll, &QTimer::timeout, [] {
        // Only the event loop's own level counts: the splash screen handles events
        // before it runs.
        if (QThread::currentThread()->loopLevel() == 0)
            return;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->inherits("bvrMainWindow") && widget->isVisible())
                widget->close();
        }
    });
    poll->start(50);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installTestDocuments)

int main(int argc, char **argv)
{
    return bvrRunReader(argc, argv);
}
