#ifndef BVRPROMPT_H
#define BVRPROMPT_H

#include <QString>

class QWidget;

// The window's questions for one line of input: the input dialog laid over the
// whole window, blocking the caller in the dialog's own event loop until it
// closes. While it waits, renders, timers and the window's event filter go on.
class BVRPrompt
{
public:
    // The number typed and accepted with OK or Return; -1 after Cancel, for an
    // empty entry and for anything that is not a whole decimal number. The field
    // starts with value.
    static int number(QWidget *window, const QString &prompt, int value);
    // What the masked field holds when the dialog closes, by OK, Return or Cancel.
    static QString password(QWidget *window, const QString &prompt);
};

#endif // BVRPROMPT_H
