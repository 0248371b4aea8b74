#ifndef BVRABSTRACTDOCUMENT_H
#define BVRABSTRACTDOCUMENT_H

#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QString>

#include <atomic>

// The interface through which the shell reaches an open document of any format.
// It holds the viewing state every format shares and does the steps every format
// shares: fit-to-width, the zoom limits' clamping, colour inversion and handing a
// render's result out once. A backend opens its file in its constructor and
// supplies the page count, the zoom limits, loading a page, drawing it at a zoom
// and rotation, and reading its text (the protected hooks below).
//
// Threads: renderPage runs in the render thread, or in the GUI thread for the
// first page before the event loop runs; the hooks, the page count, the zoom
// limits and the viewing state it reads are called from there. Every other call,
// construction and destruction included, comes from the GUI thread. The document
// holds no lock, so nothing may overlap a render: one render runs at a time, and
// from its start until the GUI thread has handled its end, the GUI thread calls
// nothing on the document, changes none of its state and does not delete it. The
// result is then fetched in the GUI thread with getCurrentPage (image) or getText
// (text). Changes to the viewing state take effect at the next renderPage. The one
// exception is the stop request, which any thread (and a signal handler, for every
// document at once) may make while a render runs.
class BVRAbstractDocument : public QObject
{
    Q_OBJECT

public:
    enum DocumentError { NoError = 0, EncryptedError = 1, OpenError = 3 };

    // No page image held by a backend may be larger than this many bytes.
    static constexpr qint64 PageImageBudget = 83886080;
    // Bytes of a page image pixel (QImage::Format_RGB32 or ARGB32_Premultiplied).
    static constexpr int PageImageBytesPerPixel = 4;

    BVRAbstractDocument(const QString &path, QObject *parent);
    ~BVRAbstractDocument() override;

    virtual int getNumberOfPages() = 0;
    // Renders the 1-based page at the current zoom and rotation, or reads its text
    // when text-only is set, into the result; does nothing for an invalid document
    // or a page outside 1 .. getNumberOfPages().
    virtual void renderPage(int page);
    // The image of the last render, once; a null pixmap when none is waiting.
    virtual QPixmap getCurrentPage();
    virtual bool isValid() = 0;
    virtual int zoomIn();
    virtual int zoomOut();
    // The zoom limits of the page the last render loaded (the first page before
    // any); the GUI thread asks them only while no render runs.
    virtual int getMaxZoom() = 0;
    virtual int getMinZoom() = 0;
    virtual int getZoomStep();
    virtual void zoomToWidth(int width);
    virtual void rotateLeft();
    virtual void rotateRight();
    virtual void setRotation(int angle);
    virtual int getRotation();
    // The text of the last text render, once; otherwise the no-text message.
    virtual QString getText();
    virtual void setTextOnly(bool on);
    virtual bool isTextOnly();
    virtual void setPassword(const QString &password);
    virtual void setEncoding(const QString &name);
    virtual QString getEncoding();

    void setZoom(int zoom);

    QString getDocumentPath() const { return path; }
    int getZoom() const { return zoom; }
    bool isZoomToWidth() const { return fitToWidth; }
    int getLastError() const { return lastError; }
    void setInvertedColors(bool on) { invertedColors = on; }
    bool isInvertedColors() const { return invertedColors; }

    // The shared minimum-zoom rule: fixed at the maximum when the page at 100 %
    // would not fit the budget, else 25 from a maximum of 260 up, else max / 10.
    static int minimumZoomFor(int maxZoom, bool exceedsBudgetAt100);
    // Whether a turn by this angle swaps a page's width and height.
    static bool isQuarterTurn(int angle) { return angle % 90 == 0 && angle % 180 != 0; }

    // Ends the render under way as soon as the library lets go, from any thread and
    // touching nothing else of the document; a stopped render leaves no result. The
    // request holds, for the renders that follow too, until it is withdrawn, so that
    // it cannot come too early for a render about to begin.
    void requestStop() { stopRequested.store(true); }
    void withdrawStop() { stopRequested.store(false); }
    // The same for every document of the process, for good: the process is ending.
    // Safe in a signal handler.
    static void stopAllRenders() { allStopped.store(true); }
    // A stop asked of whoever renders the document counts as one asked of it, until
    // it is followed no more (null); the flag outlives the render.
    void followStop(const std::atomic<bool> *flag) { followedStop.store(flag); }
    bool isStopRequested() const
    {
        const std::atomic<bool> *followed = followedStop.load();
        return stopRequested.load() || allStopped.load() || (followed && followed->load());
    }

protected:
    QString processText(const QString &text) const;

    // Makes the page the one the zoom limits describe and readies it for drawing.
    // False when it cannot be drawn: the zoom then stays as it is and the render
    // leaves no image. *fitWidthAt100 is the page's width in screen pixels at 100 %
    // as fit-to-width measures it, or 0 when it has none.
    virtual bool loadPage(int page, double *fitWidthAt100);
    // Draws the loaded page at the zoom and the current rotation; a null image when
    // it cannot. The zoom is already held to the limits; a fit, the whole percent
    // below it, only to the maximum.
    virtual QImage drawPage(int page, int zoom);
    // The zoom drawPage's whole percent stands for: the fit's own, unrounded, when a
    // fit made it, so that a backend able to draw between whole percents can fill the
    // width exactly.
    double unroundedZoom(int zoom) const { return unroundedFit > 0 ? unroundedFit : zoom; }
    // The page's text, before reflow, for a text-only render. A format without
    // text returns false, and its page image is rendered instead.
    virtual bool readText(int page, QString *text);
    // Whether inverted colours apply to this format's page images.
    virtual bool invertsColours() const;

    QString path;
    int zoom = 100;
    int fitWidth = 360;
    bool fitToWidth = false;
    bool textOnly = false;
    bool invertedColors = false;
    int lastError = NoError;
    QString encoding = QStringLiteral("UTF-8");
    int rotation = 0;

private:
    // The zoom held to the current limits, the maximum tested first.
    int clampedZoom(int requested);
    void renderImage(int page);
    // The percent a fit asked for in the render under way, when its whole percent is
    // the zoom drawn; 0 otherwise.
    double unroundedFit = 0;

    // Lock-free, as a signal handler may only touch such an atomic.
    static_assert(ATOMIC_BOOL_LOCK_FREE == 2, "a stop must be safe to request in a signal handler");
    std::atomic<bool> stopRequested{false};
    static std::atomic<bool> allStopped;
    std::atomic<const std::atomic<bool> *> followedStop{nullptr};

    // The last render's result, waiting to be fetched once.
    bool resultPending = false;
    QImage resultImage;
    QString resultText;
};

#endif // BVRABSTRACTDOCUMENT_H
