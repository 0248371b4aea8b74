/*
 * Paints the label's text cut at its start with an ellipsis to fit the contents width. Painting,
 * shownText() and the minimum size all follow the current width, while text() keeps the whole
 * string.
 */
#include "BVRElidedLabel.h"

#include <QPainter>
#include <QStyle>

BVRElidedLabel::BVRElidedLabel(QWidget *parent)
    : QLabel(parent)
{
}

BVRElidedLabel::~BVRElidedLabel() = default;

QString BVRElidedLabel::shownText() const
{
    return fontMetrics().elidedText(text(), Qt::ElideLeft, contentsRect().width());
}

QSize BVRElidedLabel::minimumSizeHint() const
{
    const QMargins margins = contentsMargins();
    return QSize(fontMetrics().horizontalAdvance(QChar(0x2026)) + margins.left() + margins.right(),
                 QLabel::minimumSizeHint().height());
}

void BVRElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawFrame(&painter);
    style()->drawItemText(&painter, contentsRect(), QStyle::visualAlignment(layoutDirection(), alignment()),
                          palette(), isEnabled(), shownText(), foregroundRole());
}
