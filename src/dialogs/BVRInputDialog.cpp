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
    BVRInputPanel *panel = BVRInputPanel::instance();
    switch (event->type()) {
    case QEvent::FocusIn:
        if (panel->isAvailable())
            panel->show(ui->inputEdit);
        break;
    case QEvent::FocusOut:
        closeKeyboard();
        break;
    case QEvent::KeyPress:
        // Only Return accepts; the keypad's Enter is left to the line edit.
        if (panel->isAvailable() && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Return)
            on_okButton_clicked();
        break;
    case QEvent::MouseButtonRelease:
        if (!running)
            break;
        // The line edit has kept the focus through a tap elsewhere (mousePressEvent),
        // so a tap on it brings back only the keyboard. The value it was given stays
        // selected as a whole until the user edits it: a tap there to bring the
        // keyboard back must not turn the number typed next into an addition to it.
        if (!ui->inputEdit->isModified())
            ui->inputEdit->selectAll();
        if (panel->isAvailable())
            panel->show(ui->inputEdit);
        break;
    default:
        break;
    }
    return false;
}

void BVRInputDialog::mousePressEvent(QMouseEvent *event)
{
    // A tap away from the line edit puts the keyboard away; the dialog stays, and
    // its line edit keeps the focus: keys and Return still answer the prompt.
    if (childAt(event->pos()) != ui->inputEdit && running)
        closeKeyboard();
}

bool BVRInputDialog::focusNextPrevChild(bool)
{
    // The line edit is the one thing here that takes keys: Tab must not carry them
    // off to the buttons or to the window behind.
    return true;
}

void BVRInputDialog::closeKeyboard()
{
    BVRInputPanel *panel = BVRInputPanel::instance();
    if (!panel->isAvailable())
        return;
    panel->hide();
    panel->reset();
}

void BVRInputDialog::paintEvent(QPaintEvent *)
{
    BVRStyleSheet::paintBackground(this);
}
