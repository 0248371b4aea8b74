#include "BVRInputDialog.h"

#include "BVRInputPanel.h"
#include "BVRLanguage.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSpacerItem>
#include <QStyleOption>
#include <QVBoxLayout>

namespace Ui {

// The input dialog's form: a title bar with Cancel and OK along the top edge, the
// prompt and the centred line edit under it, the rest left for the keyboard.
class BVRInputDialog
{
public:
    QVBoxLayout *verticalLayout;
    QFrame *frame;
    QHBoxLayout *horizontalLayout;
    QPushButton *cancelButton;
    QSpacerItem *horizontalSpacer;
    QPushButton *okButton;
    QLabel *promptLabel;
    QHBoxLayout *horizontalLayout_2;
    QSpacerItem *horizontalSpacer_2;
    QLineEdit *inputEdit;
    QSpacerItem *horizontalSpacer_3;
    QSpacerItem *verticalSpacer;

    void setupUi(QWidget *dialog)
    {
        if (dialog->objectName().isEmpty())
            dialog->setObjectName(QStringLiteral("BVRInputDialog"));
        dialog->resize(464, 257);
        dialog->setStyleSheet(QStringLiteral("QWidget { background-color: rgba(0, 0, 0, 220); }"));

        verticalLayout = new QVBoxLayout(dialog);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setContentsMargins(0, 0, 0, 0);

        frame = new QFrame(dialog);
        frame->setObjectName(QStringLiteral("frame"));
        frame->setFrameShape(QFrame::NoFrame);
        frame->setFrameShadow(QFrame::Plain);
        frame->setStyleSheet(QStringLiteral(
            "QFrame#frame { background-color: transparent;"
            " border-bottom: 1px solid rgb(179, 181, 179); }"));
        horizontalLayout = new QHBoxLayout(frame);
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));

        cancelButton = new QPushButton(frame);
        cancelButton->setObjectName(QStringLiteral("cancelButton"));
        cancelButton->setStyleSheet(QStringLiteral(
            "QPushButton { background-color: qlineargradient(spread:pad, x1:0.5, y1:0, x2:0.5, y2:1,"
            " stop:0 rgb(29, 35, 29), stop:1 rgb(3, 1, 3)); color: white;"
            " border-bottom: 1px solid rgb(29, 35, 29); border-radius: 10px;"
            " min-height: 40px; min-width: 120px;"
            " font-family: Arial; font-weight: bold; font-size: 18px; }"
            "QPushButton:pressed { background-color: qlineargradient(spread:pad, x1:0.5, y1:0,"
            " x2:0.5, y2:1, stop:0 rgb(19, 25, 19), stop:1 rgb(3, 1, 3)); color: rgb(99, 101, 99); }"));
        horizontalLayout->addWidget(cancelButton);

        horizontalSpacer = new QSpacerItem(289, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
        horizontalLayout->addItem(horizontalSpacer);

        okButton = new QPushButton(frame);
        okButton->setObjectName(QStringLiteral("okButton"));
        okButton->setStyleSheet(QStringLiteral(
            "QPushButton { background-color: qlineargradient(spread:pad, x1:0.5, y1:0, x2:0.5, y2:1,"
            " stop:0 rgb(67, 105, 163), stop:1 rgb(43, 85, 155)); color: white;"
            " border-bottom: 1px solid rgb(83, 121, 171); border-radius: 10px;"
            " min-height: 40px; min-width: 120px;"
            " font-family: Arial; font-weight: bold; font-size: 18px; }"
            "QPushButton:disabled, QPushButton:pressed { background-color: qlineargradient("
            "spread:pad, x1:0.5, y1:0, x2:0.5, y2:1, stop:0 rgb(59, 93, 139),"
            " stop:1 rgb(35, 73, 131)); color: rgb(99, 101, 99); }"));
        horizontalLayout->addWidget(okButton);
        verticalLayout->addWidget(frame);

        promptLabel = new QLabel(dialog);
        promptLabel->setObjectName(QStringLiteral("promptLabel"));
        promptLabel->setStyleSheet(QStringLiteral(
            "background-color: transparent; color: rgb(179, 181, 179); font-size: 25px;"
            " margin-left: 9px; margin-right: 9px;"));
        promptLabel->setAlignment(Qt::AlignCenter);
        verticalLayout->addWidget(promptLabel);

        horizontalLayout_2 = new QHBoxLayout();
        horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
        horizontalSpacer_2 = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
        horizontalLayout_2->addItem(horizontalSpacer_2);
        inputEdit = new QLineEdit(dialog);
        inputEdit->setObjectName(QStringLiteral("inputEdit"));
        inputEdit->setMinimumSize(QSize(450, 59));
        inputEdit->setStyleSheet(QStringLiteral(
            "QLineEdit { font-size: 30px; margin-left: 9px; margin-right: 9px; min-height: 55px;"
            " border: 2px solid none; border-radius: 15px; background-color: rgb(227, 229, 227);"
            " selection-background-color: rgb(19, 129, 219); selection-color: rgb(251, 253, 251); }"
            "QLineEdit:focus { border: 2px solid rgb(19, 129, 219);"
            " background-color: rgb(251, 253, 251); }"));
        horizontalLayout_2->addWidget(inputEdit);
        horizontalSpacer_3 = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
        horizontalLayout_2->addItem(horizontalSpacer_3);
        verticalLayout->addLayout(horizontalLayout_2);

        verticalSpacer = new QSpacerItem(20, 181, QSizePolicy::Minimum, QSizePolicy::Expanding);
        verticalLayout->addItem(verticalSpacer);

        retranslateUi(dialog);
        QMetaObject::connectSlotsByName(dialog);
    }

