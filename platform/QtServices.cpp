#include "platform/QtServices.h"

#include <chrono>
#include <cstring>

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>

#include "platform/Logging.h"
#include "platform/Settings.h"

namespace
{
// Used only when the platform reports no screen at all.
constexpr int kFallbackScreenWidth = 1280;
constexpr int kFallbackScreenHeight = 1024;

// A CDC that draws nowhere, for immediate drawing while there is no view widget.
class CNullDC : public CDC
{
public:
    void TextOut(int, int, const std::string&) override {}
    void SelectSolidPen(COLORREF, int) override {}
    void SelectSolidBrush(COLORREF) override {}
    void Rectangle(int, int, int, int) override {}
};

QString SettingsKey(const std::string& section, const std::string& entry)
{
    return QString::fromStdString(section) + '/' + QString::fromStdString(entry);
}

} // namespace

CQtServices::CQtServices(CDialogs* dialogs) : m_pDialogs(dialogs ? dialogs : &m_qtDialogs) {}

std::intptr_t CQtServices::SendToActiveView(unsigned message, std::uintptr_t wParam,
                                            std::intptr_t lParam)
{
    return m_pActiveView ? m_pActiveView->SendMessage(message, wParam, lParam) : 0;
}

std::intptr_t CQtServices::SendToMainFrame(unsigned message, std::uintptr_t wParam,
                                           std::intptr_t lParam)
{
    return m_pMainFrame ? m_pMainFrame->SendMessage(message, wParam, lParam) : 0;
}

void CQtServices::InvalidateView(bool erase)
{
    if (m_pViewWidget)
        m_pViewWidget->Invalidate(erase);
}

std::unique_ptr<CDC> CQtServices::GetViewDC()
{
    if (m_pViewWidget)
        return m_pViewWidget->GetDC();
    return std::make_unique<CNullDC>();
}

CRect CQtServices::GetViewClientRect()
{
    return m_pViewWidget ? m_pViewWidget->ClientRect() : CRect();
}

int CQtServices::GetScreenWidth()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().width() : kFallbackScreenWidth;
}

int CQtServices::GetScreenHeight()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().height() : kFallbackScreenHeight;
}

int CQtServices::GetProfileInt(const std::string& section, const std::string& entry,
                               int defaultValue)
{
    const QVariant value = MirelSettings().value(SettingsKey(section, entry));
    bool ok = false;
    const int result = value.toInt(&ok);
    return ok ? result : defaultValue;
}

void CQtServices::WriteProfileInt(const std::string& section, const std::string& entry, int value)
{
    MirelSettings().setValue(SettingsKey(section, entry), value);
}

std::uint32_t CQtServices::TimeGetTime()
{
    // Wraps around after 2^32 ms, as the Windows clock does; differences stay right across it.
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void CQtServices::OutputDebugString(const char* text)
{
    if (!text)
        return;
    size_t length = std::strlen(text);
    while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r'))
        --length; // the category adds its own line end
    qCDebug(lcMirelHistory, "%.*s", static_cast<int>(length), text);
}
