/*
 * Defines the logging category that the settings code writes its warnings to.
 */
#include "BVRSettingsLog.h"

// With QtWarningMsg as the threshold, info lines start off too, not only debug.
Q_LOGGING_CATEGORY(bvrSettingsLog, "bvr.settings", QtWarningMsg)
