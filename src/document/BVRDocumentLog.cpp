/*
 * Defines the document layer's log category, with warnings and above on by default.
 */
#include "BVRDocumentLog.h"

Q_LOGGING_CATEGORY(bvrDocumentLog, "bvr.document", QtWarningMsg)
