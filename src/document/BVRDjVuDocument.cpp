#include "BVRDjVuDocument.h"

#include "BVRDocumentLog.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>

#include <libdjvu/ddjvuapi.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

namespace {

constexpr int CacheSize = 8388608;
constexpr ddjvu_render_mode_t RenderMode = DDJVU_RENDER_COLOR;
constexpr int ZoomCap = 400;
// No page's minimum zoom is lower.
constexpr int LowestMinZoom = 1;
// Rows drawn at a time, so that a stop is looked at between them.
constexpr int BandRows = 256;
// How far, in pixels of a wavelet background, the background the library rebuilds
// for some rows differs from the whole page's around their edge (measured: up to 58),
// and the rows its scalers reach beyond that.
constexpr double BackgroundReach = 64;
constexpr int ScalerRows = 4;
// The largest reduction of a background the library draws.
constexpr int MaxBackgroundReduction = 12;
// How often a wait for the library looks whether the render is to stop: a stop
// is asked for without a word to the library.
constexpr std::chrono::milliseconds StopLookInterval(20);
// User rotation (degrees, positive clockwise) as the library's counter-clockwise
// quarter turns; 90 and -270 are the same turn.
int counterClockwiseTurns(int angle)
{
    switch (angle) {
    case 90:
    case -270:
        return DDJVU_ROTATE_270;
    case 180:
    case -180:
        return DDJVU_ROTATE_180;
    case 270:
    case -90:
        return DDJVU_ROTATE_90;
    default:
        return DDJVU_ROTATE_0;
    }
}

qint64 imageBytes(const QSize &size)
{
    return qint64(size.width()) * size.height() * BVRAbstractDocument::PageImageBytesPerPixel;
}

// What the library's messages said: code 0 no error, 1 an error naming the source
// file it came from, 2 an error without a file name.
struct BVRDjVuError
{
    int code = 0;
    QString message;
};

void handleMessage(const ddjvu_message_t *message, BVRDjVuError *error)
{
    if (!error)
        return;
    if (message->m_any.tag == DDJVU_ERROR) {
        error->code = message->m_error.filename ? 1 : 2;
        error->message = QString::fromLatin1(message->m_error.message);
    } else {
        error->code = 0;
    }
}

void waitForMessage(ddjvu_context_t *context, ddjvu_message_tag_t tag, BVRDjVuError *error)
{
    ddjvu_message_wait(context);
    const ddjvu_message_t *message;
    while ((message = ddjvu_message_peek(context))) {
        if (message->m_any.tag == tag) {
            ddjvu_message_pop(context);
            return;
        }
        handleMessage(message, error);
        ddjvu_message_pop(context);
        if (error && error->code != 0)
            return;
    }
}

void processMessages(ddjvu_context_t *context, bool wait, BVRDjVuError *error)
{
    if (!context)
        return;
    if (wait)
        ddjvu_message_wait(context);
    const ddjvu_message_t *message;
    while ((message = ddjvu_message_peek(context))) {
        handleMessage(message, error);
        ddjvu_message_pop(context);
        if (error && error->code != 0)
            return;
    }
}

// How many page pixels each pixel of the page's wavelet background spans, from the
// library's description of the page's chunks (none when it has none to give); 0 when
// the page has no such background.
// Rounded up, and the largest when the size is not given, as it sets a margin that
// must not fall short.
int backgroundReductionIn(const char *dump)
{
    if (!dump)
        return MaxBackgroundReduction;
    const QString text = QString::fromLatin1(dump);
    if (!text.contains(QLatin1String("BG44")))
        return 0;
    static const QRegularExpression page(QStringLiteral("INFO .* (\\d+)x(\\d+),"));
    static const QRegularExpression background(QStringLiteral("BG44 .*IW4 data #1,.* (\\d+)x(\\d+)\\s*$"),
                                               QRegularExpression::MultilineOption);
    const QRegularExpressionMatch p = page.match(text);
    const QRegularExpressionMatch b = background.match(text);
    int reduction = MaxBackgroundReduction;
    if (p.hasMatch() && b.hasMatch()) {
        const auto ratio = [](const QString &whole, const QString &part) {
            const int w = whole.toInt();
            const int q = part.toInt();
            return q > 0 ? (w + q - 1) / q : MaxBackgroundReduction;
        };
        reduction = std::max(ratio(p.captured(1), b.captured(1)), ratio(p.captured(2), b.captured(2)));
    }
    return std::clamp(reduction, 1, MaxBackgroundReduction);
}

} // namespace

