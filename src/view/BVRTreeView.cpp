/*
 * A tree view scrolled per pixel by a kinetic scroller it creates and drives through its own
 * IScrollable methods, with the scroller's first click setting the current row. A resize across
 * the square flips its portrait property and restyles it.
 */
#include "BVRTreeView.h"

#include "BVRKineticScroller.h"

#include <QCoreApplication>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>

BVRTreeView::BVRTreeView(QWidget *parent)
    : QTreeView(parent)
{
    // Kinetic scrolling moves smoothly only per pixel, not row by row.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    scroller = new BVRKineticScroller(this);
    scroller->setScrollable(this);
    connect(scroller, &BVRKineticScroller::firstClick, this, &BVRTreeView::onMouseClick);
}

BVRTreeView::~BVRTreeView()
{
    // Stopped while this view is whole; see the image view.
    scroller->stopScrolling();
    // Drops every connection to this view, so onMouseClick cannot run on a half-destroyed object.
    scroller->disconnect(this);
}

void BVRTreeView::resizeEvent(QResizeEvent *event)
{
    QTreeView::resizeEvent(event);
    const bool portrait = event->size().height() > event->size().width();
    // Restyles only when the orientation flips; unpolish and polish make style sheet selectors on
    // the property take effect.
    if (property("portrait").toBool() != portrait) {
        setProperty("portrait", portrait);
        style()->unpolish(this);
        style()->polish(this);
        // The view places its viewport inside the new insets on a style change.
        QEvent styleChange(QEvent::StyleChange);
        QCoreApplication::sendEvent(this, &styleChange);
    }
}

QPoint BVRTreeView::getScrollPosition() const
{
    return QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

QPoint BVRTreeView::getMaxScrollPosition() const
{
    return QPoint(horizontalScrollBar()->maximum(), verticalScrollBar()->maximum());
}

void BVRTreeView::setScrollPosition(const QPoint &pos)
{
    horizontalScrollBar()->setValue(pos.x());
    verticalScrollBar()->setValue(pos.y());
}

void BVRTreeView::installScrollFilter(QObject *filter)
{
    viewport()->installEventFilter(filter);
}

void BVRTreeView::removeScrollFilter(QObject *filter)
{
    viewport()->removeEventFilter(filter);
}

QPoint BVRTreeView::mapFromGlobalPos(const QPoint &global) const
{
    return viewport()->mapFromGlobal(global);
}

void BVRTreeView::onMouseClick(QPoint pos)
{
    // Makes the touched row current and selects it; without a selection model nothing happens.
    if (QItemSelectionModel *selection = selectionModel())
        selection->setCurrentIndex(indexAt(pos), QItemSelectionModel::SelectCurrent);
}
