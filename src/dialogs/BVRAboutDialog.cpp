#include "BVRAboutDialog.h"
#include "ui_BVRAboutDialog.h"

#include "BVRLanguage.h"
#include "BVRSettings.h"
#include "BVRStyleSheet.h"

namespace {

// The same in every language.
const char kContactAddress[] = "bvr.reader@example.org";
const char kIconsCredit[] = "drawn for BVR Reader by its developers";

} // namespace

BVRAboutDialog::BVRAboutDialog(QWidget *parent)
    : BVRTouchDialog(parent), ui(new Ui::BVRAboutDialog)
{
    const BVRLanguageData &texts = *BVRLanguage::getInstance()->getLanguageData();
    auto *content = new QWidget(this);
    ui->setupUi(content);
    // The rows' looks, by object name, on the widget that holds the rows: a sheet
    // set further up does not reach rows already built inside the scroll area.
    ui->scrollAreaWidgetContents->setStyleSheet(BVRStyleSheet::load(QStringLiteral("BVRAboutDialog")));

    setTitleIcon(QPixmap(QStringLiteral(":/icons/icons/about.png")));
    setTitle(texts[BVRTextId::About]);
    setContentWidget(content);

    ui->versionLabel->setText(QStringLiteral("BVR Reader %1").arg(BVRSettings::getVersion()));
    ui->publisherLabel->setText(texts[BVRTextId::PublisherLabel] + QLatin1Char(' ') + texts[BVRTextId::PublisherName]);
    QString developer = texts[BVRTextId::DeveloperLabel] + QLatin1Char(' ') + texts[BVRTextId::DeveloperName];
    ui->developerLabel->setText(developer.replace(QLatin1Char('\n'), QLatin1Char(' ')));
    ui->contactsLabel->setText(texts[BVRTextId::ContactsLabel] + QStringLiteral(" <")
                               + QLatin1String(kContactAddress) + QLatin1Char('>'));
    ui->iconsCreditLabel->setText(texts[BVRTextId::UsedIconsLabel] + QLatin1Char(' ') + QLatin1String(kIconsCredit));
    ui->feedbackLabel->setText(texts[BVRTextId::FeedbackRequest]);
    ui->facebookLabel->setText(texts[BVRTextId::FindOnFacebook]);
}

BVRAboutDialog::~BVRAboutDialog()
{
    delete ui;
}
