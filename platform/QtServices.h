#pragma once
// The framework services on Qt, as the application installs them:
//
//     CQtServices services;                  // within the QApplication's lifetime
//     services.SetViewWidget(viewWidget);    // the main window's central widget
//     services.SetActiveView(&view);         // the view's message target
//     services.SetMainFrame(&frame);         // handles WM_FIT_FRAME
//     SetFrameworkServices(&services);

#include <QPointer>

#include "platform/FrameworkServices.h"
#include "platform/QtDialogs.h"
#include "platform/QtImageWindows.h"
#include "platform/ViewWidget.h"

class CQtServices : public CFrameworkServices
{
public:
    // dialogs: the dialogs to use instead of the Qt ones (tests script them); not owned.
    explicit CQtServices(CDialogs* dialogs = nullptr);

    void SetActiveView(CMessageTarget* view) { m_pActiveView = view; }
    void SetMainFrame(CMessageTarget* frame) { m_pMainFrame = frame; }
    void SetViewWidget(CViewWidget* widget) { m_pViewWidget = widget; }
    // nullptr goes back to the Qt dialogs.
    void SetDialogs(CDialogs* dialogs) { m_pDialogs = dialogs ? dialogs : &m_qtDialogs; }
    CQtDialogs& QtDialogs() { return m_qtDialogs; }
    CViewWidget* ViewWidget() const { return m_pViewWidget; }

    // Without a target the message is dropped and 0 returned.
    std::intptr_t SendToActiveView(unsigned message, std::uintptr_t wParam,
                                   std::intptr_t lParam) override;
    std::intptr_t SendToMainFrame(unsigned message, std::uintptr_t wParam,
                                  std::intptr_t lParam) override;

    // Without a view widget nothing is drawn and the client rectangle is empty.
    void InvalidateView(bool erase) override;
    std::unique_ptr<CDC> GetViewDC() override;
    CRect GetViewClientRect() override;

    int GetScreenWidth() override;
    int GetScreenHeight() override;

    CDialogs& Dialogs() override { return *m_pDialogs; }
    CQtImageWindows& ImageWindows() override { return m_imageWindows; }

    // Stored as "section/entry"; an entry that is missing or holds no integer gives the default.
    int GetProfileInt(const std::string& section, const std::string& entry,
                      int defaultValue) override;
    void WriteProfileInt(const std::string& section, const std::string& entry, int value) override;

    std::uint32_t TimeGetTime() override;

    // Goes to the logging category "mirel.history", silent unless enabled.
    void OutputDebugString(const char* text) override;

private:
    CQtDialogs m_qtDialogs;
    CDialogs* m_pDialogs;
    CQtImageWindows m_imageWindows;
    CMessageTarget* m_pActiveView = nullptr;
    CMessageTarget* m_pMainFrame = nullptr;
    QPointer<CViewWidget> m_pViewWidget;
};