struct BVRDjVuDocument::MessageBell
{
    std::mutex mutex;
    std::condition_variable rung;
    bool posted = false;

    // Called by the library, which holds its own lock meanwhile: nothing of the
    // library may be called here.
    static void ring(ddjvu_context_t *, void *closure)
    {
        auto *bell = static_cast<MessageBell *>(closure);
        {
            std::lock_guard<std::mutex> lock(bell->mutex);
            bell->posted = true;
        }
        bell->rung.notify_one();
    }
};

BVRDjVuDocument::BVRDjVuDocument(const QString &path, QObject *parent)
    : BVRAbstractDocument(path, parent), bell(std::make_unique<MessageBell>()), pageText(path)
{
    context = ddjvu_context_create("bvrreader");
    if (!context)
        return;
    ddjvu_message_set_callback(context, MessageBell::ring, bell.get());
    ddjvu_cache_set_size(context, CacheSize);
    // Pixels laid out as in Qt's 32-bit RGB format: the red, green and blue masks,
    // and the opaque alpha xored in.
    unsigned int rgb32[4] = {0xFF0000u, 0xFF00u, 0xFFu, 0xFF000000u};
    format = ddjvu_format_create(DDJVU_FORMAT_RGBMASK32, 4, rgb32);
    if (!format) {
        ddjvu_message_set_callback(context, nullptr, nullptr);
        ddjvu_context_release(context);
        context = nullptr;
        return;
    }
    // Top row first, in the buffer and in the rectangles of the bands.
    ddjvu_format_set_row_order(format, 1);
    ddjvu_format_set_y_direction(format, 1);
    // The name's bytes as the file system holds them; they need not be UTF-8.
    djvuDocument = ddjvu_document_create_by_filename(context, QFile::encodeName(path).constData(), 1);
    if (!djvuDocument) {
        ddjvu_format_release(format);
        ddjvu_message_set_callback(context, nullptr, nullptr);
        ddjvu_context_release(context);
        format = nullptr;
        context = nullptr;
        return;
    }

    BVRDjVuError error;
    waitForMessage(context, DDJVU_DOCINFO, &error);
    bool failed = ddjvu_document_decoding_error(djvuDocument);
    if (error.code == 0 && failed)
        processMessages(context, false, &error);
    if (error.code != 0 || failed) {
        // The user is told only that the file did not open; the library's reason
        // is seen nowhere else.
        qCWarning(bvrDocumentLog) << "DjVu file" << path << "did not open:"
                                  << (error.message.isEmpty() ? QStringLiteral("decoding failed") : error.message);
        ddjvu_document_release(djvuDocument);
        ddjvu_message_set_callback(context, nullptr, nullptr);
        ddjvu_context_release(context);
        ddjvu_format_release(format);
        djvuDocument = nullptr;
        context = nullptr;
        format = nullptr;
    }
}

BVRDjVuDocument::~BVRDjVuDocument()
{
    releasePage();
    if (djvuDocument)
        ddjvu_document_release(djvuDocument);
    if (context) {
        // The library's threads may outlive the context's release; once this returns
        // none rings the bell any more.
        ddjvu_message_set_callback(context, nullptr, nullptr);
        ddjvu_context_release(context);
    }
    if (format)
        ddjvu_format_release(format);
}

bool BVRDjVuDocument::isValid()
{
    return djvuDocument != nullptr;
}

int BVRDjVuDocument::getNumberOfPages()
{
    if (!djvuDocument)
        return 0;
    return ddjvu_document_get_pagenum(djvuDocument);
}

void BVRDjVuDocument::releasePage()
{
    if (djvuPage) {
        ddjvu_page_release(djvuPage);
        djvuPage = nullptr;
    }
}

