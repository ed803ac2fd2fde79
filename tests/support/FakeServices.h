#pragma once
// Framework services for the view's tests: a screen, a clock and settings that the test controls,
// records of what was sent, invalidated and drawn, the real Qt image windows (so a test can send
// real mouse events to them with QTest) and scripted dialogs. Needs a QApplication: link the GUI
// test main (mirel_gui_test_main) or create one.
//
//     CFakeServices fake;               // installs itself with SetFrameworkServices
//     fake.SetScreenSize(1280, 1024);   // the default
//     fake.SetViewClientRect({0, 0, 400, 300});
//     CMirelView view;
//     fake.SetActiveView(&view);        // messages from the image windows' callbacks reach it
//     fake.Dialogs().PushOpenFile(path);
//     view.OnCommand(ID_OPEN_IMAGE);
//     QWidget* canvas = fake.ImageWindows().FindWindow("Grey Scale Image");
//     QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(10, 10));
//     EXPECT_EQ(fake.FrameMessages().at(0).message, WM_FIT_FRAME);
//     fake.AdvanceTime(1234);           // the clock moves only when the test says so

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/FrameworkServices.h"
#include "platform/QtImageWindows.h"
#include "tests/support/RecordingDC.h"
#include "tests/support/ScriptedDialogs.h"

class CFakeServices : public CFrameworkServices
{
public:
    struct Message
    {
        unsigned message;
        std::uintptr_t wParam;
        std::intptr_t lParam;
    };

    // Installs itself as the process-wide services; the destructor puts the previous ones back.
    CFakeServices();
    ~CFakeServices() override;
    CFakeServices(const CFakeServices&) = delete;
    CFakeServices& operator=(const CFakeServices&) = delete;

    // --- what the test sets
    void SetScreenSize(int width, int height);
    void SetTime(std::uint32_t ms) { m_dwNow = ms; }
    void AdvanceTime(std::uint32_t ms) { m_dwNow += ms; }
    void SetViewClientRect(const CRect& rect) { m_rcClient = rect; } // empty by default
    // Targets of the messages; without one a message is only recorded (and 0 returned).
    void SetActiveView(CMessageTarget* view) { m_pActiveView = view; }
    void SetMainFrame(CMessageTarget* frame) { m_pMainFrame = frame; }
    // The settings, keyed "Section/Entry"; the test may fill them before and read them after.
    std::map<std::string, int>& Settings() { return m_settings; }

    // --- what the test reads
    // Every message sent to the main frame (WM_FIT_FRAME) and to the active view, in order.
    const std::vector<Message>& FrameMessages() const { return m_frameMessages; }
    const std::vector<Message>& ViewMessages() const { return m_viewMessages; }
    // The erase argument of every InvalidateView call, in order.
    const std::vector<bool>& Invalidations() const { return m_invalidations; }
    // What was drawn through GetViewDC, and how many of those contexts were released.
    const CDrawRecord& DirectDrawing() const { return m_directDrawing; }
    int ViewDCsReleased() const { return m_nViewDCsReleased; }
    // Every OutputDebugString text, as given.
    const std::vector<std::string>& DebugOutput() const { return m_debugOutput; }
    // Forgets the records above (not the settings, the clock or the windows).
    void ClearRecords();

    // --- the services
    std::intptr_t SendToActiveView(unsigned message, std::uintptr_t wParam,
                                   std::intptr_t lParam) override;
    std::intptr_t SendToMainFrame(unsigned message, std::uintptr_t wParam,
                                  std::intptr_t lParam) override;
    void InvalidateView(bool erase) override { m_invalidations.push_back(erase); }
    std::unique_ptr<CDC> GetViewDC() override;
    CRect GetViewClientRect() override { return m_rcClient; }
    int GetScreenWidth() override { return m_nScreenWidth; }
    int GetScreenHeight() override { return m_nScreenHeight; }
    CScriptedDialogs& Dialogs() override { return m_dialogs; }
    CQtImageWindows& ImageWindows() override { return m_imageWindows; }
    int GetProfileInt(const std::string& section, const std::string& entry,
                      int defaultValue) override;
    void WriteProfileInt(const std::string& section, const std::string& entry, int value) override;
    std::uint32_t TimeGetTime() override { return m_dwNow; }
    void OutputDebugString(const char* text) override;

private:
    CFrameworkServices* m_pPrevious;
    int m_nScreenWidth = 1280;
    int m_nScreenHeight = 1024;
    std::uint32_t m_dwNow = 0;
    CRect m_rcClient;
    CMessageTarget* m_pActiveView = nullptr;
    CMessageTarget* m_pMainFrame = nullptr;
    std::map<std::string, int> m_settings;
    std::vector<Message> m_frameMessages, m_viewMessages;
    std::vector<bool> m_invalidations;
    CDrawRecord m_directDrawing;
    int m_nViewDCsReleased = 0;
    std::vector<std::string> m_debugOutput;
    CScriptedDialogs m_dialogs;
    CQtImageWindows m_imageWindows;
};
