/*
 * Loads style sheets from the :/styles/ resources, by an explicit name or by a widget's class
 * name, and paints a widget's style-sheet background.
 */
#include "BVRStyleSheet.h"

#include "BVRViewLog.h"

#include <QFile>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>

QString BVRStyleSheet::load(const QString &name)
{
    QFile file(QStringLiteral(":/styles/") + name + QStringLiteral(".qss"));
    if (!file.open(QIODevice::ReadOnly)) {
        // The widget keeps the default look, which nothing else would tell.
        qCWarning(bvrViewLog) << "style sheet" << file.fileName() << "did not load:" << file.errorString();
        return QString();
    }
    return QString::fromUtf8(file.readAll());
}

void BVRStyleSheet::apply(QWidget *widget)
{
    // Example: a BVRScrollArea loads :/styles/BVRScrollArea.qss. A failed load sets an empty
    // sheet.
    widget->setStyleSheet(load(QLatin1String(widget->metaObject()->className())));
}

void BVRStyleSheet::paintBackground(QWidget *widget)
{
    QStyleOption option;
    option.initFrom(widget);
    QPainter painter(widget);
    // PE_Widget draws the sheet's background, which a plain QWidget subclass does not paint
    // itself. The painter needs a paint event on the widget.
    widget->style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, widget);
}
