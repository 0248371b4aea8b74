#include "BVRAboutDialog.h"
#include "ui_BVRAboutDialog.h"

#include "BVRDialogStyle.h"
#include "BVRLanguage.h"
#include "BVRSettings.h"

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

    setTitleIcon(QPixmap(QStringLiteral(":/icons/icons/about.png")));
    setTitle(texts[BVRTextId::About]);
    setContentWidget(content);

    // Every row is plain text: names and addresses are shown as written, never as markup.
    const QList<QLabel *> labels = content->findChildren<QLabel *>();
    for (QLabel *label : labels)
        label->setTextFormat(Qt::PlainText);

    ui->versionLabel->setText(QStringLiteral("BVR Reader %1").arg(BVRSettings::getVersion()));
    ui->publisherLabel->setText(texts[BVRTextId::PublisherLabel] + QLatin1Char(' ') + texts[BVRTextId::PublisherName]);
    QString developer = texts[BVRTextId::DeveloperLabel] + QLatin1Char(' ') + texts[BVRTextId::DeveloperName];
    ui->developerLabel->setText(developer.replace(QLatin1Char('\n'), QLatin1Char(' ')));
    ui->contactsLabel->setText(texts[BVRTextId::ContactsLabel] + QStringLiteral(" <")
                               + QLatin1String(kContactAddress) + QLatin1Char('>'));
    ui->iconsCreditLabel->setText(texts[BVRTextId::UsedIconsLabel] + QLatin1Char(' ') + QLatin1String(kIconsCredit));
    ui->feedbackLabel->setText(texts[BVRTextId::FeedbackRequest]);
    ui->facebookLabel->setText(texts[BVRTextId::FindOnFacebook]);

    const QString row = BVRDialogStyle::aboutRow();
    for (QLabel *label : {ui->publisherLabel, ui->developerLabel, ui->contactsLabel, ui->iconsCreditLabel,
                          ui->feedbackLabel, ui->facebookLabel, ui->versionLabel})
        label->setStyleSheet(row);
    ui->label_4->setStyleSheet(BVRDialogStyle::aboutLinkRow());
    ui->label->setStyleSheet(BVRDialogStyle::aboutIconRow());
    ui->label_5->setStyleSheet(BVRDialogStyle::aboutIconRow());
}

BVRAboutDialog::~BVRAboutDialog()
{
    delete ui;
}
