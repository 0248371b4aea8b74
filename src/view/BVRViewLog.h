#ifndef BVRVIEWLOG_H
#define BVRVIEWLOG_H

#include <QLoggingCategory>

// The view layer's log: warnings are on, debug lines off unless enabled with
// QT_LOGGING_RULES="bvr.view.debug=true".
Q_DECLARE_LOGGING_CATEGORY(bvrViewLog)

#endif
