#include "BVRDocumentMenu.h"

#include "BVRLanguage.h"
#include "BVRStyleSheet.h"
#include "ui_BVRDocumentMenu.h"

BVRDocumentMenu::BVRDocumentMenu(QWidget *parent)
    : QWidget(parent), ui(new Ui::BVRDocumentMenu)
{
    ui->setupUi(this);
    BVRStyleSheet::apply(this);
    const BVRLanguageData *languageData = BVRLanguage::getInstance()->getLanguageData();
    ui->fitToWidthButton->setText(languageData->text(BVRTextId::FitToWidth));
    ui->zoomToButton->setText(languageData->text(BVRTextId::ZoomTo));
    ui->rotateLeftButton->setText(languageData->text(BVRTextId::RotateLeft));
    ui->rotateRightButton->setText(languageData->text(BVRTextId::RotateRight));
    // 240 wide, or wider where a language's text needs it: the window never resizes
    // the menu. Measured with the sheet's font and padding, which come with the polish.
    ensurePolished();
    setMinimumWidth(qMax(240, sizeHint().width()));
}

BVRDocumentMenu::~BVRDocumentMenu()
{
    delete ui;
}

void BVRDocumentMenu::on_fitToWidthButton_clicked()
{
    hide();
    emit fitToWidthRequested();
}

void BVRDocumentMenu::on_rotateLeftButton_clicked()
{
    hide();
    emit rotateLeftRequested();
}

void BVRDocumentMenu::on_rotateRightButton_clicked()
{
    hide();
    emit rotateRightRequested();
}

void BVRDocumentMenu::on_zoomToButton_clicked()
{
    hide();
    emit zoomToRequested();
}
