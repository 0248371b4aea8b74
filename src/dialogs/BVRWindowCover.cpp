/*
 * Implements the filter that watches both the dialog and its parent. It sets the dialog to the
 * parent's rect when the dialog shows, and on each parent resize while the dialog is visible.
 */
#include "BVRWindowCover.h"

#include <QEvent>
#include <QWidget>

BVRWindowCover::BVRWindowCover(QWidget *dialog)
    : QObject(dialog), dialog(dialog)
{
    dialog->installEventFilter(this);
    dialog->parentWidget()->installEventFilter(this);
}

void BVRWindowCover::install(QWidget *dialog)
{
    if (dialog->parentWidget())
        new BVRWindowCover(dialog);
}

bool BVRWindowCover::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == dialog && event->type() == QEvent::Show)
        cover();
    else if (watched == dialog->parentWidget() && event->type() == QEvent::Resize
             && dialog->isVisibleTo(dialog->parentWidget()))
        cover();
    // Returns false so that the dialog and the window still handle these events themselves.
    return false;
}

void BVRWindowCover::cover()
{
    dialog->setGeometry(dialog->parentWidget()->rect());
}
