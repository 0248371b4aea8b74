#include "BVRInfoMessageBox.h"

#include "BVRLanguage.h"
#include "BVRModalLoop.h"
#include "BVRStyleSheet.h"
#include "BVRWindowCover.h"
#include "ui_BVRInfoMessageBox.h"


BVRInfoMessageBox::BVRInfoMessageBox(QWidget *parent, const QString &title, const QString &text)
    : QWidget(parent), ui(new Ui::BVRInfoMessageBox)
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
    BVRModalLoop loop(this);
    connect(ui->okButton, &QPushButton::clicked, &loop, &BVRModalLoop::quit);
    connect(ui->cancelButton, &QPushButton::clicked, &loop, &BVRModalLoop::quit);
    loop.exec();
    close();
}

// The loop is ended by the connections exec makes; these only keep the form's
// by-name connections satisfied.
void BVRInfoMessageBox::on_okButton_clicked()
{
}

void BVRInfoMessageBox::on_cancelButton_clicked()
{
}

void BVRInfoMessageBox::paintEvent(QPaintEvent *)
{
    BVRStyleSheet::paintBackground(this);
}
