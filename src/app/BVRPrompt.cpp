/*
 * Asks one question in a modal BVRInputDialog over the window and reads back its text. number()
 * turns only an accepted, decimal answer into an int. password() returns the field whichever
 * button closed the dialog.
 */
#include "BVRPrompt.h"

#include "BVRInputDialog.h"

#include <QWidget>

namespace {

// Asks over the whole window; returns the text and whether OK or Return closed it.
QString ask(QWidget *window, const QString &prompt, const QString &text, bool password, bool *accepted)
{
    auto *dialog = new BVRInputDialog(window);
    dialog->setWindowTitle(QStringLiteral("InputDialog"));
    dialog->setInputType(password ? BVRInputDialog::InputTypeText : BVRInputDialog::InputTypeNumber);
    dialog->setPasswordMode(password);
    dialog->setText(text);
    dialog->setPrompt(prompt);
    dialog->exec();
    *accepted = dialog->getResult() == BVRInputDialog::ResultOk;
    const QString answer = dialog->getText();
    // Deleted at once: as a child of the window, it would otherwise stay alive until the window
    // goes, one dialog per question.
    delete dialog;
    return answer;
}

} // namespace

int BVRPrompt::number(QWidget *window, const QString &prompt, int value)
{
    bool accepted = false;
    const QString answer = ask(window, prompt, QString::number(value), false, &accepted);
    bool ok = false;
    // After Cancel no parsing happens, so ok stays false and -1 is returned. "42" gives 42, while
    // "" or "4a" leave ok false.
    const int n = accepted ? answer.toInt(&ok, 10) : -1;
    return ok ? n : -1;
}

QString BVRPrompt::password(QWidget *window, const QString &prompt)
{
    bool accepted = false;
    return ask(window, prompt, QString(), true, &accepted);
}
