#ifndef BVRPROXYSTYLE_H
#define BVRPROXYSTYLE_H

#include <QProxyStyle>

// The application style: the platform's style without focus rectangles, and with
// taps never activating list items on a single click.
class BVRProxyStyle : public QProxyStyle
{
    Q_OBJECT

public:
    BVRProxyStyle();
    ~BVRProxyStyle() override;

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
};

#endif // BVRPROXYSTYLE_H
