#ifndef BVRDOCUMENTLOG_H
#define BVRDOCUMENTLOG_H

#include <QLoggingCategory>

// The document layer's log: warnings are on, debug lines off unless enabled with
// QT_LOGGING_RULES="bvr.document.debug=true".
Q_DECLARE_LOGGING_CATEGORY(bvrDocumentLog)

#endif
