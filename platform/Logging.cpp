#include "platform/Logging.h"

Q_LOGGING_CATEGORY(lcMirelHistory, "mirel.history", QtWarningMsg)
Q_LOGGING_CATEGORY(lcMirelView, "mirel.view", QtWarningMsg)
Q_LOGGING_CATEGORY(lcMirelApp, "mirel.app", QtWarningMsg)
