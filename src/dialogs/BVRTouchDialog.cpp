#include "BVRTouchDialog.h"
#include "ui_BVRTouchDialog.h"

#include "BVRLanguage.h"
#include "BVRStyleSheet.h"
#include "BVRWindowCover.h"

#include <QPushButton>
#include <QResizeEvent>

namespace {
// The width of a newly made button, which the Close button keeps where its caption fits
// with this much room (borders included) to either side.
constexpr int CloseButtonWidth = 100;
constexpr int CloseCaptionRoom = 12;
}

BVRTouchDialog::BVRTouchDialog(QWidget *parent)
    : QWidget(parent), ui(new Ui::BVRTouchDialog)
{
    ui->setupUi(this);
    setStyleSheet(BVRStyleSheet::load(QStringLiteral("BVRTouchDialog")));

    closeButton = new QPushButton(BVRLanguage::getInstance()->getLanguageData()->text(BVRTextId::Close), this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    placeCloseButton();
    connect(closeButton, &QPushButton::clicked, this, &BVRTouchDialog::onCloseRequest);
    BVRWindowCover::install(this);
}

BVRTouchDialog::~BVRTouchDialog()
{
    delete ui;
}

void BVRTouchDialog::setTitle(const QString &title)
{
    ui->titleLabel->setText(title);
}

void BVRTouchDialog::setTitleIcon(const QPixmap &icon)
{
    ui->titleIcon->setPixmap(icon);
}

void BVRTouchDialog::setContentWidget(QWidget *widget)
{
    if (contentWidget) {
        ui->verticalLayout->removeWidget(contentWidget);
        contentWidget = nullptr;
    }
    if (!widget)
        return;
    ui->verticalLayout->insertWidget(1, widget);
    contentWidget = widget;
}

void BVRTouchDialog::onCloseRequest()
{
    emit closeRequested();
}

void BVRTouchDialog::resizeEvent(QResizeEvent *event)
{
    placeCloseButton();
    event->accept();
}

void BVRTouchDialog::placeCloseButton()
{
    // A quarter of the button's width stays free at the right edge; vertically it is
    // centred on the title row. It is as wide as a new button, or wider where the
    // language's caption needs more, so that the caption keeps clear of its borders.
    const int titleHeight = ui->titleLabel->height();
    closeButton->ensurePolished();
    const int captionWidth = closeButton->fontMetrics().horizontalAdvance(closeButton->text());
    closeButton->setFixedSize(qMax(CloseButtonWidth, captionWidth + 2 * CloseCaptionRoom), (3 * titleHeight) / 4);
    closeButton->move(width() - (5 * closeButton->width()) / 4, titleHeight / 2 - closeButton->height() / 2);
}
