/*
 * Defines the view layer's log category, warnings on by default.
 */
#include "BVRViewLog.h"

Q_LOGGING_CATEGORY(bvrViewLog, "bvr.view", QtWarningMsg)
