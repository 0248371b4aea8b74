#include "BVRNewsDialog.h"
#include "ui_BVRNewsDialog.h"

#include "BVRDialogStyle.h"
#include "BVRLanguage.h"
#include "BVRSettings.h"

BVRNewsDialog::BVRNewsDialog(QWidget *parent)
    : BVRTouchDialog(parent), ui(new Ui::BVRNewsDialog)
{
    const BVRLanguageData &texts = *BVRLanguage::getInstance()->getLanguageData();
    auto *content = new QWidget(this);
    ui->setupUi(content);

    setTitleIcon(QPixmap(QStringLiteral(":/icons/icons/bvrlogo-title.png")));
    setTitle(texts[BVRTextId::WhatsNewTitle]);
    setContentWidget(content);

    ui->welcomeLabel->setStyleSheet(BVRDialogStyle::newsRow(true));
    for (QLabel *label : {ui->newsTitleLabel, ui->newsLabel1, ui->newsLabel2})
        label->setStyleSheet(BVRDialogStyle::newsRow(false));

    for (QLabel *label : {ui->welcomeLabel, ui->newsTitleLabel, ui->newsLabel1, ui->newsLabel2})
        label->setTextFormat(Qt::PlainText);
    ui->welcomeLabel->setText((texts[BVRTextId::WelcomeTo] + QStringLiteral(" BVR Reader %1!"))
                                  .arg(BVRSettings::getVersion()));
    ui->newsTitleLabel->setText(texts[BVRTextId::NewInThisVersion]);
    ui->newsLabel1->setText(texts[BVRTextId::NewsItem1]);
    ui->newsLabel2->setText(texts[BVRTextId::NewsItem2]);
}

BVRNewsDialog::~BVRNewsDialog()
{
    delete ui;
}
