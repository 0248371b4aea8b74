#ifndef BVRDIALOGSLOG_H
#define BVRDIALOGSLOG_H

#include <QLoggingCategory>

// The dialogs layer's log: warnings are on, debug lines off unless enabled with
// QT_LOGGING_RULES="bvr.dialogs.debug=true".
Q_DECLARE_LOGGING_CATEGORY(bvrDialogsLog)

#endif
