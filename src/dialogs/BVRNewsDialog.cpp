#include "BVRNewsDialog.h"
#include "ui_BVRNewsDialog.h"

#include "BVRLanguage.h"
#include "BVRSettings.h"
#include "BVRStyleSheet.h"

BVRNewsDialog::BVRNewsDialog(QWidget *parent)
    : BVRTouchDialog(parent), ui(new Ui::BVRNewsDialog)
{
    const BVRLanguageData &texts = *BVRLanguage::getInstance()->getLanguageData();
    auto *content = new QWidget(this);
    ui->setupUi(content);
    // The rows' looks, by object name, on the widget that holds the rows: a sheet
    // set further up does not reach rows already built inside the scroll area.
    ui->scrollAreaWidgetContents->setStyleSheet(BVRStyleSheet::load(QStringLiteral("BVRNewsDialog")));

    setTitleIcon(QPixmap(QStringLiteral(":/icons/icons/bvrlogo-title.png")));
    setTitle(texts[BVRTextId::WhatsNewTitle]);
    setContentWidget(content);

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
