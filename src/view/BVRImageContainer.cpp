/*
 * Shows one of four things, checked in this order when painting: a start screen drawn for the
 * window's size, a pinch preview, a message on the background colour, or the page pixmap scrolled
 * to scrollPoint. scrollPoint is always clamped to pageScrollLimit(), and the touch bars are
 * synced whenever it changes. A pinch runs startPinch, then updatePinchPreview for each factor,
 * then finishPinch or cancelPinch. Preview frames are cut by pinchCrop from pageImage or from
 * scaledImage, a copy of the page scaled to the widget's width that is kept while the width stays
 * the same.
 */
#include "BVRImageContainer.h"

#include "BVRLanguage.h"
#include "BVRPinch.h"

#include <QPainter>
#include <QVector>
#include <QPaintEvent>
#include <QScrollBar>

#include <cmath>
#include <iterator>

namespace {
constexpr int OverlayInset = 5;
// Start-screen texts shrink no further than this to fit their bands.
constexpr int MinStartScreenPointSize = 9;
// Previews skip factor changes smaller than this.
constexpr double PreviewStep = 0.05;

// Rounds toward zero, so truncToInt(x + 0.5) rounds to nearest only for non-negative x; for
// example -199.5 gives -199.
int truncToInt(double v)
{
    return static_cast<int>(std::trunc(v));
}

// Draws the part src of pixmap at target, leaving out whatever of src lies outside
// the pixmap.
void drawClipped(QPainter &painter, const QPoint &target, const QPixmap &pixmap, const QRect &src)
{
    const QRect inside = src.intersected(pixmap.rect());
    if (inside.isEmpty())
        return;
    // The target moves by as much of src as was cut off at its top-left: src starting at y = -10
    // is drawn 10 pixels lower.
    painter.drawPixmap(target + (inside.topLeft() - src.topLeft()), pixmap, inside);
}

// Moves the span [lo, hi] (inclusive) of an axis whose scaled length falls short of
// the view so it covers the view, keeping inside 0..limit where there is room.
void fillAxis(int &lo, int &hi, int limit, int view, double f)
{
    // The span grows by m page pixels at each side, and any growth that would pass 0 or limit
    // moves to the other end. Example: lo 10, hi 109, f 2, view 300: 200 < 300, missing 50, m 25
    // >= lo, so lo becomes 0 and hi 149, and 150 × 2 = 300.
    const int length = hi - lo + 1;
    if (truncToInt(length * f + 0.5) >= view)
        return;
    const int missing = truncToInt(0.5 + (view - length * f) * 0.5);
    const int m = truncToInt(missing / f + 0.5);
    if (m >= lo) {
        hi += 2 * m - lo;
        lo = 0;
        return;
    }
    const int after = limit - 1 - hi;
    if (m >= after) {
        // Near the upper end lo may still go below 0; callers intersect the result with the page
        // afterwards.
        lo -= 2 * m - after;
        hi = limit - 1;
    } else {
        lo -= m;
        hi += m;
    }
}
}

BVRImageContainer::BVRImageContainer(QWidget *parent)
    : QWidget(parent)
    , touch(this, OverlayInset, &BVRImageContainer::overlayAxes)
{
}

