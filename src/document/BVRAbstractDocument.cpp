/*
 * Implements a document's shared state: zoom, fit-to-width and rotation, plus a one-shot render
 * result. renderPage first drops the old result. In text-only mode it then tries readText and
 * processText; otherwise, or when no text is read, it calls renderImage, which uses the loadPage
 * and drawPage hooks. The result, an image or text, is taken once by getCurrentPage or getText.
 * isStopRequested is checked between steps, and a stop leaves no result pending.
 */
#include "BVRAbstractDocument.h"

#include "BVRLanguage.h"

#include "BVREncodings.h"

#include <algorithm>
#include <utility>

// One flag for every document instance; std::atomic lets one thread write it while another reads
// it without a data race.
std::atomic<bool> BVRAbstractDocument::allStopped{false};

BVRAbstractDocument::BVRAbstractDocument(const QString &path, QObject *parent)
    : QObject(parent), path(path)
{
}

BVRAbstractDocument::~BVRAbstractDocument() = default;

int BVRAbstractDocument::zoomIn()
{
    if (!isValid())
        return zoom;
    const int max = getMaxZoom();
    if (zoom == max)
        return zoom;
    const int step = getZoomStep();
    // An off-step zoom snaps up to the next multiple: with step 25, 137 becomes 150, while 150
    // becomes 175. The result is then capped at the maximum.
    if (zoom % step != 0)
        zoom = (zoom / step + 1) * step;
    else
        zoom += step;
    if (zoom > max)
        zoom = max;
    fitToWidth = false;
    return zoom;
}

int BVRAbstractDocument::zoomOut()
{
    if (!isValid())
        return zoom;
    // A fit may have put the zoom under the minimum: stepping out of it would enlarge
    // the page.
    const int min = getMinZoom();
    if (zoom <= min)
        return zoom;
    const int step = getZoomStep();
    // An off-step zoom snaps down: 137 becomes 125, and 150 also becomes 125.
    if (zoom % step != 0)
        zoom = (zoom / step) * step;
    else
        zoom -= step;
    if (zoom < min)
        zoom = min;
    fitToWidth = false;
    return zoom;
}

int BVRAbstractDocument::getZoomStep()
{
    return 25;
}

void BVRAbstractDocument::zoomToWidth(int width)
{
    // Any width from 0 up turns fitting on for the next renderImage; a negative width turns it off
    // and keeps the current zoom.
    if (width >= 0) {
        fitWidth = width;
        fitToWidth = true;
    } else {
        fitToWidth = false;
    }
}

void BVRAbstractDocument::rotateLeft()
{
    // -270 minus 90 wraps to 0, as 270 plus 90 does in rotateRight.
    rotation -= 90;
    if (rotation == -360)
        rotation = 0;
}

void BVRAbstractDocument::rotateRight()
{
    rotation += 90;
    if (rotation == 360)
        rotation = 0;
}

void BVRAbstractDocument::setRotation(int angle)
{
    // C++ % keeps the sign: 450 gives 90 and -450 gives -90.
    rotation = angle % 360;
}

int BVRAbstractDocument::getRotation()
{
    return rotation;
}

void BVRAbstractDocument::renderPage(int page)
{
    // Pages count from 1. An invalid document or an out-of-range page returns before the clearing
    // below, so an earlier result stays pending.
    if (!isValid() || page <= 0 || page > getNumberOfPages())
        return;
    // The previous result goes first, so that it never coexists with the new one.
    resultPending = false;
    resultImage = QImage();
    resultText.clear();
    if (isStopRequested())
        return;

    QString text;
    // A failed readText falls through to the image, so a text-only document without text still
    // shows a picture.
    if (isTextOnly() && readText(page, &text)) {
        if (isStopRequested())
            return;
        resultText = processText(text);
        resultPending = true;
        return;
    }
    renderImage(page);
}

void BVRAbstractDocument::renderImage(int page)
{
    double fitWidthAt100 = 0;
    unroundedFit = 0;
    // unroundedFit stays 0 when the page fails to load or no fit applies.
    if (!loadPage(page, &fitWidthAt100))
        return;
    if (fitToWidth && fitWidthAt100 > 0) {
        // A fit always fits: only the maximum holds against it, not the minimum, and
        // the whole percent below it is at least 1. Tested against the maximum first,
        // a tiny width a damaged file claims cannot overflow the int.
        const double fitted = fitWidth / fitWidthAt100 * 100;
        const int max = getMaxZoom();
        // Example: fitWidth 600 with a page 800 wide at 100% gives fitted 75, zoom 75 and
        // unroundedFit 75. fitWidth 333 with a page 1000 wide gives fitted 33.3, zoom 33 and
        // unroundedFit 33.3.
        zoom = fitted < max ? std::max(1, int(fitted)) : max;
        unroundedFit = fitted < max && fitted >= 1 ? fitted : 0;
    } else {
        zoom = clampedZoom(zoom);
    }
    if (isStopRequested())
        return;
    resultImage = drawPage(page, zoom);
    // What the library drew before it let go is not the page.
    if (isStopRequested()) {
        resultImage = QImage();
        return;
    }
    // The base's invertsColours answers yes.
    if (invertedColors && invertsColours())
        resultImage.invertPixels();
    resultPending = true;
}

