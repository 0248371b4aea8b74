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
    bool isValid() override;
    int getMaxZoom() override;
    int getMinZoom() override;

protected:
    bool loadPage(int page, double *fitWidthAt100) override;
    QImage drawPage(int page, int zoom) override;
    bool invertsColours() const override;

private:
    QImage decode(uint32_t w, uint32_t h);

    TIFF *tiff = nullptr;
    uint32_t firstPageWidth = 0;
    uint32_t firstPageHeight = 0;
    int pageCount = 0;
    // The size of the page loadPage readied.
    uint32_t pageWidth = 0;
    uint32_t pageHeight = 0;
    int cachedPageNumber = 0;
    QImage cachedPage;
};

#endif // BVRTIFFDOCUMENT_H
