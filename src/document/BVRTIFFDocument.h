#ifndef BVRTIFFDOCUMENT_H
#define BVRTIFFDOCUMENT_H

#include "BVRAbstractDocument.h"

#include <QImage>
#include <QTransform>

#include <cstdint>

typedef struct tiff TIFF;

// A TIFF file, one page per image directory. A page is decoded once at 100 % and
// kept; every zoom and rotation of it is made from the kept image. A page too large
// to keep is decoded a band of rows at a time straight into its smaller image.
class BVRTIFFDocument : public BVRAbstractDocument
{
    Q_OBJECT

public:
    // Bytes of the band of rows decoded at a time for a page too large to keep.
    static constexpr qint64 BandBytes = 8 * 1024 * 1024;
    // The largest single block libtiff may take for its own buffers.
    static constexpr qint64 LibraryAllocLimit = 32 * 1024 * 1024;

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
    // The page as stored, at outW x outH pixels; scale is outW / its width.
    QImage decode(uint32_t outW, uint32_t outH, double scale);
    // The turn and mirror that show the stored rows upright, by the page's
    // orientation tag.
    QTransform orientationTransform() const;

    TIFF *tiff = nullptr;
    uint32_t firstPageWidth = 0;
    uint32_t firstPageHeight = 0;
    int pageCount = 0;
    // The stored size and orientation of the page loadPage readied.
    uint32_t pageWidth = 0;
    uint32_t pageHeight = 0;
    uint16_t pageOrientation = 1;
    int cachedPageNumber = 0;
    QImage cachedPage;
};

#endif // BVRTIFFDOCUMENT_H
