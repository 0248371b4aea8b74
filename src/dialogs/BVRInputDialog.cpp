#include "BVRInputDialog.h"

#include "BVRInputPanel.h"
#include "BVRLanguage.h"
#include "BVRModalLoop.h"
#include "BVRStyleSheet.h"
#include "BVRWindowCover.h"
#include "ui_BVRInputDialog.h"

#include <QKeyEvent>
#include <QMouseEvent>

BVRInputDialog::BVRInputDialog(QWidget *parent)
    : QWidget(parent), ui(new Ui::BVRInputDialog), loop(new BVRModalLoop(this))
{
    const BVRLanguageData *languageData = BVRLanguage::getInstance()->getLanguageData();
    ui->setupUi(this);
    BVRStyleSheet::apply(this);
    ui->inputEdit->installEventFilter(this);
    BVRWindowCover::install(this);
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
    loop->exec([this] {
        ui->inputEdit->setFocus(Qt::OtherFocusReason);
        // A prefilled value (the current page, the zoom) is there to be replaced:
        // typing a number must not append to it.
        ui->inputEdit->selectAll();
        running = true;
    });
    // Qt 5 sends no focus-out to a focused widget that is hidden, so the keyboard
    // is put away by taking the focus before the dialog hides.
    ui->inputEdit->clearFocus();
    close();
}

void BVRInputDialog::on_okButton_clicked()
{
    result = ResultOk;
    loop->quit();
}

void BVRInputDialog::on_cancelButton_clicked()
{
    result = ResultCancel;
    loop->quit();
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
    BVRStyleSheet::paintBackground(this);
}
