#ifndef BVRDJVUDOCUMENT_H
#define BVRDJVUDOCUMENT_H

#include "BVRAbstractDocument.h"
#include "BVRDjVuPageText.h"

#include <QSize>
#include <QString>

#include <memory>

// The library's handles, declared so that only the document library sees its header.
struct ddjvu_context_s;
struct ddjvu_document_s;
struct ddjvu_page_s;
struct ddjvu_format_s;

// DjVu backend: opens the file through the ddjvu interface, draws a page straight
// into a 32-bit page image and has a page's hidden text read by a helper process.
class BVRDjVuDocument : public BVRAbstractDocument
{
    Q_OBJECT

public:
    BVRDjVuDocument(const QString &path, QObject *parent = nullptr);
    ~BVRDjVuDocument() override;

    int getNumberOfPages() override;
    bool isValid() override;
    int getMaxZoom() override;
    int getMinZoom() override;

    // Zoom limits of a page of w x h pixels (after rotation) at dpi dots per inch.
    static int maxZoomFor(int w, int h, int dpi);
    static int minZoomFor(int w, int h, int dpi);
    // Size of the page image of a w x h page at the given zoom and resolution.
    static QSize scaledSize(int w, int h, int dpi, int zoom);

protected:
    bool loadPage(int page, double *fitWidthAt100) override;
    QImage drawPage(int page, int zoom) override;
    bool readText(int page, QString *text) override;

private:
    struct MessageBell;

    // False when the library gives no page or the render is stopped; what it said of
    // a failed decoding goes to error.
    bool decodePage(int page, QString *error);
    // Waits until the library has a message for us: false when the render is stopped
    // first.
    bool awaitMessage();
    void releasePage();
    // Rows drawn above and below a band and dropped, at this many image rows per
    // page row, so that the band's own rows come out as in one drawing of the page.
    int bandMargin(double scale) const;

    ddjvu_context_s *context = nullptr;
    ddjvu_document_s *djvuDocument = nullptr;
    ddjvu_page_s *djvuPage = nullptr;
    ddjvu_format_s *format = nullptr;
    // Rung by the library's threads whenever they post a message.
    std::unique_ptr<MessageBell> bell;
    // Size after rotation and resolution of the last page loaded for drawing; the
    // zoom limits are this page's.
    int pageWidth = 0;
    int pageHeight = 0;
    int dpi = 72;
    // Page pixels a pixel of its wavelet background spans; 0 without one.
    int backgroundReduction = 0;
    // Reads the hidden text of pages in a helper process.
    BVRDjVuPageText pageText;
};

#endif // BVRDJVUDOCUMENT_H
