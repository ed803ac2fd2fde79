#pragma once
// Platform services for the view's tests: a screen, a clock and settings that the test controls,
// and scripted dialogs. No display is needed.
//
//     CFakePlatform platform;            // screen 1280 x 1024 by default
//     CMirelView view(platform);
//     platform.Dialogs().PushOpenFile(path);
//     view.OnCommand(ID_OPEN_IMAGE);
//     platform.AdvanceTime(1234);         // the clock moves only when the test says so

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "platform/PlatformServices.h"
#include "tests/support/ScriptedDialogs.h"

class CFakePlatform : public CPlatformServices
{
public:
    void SetScreenSize(int width, int height) { m_screen = QSize(width, height); }
    void SetTime(std::uint32_t ms) { m_dwNow = ms; }
    void AdvanceTime(std::uint32_t ms) { m_dwNow += ms; }
    // The settings, keyed "Section/Entry"; the test may fill them before and read them after.
    std::map<std::string, int>& Settings() { return m_settings; }

    CScriptedDialogs& Dialogs() override { return m_dialogs; }
    int GetProfileInt(const std::string& section, const std::string& entry,
                      int defaultValue) override;
    void WriteProfileInt(const std::string& section, const std::string& entry, int value) override;
    std::uint32_t TimeGetTime() override { return m_dwNow; }
    QSize AvailableScreenPixels() override { return m_screen; }

private:
    QSize m_screen{1280, 1024};
    std::uint32_t m_dwNow = 0;
    std::map<std::string, int> m_settings;
    CScriptedDialogs m_dialogs;
};
