#ifndef BVRABOUTDIALOG_H
#define BVRABOUTDIALOG_H

#include "BVRTouchDialog.h"

namespace Ui {
class BVRAboutDialog;
}

// The about box: name and version, publisher, developer, contacts, icon credit, a
// feedback request and two social-network rows, as plain text in a drag-scrolled
// column.
class BVRAboutDialog : public BVRTouchDialog
{
    Q_OBJECT

public:
    explicit BVRAboutDialog(QWidget *parent);
    ~BVRAboutDialog() override;

private:
    Ui::BVRAboutDialog *ui;
};

#endif // BVRABOUTDIALOG_H
