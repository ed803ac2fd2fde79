#pragma once
// The application: start-up and the commands that belong to the program rather than to a window
// (About, New, Open a mask, the recent files). It owns the services, the document, the main
// frame and the view, and wires them together.

#include <memory>
#include <string>
#include <vector>

#include "app/MirelDoc.h"
#include "app/RecentFileList.h"
#include "platform/FrameworkServices.h"
#include "platform/QtServices.h"

class CMainFrame;
class CMirelView;

class CMirelApp : public CCommandTarget
{
public:
    // dialogs: the dialogs to use instead of the Qt ones (tests script them); not owned.
    explicit CMirelApp(CDialogs* dialogs = nullptr);
    ~CMirelApp() override;
    CMirelApp(const CMirelApp&) = delete;
    CMirelApp& operator=(const CMirelApp&) = delete;

    // Start-up, once a QApplication exists: the settings' names, the services, the frame with
    // its bars, the view and the document, then the files named on the command line: the first
    // is opened as the image to colourise, a second one as its colour mask. A file that cannot
    // be opened is reported and the program goes on. Returns false when the frame could not be
    // created.
    bool InitInstance(const std::vector<std::string>& files = {});

    // Opens a colour-mask file as the document (asking first about a changed mask).
    bool OpenDocumentFile(const std::string& path);

    void OnAbout();
    void OnFileNew();
    void OnFileOpen();
    void OnOpenRecentFile(int index);

    bool OnCommand(unsigned id) override;
    bool OnUpdateCommand(CCmdUI& ui) override;

    CQtServices& Services() { return m_services; }
    CMainFrame* MainFrame() const { return m_pMainFrame.get(); }
    CMirelView* View() const { return m_pView.get(); }
    CMirelDoc& Document() { return m_doc; }
    CRecentFileList& RecentFiles() { return m_recentFiles; }

private:
    // Destroyed in reverse: the view first, while the frame and the services still exist.
    CQtServices m_services;
    CRecentFileList m_recentFiles;
    CMirelDoc m_doc;
    std::unique_ptr<CMainFrame> m_pMainFrame;
    std::unique_ptr<CMirelView> m_pView;
};