QPixmap BVRImageContainer::paintStartScreen(const QSize &screen)
{
    const int sw = screen.width();
    const int sh = screen.height();
    // At least 1×1, so an empty window still yields a valid pixmap.
    QPixmap pixmap(qMax(1, sw), qMax(1, sh));
    pixmap.fill(Qt::black);

    const BVRLanguageData *texts = BVRLanguage::getInstance()->getLanguageData();
    QPainter painter(&pixmap);
    painter.setPen(Qt::white);

    // The texts keep a margin at both sides, as a page's message does, so that no
    // line runs to the screen's edge.
    const int margin = sw / 12;
    const int columnWidth = qMax(1, sw - 2 * margin);
    const int titleTop = sh / 9;
    const int titleHeight = sh / 12;
    // The tips end a sixth of the screen above its bottom at the latest: clear of the
    // bottom bar, which covers the image's last rows where the bars are shown.
    const int tipsBottom = sh - sh / 6;

    QFont font(QStringLiteral("Courier New"), 24, QFont::Bold);
    const QString title = texts->text(BVRTextId::TipsAndTricks);
    const QRect titleRect(margin, titleTop, columnWidth, titleHeight);
    const int titleFlags = Qt::AlignHCenter | Qt::AlignTop;
    // A text shrinks only when it would leave its place (a narrow portrait screen, a
    // long translation, a wide fallback font).
    QRect titleNeeded;
    // Starts at 24 pt and steps down one point per pass; at MinStartScreenPointSize the title is
    // drawn whether or not it fits its band.
    for (;; font.setPointSize(font.pointSize() - 1)) {
        titleNeeded = QFontMetrics(font).boundingRect(titleRect, titleFlags, title);
        if ((titleNeeded.width() <= titleRect.width() && titleNeeded.height() <= titleRect.height())
            || font.pointSize() <= MinStartScreenPointSize)
            break;
    }
    painter.setFont(font);
    painter.drawText(titleRect, titleFlags, title);
    // The measured height, capped at the band, decides where the tips start, so a short title
    // pulls them up.
    const int titleBottom = titleTop + qMin(titleNeeded.height(), titleHeight);

    const QString tips[] = {
        texts->text(BVRTextId::TipPinchZoom),
        texts->text(BVRTextId::TipDoubleTapSides),
        texts->text(BVRTextId::TipDoubleTapCenter),
        texts->text(BVRTextId::TipScrollOnEdge),
    };
    const int tipFlags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
    // The four tips share one size, each as high as its wrapped lines, and the same
    // gap lies between each two, whatever their lengths in the language.
    font = QFont(QStringLiteral("Courier New"), 19, QFont::Normal);
    QVector<int> heights;
    int gap = 0;
    for (;; font.setPointSize(font.pointSize() - 1)) {
        const QFontMetrics metrics(font);
        // The gap scales with the font being tried, so it shrinks along with the tips.
        gap = metrics.lineSpacing() * 3 / 4;
        heights.clear();
        // The title stands as far above the first tip as the tips stand apart.
        int total = gap * int(std::size(tips));
        bool fitsWidth = true;
        for (const QString &tip : tips) {
            // Measured against the full screen height so that only the column width limits
            // wrapping; the heights are stored for drawing.
            const QRect needed = metrics.boundingRect(QRect(0, 0, columnWidth, sh), tipFlags, tip);
            fitsWidth = fitsWidth && needed.width() <= columnWidth;
            heights.append(needed.height());
            total += needed.height();
        }
        // Fits when no wrapped tip is wider than the column and the tips plus the four gaps fit
        // between the title's bottom and tipsBottom.
        if ((fitsWidth && total <= tipsBottom - titleBottom) || font.pointSize() <= MinStartScreenPointSize)
            break;
    }
    painter.setFont(font);
    int y = titleBottom + gap;
    for (int i = 0; i < int(std::size(tips)); ++i) {
        painter.drawText(QRect(margin, y, columnWidth, heights.at(i)), tipFlags, tips[i]);
        y += heights.at(i) + gap;
    }
    return pixmap;
}

void BVRImageContainer::setImage(const QPixmap &page)
{
    // A new page starts at the origin and drops the scaled cache and any message; repaint() draws
    // at once rather than queuing.
    pageImage = page;
    message.clear();
    scaledImage = QPixmap();
    scrollPoint = QPoint(0, 0);
    repaint();
}

void BVRImageContainer::clearImage()
{
    pageImage = QPixmap();
    message.clear();
    scaledImage = QPixmap();
    // In preview mode the preview stays on screen, so no repaint is needed until it ends.
    if (!previewMode)
        repaint();
}

void BVRImageContainer::setMessage(const QString &text)
{
    message = text;
    if (!previewMode)
        update();
}

QPoint BVRImageContainer::getScrollPoint() const
{
    return scrollPoint;
}

void BVRImageContainer::setScrollPoint(const QPoint &point)
{
    // Without a page the point stays as it is.
    if (pageImage.isNull())
        return;
    const QPoint limit = pageScrollLimit();
    const QPoint clamped(qBound(0, point.x(), limit.x()), qBound(0, point.y(), limit.y()));
    if (clamped == scrollPoint)
        return;
    scrollPoint = clamped;
    touch.syncBars(scrollPoint);
    repaint();
}

QPoint BVRImageContainer::getMaxScrollPoint() const
{
    if (previewMode)
        return QPoint(0, 0);
    // Zero while previewing, so callers see no room to scroll; pageScrollLimit() still gives the
    // page's range. For example, a 1200×1600 page in an 800×600 widget gives (400, 1000).
    return pageScrollLimit();
}

QPoint BVRImageContainer::pageScrollLimit() const
{
    if (pageImage.isNull())
        return QPoint(0, 0);
    return QPoint(qMax(0, pageImage.width() - width()), qMax(0, pageImage.height() - height()));
}

void BVRImageContainer::setPreviewMode(bool on)
{
    if (on == previewMode)
        return;
    previewMode = on;
    repaint();
}

void BVRImageContainer::setPreviewPixmap(const QPixmap &pixmap)
{
    previewImage = pixmap;
    if (previewMode)
        repaint();
}

void BVRImageContainer::clearPreview()
{
    previewImage = QPixmap();
    if (previewMode)
        repaint();
}

void BVRImageContainer::setStartScreen(bool on)
{
    if (on == startScreen)
        return;
    startScreen = on;
    // Turning the start screen off does not repaint by itself.
    if (on)
        clearImage();
}

