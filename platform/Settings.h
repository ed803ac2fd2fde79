#pragma once
// Where the workbench keeps its per-user settings: organisation and application "Mirel", on
// Linux ~/.config/Mirel/Mirel.conf.

#include <QSettings>

constexpr const char* kSettingsOrganisation = "Mirel";
constexpr const char* kSettingsApplication = "Mirel";

QSettings MirelSettings();

// Earlier versions kept their settings under the organisation "Local AppWizard-Generated
// Applications". The custom colours and the recent files found there are copied over once, the
// first time the workbench starts without having done so; what the new settings already hold is
// kept. The old file is left as it is. Returns whether anything was copied.
bool CarryOverOldSettings();
