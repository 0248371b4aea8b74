/*
 * Defines bvr.platform, with messages below warnings off by default.
 */
#include "BVRPlatformLog.h"

Q_LOGGING_CATEGORY(bvrPlatformLog, "bvr.platform", QtWarningMsg)