bool BVRDjVuDocument::decodePage(int page, QString *error)
{
    for (int attempt = 0;; ++attempt) {
        djvuPage = ddjvu_page_create_by_pageno(djvuDocument, page - 1);
        if (!djvuPage)
            return false;
        BVRDjVuError message;
        while (ddjvu_page_decoding_status(djvuPage) < DDJVU_JOB_OK) {
            if (!awaitMessage()) {
                // The library's thread gives up the decoding when it next looks;
                // nothing waits for that.
                ddjvu_job_stop(ddjvu_page_job(djvuPage));
                releasePage();
                return false;
            }
            processMessages(context, false, &message);
            if (message.code != 0 && error->isEmpty())
                *error = message.message;
        }
        // A decoding stopped for an earlier render that had not ended yet when this
        // page was asked for: it has ended now, and the page is decoded anew.
        if (attempt > 0 || ddjvu_page_decoding_status(djvuPage) != DDJVU_JOB_STOPPED)
            return true;
        releasePage();
    }
}

bool BVRDjVuDocument::awaitMessage()
{
    // The library is never called with the bell's lock held: it rings the bell
    // with its own lock held.
    while (!ddjvu_message_peek(context)) {
        if (isStopRequested())
            return false;
        std::unique_lock<std::mutex> lock(bell->mutex);
        bell->rung.wait_for(lock, StopLookInterval, [this] { return bell->posted; });
        bell->posted = false;
    }
    return true;
}

bool BVRDjVuDocument::readText(int page, QString *text)
{
    // Read by the helper process: a page whose text it cannot hand back, because the
    // library failed, crashed or hung on it, is a page without text. A stop ends the
    // wait for it, and the render then leaves no text.
    if (!pageText.read(page, text, [this] { return isStopRequested(); }))
        text->clear();
    return true;
}

bool BVRDjVuDocument::loadPage(int page, double *fitWidthAt100)
{
    QString error;
    if (!decodePage(page, &error)) {
        if (!isStopRequested())
            qCWarning(bvrDocumentLog) << "DjVu page" << page << "of" << path
                                      << "not drawn: the library gives no such page";
        return false;
    }
    // The page may carry its own initial rotation; the user's turn comes on top of
    // it, and the size is read only once the combined rotation is set.
    const int initial = ddjvu_page_get_initial_rotation(djvuPage);
    const int turns = (initial + counterClockwiseTurns(getRotation())) % 4;
    ddjvu_page_set_rotation(djvuPage, ddjvu_page_rotation_t(turns));
    const int w = ddjvu_page_get_width(djvuPage);
    const int h = ddjvu_page_get_height(djvuPage);
    const int resolution = ddjvu_page_get_resolution(djvuPage);
    // A page that did not decode, or that has no area, has nothing to draw and no
    // size to derive limits from: the previous limits stay.
    if (ddjvu_page_decoding_status(djvuPage) != DDJVU_JOB_OK || w <= 0 || h <= 0
        || resolution <= 0) {
        if (error.isEmpty())
            error = QStringLiteral("size %1 x %2 at %3 dpi").arg(w).arg(h).arg(resolution);
        qCWarning(bvrDocumentLog) << "DjVu page" << page << "of" << path << "not drawn:" << error;
        releasePage();
        return false;
    }
    pageWidth = w;
    pageHeight = h;
    dpi = resolution;
    char *dump = ddjvu_document_get_pagedump(djvuDocument, page - 1);
    backgroundReduction = backgroundReductionIn(dump);
    std::free(dump);
    *fitWidthAt100 = w * (72.0 / dpi);
    return true;
}

