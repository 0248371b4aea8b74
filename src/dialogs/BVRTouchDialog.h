#ifndef BVRTOUCHDIALOG_H
#define BVRTOUCHDIALOG_H

#include <QWidget>

class QPushButton;

namespace Ui {
class BVRTouchDialog;
}

// Base of the full-window dialogs: a dark title row with an icon and a title, one
// content widget below it and a Close button over the right end of the title row.
// Close only asks: the owner sizes, shows, closes and deletes the dialog.
class BVRTouchDialog : public QWidget
{
    Q_OBJECT

public:
    explicit BVRTouchDialog(QWidget *parent);
    ~BVRTouchDialog() override;

    void setTitle(const QString &title);
    void setTitleIcon(const QPixmap &icon);
    // Takes the current content out of the layout (leaving it otherwise alone) and
    // puts `widget` below the title row; null only removes.
    void setContentWidget(QWidget *widget);

signals:
    void closeRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void onCloseRequest();

private:
    void placeCloseButton();

    Ui::BVRTouchDialog *ui;
    QWidget *contentWidget = nullptr;
    QPushButton *closeButton;
};

#endif // BVRTOUCHDIALOG_H
