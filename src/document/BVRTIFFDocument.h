#ifndef BVRTIFFDOCUMENT_H
#define BVRTIFFDOCUMENT_H

#include "BVRAbstractDocument.h"

#include <QImage>
#include <QTransform>

#include <cstdint>

typedef struct tiff TIFF;

// A TIFF file, one page per image directory. A page is decoded once at 100 % and
// kept, a grey one in a byte a pixel; every zoom and rotation of it is made from
// the kept image. Grey and RGB pages are read straight from their strips or tiles,
// the others through libtiff's RGBA reader. A page too large to keep is decoded a
// band of rows at a time straight into its smaller image. A page drawn smaller than
// its pixels shows the mean of the area each pixel covers; the zoom limits are
// those of the page shown.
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
    // The page as stored, at most its own size: each pixel the mean of the area it
    // covers. At its own size a grey page of 1 to 16 bits comes in a byte a pixel,
    // every other page and every smaller image in 32 bits.
    QImage decode(QSize size);
    // The same read straight from the page's strips or tiles; a null image for a page
    // of another kind, or one libtiff fails to read so.
    QImage decodeDirect(QSize size);
    // The same by libtiff's RGBA reader, which reads every kind of page.
    QImage decodeRgba(QSize size);
    // The turn and mirror that show the stored rows upright, by the page's
    // orientation tag.
    QTransform orientationTransform() const;
    // The largest zoom at which a page of this stored size draws.
    static int maxZoomFor(uint32_t width, uint32_t height);

    TIFF *tiff = nullptr;
    int pageCount = 0;
    // The stored size and orientation of the page loadPage readied; 0 x 0 until then.
    uint32_t pageWidth = 0;
    uint32_t pageHeight = 0;
    uint16_t pageOrientation = 1;
    int cachedPageNumber = 0;
    QImage cachedPage;
};

#endif // BVRTIFFDOCUMENT_H
