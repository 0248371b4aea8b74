#ifndef BVRPLATFORMLOG_H
#define BVRPLATFORMLOG_H

#include <QLoggingCategory>

// The platform layer's log: warnings are on, debug lines off unless enabled with
// QT_LOGGING_RULES="bvr.platform.debug=true".
Q_DECLARE_LOGGING_CATEGORY(bvrPlatformLog)

#endif
