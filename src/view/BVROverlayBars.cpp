/*
 * Builds two scroll bars as hidden children of the owner that ignore the mouse and take no focus,
 * styled from the BVROverlayBars sheet. It keeps their ranges, page steps, placement and values in
 * step with the content. Showing and hiding stay apart from layout, so update() can run on every
 * resize without making a bar appear.
 */
#include "BVROverlayBars.h"

#include "BVRStyleSheet.h"

#include <QScrollBar>
#include <QWidget>

namespace {
QScrollBar *makeBar(Qt::Orientation orientation, QWidget *owner, const QString &sheet)
{
    auto *bar = new QScrollBar(orientation, owner);
    bar->setStyleSheet(sheet);
    // Indicators only: the finger drags the content, never the bar.
    bar->setAttribute(Qt::WA_TransparentForMouseEvents);
    bar->setFocusPolicy(Qt::NoFocus);
    bar->hide();
    return bar;
}
}

BVROverlayBars::BVROverlayBars(QWidget *ownerWidget, int barInset)
    : owner(ownerWidget)
    , inset(barInset)
{
    const QString sheet = BVRStyleSheet::load(QStringLiteral("BVROverlayBars"));
    hBar = makeBar(Qt::Horizontal, ownerWidget, sheet);
    vBar = makeBar(Qt::Vertical, ownerWidget, sheet);
}

void BVROverlayBars::update(const Axis &h, const Axis &v)
{
    if (!h.overflows)
        hBar->hide();
    if (!v.overflows)
        vBar->hide();

    const int w = owner->width();
    const int ht = owner->height();
    hBar->setRange(h.minimum, h.maximum);
    hBar->setPageStep(w);
    vBar->setRange(v.minimum, v.maximum);
    vBar->setPageStep(ht);

    // Example: in a 400x300 owner with inset 0, the horizontal bar goes at (0, 290) with size
    // 390x10 and the vertical bar at (390, 0) with size 10x290. The bottom-right corner stays
    // free, so the bars never overlap.
    hBar->setGeometry(inset, ht - Thickness, w - inset - Thickness, Thickness);
    vBar->setGeometry(w - Thickness, inset, Thickness, ht - inset - Thickness);
}

void BVROverlayBars::show(const Axis &h, const Axis &v)
{
    update(h, v);
    if (h.overflows) {
        hBar->raise();
        hBar->show();
    }
    if (v.overflows) {
        vBar->raise();
        vBar->show();
    }
}

void BVROverlayBars::hide()
{
    hBar->hide();
    vBar->hide();
}

void BVROverlayBars::sync(const QPoint &position)
{
    hBar->setValue(position.x());
    vBar->setValue(position.y());
}