QImage BVRDjVuDocument::drawPage(int page, int zoom)
{
    const QSize size = scaledSize(pageWidth, pageHeight, dpi, zoom);
    QImage image;
    if (imageBytes(size) <= PageImageBudget)
        image = QImage(size, QImage::Format_RGB32);
    if (image.isNull()) {
        qCWarning(bvrDocumentLog) << "DjVu page" << page << "of" << path << "not drawn: no image of" << size;
        releasePage();
        return image;
    }
    // The format puts each pixel where Qt's 32-bit format has it, so the page needs
    // no conversion after this. The page is drawn a band of rows at a time, so that
    // a stop need not wait for all. The library rebuilds a wavelet background only
    // near the rows asked for, and rows close to a band's edge come out a little
    // different from one drawing of the whole page: each band is drawn with a margin
    // of rows on either side, and only its middle is kept.
    const int margin = bandMargin(double(size.height()) / pageHeight);
    // The band grows with wide margins, so that they add at most a quarter to the
    // rows drawn; each drawing also has a cost of its own, high on compound pages.
    const int bandRows = std::max(BandRows, 8 * margin);
    const int bytesPerLine = int(image.bytesPerLine());
    QByteArray kept;
    ddjvu_rect_t pageRect = {0, 0, unsigned(size.width()), unsigned(size.height())};
    for (int y = 0; y < size.height(); y += bandRows) {
        if (isStopRequested()) {
            image = QImage();
            break;
        }
        const int top = std::max(0, y - margin);
        const int bottom = std::min(size.height(), y + bandRows + margin);
        // The rows above the band are the last band's own: they are put back after
        // the margin has been drawn over them. The rows below are the next band's.
        uchar *const first = image.scanLine(top);
        kept = QByteArray(reinterpret_cast<const char *>(first), (y - top) * bytesPerLine);
        ddjvu_rect_t band = {0, top, pageRect.w, unsigned(bottom - top)};
        if (!ddjvu_page_render(djvuPage, RenderMode, &pageRect, &band, format, unsigned(bytesPerLine),
                               reinterpret_cast<char *>(first))) {
            qCWarning(bvrDocumentLog) << "DjVu page" << page << "of" << path << "did not render: shown white";
            image.fill(Qt::white);
            break;
        }
        std::copy(kept.cbegin(), kept.cend(), first);
    }
    releasePage();
    return image;
}

int BVRDjVuDocument::bandMargin(double scale) const
{
    if (backgroundReduction == 0)
        return 0;
    return int(std::ceil(BackgroundReach * backgroundReduction * scale)) + ScalerRows;
}

// Before a page has been loaded the limits are the widest a page can have, so that
// a zoom set then (a stored session's) is held only to the limits of the page it is
// drawn on, once that page is loaded.
int BVRDjVuDocument::getMaxZoom()
{
    if (!djvuDocument)
        return 0;
    if (pageWidth == 0 && pageHeight == 0)
        return ZoomCap;
    return maxZoomFor(pageWidth, pageHeight, dpi);
}

int BVRDjVuDocument::getMinZoom()
{
    if (pageWidth == 0 && pageHeight == 0)
        return LowestMinZoom;
    return minZoomFor(pageWidth, pageHeight, dpi);
}

int BVRDjVuDocument::maxZoomFor(int w, int h, int dpi)
{
    const double area = double(w) * h;
    // The long-standing rule; it counts 3 bytes a pixel, so wherever it would
    // overshoot the budget the fit below decides.
    const double rule = 0.5 + std::sqrt(double(PageImageBudget) * 72 * 72 / (area * 3 * (72.0 / dpi) * 0.5)) / 72 * 100;
    // The largest zoom whose image fits: 4 * area * (zoom / 100 * 72 / dpi)^2 <= budget.
    const double fits = 100.0 * dpi / 72.0 * std::sqrt(double(PageImageBudget) / (PageImageBytesPerPixel * area));
    int max = int(std::min({rule, std::floor(fits), double(ZoomCap)}));
    while (max > 0 && imageBytes(scaledSize(w, h, dpi, max)) > PageImageBudget)
        --max;
    return max;
}

int BVRDjVuDocument::minZoomFor(int w, int h, int dpi)
{
    const bool exceeds = (72 * PageImageBytesPerPixel * qint64(w) * h) / dpi > PageImageBudget;
    return minimumZoomFor(maxZoomFor(w, h, dpi), exceeds);
}

QSize BVRDjVuDocument::scaledSize(int w, int h, int dpi, int zoom)
{
    const double s = 72.0 / dpi;
    return QSize(int(w * (zoom / 100.0) * s), int(h * (zoom / 100.0) * s));
}
