#include "BVRPopplerDocument.h"

#include "BVRDocumentLog.h"

#include <Catalog.h>
#include <ErrorCodes.h>
#include <GlobalParams.h>
#include <goo/GooString.h>
#include <goo/gmem.h>
#include <PDFDoc.h>
#include <Page.h>
#include <SplashOutputDev.h>
#include <TextOutputDev.h>
#include <splash/SplashBitmap.h>

#include <QFile>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

QMutex BVRPopplerDocument::mutex;
int BVRPopplerDocument::documentCount = 0;

namespace {

// Dots per inch at 100 %, both ways.
constexpr int Dpi = 72;

// The page-image budget in bytes times the square of the resolution at 100 %.
constexpr double BudgetTimesDpiSquared = double(BVRAbstractDocument::PageImageBudget) * Dpi * Dpi;

// The zoom stays well below the point where 72 * zoom would overflow an int,
// whatever sizes a damaged file claims.
constexpr double ZoomCap = 1000000.0;

// A side that is zero, negative or not a number would make the formulas divide
// by zero or take the root of a negative number; such a side counts as one point.
double usableExtent(double extent)
{
    return extent > 0.0 && !std::isnan(extent) ? extent : 1.0;
}

// The library asks this between drawing operations whether to go on.
bool stopAsked(void *document)
{
    return static_cast<const BVRAbstractDocument *>(document)->isStopRequested();
}

bool hasArea(double width, double height)
{
    return width > 0.0 && height > 0.0 && std::isfinite(width) && std::isfinite(height);
}

// The bytes of a page image at a zoom, with the sides rounded as the raster
// device rounds them.
double imageBytes(double width, double height, int zoom)
{
    const double w = std::max(1.0, std::floor(width * zoom / 100.0 + 0.5));
    const double h = std::max(1.0, std::floor(height * zoom / 100.0 + 0.5));
    return w * h * BVRAbstractDocument::PageImageBytesPerPixel;
}

} // namespace

// What a handed-out page image shares with the document: whether it is still
// held, and the pixels it owns once the device had to give them up.
struct BVRPopplerDocument::ImageLease
{
    std::mutex mutex;
    bool held = false;
    unsigned char *orphan = nullptr;
};

BVRPopplerDocument::BVRPopplerDocument(const QString &path, QObject *parent)
    : BVRAbstractDocument(path, parent), lease(std::make_shared<ImageLease>())
{
    {
        QMutexLocker locker(&mutex);
        if (documentCount == 0)
            globalParams = std::make_unique<GlobalParams>();
        ++documentCount;
    }
    if (QFile::exists(path))
        createInternalDoc(QString());
}

BVRPopplerDocument::~BVRPopplerDocument()
{
    // A page image may outlive the document: it keeps its pixels.
    if (outputDevice)
        giveUpShownBitmap();
    delete outputDevice;
    delete pdfDoc;

    QMutexLocker locker(&mutex);
    if (--documentCount == 0)
        globalParams.reset();
}

int BVRPopplerDocument::liveDocuments()
{
    QMutexLocker locker(&mutex);
    return documentCount;
}

void BVRPopplerDocument::createInternalDoc(const QString &password)
{
    if (pdfDoc)
        return;
    if (!outputDevice) {
        SplashColor paper = {255, 255, 255, 255};
        outputDevice = new SplashOutputDev(splashModeXBGR8, 4, false, paper, true);
        outputDevice->setVectorAntialias(true);
        outputDevice->setFontAntialias(true);
    }

    if (password.isEmpty()) {
        tryOpen(QByteArray());
        return;
    }
    // The typed password may be the user or the owner password. Older
    // encryption compares raw bytes, which the user most likely typed in
    // Latin-1, so a password whose UTF-8 bytes fail gets one more try.
    const QByteArray utf8 = password.toUtf8();
    if (tryOpen(utf8) || lastError != EncryptedError)
        return;
    const bool isLatin1 = std::all_of(password.cbegin(), password.cend(),
                                      [](QChar c) { return c.unicode() <= 0xff; });
    const QByteArray latin1 = password.toLatin1();
    if (isLatin1 && latin1 != utf8)
        tryOpen(latin1);
}

bool BVRPopplerDocument::tryOpen(const QByteArray &password)
{
    std::optional<GooString> pass;
    if (!password.isEmpty())
        pass.emplace(password.constData(), password.size());
    // The name's bytes as the file system holds them; they need not be UTF-8.
    const QByteArray fileName = QFile::encodeName(path);
    auto doc = new PDFDoc(std::make_unique<GooString>(fileName.constData(), fileName.size()),
                          pass, pass);
    if (!doc->isOk()) {
        lastError = doc->getErrorCode() == errEncrypted ? EncryptedError : OpenError;
        delete doc;
        return false;
    }
    pdfDoc = doc;
    catalog = pdfDoc->getCatalog();
    currentPage = catalog->getPage(1);
    outputDevice->startDoc(pdfDoc);
    return true;
}

bool BVRPopplerDocument::isValid()
{
    return pdfDoc && pdfDoc->isOk();
}

int BVRPopplerDocument::getNumberOfPages()
{
    return pdfDoc ? pdfDoc->getNumPages() : 0;
}

void BVRPopplerDocument::setPassword(const QString &password)
{
    if (!pdfDoc)
        createInternalDoc(password);
}