void BVRImageContainer::setBackgroundColor(const QColor &color)
{
    if (color == backgroundColor)
        return;
    backgroundColor = color;
    const QPixmap &shown = previewMode ? previewImage : pageImage;
    // Only a shown pixmap smaller than the widget leaves background visible, so only then is a
    // repaint worth it.
    if (shown.width() < width() || shown.height() < height())
        repaint();
}

void BVRImageContainer::setMaxZoomFactor(double factor)
{
    maxZoomFactorValue = factor;
}

BVRTouchScrolling::Axes BVRImageContainer::overlayAxes() const
{
    const QPoint limit = pageScrollLimit();
    // Each axis gets whether the page is longer than the widget along it, followed by 0 and the
    // scroll limit on that axis.
    return {{!pageImage.isNull() && pageImage.width() > width(), 0, limit.x()},
            {!pageImage.isNull() && pageImage.height() > height(), 0, limit.y()}};
}

void BVRImageContainer::updateScrollBars()
{
    touch.updateBars();
}

void BVRImageContainer::installScrollFilter(QObject *filter)
{
    installEventFilter(filter);
}

void BVRImageContainer::removeScrollFilter(QObject *filter)
{
    removeEventFilter(filter);
}

QPoint BVRImageContainer::mapFromGlobalPos(const QPoint &global) const
{
    return mapFromGlobal(global);
}

void BVRImageContainer::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QRect area = event->rect();
    const int w = width();
    const int h = height();

    if (startScreen) {
        // Laid out for the window as it is now, so that the tips follow a turn of the
        // screen as the dialogs do.
        const QSize screen = window()->size();
        if (startScreenImage.size() != screen)
            startScreenImage = paintStartScreen(screen);
        painter.fillRect(area, Qt::black);
        // Centres the window-sized image vertically in the widget: in a window 800 high and a
        // widget 700 high, the widget's row 0 shows image row 50.
        const int shift = (startScreenImage.height() - h) / 2;
        drawClipped(painter, area.topLeft(), startScreenImage, area.translated(0, shift));
        return;
    }
    if (previewMode) {
        painter.fillRect(area, backgroundColor);
        if (!previewImage.isNull()) {
            const int pw = qMin(previewImage.width(), w);
            const int ph = qMin(previewImage.height(), h);
            // The preview is centred; along an axis where it is larger than the widget it is
            // scaled down to the widget's size.
            painter.drawPixmap(QRect((w - pw) / 2, (h - ph) / 2, pw, ph), previewImage);
        }
        return;
    }
    if (pageImage.isNull()) {
        painter.fillRect(area, backgroundColor);
        if (!message.isEmpty()) {
            // The pen is white on dark backgrounds and black on light ones, judged by the colour's
            // grey level.
            painter.setPen(qGray(backgroundColor.rgb()) < 128 ? Qt::white : Qt::black);
            painter.setFont(QFont(QStringLiteral("Courier New"), 19));
            painter.drawText(rect().adjusted(w / 12, 0, -w / 12, 0), Qt::AlignCenter | Qt::TextWordWrap, message);
        }
        return;
    }

    const bool covers = pageImage.width() >= w && pageImage.height() >= h;
    // An opaque page that covers the view hides the background; filling it first
    // would only cost time on every scroll step.
    const bool needFill = !covers || pageImage.hasAlphaChannel();
    // For a partial update of a page that covers the view, only the exposed area is copied, offset
    // by the scroll point.
    if (area != rect() && covers) {
        if (needFill)
            painter.fillRect(area, backgroundColor);
        painter.drawPixmap(area.topLeft(), pageImage, area.translated(scrollPoint));
        return;
    }
    if (needFill)
        painter.fillRect(rect(), backgroundColor);
    const int pw = qMin(pageImage.width(), w);
    const int ph = qMin(pageImage.height(), h);
    // Along an axis where the page is smaller than the widget it is centred: a 500-wide page in an
    // 800-wide widget starts at x 150.
    painter.drawPixmap(QPoint((w - pw) / 2, (h - ph) / 2), pageImage, QRect(scrollPoint, QSize(pw, ph)));
}

void BVRImageContainer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A cache made for another width would crop pinch previews wrongly, so it is dropped.
    if (!scaledImage.isNull() && scaledImage.width() != width())
        scaledImage = QPixmap();
    // Re-clamps the scroll point, since the limit depends on the widget's size.
    setScrollPoint(scrollPoint);
    updateScrollBars();
    repaint();
}

bool BVRImageContainer::event(QEvent *event)
{
    // Pinch gestures are offered to BVRPinch first; the other events, and any it does not take, go
    // to QWidget.
    if (BVRPinch::deliver(event, this, &BVRImageContainer::updatePinchPreview))
        return true;
    return QWidget::event(event);
}

