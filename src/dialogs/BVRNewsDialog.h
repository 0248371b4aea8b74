#ifndef BVRNEWSDIALOG_H
#define BVRNEWSDIALOG_H

#include "BVRTouchDialog.h"

namespace Ui {
class BVRNewsDialog;
}

// The box that greets the user once per version: a red welcome line with the
// program's name and version, a heading and the two news items.
class BVRNewsDialog : public BVRTouchDialog
{
    Q_OBJECT

public:
    explicit BVRNewsDialog(QWidget *parent);
    ~BVRNewsDialog() override;

private:
    Ui::BVRNewsDialog *ui;
};

#endif // BVRNEWSDIALOG_H
