#pragma once
// Logging categories of the workbench, one per subsystem. All are silent below warnings unless the
// user enables them, e.g. QT_LOGGING_RULES="mirel.history.debug=true".

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcMirelHistory) // "mirel.history": one line per recorded operation
Q_DECLARE_LOGGING_CATEGORY(lcMirelView)    // "mirel.view"
Q_DECLARE_LOGGING_CATEGORY(lcMirelApp)     // "mirel.app": the application
