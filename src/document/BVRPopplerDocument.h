#ifndef BVRPOPPLERDOCUMENT_H
#define BVRPOPPLERDOCUMENT_H

#include "BVRAbstractDocument.h"

#include <QByteArray>
#include <QMutex>

class Catalog;
class Page;
class PDFDoc;
class SplashOutputDev;

// A PDF file opened with poppler's core API. Renders one page at a time through
// the Splash raster device into an RGB bitmap that is handed out once, or
// extracts and reflows a page's text.
class BVRPopplerDocument : public BVRAbstractDocument
{
    Q_OBJECT

public:
    BVRPopplerDocument(const QString &path, QObject *parent = nullptr);
    ~BVRPopplerDocument() override;

    int getNumberOfPages() override;
    void renderPage(int page) override;
    QPixmap getCurrentPage() override;
    bool isValid() override;
    int getMaxZoom() override;
    int getMinZoom() override;
    QString getText() override;
    void setPassword(const QString &password) override;

    // The zoom limits for a crop box of the given size in points.
    static int maxZoomFor(double width, double height);
    static int minZoomFor(double width, double height);

    // Live PDF documents; poppler's process-wide parameters exist exactly while
    // this is above zero.
    static int liveDocuments();

private:
    void createInternalDoc(const QString &password);
    bool tryOpen(const QByteArray &password);
    void releaseBitmap();
    void cropSize(double *width, double *height) const;

    PDFDoc *pdfDoc = nullptr;
    Catalog *catalog = nullptr;
    Page *currentPage = nullptr;
    SplashOutputDev *outputDevice = nullptr;
    int hDpi = 72;
    int vDpi = 72;
    bool rendered = false;
    QString pageText;

    static QMutex mutex;
    static int documentCount;
};

#endif // BVRPOPPLERDOCUMENT_H
