#ifndef BVRPOPPLERDOCUMENT_H
#define BVRPOPPLERDOCUMENT_H

#include "BVRAbstractDocument.h"

#include <QByteArray>
#include <QMutex>

#include <memory>

class Catalog;
class Page;
class PDFDoc;
class SplashOutputDev;

// A PDF file opened with poppler's core API. Draws a page through the Splash
// raster device into an RGB32 image, or extracts its text.
class BVRPopplerDocument : public BVRAbstractDocument
{
    Q_OBJECT

public:
    BVRPopplerDocument(const QString &path, QObject *parent = nullptr);
    ~BVRPopplerDocument() override;

    int getNumberOfPages() override;
    bool isValid() override;
    int getMaxZoom() override;
    int getMinZoom() override;
    void setPassword(const QString &password) override;

    // The zoom limits for a crop box of the given size in points.
    static int maxZoomFor(double width, double height);
    static int minZoomFor(double width, double height);

    // Live PDF documents; poppler's process-wide parameters exist exactly while
    // this is above zero.
    static int liveDocuments();

protected:
    bool loadPage(int page, double *fitWidthAt100) override;
    QImage drawPage(int page, int zoom) override;
    bool readText(int page, QString *text) override;

private:
    void createInternalDoc(const QString &password);
    bool tryOpen(const QByteArray &password);
    void cropSize(double *width, double *height) const;

    struct ImageLease;
    // Lets the device draw the next page while its last one is still shown.
    void giveUpShownBitmap();
    // The cleanup function of a handed-out page image.
    static void releaseLease(void *info);

    PDFDoc *pdfDoc = nullptr;
    Catalog *catalog = nullptr;
    Page *currentPage = nullptr;
    SplashOutputDev *outputDevice = nullptr;
    // Shared with the page image last handed out.
    std::shared_ptr<ImageLease> lease;

    static QMutex mutex;
    static int documentCount;
};

#endif // BVRPOPPLERDOCUMENT_H
