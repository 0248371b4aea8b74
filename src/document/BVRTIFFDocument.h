#ifndef BVRTIFFDOCUMENT_H
#define BVRTIFFDOCUMENT_H

#include "BVRAbstractDocument.h"

#include <QImage>

#include <cstdint>

typedef struct tiff TIFF;

// A TIFF file, one page per image directory. A page is decoded once at 100 % and
// kept; every zoom and rotation of it is made from the kept image.
class BVRTIFFDocument : public BVRAbstractDocument
{
    Q_OBJECT

public:
    BVRTIFFDocument(const QString &path, QObject *parent);
    ~BVRTIFFDocument() override;

    int getNumberOfPages() override;
    void renderPage(int page) override;
    QPixmap getCurrentPage() override;
    bool isValid() override;
    int getMaxZoom() override;
    int getMinZoom() override;

private:
    TIFF *tiff = nullptr;
    bool rendered = false;
    uint32_t firstPageWidth = 0;
    uint32_t firstPageHeight = 0;
    int pageCount = 0;
    int cachedPageNumber = 0;
    QImage cachedPage;
    QImage pageImage;
};

#endif // BVRTIFFDOCUMENT_H