QPixmap BVRAbstractDocument::getCurrentPage()
{
    // Only the first call after a render gets the image; later calls return a null pixmap.
    if (!resultPending || resultImage.isNull())
        return QPixmap();
    resultPending = false;
    // The pixmap takes the image's buffer over as it is.
    return QPixmap::fromImage(std::exchange(resultImage, QImage()), Qt::NoFormatConversion);
}

QString BVRAbstractDocument::getText()
{
    // With no result pending, or an empty text, the caller gets the language's no-text message
    // instead.
    if (resultPending) {
        resultPending = false;
        if (!resultText.isEmpty())
            return std::exchange(resultText, QString());
    }
    return BVRLanguage::getInstance()->getLanguageData()->text(BVRTextId::NoTextData);
}

// The base hooks fail or draw nothing, so renderImage leaves no result pending unless they are
// replaced.
bool BVRAbstractDocument::loadPage(int, double *)
{
    return false;
}

QImage BVRAbstractDocument::drawPage(int, int)
{
    return QImage();
}

bool BVRAbstractDocument::readText(int, QString *)
{
    return false;
}

bool BVRAbstractDocument::invertsColours() const
{
    return true;
}

void BVRAbstractDocument::setTextOnly(bool on)
{
    textOnly = on;
}

bool BVRAbstractDocument::isTextOnly()
{
    return textOnly;
}

void BVRAbstractDocument::setPassword(const QString &)
{
}

void BVRAbstractDocument::setEncoding(const QString &name)
{
    // A name without a codec is ignored, and the previous encoding stays.
    if (BVREncodings::codecFor(name))
        encoding = name;
}

QString BVRAbstractDocument::getEncoding()
{
    return encoding;
}

void BVRAbstractDocument::setZoom(int newZoom)
{
    zoom = clampedZoom(newZoom);
    fitToWidth = false;
}

int BVRAbstractDocument::clampedZoom(int requested)
{
    // Example: with min 25 and max 400, 500 gives 400, 10 gives 25, and 137 stays 137.
    const int max = getMaxZoom();
    if (requested > max)
        return max;
    const int min = getMinZoom();
    return requested < min ? min : requested;
}

int BVRAbstractDocument::minimumZoomFor(int maxZoom, bool exceedsBudgetAt100)
{
    // A page over budget at 100% gets a minimum equal to the maximum. Otherwise a maximum of 260
    // or more gives 25, and a smaller one gives a tenth of itself, so 200 gives 20.
    if (exceedsBudgetAt100)
        return maxZoom;
    if (maxZoom >= 260)
        return 25;
    return maxZoom / 10;
}

// Collapses blanks and rejoins broken lines. An inner line feed becomes one blank when it is
// followed, after any blanks, by a lowercase letter and is not preceded by '.', ';' or ')'.
// Otherwise it becomes a line feed plus a three-blank indent. So "word\nnext" gives "word next",
// and "end.\nNext" gives "end.\n   Next".
QString BVRAbstractDocument::processText(const QString &text) const
{
    static const QString indent = QStringLiteral("   ");
    const QChar blank(u' ');
    const QChar lineFeed(u'\n');
    const auto isSentenceEnd = [](QChar c) { return c == u'.' || c == u';' || c == u')'; };

    QString out;
    out.reserve(text.size() + text.size() / 8);
    const int n = text.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        // No blank follows another blank or a line feed; this also drops the blanks that would
        // follow an added indent, which itself ends in a blank.
        if (c == blank && !out.isEmpty() && (out.back() == blank || out.back() == lineFeed))
            continue;
        if (c == lineFeed && i != 0 && i != n - 1) {
            int j = i + 1;
            // j stops at n-1 at most, so text.at(j) stays in range.
            while (j < n - 1 && text.at(j) == blank)
                ++j;
            const QChar next = text.at(j);
            // out is never empty here, since the character at index 0 is always appended.
            if (!isSentenceEnd(out.back()) && next.category() == QChar::Letter_Lowercase) {
                if (out.back() != blank)
                    out.append(blank);
            } else {
                out.append(lineFeed);
                out.append(indent);
            }
            continue;
        }
        out.append(c);
        // A line feed at the very start or end is kept as it is, followed by the indent.
        if (c == lineFeed)
            out.append(indent);
    }
    return out;
}
