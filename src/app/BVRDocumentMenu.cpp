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
    setMinimumWidth(240);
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
