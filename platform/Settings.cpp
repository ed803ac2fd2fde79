#include "platform/Settings.h"

#include <QStringList>

namespace
{
constexpr const char* kOldOrganisation = "Local AppWizard-Generated Applications";
constexpr const char* kCarriedOverKey = "Settings/OldSettingsCarriedOver";
// The groups that are worth keeping: the colour dialog's custom colours and the recent files.
constexpr const char* kCarriedGroups[] = {"Custom Color", "Recent File List"};
} // namespace

QSettings MirelSettings()
{
    return QSettings(QString::fromLatin1(kSettingsOrganisation),
                     QString::fromLatin1(kSettingsApplication));
}

bool CarryOverOldSettings()
{
    QSettings settings = MirelSettings();
    if (settings.value(QString::fromLatin1(kCarriedOverKey)).toBool())
        return false;
    QSettings old(QString::fromLatin1(kOldOrganisation), QString::fromLatin1(kSettingsApplication));
    bool copied = false;
    for (const char* group : kCarriedGroups)
    {
        old.beginGroup(QString::fromLatin1(group));
        const QStringList keys = old.childKeys();
        for (const QString& key : keys)
        {
            const QString name = QString::fromLatin1(group) + QLatin1Char('/') + key;
            if (settings.contains(name))
                continue;
            settings.setValue(name, old.value(key));
            copied = true;
        }
        old.endGroup();
    }
    settings.setValue(QString::fromLatin1(kCarriedOverKey), true);
    return copied;
}
