#include "BVROverlayBars.h"

#include <QScrollBar>
#include <QWidget>

namespace {
const char kHorizontalSheet[] =
    "QScrollBar:horizontal {border: none; background: transparent; height: 10px;}"
    "QScrollBar::handle:horizontal {background: rgba(40, 40, 40, 220); min-width: 50px;"
    "border-width: 1px; border-color: rgba(235, 235, 235, 240);"
    "border-style: solid; border-radius: 5px;}"
    "QScrollBar::add-line:horizontal {background: transparent; width: 0px; border: none;}"
    "QScrollBar::sub-line:horizontal {background: transparent; width: 0px; border: none;}"
    "QScrollBar::up-arrow:horizontal, QScrollBar::down-arrow:horizontal "
    "{width: 0px; height: 0px; background: none;}"
    "QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal {background: transparent;}";

const char kVerticalSheet[] =
    "QScrollBar:vertical {border: none; background: transparent; width: 10px;}"
    "QScrollBar::handle:vertical {background: rgba(40, 40, 40, 220); min-height: 50px;"
    "border-width: 1px; border-color: rgba(235, 235, 235, 240);"
    "border-style: solid; border-radius: 5px;}"
    "QScrollBar::add-line:vertical {background: transparent; height: 0px; border: none;}"
    "QScrollBar::sub-line:vertical {background: transparent; height: 0px; border: none;}"
    "QScrollBar::up-arrow:vertical, QScrollBar::down-arrow:vertical "
    "{width: 0px; height: 0px; background: none;}"
    "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical {background: transparent;}";

QScrollBar *makeBar(Qt::Orientation orientation, const char *sheet, QWidget *owner)
{
    auto *bar = new QScrollBar(orientation, owner);
    bar->setStyleSheet(QString::fromLatin1(sheet));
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
    , hBar(makeBar(Qt::Horizontal, kHorizontalSheet, ownerWidget))
    , vBar(makeBar(Qt::Vertical, kVerticalSheet, ownerWidget))
{
}

const char *BVROverlayBars::horizontalStyleSheet()
{
    return kHorizontalSheet;
}

const char *BVROverlayBars::verticalStyleSheet()
{
    return kVerticalSheet;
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
