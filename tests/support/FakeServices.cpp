#include "tests/support/FakeServices.h"

CFakeServices::CFakeServices() : m_pPrevious(GetFrameworkServices())
{
    SetFrameworkServices(this);
}

CFakeServices::~CFakeServices()
{
    if (GetFrameworkServices() == this)
        SetFrameworkServices(m_pPrevious);
}

void CFakeServices::SetScreenSize(int width, int height)
{
    m_nScreenWidth = width;
    m_nScreenHeight = height;
}

void CFakeServices::ClearRecords()
{
    m_frameMessages.clear();
    m_viewMessages.clear();
    m_invalidations.clear();
    m_directDrawing.Clear();
    m_nViewDCsReleased = 0;
    m_debugOutput.clear();
}

std::intptr_t CFakeServices::SendToActiveView(unsigned message, std::uintptr_t wParam,
                                              std::intptr_t lParam)
{
    m_viewMessages.push_back({message, wParam, lParam});
    return m_pActiveView ? m_pActiveView->SendMessage(message, wParam, lParam) : 0;
}

std::intptr_t CFakeServices::SendToMainFrame(unsigned message, std::uintptr_t wParam,
                                             std::intptr_t lParam)
{
    m_frameMessages.push_back({message, wParam, lParam});
    return m_pMainFrame ? m_pMainFrame->SendMessage(message, wParam, lParam) : 0;
}

std::unique_ptr<CDC> CFakeServices::GetViewDC()
{
    return std::make_unique<CRecordingDC>(m_directDrawing, &m_nViewDCsReleased);
}

int CFakeServices::GetProfileInt(const std::string& section, const std::string& entry,
                                 int defaultValue)
{
    const auto it = m_settings.find(section + "/" + entry);
    return it == m_settings.end() ? defaultValue : it->second;
}

void CFakeServices::WriteProfileInt(const std::string& section, const std::string& entry, int value)
{
    m_settings[section + "/" + entry] = value;
}

void CFakeServices::OutputDebugString(const char* text)
{
    m_debugOutput.emplace_back(text ? text : "");
}
