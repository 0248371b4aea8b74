/*
 * Defines the app log category, passing warnings and above by default.
 */
#include "BVRAppLog.h"

Q_LOGGING_CATEGORY(bvrAppLog, "bvr.app", QtWarningMsg)
