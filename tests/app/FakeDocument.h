#ifndef FAKEDOCUMENT_H
#define FAKEDOCUMENT_H

#include "BVRAbstractDocument.h"
#include "BVRDocumentFactory.h"

#include <QColor>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QSemaphore>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>

// What the fake documents of one test did, shared across documents so that it
// survives a document the window deleted.
struct FakeStats
{
    std::atomic<int> renders{ 0 };
    std::atomic<int> stops{ 0 };
    std::atomic<int> fetches{ 0 };
    std::atomic<int> callsDuringRender{ 0 };
    std::atomic<bool> rendering{ false };
    // The next render waits on the gate until the test releases it.
    std::atomic<bool> blockNext{ false };
    QSemaphore gate;
    // Set by a test: whether the window has a render in flight. Changes of the
    // document's settings made meanwhile are counted, however fast the render is.
    std::function<bool()> windowRendering;
    std::atomic<int> changesDuringRender{ 0 };
};

struct FakeConfig
{
    int pages = 5;
    bool locked = false; // opens only with the password "right"
    std::shared_ptr<FakeStats> stats;
};

// A document of the given number of pages whose page n is a flat picture of
// 600 x 900 pixels at 100 % in a colour of its own. Any call the window makes
// from the GUI thread while a render runs is counted.
class FakeDocument : public BVRAbstractDocument
{
public:
    FakeDocument(const QString &path, QObject *parent, const FakeConfig &config)
        : BVRAbstractDocument(path, parent), config(config), stats(config.stats)
    {
        opened = !config.locked;
        if (!opened)
            lastError = EncryptedError;
    }

    static QColor colourOf(int page) { return QColor::fromHsv((page * 40) % 360, 200, 200); }
    static QSize sizeAt(int zoom) { return QSize(600 * zoom / 100, 900 * zoom / 100); }

    int getNumberOfPages() override
    {
        touch();
        return opened ? config.pages : 0;
    }
    bool isValid() override
    {
        touch();
        return opened;
    }
    void renderPage(int page) override
    {
        if (!opened || page < 1 || page > config.pages)
            return;
        stats->rendering = true;
        // Blocked as a slow page holds the library; a stop ends it as a library lets go.
        if (stats->blockNext.exchange(false)) {
            for (int waited = 0; waited < 20000 && !isStopRequested(); waited += 10) {
                if (stats->gate.tryAcquire(1, 10))
                    break;
            }
        }
        if (isStopRequested()) {
            result = QImage();
            text.clear();
            ++stats->stops;
            stats->rendering = false;
            return;
        }
        if (fitToWidth)
            zoom = qBound(getMinZoom(), fitWidth * 100 / 600, getMaxZoom());
        QSize size = sizeAt(zoom);
        if (rotation % 180 != 0)
            size.transpose();
        QImage image(size, QImage::Format_RGB32);
        image.fill(colourOf(page));
        result = image;
        text.clear();
        for (int line = 0; line < 200; ++line)
            text += QStringLiteral("Page %1, line %2 of a long text.\n").arg(page).arg(line);
        ++stats->renders;
        stats->rendering = false;
    }
    QPixmap getCurrentPage() override
    {
        touch();
        ++stats->fetches;
        const QPixmap pixmap = QPixmap::fromImage(result);
        result = QImage();
        return pixmap;
    }
    QString getText() override
    {
        touch();
        ++stats->fetches;
        return text;
    }
    int getMaxZoom() override
    {
        touch();
        return 400;
    }
    int getMinZoom() override
    {
        touch();
        return 25;
    }
    int zoomIn() override
    {
        touch();
        return BVRAbstractDocument::zoomIn();
    }
    int zoomOut() override
    {
        touch();
        return BVRAbstractDocument::zoomOut();
    }
    void zoomToWidth(int width) override
    {
        touch();
        BVRAbstractDocument::zoomToWidth(width);
    }
    void setRotation(int angle) override
    {
        touch();
        BVRAbstractDocument::setRotation(angle);
    }
    int getRotation() override
    {
        touch();
        return BVRAbstractDocument::getRotation();
    }
    void setTextOnly(bool on) override
    {
        touch();
        changed();
        BVRAbstractDocument::setTextOnly(on);
    }
    void setEncoding(const QString &name) override
    {
        touch();
        changed();
        BVRAbstractDocument::setEncoding(name);
    }
    void setPassword(const QString &password) override
    {
        touch();
        ++passwordTries;
        if (config.locked && password == QLatin1String("right")) {
            opened = true;
            lastError = NoError;
        }
    }

    int passwordTries = 0;

private:
    void changed()
    {
        if (stats->windowRendering && stats->windowRendering())
            ++stats->changesDuringRender;
    }
    void touch()
    {
        if (stats->rendering && QThread::currentThread() != thread())
            return;
        if (stats->rendering)
            ++stats->callsDuringRender;
    }

    FakeConfig config;
    std::shared_ptr<FakeStats> stats;
    bool opened = false;
    QImage result;
    QString text;
};

// Puts fake documents in place of the real classes for the paths registered.
class FakeDocuments
{
public:
    FakeDocuments()
    {
        BVRDocumentFactory::setOverride([this](BVRDocumentFactory::Kind, const QString &path,
                                               QObject *parent) -> BVRAbstractDocument * {
            auto it = configs.constFind(QFileInfo(path).absoluteFilePath());
            return it == configs.constEnd() ? nullptr : new FakeDocument(path, parent, *it);
        });
    }
    ~FakeDocuments() { BVRDocumentFactory::setOverride(nullptr); }

    void add(const QString &path, const FakeConfig &config)
    {
        configs.insert(QFileInfo(path).absoluteFilePath(), config);
    }

private:
    QHash<QString, FakeConfig> configs;
};

#endif // FAKEDOCUMENT_H
