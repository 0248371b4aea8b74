#include "BVRProxyStyle.h"

BVRProxyStyle::BVRProxyStyle()
    : QProxyStyle(nullptr)
{
}

BVRProxyStyle::~BVRProxyStyle() = default;

void BVRProxyStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option,
                                  QPainter *painter, const QWidget *widget) const
{
    if (element == PE_FrameFocusRect)
        return;
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

int BVRProxyStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                             QStyleHintReturn *returnData) const
{
    // Some platform styles activate items on a single click; a tap on a list must
    // only select, activation is the list's own decision.
    if (hint == SH_ItemView_ActivateItemOnSingleClick)
        return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}
