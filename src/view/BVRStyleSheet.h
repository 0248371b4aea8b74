#ifndef BVRSTYLESHEET_H
#define BVRSTYLESHEET_H

#include <QString>

class QWidget;

// Every style sheet of the program lives in resources/styles/ as NAME.qss, built
// into the resource file under ":/styles/". A widget with a look of its own takes
// the sheet named after its class; a form styles its children by object name
// (#okButton) inside that one sheet.
class BVRStyleSheet
{
public:
    // The text of ":/styles/NAME.qss"; empty when there is no such sheet.
    static QString load(const QString &name);
    // Gives the widget the sheet named after its class (QMetaObject::className).
    static void apply(QWidget *widget);
    // Paints the widget's sheet background: a plain QWidget subclass paints none
    // of its own, so its paintEvent calls this.
    static void paintBackground(QWidget *widget);
};

#endif // BVRSTYLESHEET_H
