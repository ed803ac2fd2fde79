#include "platform/QtPlatformServices.h"

#include <chrono>

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>

#include "platform/Settings.h"

namespace
{
// Used only when the platform reports no screen at all.
constexpr int kFallbackScreenWidth = 1280;
constexpr int kFallbackScreenHeight = 1024;

QString SettingsKey(const std::string& section, const std::string& entry)
{
    return QString::fromStdString(section) + '/' + QString::fromStdString(entry);
}
} // namespace

CQtPlatformServices::CQtPlatformServices(CDialogs* dialogs)
    : m_pDialogs(dialogs ? dialogs : &m_qtDialogs)
{
}

void CQtPlatformServices::SetMainWindow(QWidget* window)
{
    m_pMainWindow = window;
    m_qtDialogs.SetParent(window);
}

int CQtPlatformServices::GetProfileInt(const std::string& section, const std::string& entry,
                                       int defaultValue)
{
    const QVariant value = MirelSettings().value(SettingsKey(section, entry));
    bool ok = false;
    const int result = value.toInt(&ok);
    return ok ? result : defaultValue;
}

void CQtPlatformServices::WriteProfileInt(const std::string& section, const std::string& entry,
                                          int value)
{
    MirelSettings().setValue(SettingsKey(section, entry), value);
}

std::uint32_t CQtPlatformServices::TimeGetTime()
{
    // Wraps around after 2^32 ms; differences stay right across it.
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

QSize CQtPlatformServices::AvailableScreenPixels()
{
    const QScreen* screen = m_pMainWindow ? m_pMainWindow->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QSize(kFallbackScreenWidth, kFallbackScreenHeight);
    return (QSizeF(screen->availableGeometry().size()) * screen->devicePixelRatio()).toSize();
}
