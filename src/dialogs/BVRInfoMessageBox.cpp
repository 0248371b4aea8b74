/*
 * Builds the overlay from its form, then fills in the title and text. The box runs through a
 * BVRModalLoop that it owns, and either button quits that loop. The Cancel button gets its
 * translated label but stays hidden.
 */
#include "BVRInfoMessageBox.h"

#include "BVRLanguage.h"
#include "BVRModalLoop.h"
#include "BVRStyleSheet.h"
#include "BVRWindowCover.h"
#include "ui_BVRInfoMessageBox.h"

BVRInfoMessageBox::BVRInfoMessageBox(QWidget *parent, const QString &title, const QString &text)
    : QWidget(parent), ui(new Ui::BVRInfoMessageBox), loop(new BVRModalLoop(this))
{
    const BVRLanguageData *languageData = BVRLanguage::getInstance()->getLanguageData();
    ui->setupUi(this);
    BVRStyleSheet::apply(this);
    ui->msgTitle->setText(title);
    ui->msgLabel->setText(text);
    ui->cancelButton->hide();
    ui->cancelButton->setText(languageData->text(BVRTextId::Cancel));
    BVRWindowCover::install(this);
}

BVRInfoMessageBox::~BVRInfoMessageBox()
{
    delete ui;
}

void BVRInfoMessageBox::exec()
{
    loop->exec();
    // Runs only after the loop has ended. It hides the box; deleting it is left to the opener.
    close();
}

void BVRInfoMessageBox::on_okButton_clicked()
{
    loop->quit();
}

void BVRInfoMessageBox::on_cancelButton_clicked()
{
    loop->quit();
}

void BVRInfoMessageBox::paintEvent(QPaintEvent *)
{
    BVRStyleSheet::paintBackground(this);
}
