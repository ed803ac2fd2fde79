#pragma once
// The view's platform services on Qt: the Qt dialogs (or others that a test scripts), the
// settings under "Mirel", a steady clock, and the screen of the workbench's main window.

#include <QPointer>
#include <QWidget>

#include "platform/PlatformServices.h"
#include "platform/QtDialogs.h"

class CQtPlatformServices : public CPlatformServices
{
public:
    // dialogs: used instead of the Qt ones (tests script them); not owned.
    explicit CQtPlatformServices(CDialogs* dialogs = nullptr);

    // The window whose screen the pictures are fitted to, and over which the dialogs stand.
    void SetMainWindow(QWidget* window);
    // nullptr goes back to the Qt dialogs.
    void SetDialogs(CDialogs* dialogs) { m_pDialogs = dialogs ? dialogs : &m_qtDialogs; }
    CQtDialogs& QtDialogs() { return m_qtDialogs; }

    CDialogs& Dialogs() override { return *m_pDialogs; }
    // Stored as "section/entry"; an entry that is missing or holds no integer gives the default.
    int GetProfileInt(const std::string& section, const std::string& entry,
                      int defaultValue) override;
    void WriteProfileInt(const std::string& section, const std::string& entry, int value) override;
    std::uint32_t TimeGetTime() override;
    // The available area of the main window's screen (the primary one before there is a main
    // window) times its device pixel ratio.
    QSize AvailableScreenPixels() override;

private:
    CQtDialogs m_qtDialogs;
    CDialogs* m_pDialogs;
    QPointer<QWidget> m_pMainWindow;
};
