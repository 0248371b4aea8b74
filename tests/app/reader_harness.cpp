// The reader's own start-up (bvrRunReader) with two test documents put in place of the
// real classes, for tests that watch what happens to the process:
// - a document whose name starts with "abort" ends the process abnormally while it opens;
// - one whose name starts with "slow-close" takes a second to open, and a close request
//   for the window arrives meanwhile, as from the window system or a signal.
// Every other file opens as in the reader. With BVR_CLOSE_WHEN_RUNNING in the
// environment the window is closed as soon as the event loop runs, so that a start
// that comes up shows as a normal exit.

#include "BVRStartup.h"
#include "FakeDocument.h"

#include <QApplication>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <cstdlib>

namespace {

void installTestDocuments()
{
    BVRDocumentFactory::setOverride([](BVRDocumentFactory::Kind, const QString &path,
                                       QObject *parent) -> BVRAbstractDocument * {
        const QString name = QFileInfo(path).fileName();
        if (name.startsWith(QLatin1String("abort")))
            std::abort();
        if (!name.startsWith(QLatin1String("slow-close")))
            return nullptr;
        QThread::msleep(1000);
        QMetaObject::invokeMethod(parent, "close", Qt::QueuedConnection);
        FakeConfig config;
        config.stats = std::make_shared<FakeStats>();
        return new FakeDocument(path, parent, config);
    });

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
