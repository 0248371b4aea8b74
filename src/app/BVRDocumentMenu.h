#ifndef BVRDOCUMENTMENU_H
#define BVRDOCUMENTMENU_H

#include <QWidget>

namespace Ui {
class BVRDocumentMenu;
}

// The menu that drops down from behind the top bar: Fit to Width, Zoom to %,
// Rotate Left and Rotate Right as a column of wide buttons. It only asks the
// window to act; each command hides the menu at once.
class BVRDocumentMenu : public QWidget
{
    Q_OBJECT

public:
    explicit BVRDocumentMenu(QWidget *parent);
    ~BVRDocumentMenu() override;

signals:
    void fitToWidthRequested();
    void rotateLeftRequested();
    void rotateRightRequested();
    void zoomToRequested();

private slots:
    void on_fitToWidthButton_clicked();
    void on_rotateLeftButton_clicked();
    void on_rotateRightButton_clicked();
    void on_zoomToButton_clicked();

private:
    Ui::BVRDocumentMenu *ui;
};

#endif // BVRDOCUMENTMENU_H