    void retranslateUi(QWidget *dialog)
    {
        dialog->setWindowTitle(QCoreApplication::translate("BVRInputDialog", "Form"));
        cancelButton->setText(QCoreApplication::translate("BVRInputDialog", "Cancel"));
        okButton->setText(QCoreApplication::translate("BVRInputDialog", "OK"));
        promptLabel->setText(QCoreApplication::translate("BVRInputDialog", "Enter text:"));
    }
};

} // namespace Ui

BVRInputDialog::BVRInputDialog(QWidget *parent)
    : QWidget(parent), ui(new Ui::BVRInputDialog)
{
    const BVRLanguageData *languageData = BVRLanguage::getInstance()->getLanguageData();
    ui->setupUi(this);
    ui->inputEdit->installEventFilter(this);
    ui->cancelButton->setText(languageData->text(BVRTextId::Cancel));
}

BVRInputDialog::~BVRInputDialog()
{
    delete ui;
}

void BVRInputDialog::setPrompt(const QString &prompt)
{
    ui->promptLabel->setText(prompt);
}

void BVRInputDialog::setText(const QString &text)
{
    ui->inputEdit->setText(text);
}

QString BVRInputDialog::getText() const
{
    return ui->inputEdit->text();
}

void BVRInputDialog::setInputType(InputType type)
{
    // The hints only steer the on-screen keyboard; whatever reaches the line edit
    // is returned, and callers convert and check it themselves.
    Qt::InputMethodHints hints = Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase;
    if (type == InputTypeNumber)
        hints |= Qt::ImhDigitsOnly;
    ui->inputEdit->setInputMethodHints(hints);
}

void BVRInputDialog::setPasswordMode(bool password)
{
    ui->inputEdit->setEchoMode(password ? QLineEdit::Password : QLineEdit::Normal);
}

void BVRInputDialog::exec()
{
    setVisible(true);
    ui->inputEdit->setFocus(Qt::OtherFocusReason);
    // A prefilled value (the current page, the zoom) is there to be replaced: typing
    // a number must not append to it.
    ui->inputEdit->selectAll();
    running = true;
    loop.exec();
    // Qt 5 sends no focus-out to a focused widget that is hidden, so the keyboard
    // is put away by taking the focus before the dialog hides.
    ui->inputEdit->clearFocus();
    close();
}

void BVRInputDialog::on_okButton_clicked()
{
    result = ResultOk;
    loop.quit();
}

void BVRInputDialog::on_cancelButton_clicked()
{
    result = ResultCancel;
    loop.quit();
}

bool BVRInputDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != ui->inputEdit)
        return QObject::eventFilter(watched, event);
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::FocusIn && type != QEvent::FocusOut)
        return false;
    BVRInputPanel *panel = BVRInputPanel::instance();
    if (!panel->isAvailable())
        return false;
    if (type == QEvent::FocusIn) {
        panel->show(ui->inputEdit);
    } else if (type == QEvent::FocusOut) {
        panel->hide();
        panel->reset();
    } else if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Return) {
        // Only Return accepts; the keypad's Enter is left to the line edit.
        on_okButton_clicked();
    }
    return false;
}

void BVRInputDialog::mousePressEvent(QMouseEvent *event)
{
    // A tap away from the line edit puts the keyboard away; the dialog stays.
    if (childAt(event->pos()) != ui->inputEdit && running)
        ui->inputEdit->clearFocus();
}

void BVRInputDialog::paintEvent(QPaintEvent *)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