void BVRPopplerDocument::cropSize(double *width, double *height) const
{
    *width = currentPage->getCropWidth();
    *height = currentPage->getCropHeight();
}

bool BVRPopplerDocument::loadPage(int page, double *fitWidthAt100)
{
    // A damaged page tree may count a page that it cannot produce.
    Page *target = catalog->getPage(page);
    if (!target) {
        qCWarning(bvrDocumentLog) << "PDF page" << page << "of" << path << "not drawn: the library gives no such page";
        return false;
    }
    currentPage = target;
    double width, height;
    cropSize(&width, &height);
    // The width as shown: the page's own turn and the user's together.
    if (isQuarterTurn(currentPage->getRotate() + getRotation()))
        std::swap(width, height);
    *fitWidthAt100 = hasArea(width, height) ? width : 0;
    return true;
}

// A page image's pixels are free again.
void BVRPopplerDocument::releaseLease(void *info)
{
    const auto held = static_cast<std::shared_ptr<ImageLease> *>(info);
    {
        std::lock_guard<std::mutex> lock((*held)->mutex);
        (*held)->held = false;
        gfree((*held)->orphan);
        (*held)->orphan = nullptr;
    }
    delete held;
}

void BVRPopplerDocument::giveUpShownBitmap()
{
    {
        std::lock_guard<std::mutex> lock(lease->mutex);
        if (!lease->held)
            return;
        // The alpha plane goes with the bitmap; the image keeps the pixels.
        std::unique_ptr<SplashBitmap> bitmap(outputDevice->takeBitmap());
        lease->orphan = bitmap->takeData();
    }
    lease = std::make_shared<ImageLease>();
}

QImage BVRPopplerDocument::drawPage(int page, int zoom)
{
    // The device keeps its bitmap from page to page, so a page of the same size
    // costs no new memory, and the page image is that bitmap's pixels: no copy,
    // no conversion. Pixels still shown are never drawn over.
    giveUpShownBitmap();
    const double resolution = (Dpi * zoom) / 100.0;
    currentPage->display(outputDevice, resolution, resolution, getRotation(), false, false, true, stopAsked,
                         static_cast<BVRAbstractDocument *>(this));
    // A stopped page is cut short; the bitmap is drawn over at the next render.
    if (isStopRequested())
        return QImage();

    SplashBitmap *bitmap = outputDevice->getBitmap();
    const int width = bitmap ? bitmap->getWidth() : 0;
    const int height = bitmap ? bitmap->getHeight() : 0;
    const int rowSize = bitmap ? bitmap->getRowSize() : 0;
    if (width <= 0 || height <= 0 || !bitmap->getDataPtr() || rowSize < qint64(width) * PageImageBytesPerPixel) {
        qCWarning(bvrDocumentLog) << "PDF page" << page << "of" << path << "not drawn: the library made no image of"
                                  << width << "x" << height << "pixels";
        return QImage();
    }
    {
        std::lock_guard<std::mutex> lock(lease->mutex);
        lease->held = true;
    }
    return QImage(bitmap->getDataPtr(), width, height, rowSize, QImage::Format_RGB32, releaseLease,
                  new std::shared_ptr<ImageLease>(lease));
}

bool BVRPopplerDocument::readText(int page, QString *text)
{
    Page *target = catalog->getPage(page);
    if (!target)
        return false;
    currentPage = target;
    TextOutputDev textDevice(nullptr, false, 0, false, false);
    if (!textDevice.isOk())
        return true;
    pdfDoc->displayPageSlice(&textDevice, page, 72, 72, 0, false, true, false, -1, -1, -1, -1, stopAsked,
                             static_cast<BVRAbstractDocument *>(this));
    // The device works in rotated, cropped device space; the text it kept
    // lies on the page, so ask for all of it rather than a box in page space.
    std::unique_ptr<GooString> pageText(textDevice.getText(-1e9, -1e9, 1e9, 1e9));
    *text = pageText ? QString::fromUtf8(pageText->c_str(), int(pageText->getLength())) : QString();
    return true;
}

int BVRPopplerDocument::maxZoomFor(double width, double height)
{
    const double w = usableExtent(width);
    const double h = usableExtent(height);
    const double zoomLimit = std::sqrt(BudgetTimesDpiSquared / (w * h * PageImageBytesPerPixel)) / Dpi * 100;
    if (!(zoomLimit < ZoomCap))
        return int(ZoomCap);
    // The largest zoom whose image, its sides rounded to whole pixels, fits.
    int low = 1, high = int(zoomLimit + 0.5);
    if (high < 1 || imageBytes(w, h, low) > double(PageImageBudget))
        return high;
    while (low < high) {
        const int middle = low + (high - low + 1) / 2;
        if (imageBytes(w, h, middle) <= double(PageImageBudget))
            low = middle;
        else
            high = middle - 1;
    }
    return low;
}

int BVRPopplerDocument::minZoomFor(double width, double height)
{
    const double w = usableExtent(width);
    const double h = usableExtent(height);
    return minimumZoomFor(maxZoomFor(width, height), w * h * PageImageBytesPerPixel > double(PageImageBudget));
}

int BVRPopplerDocument::getMaxZoom()
{
    if (!currentPage)
        return 0;
    double width, height;
    cropSize(&width, &height);
    return maxZoomFor(width, height);
}

int BVRPopplerDocument::getMinZoom()
{
    if (!currentPage)
        return 0;
    double width, height;
    cropSize(&width, &height);
    return minZoomFor(width, height);
}
