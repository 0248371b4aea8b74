#ifndef BVRAPPLOG_H
#define BVRAPPLOG_H

#include <QLoggingCategory>

// The app layer's log: warnings are on, debug lines off unless enabled with
// QT_LOGGING_RULES="bvr.app.debug=true".
Q_DECLARE_LOGGING_CATEGORY(bvrAppLog)

#endif
