#include "BVRInfoMessageBox.h"

#include "BVRLanguage.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QPainter>
#include <QPushButton>
#include <QSpacerItem>
#include <QStyleOption>
#include <QVBoxLayout>

namespace Ui {

// The message box's form: title, message and a centred button column between two
// expanding spacers.
class BVRInfoMessageBox
{
public:
    QVBoxLayout *verticalLayout_2;
    QSpacerItem *verticalSpacer;
    QLabel *msgTitle;
    QLabel *msgLabel;
    QHBoxLayout *horizontalLayout;
    QSpacerItem *horizontalSpacer;
    QVBoxLayout *verticalLayout;
    QPushButton *okButton;
    QPushButton *cancelButton;
    QSpacerItem *horizontalSpacer_2;
    QSpacerItem *verticalSpacer_2;

    void setupUi(QWidget *box)
    {
        if (box->objectName().isEmpty())
            box->setObjectName(QStringLiteral("BVRInfoMessageBox"));
        box->resize(536, 301);
        box->setStyleSheet(QStringLiteral("QWidget { background-color: rgba(0, 0, 0, 220); }"));

        verticalLayout_2 = new QVBoxLayout(box);
        verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
        verticalSpacer = new QSpacerItem(20, 95, QSizePolicy::Minimum, QSizePolicy::Expanding);
        verticalLayout_2->addItem(verticalSpacer);

        msgTitle = new QLabel(box);
        msgTitle->setObjectName(QStringLiteral("msgTitle"));
        msgTitle->setStyleSheet(QStringLiteral(
            "color: white; font-weight: bold; font-size: 30px; font-family: Arial;"
            " background-color: rgba(0, 0, 0, 0); border: none;"));
        msgTitle->setAlignment(Qt::AlignCenter);
        msgTitle->setWordWrap(false);
        msgTitle->setTextFormat(Qt::PlainText);
        verticalLayout_2->addWidget(msgTitle);

        msgLabel = new QLabel(box);
        msgLabel->setObjectName(QStringLiteral("msgLabel"));
        msgLabel->setStyleSheet(QStringLiteral(
            "color: white; font-size: 25px; font-family: Arial;"
            " background-color: rgba(0, 0, 0, 0); border: none;"));
        msgLabel->setAlignment(Qt::AlignCenter);
        msgLabel->setWordWrap(true);
        msgLabel->setTextFormat(Qt::PlainText);
        verticalLayout_2->addWidget(msgLabel);

        horizontalLayout = new QHBoxLayout();
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
        horizontalLayout->addItem(horizontalSpacer);
        verticalLayout = new QVBoxLayout();
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));

        okButton = new QPushButton(box);
        okButton->setObjectName(QStringLiteral("okButton"));
        okButton->setStyleSheet(QStringLiteral(
            "QPushButton { color: white; font-weight: bold; font-size: 18px; font-family: Arial;"
            " background-color: qlineargradient(spread:pad, x1:0.5, y1:0, x2:0.5, y2:1,"
            " stop:0 rgba(27, 49, 67, 255), stop:1 rgba(3, 29, 43, 255));"
            " border: 2px solid rgba(59, 77, 91, 255); border-radius: 10px;"
            " min-width: 220px; min-height: 40px; }"
            "QPushButton:pressed { color: grey;"
            " background-color: qlineargradient(spread:pad, x1:0.5, y1:0, x2:0.5, y2:1,"
            " stop:0 rgba(12, 24, 52, 255), stop:1 rgba(0, 14, 28, 255));"
            " border: 2px solid rgba(44, 62, 66, 255); }"));
        verticalLayout->addWidget(okButton);

        cancelButton = new QPushButton(box);
        cancelButton->setObjectName(QStringLiteral("cancelButton"));
        cancelButton->setStyleSheet(QStringLiteral(
            "QPushButton { color: white; font-weight: bold; font-size: 18px; font-family: Arial;"
            " background-color: qlineargradient(spread:pad, x1:0.5, y1:0, x2:0.5, y2:1,"
            " stop:0 rgba(27, 29, 27, 255), stop:1 rgba(3, 1, 3, 255));"
            " border: 2px solid rgba(67, 69, 67, 255); border-radius: 10px;"
            " min-width: 220px; min-height: 40px; }"));
        verticalLayout->addWidget(cancelButton);

        horizontalLayout->addLayout(verticalLayout);
        horizontalSpacer_2 = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
        horizontalLayout->addItem(horizontalSpacer_2);
        verticalLayout_2->addLayout(horizontalLayout);

        verticalSpacer_2 = new QSpacerItem(20, 95, QSizePolicy::Minimum, QSizePolicy::Expanding);
        verticalLayout_2->addItem(verticalSpacer_2);

        retranslateUi(box);
        QMetaObject::connectSlotsByName(box);
    }

    void retranslateUi(QWidget *box)
    {
        box->setWindowTitle(QCoreApplication::translate("BVRInfoMessageBox", "Form"));
        msgTitle->setText(QCoreApplication::translate("BVRInfoMessageBox", "Message title"));
        msgLabel->setText(QCoreApplication::translate("BVRInfoMessageBox", "Message text"));
        okButton->setText(QCoreApplication::translate("BVRInfoMessageBox", "OK"));
        cancelButton->setText(QCoreApplication::translate("BVRInfoMessageBox", "Cancel"));
    }
};

} // namespace Ui

BVRInfoMessageBox::BVRInfoMessageBox(QWidget *parent, const QString &title, const QString &text)
    : QWidget(parent), ui(new Ui::BVRInfoMessageBox)
{
    const BVRLanguageData *languageData = BVRLanguage::getInstance()->getLanguageData();
    ui->setupUi(this);
    ui->msgTitle->setText(title);
    ui->msgLabel->setText(text);
    ui->cancelButton->hide();
    ui->cancelButton->setText(languageData->text(BVRTextId::Cancel));
}

BVRInfoMessageBox::~BVRInfoMessageBox()
{
    delete ui;
}

void BVRInfoMessageBox::exec()
{
    setVisible(true);
    QEventLoop loop;
    connect(ui->okButton, &QPushButton::clicked, &loop, &QEventLoop::quit);
    connect(ui->cancelButton, &QPushButton::clicked, &loop, &QEventLoop::quit);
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
    // A plain QWidget subclass paints its style-sheet background only this way.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
