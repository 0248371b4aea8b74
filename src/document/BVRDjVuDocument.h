#ifndef BVRDJVUDOCUMENT_H
#define BVRDJVUDOCUMENT_H

#include "BVRAbstractDocument.h"
#include "BVRDjVuPageText.h"

#include <QSize>
#include <QString>

#include <libdjvu/ddjvuapi.h>


// What the library's messages said: code 0 no error, 1 an error naming the source
// file it came from, 2 an error without a file name.
struct BVRDjVuError
{
    int code = 0;
    QString message;
};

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
    static void handleMessage(const ddjvu_message_t *message, BVRDjVuError *error);
    static void waitForMessage(ddjvu_context_t *context, ddjvu_message_tag_t tag,
                               BVRDjVuError *error);
    static void processMessages(ddjvu_context_t *context, bool wait, BVRDjVuError *error);

    bool decodePage(int page);
    void releasePage();

    ddjvu_context_t *context = nullptr;
    ddjvu_document_t *djvuDocument = nullptr;
    ddjvu_page_t *djvuPage = nullptr;
    ddjvu_format_t *format = nullptr;
    // Size after rotation and resolution of the last page loaded for drawing; the
    // zoom limits are this page's.
    int pageWidth = 0;
    int pageHeight = 0;
    int dpi = 72;
    // Reads the hidden text of pages in a helper process.
    BVRDjVuPageText pageText;
};

#endif // BVRDJVUDOCUMENT_H
