#ifndef CAPTUREDWARNINGS_H
#define CAPTUREDWARNINGS_H

#include <QByteArray>
#include <QStringList>
#include <QtGlobal>

// Collects the warnings of one logging category while it lives; every other message
// goes on to the handler installed before it.
class CapturedWarnings
{
public:
    explicit CapturedWarnings(const char *category) : category(category)
    {
        current() = this;
        previous = qInstallMessageHandler(handle);
    }
    ~CapturedWarnings()
    {
        qInstallMessageHandler(previous);
        current() = nullptr;
    }
    Q_DISABLE_COPY(CapturedWarnings)

    QStringList messages;

private:
    static CapturedWarnings *&current()
    {
        static CapturedWarnings *instance = nullptr;
        return instance;
    }
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        CapturedWarnings *self = current();
        if (self && type == QtWarningMsg && self->category == context.category)
            self->messages << text;
        else if (self && self->previous)
            self->previous(type, context, text);
    }

    const QByteArray category;
    QtMessageHandler previous = nullptr;
};

#endif // CAPTUREDWARNINGS_H
