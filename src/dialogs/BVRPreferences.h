#ifndef BVRPREFERENCES_H
#define BVRPREFERENCES_H

#include "BVRTouchDialog.h"

class BVRSettings;
class QLabel;

namespace Ui {
class BVRPreferences;
}

// The preferences: four switches and the text-mode font and encoding, each chosen in
// a full-window list. Nothing is stored until Close, which stores all six values
// and then emits preferencesUpdated.
class BVRPreferences : public BVRTouchDialog
{
    Q_OBJECT

public:
    explicit BVRPreferences(QWidget *parent);
    ~BVRPreferences() override;

signals:
    void preferencesUpdated();

private slots:
    void closeButtonClicked();
    void onTextFontButtonClicked();
    void onTextEncodingButtonClicked();

private:
    // Shows the list over the window in place of this dialog; a tapped row becomes
    // the text of `value`, Cancel leaves it.
    void chooseFromList(const QStringList &list, const QString &prompt, QLabel *value);

    Ui::BVRPreferences *ui;
    BVRSettings *settings;
};

#endif // BVRPREFERENCES_H