void BVRImageContainer::pinchArrived()
{
    touch.getScroller()->stopScrolling();
}

void BVRImageContainer::ensureScaledImage()
{
    if (pageImage.isNull() || width() <= 0 || (!scaledImage.isNull() && scaledImage.width() == width()))
        return;
    // Made once per width; FastTransformation keeps the pinch start quick.
    scaledImage = pageImage.scaledToWidth(width(), Qt::FastTransformation);
}

void BVRImageContainer::startPinch()
{
    if (pageImage.isNull())
        return;
    ensureScaledImage();
    // The first preview frame is the view as it stands, so entering preview mode shows no jump;
    // scrolling is stopped during the pinch.
    previewImage = grab();
    zoomFactor = 1.0;
    touch.getScroller()->setEnabled(false);
    setPreviewMode(true);
}

void BVRImageContainer::finishPinch()
{
    if (pageImage.isNull())
        return;
    // Sends the last previewed factor and its scroll point. Preview mode stays on after this,
    // while cancelPinch leaves it.
    emit pinchZoomRequested(zoomFactor, pinchScrollPoint);
    touch.getScroller()->setEnabled(true);
}

void BVRImageContainer::cancelPinch()
{
    touch.getScroller()->setEnabled(true);
    setPreviewMode(false);
}

void BVRImageContainer::updatePinchPreview(double factor)
{
    if (pageImage.isNull() || !BVRPinch::bound(factor, maxZoomFactorValue))
        return;
    // Skips factor changes under PreviewStep: 1.00 to 1.03 keeps the current frame.
    if (std::abs(zoomFactor - factor) < PreviewStep)
        return;
    zoomFactor = factor;

    const PinchCrop crop = pinchCrop(pageImage.size(), size(), scrollPoint, factor,
                                     scaledImage.isNull() ? QSize() : scaledImage.size());
    pinchScrollPoint = crop.scrollPoint;
    QPixmap preview;
    if (!crop.source.isEmpty() && !crop.target.isEmpty()) {
        const QPixmap &source = crop.fromScaled ? scaledImage : pageImage;
        preview = source.copy(crop.source).scaled(crop.target, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }
    setPreviewPixmap(preview);
}

BVRImageContainer::PinchCrop BVRImageContainer::pinchCrop(const QSize &page, const QSize &view,
                                                          const QPoint &scroll, double factor,
                                                          const QSize &scaledSize)
{
    PinchCrop crop;
    crop.scrollPoint = scroll;
    double f = factor;
    if (page.isEmpty() || !BVRPinch::bound(f))
        return crop;

    const int pw = page.width();
    const int ph = page.height();
    const int vw = qMin(pw, view.width());
    const int vh = qMin(ph, view.height());
    const int sx = scroll.x();
    const int sy = scroll.y();

    // The visible part, scaled about its centre for the new factor.
    const int ex = truncToInt(0.5 + vw * (1.0 / f - 1.0) * 0.5);
    const int ey = truncToInt(0.5 + vh * (1.0 / f - 1.0) * 0.5);
    int left = qMax(0, sx - ex);
    int top = qMax(0, sy - ey);
    int right = qMin(pw - 1, sx + vw - 1 + ex);
    int bottom = qMin(ph - 1, sy + vh - 1 + ey);

    fillAxis(top, bottom, ph, view.height(), f);
    fillAxis(left, right, pw, view.width(), f);

    // When zooming out with the page still covering the view, the crop comes from the smaller
    // scaled cache. k is page pixels per cached pixel, so page coordinates are divided by k and
    // the target size is multiplied back by k·f.
    if (f < 1.0 && pw * f >= view.width() && ph * f >= view.height() && !scaledSize.isEmpty()) {
        const double k = double(pw) / scaledSize.width();
        const QRect rs(QPoint(truncToInt(left / k + 0.5), truncToInt(top / k + 0.5)),
                       QPoint(truncToInt(right / k + 0.5), truncToInt(bottom / k + 0.5)));
        crop.fromScaled = true;
        crop.source = rs.intersected(QRect(QPoint(0, 0), scaledSize));
        crop.target = QSize(truncToInt(rs.width() * k * f), truncToInt(rs.height() * k * f));
        crop.scrollPoint = QPoint(truncToInt(rs.left() * f * k), truncToInt(rs.top() * f * k));
        return crop;
    }
    // Otherwise the crop comes from the full page, clipped to it, and is scaled by f; the scroll
    // point is the unclipped left and top at the new factor.
    crop.source = QRect(QPoint(left, top), QPoint(right, bottom)).intersected(QRect(QPoint(0, 0), page));
    crop.target = QSize(truncToInt(crop.source.width() * f), truncToInt(crop.source.height() * f));
    crop.scrollPoint = QPoint(truncToInt(left * f), truncToInt(top * f));
    return crop;
}
