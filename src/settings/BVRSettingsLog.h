#ifndef BVRSETTINGSLOG_H
#define BVRSETTINGSLOG_H

#include <QLoggingCategory>

// The settings layer's log: warnings are on, debug lines off unless enabled with
// QT_LOGGING_RULES="bvr.settings.debug=true".
Q_DECLARE_LOGGING_CATEGORY(bvrSettingsLog)

#endif
