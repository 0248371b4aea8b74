/*
 * Defines the category the header declares, with QtWarningMsg as its default threshold.
 */
#include "BVRDialogsLog.h"

Q_LOGGING_CATEGORY(bvrDialogsLog, "bvr.dialogs", QtWarningMsg)
